// The core's program-wide state and its reset for tests: each entry sees a change of its own
// variable and of no other's and its own reset puts the variable back; what one test leaves in the
// core is gone for the next, whichever back end was installed, and no back end stays installed.
#include "platform/backend/platform_reset.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/platform_state.h"
#include "platform/display/display_device.h"
#include "platform/display/presenter.h"
#include "platform/input/input_device.h"
#include "platform/system/debug_output.h"
#include "platform/system/injected_failure.h"
#include "platform/system/instance_lock.h"
#include "platform/system/signals.h"
#include "platform/test_backend.h"
#include "platform/window/menu.h"
#include "platform/window/menu_state.h"
#include "platform/window/window.h"
#include "platform/window/window_backend.h"

namespace {

using namespace Platform;

// A target that is only bound, never presented to.
class UnusedTarget : public PresentTarget {
 public:
  void BeginPresent() override {}
  void EndPresent() override {}
  bool CopyRect(const win::RECT&, const BitmapDC&) override { return false; }
};

win::HWND MakeWindow() {
  win::WNDCLASSEXW window_class;
  window_class.lpfnWndProc = &win::DefWindowProcW;
  window_class.lpszClassName = u"ResetTest";
  win::RegisterClassExW(&window_class);
  return win::CreateWindowExW(0, u"ResetTest", u"", win::WS_POPUP, 0, 0, 80, 60, nullptr, nullptr, nullptr, nullptr);
}

std::string TemporaryFile(const char* name) {
  return (std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()))).string();
}

struct Change {
  std::string entry;
  std::function<void()> apply;  // changes the entry's variable and no other's
};

std::vector<Change> Changes() {
  static UnusedTarget target;
  return {
      {"window.cpp:System()::system", [] { ASSERT_NE(MakeWindow(), nullptr); }},
      {"window.cpp:Kept()::kept", [] { KeepCallbackException(std::make_exception_ptr(std::runtime_error("kept"))); }},
      {"presenter.cpp:Platform::Bindings()::bindings",
       [] { BindPresentTarget(reinterpret_cast<win::HWND>(static_cast<uintptr_t>(0x99)), &target); }},
      {"menu.cpp:Menus()::system", [] { ASSERT_NE(win::CreateMenu(), nullptr); }},
      {"menu_state.cpp:Platform::ItemStates()::states", [] { SetMenuItemState(40001, win::MF_GRAYED); }},
      {"injected_failure.cpp:Platform::State()::state", [] { FailNext(FailurePoint::CreateWindow); }},
      {"display_device.cpp:Platform::Config()::config", [] { MissRuntimeComponent(RuntimeComponent::PrimarySurface); }},
      {"input_device.cpp:Platform::Source()::state", [] { InputSource::SetKey(0x1C, true); }},
      {"instance_lock.cpp:Platform::State()::state",
       [] { ASSERT_EQ(AcquireInstanceLock("tovi-reset-test"), InstanceLockResult::Acquired); }},
      {"signals.cpp:Platform::g_termination", [] { RequestTermination(); }},
      {"debug_output.cpp:Platform::g_copy",
       [] { ASSERT_TRUE(CopyDebugOutputTo(TemporaryFile("tovi-debug-copy").c_str())); }},
  };
}

TEST(PlatformState, EachEntrySeesItsOwnChangeAndItsResetPutsItBack) {
  const std::vector<StateEntry> entries = PlatformStateEntries();
  ASSERT_EQ(ChangedState(entries), std::vector<std::string>{}) << "each test starts afresh";
  for (const Change& change : Changes()) {
    SCOPED_TRACE(change.entry);
    change.apply();
    EXPECT_EQ(ChangedState(entries), std::vector<std::string>{change.entry});
    for (const StateEntry& entry : entries) {
      if (entry.name == change.entry) entry.reset();
    }
    EXPECT_EQ(ChangedState(entries), std::vector<std::string>{}) << "its own reset puts it back";
    ResetState(entries);
  }
  std::filesystem::remove(TemporaryFile("tovi-debug-copy"));
}

TEST(ResetPlatformForTests, LeavesTheCoreAsANewProcessFindsItWithoutABackEnd) {
  for (const Change& change : Changes()) change.apply();
  ResetPlatformForTests();
  EXPECT_EQ(InstalledBackend(), nullptr);
  EXPECT_EQ(ChangedState(PlatformStateEntries()), std::vector<std::string>{});
  EXPECT_FALSE(FailsHere(FailurePoint::CreateWindow));
  std::filesystem::remove(TemporaryFile("tovi-debug-copy"));
}

// A test's own back end is installed whole while it lives and gives way to the one before.
TEST(ResetPlatformForTests, ATestBackEndGivesWayToTheOneBefore) {
  Backend* const before = InstalledBackend();
  ASSERT_NE(before, nullptr) << "each test starts on the headless back end";
  {
    const TestSupport::TestBackend boxes({.message_boxes = MessageBoxHandler()});
    EXPECT_NE(InstalledBackend(), before);
  }
  EXPECT_EQ(InstalledBackend(), before);
}

}  // namespace
