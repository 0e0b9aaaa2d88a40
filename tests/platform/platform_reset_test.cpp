// The core's reset for tests: what one test leaves in the core is gone for the next, whichever back
// end was installed, and no back end stays installed.
#include "platform/backend/platform_reset.h"

#include <gtest/gtest.h>

#include "platform/backend/backend.h"
#include "platform/input/input_device.h"
#include "platform/system/injected_failure.h"
#include "platform/test_backend.h"
#include "platform/window/menu.h"
#include "platform/window/menu_state.h"
#include "platform/window/window.h"

namespace {

using namespace Platform;

TEST(ResetPlatformForTests, LeavesTheCoreAsANewProcessFindsItWithoutABackEnd) {
  win::WNDCLASSEXW window_class;
  window_class.lpfnWndProc = &win::DefWindowProcW;
  window_class.lpszClassName = u"ResetTest";
  ASSERT_NE(win::RegisterClassExW(&window_class), 0);
  ASSERT_NE(win::CreateWindowExW(0, u"ResetTest", u"", win::WS_POPUP, 0, 0, 80, 60, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  ASSERT_NE(win::CreateMenu(), nullptr);
  SetMenuItemState(40001, win::MF_GRAYED);
  FailNext(FailurePoint::CreateWindow);
  InputSource::SetKey(0x1C, true);

  ResetPlatformForTests();
  EXPECT_EQ(InstalledBackend(), nullptr);
  EXPECT_EQ(WindowCount(), 0);
  EXPECT_EQ(MenuCount(), 0);
  EXPECT_TRUE(IsMenuItemEnabled(40001));
  EXPECT_FALSE(FailsHere(FailurePoint::CreateWindow));
  EXPECT_FALSE(InputSource::IsKeyDown(0x1C));
  EXPECT_NE(win::RegisterClassExW(&window_class), 0) << "the class is forgotten";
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
