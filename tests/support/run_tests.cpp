#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_main.h"

namespace TestSupport {
namespace {

std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

class ResetAroundEachTest : public testing::EmptyTestEventListener {
 public:
  explicit ResetAroundEachTest(const TestReset& reset) : reset_(reset) {}

  // What the reset and the check take as fresh must be what a new process finds.
  void OnTestProgramStart(const testing::UnitTest&) override {
    if (!reset_.changed) return;
    const std::vector<std::string> changed = reset_.changed();
    if (!changed.empty()) ADD_FAILURE() << "a new process finds program-wide state not fresh: " << JoinNames(changed);
  }
  void OnTestStart(const testing::TestInfo&) override { reset_.reset(); }
  // After the fixture is gone: the test that left state changed fails, and the next one starts afresh.
  void OnTestEnd(const testing::TestInfo&) override {
    if (reset_.changed) {
      const std::vector<std::string> changed = reset_.changed();
      if (!changed.empty()) ADD_FAILURE() << "the test left program-wide state changed: " << JoinNames(changed);
    }
    reset_.reset();
  }

 private:
  TestReset reset_;
};

void (*g_state_reset)() = nullptr;

}  // namespace

void ResetProgramState() {
  if (g_state_reset) g_state_reset();
}

int RunAllTests(int argc, char** argv, const TestReset& reset) {
  g_state_reset = reset.state;
  testing::InitGoogleMock(&argc, argv);
  if (reset.reset) testing::UnitTest::GetInstance()->listeners().Append(new ResetAroundEachTest(reset));
  return RUN_ALL_TESTS();
}

}  // namespace TestSupport
