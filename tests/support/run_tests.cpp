#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/test_main.h"

namespace TestSupport {
namespace {

class ResetBeforeEachTest : public testing::EmptyTestEventListener {
 public:
  explicit ResetBeforeEachTest(void (*reset)()) : reset_(reset) {}
  void OnTestStart(const testing::TestInfo&) override { reset_(); }

 private:
  void (*reset_)();
};

}  // namespace

int RunAllTests(int argc, char** argv, void (*reset_before_each_test)()) {
  testing::InitGoogleMock(&argc, argv);
  if (reset_before_each_test) {
    testing::UnitTest::GetInstance()->listeners().Append(new ResetBeforeEachTest(reset_before_each_test));
  }
  return RUN_ALL_TESTS();
}

}  // namespace TestSupport
