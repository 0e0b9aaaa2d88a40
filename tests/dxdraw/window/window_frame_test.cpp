/*
 * Tests the window layer: TWindow objects receiving their window's messages, the TWindowClass
 * defaults, and a DxFrame with a menu and a DxDisplay. The frame tests cover the full-screen menu
 * bar, toggling full screen, painting through a paint view, reactivation and the cursor. MakeFrame
 * builds the frame on the fixture's registered class, gives it its menu and a display, and in full
 * screen takes the menu off the window. Send delivers a message to the frame's window with
 * SendMessageW.
 */
#include "dxdraw/window/window_frame.h"

#include <gtest/gtest.h>

#include <vector>

#include "dxdraw/window/display.h"
#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/view/view.h"
#include "dxdraw/window/window_fixture.h"

namespace {

using namespace Platform;

class RecordingWindow : public TWindow {
 public:
  // lpCreateParams is recorded to show that Create passes the object itself, which lets it get
  // messages from WM_CREATE on.
  void OnCreate(win::CREATESTRUCTW* create) override { created_with = create->lpCreateParams; }
  win::LRESULT WndProc(uint32_t message, win::WPARAM wparam, win::LPARAM lparam) override {
    messages.push_back(message);
    // TWindow handles the message after it is logged, so the usual handling, destruction included,
    // still runs.
    return TWindow::WndProc(message, wparam, lparam);
  }
  std::vector<uint32_t> messages;
  void* created_with = nullptr;
};

// Records the rectangles and windows of VM_PAINTWINDOW.
class PaintRecorder : public ssView {
 public:
  // For VM_PAINTWINDOW, a points to the update rectangle and b is the window handle; every message
  // is answered with 1.
  intptr_t OnMessage(uint32_t message, intptr_t a, intptr_t b) override {
    if (message == VM_PAINTWINDOW) {
      rects.push_back(*reinterpret_cast<const win::RECT*>(a));
      windows.push_back(reinterpret_cast<win::HWND>(b));
    }
    return 1;
  }
  std::vector<win::RECT> rects;
  std::vector<win::HWND> windows;
};

class WindowFrameTest : public WindowFixture {
 protected:
  // A frame window with its menu and a display in a window (1) or full screen (0).
  void MakeFrame(int32_t windowed) {
    menu_ = win::CreateMenu();
    ASSERT_NE(frame_.Create(0, u"TOVI", u"title", kWindowStyle, &kWindowRect, nullptr, menu_), nullptr);
    frame_.SetFrameMenu(menu_);
    ASSERT_EQ(display_.Create(frame_.GetHandle(), 800, 600, 32, windowed ? 0 : 1, nullptr, 0), 0);
    frame_.SetDisplay(&display_);
    // In full screen the menu is taken off the window, and SetFrameMenu keeps it so the frame can
    // show it again.
    if (!windowed) win::SetMenu(frame_.GetHandle(), nullptr);
  }

  win::LRESULT Send(uint32_t message, win::WPARAM wparam = 0, win::LPARAM lparam = 0) {
    return win::SendMessageW(frame_.GetHandle(), message, wparam, lparam);
  }

  win::HMENU menu_ = nullptr;
  DxDisplay display_;
  DxDraw::DxFrame frame_;
};

// The object gets WM_CREATE during Create and later messages after it, and its window still exists
// afterwards.
TEST_F(WindowFrameTest, ObjectReceivesItsMessagesFromCreationOn) {
  RecordingWindow window;
  const win::RECT rect{0, 0, 100, 100};
  ASSERT_NE(window.Create(0, u"TOVI", u"t", 0, &rect, nullptr, nullptr), nullptr);
  EXPECT_EQ(window.created_with, &window);
  win::SendMessageW(window.GetHandle(), win::WM_USER, 0, 0);
  EXPECT_EQ(window.messages, (std::vector<uint32_t>{win::WM_CREATE, win::WM_USER}));
  EXPECT_EQ(window.IsDestroyed(), 0);
}

TEST_F(WindowFrameTest, WindowWithoutObjectIsAnsweredByTheDefaultProcedure) {
  win::HWND window = win::CreateWindowExW(0, u"TOVI", nullptr, 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  // A window of the class made without an object is handed to the default procedure, which returns
  // 0 for WM_USER.
  EXPECT_EQ(TWindow::StaticWndProc(window, win::WM_USER, 0, 0), 0);
  win::SendMessageW(window, win::WM_CLOSE, 0, 0);  // the default procedure destroys it
  EXPECT_FALSE(win::IsWindow(window));
}

// Deleting the object destroys its window; destroying the window first marks the object destroyed
// after WM_DESTROY and WM_NCDESTROY, and no window is left.
TEST_F(WindowFrameTest, DestroyingTheObjectDestroysItsWindowOnce) {
  auto* window = new RecordingWindow;
  const win::RECT rect{0, 0, 100, 100};
  const win::HWND handle = window->Create(0, u"TOVI", u"t", 0, &rect, nullptr, nullptr);
  delete window;
  EXPECT_FALSE(win::IsWindow(handle));

  RecordingWindow destroyed_first;
  destroyed_first.Create(0, u"TOVI", u"t", 0, &rect, nullptr, nullptr);
  win::DestroyWindow(destroyed_first.GetHandle());
  EXPECT_EQ(destroyed_first.IsDestroyed(), 1);
  EXPECT_EQ(destroyed_first.messages,
            (std::vector<uint32_t>{win::WM_CREATE, win::WM_DESTROY, win::WM_NCDESTROY}));
  EXPECT_EQ(Platform::WindowCount(), 0);
}

TEST_F(WindowFrameTest, ClassRecordIsFilledForTheStaticProcedure) {
  TWindowClass window_class;
  // An arbitrary instance handle, compared only by value, and reset at the end so classes in later
  // tests do not get it.
  SetAppInstance(reinterpret_cast<win::HINSTANCE>(0x400000));
  window_class.InitDefault(u"OTHER");
  EXPECT_EQ(window_class.cbSize, sizeof(win::WNDCLASSEXW));
  EXPECT_EQ(window_class.style, win::CS_HREDRAW | win::CS_VREDRAW);
  EXPECT_EQ(window_class.lpfnWndProc, &TWindow::StaticWndProc);
  EXPECT_EQ(window_class.hInstance, reinterpret_cast<win::HINSTANCE>(0x400000));
  EXPECT_NE(window_class.hCursor, nullptr);
  EXPECT_NE(window_class.hbrBackground, nullptr);
  EXPECT_EQ(window_class.lpszMenuName, nullptr);
  EXPECT_NE(window_class.Register(), 0);
  SetAppInstance(nullptr);
}

TEST_F(WindowFrameTest, FullScreenMenuBarFollowsTheMouseAtTheTopEdge) {
  MakeFrame(0);
  const win::HWND window = frame_.GetHandle();
  struct Step {
    int32_t y;
    bool menu_after;
    win::LRESULT result;
  };
  // Each step moves the mouse to height y and states whether the window has the menu afterwards;
  // over the whole run the menu bar is drawn twice.
  const Step steps[] = {{300, false, 0}, {1, true, 0}, {0, false, 0}, {0, true, 0}, {40, false, 0}, {40, false, 0}};
  const int draws_before = Platform::MenuBarDrawCount();
  for (const Step& step : steps) {
    Send(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(10, step.y));
    EXPECT_EQ(win::GetMenu(window) != nullptr, step.menu_after) << step.y;
  }
  EXPECT_EQ(Platform::MenuBarDrawCount() - draws_before, 2);
}

TEST_F(WindowFrameTest, WindowedFrameLeavesTheMenuAlone) {
  MakeFrame(1);
  Send(win::WM_MOUSEMOVE, 0, win::MAKELPARAM(10, 300));
  EXPECT_EQ(win::GetMenu(frame_.GetHandle()), menu_);
}

TEST_F(WindowFrameTest, ToggleFullScreenTakesTheMenuAwayAndBack) {
  DxDraw::DxFrame no_display;
  // A frame without a display has nothing to toggle and returns 0.
  EXPECT_EQ(no_display.ToggleFullScreen(), 0);

  MakeFrame(1);
  const win::HWND window = frame_.GetHandle();
  // With a display each toggle returns 1, taking the menu away in full screen and putting it back
  // in the window.
  EXPECT_EQ(frame_.ToggleFullScreen(), 1);
  EXPECT_EQ(display_.IsWindowed(), 0);
  EXPECT_EQ(win::GetMenu(window), nullptr);
  EXPECT_EQ(frame_.ToggleFullScreen(), 1);
  EXPECT_EQ(display_.IsWindowed(), 1);
  EXPECT_EQ(win::GetMenu(window), menu_);
}

// With every depth refused, the toggle still returns 1, but the display stays windowed with its
// primary and the menu stays on the window.
TEST_F(WindowFrameTest, FailedSwitchToFullScreenKeepsTheMenu) {
  MakeFrame(1);
  Platform::RefuseDisplayDepth(16);
  Platform::RefuseDisplayDepth(24);
  Platform::RefuseDisplayDepth(32);
  EXPECT_EQ(frame_.ToggleFullScreen(), 1);
  EXPECT_EQ(display_.IsWindowed(), 1);
  EXPECT_EQ(win::GetMenu(frame_.GetHandle()), menu_);
  EXPECT_NE(display_.GetPrimarySurface(), nullptr);
}

TEST_F(WindowFrameTest, PaintSendsTheUpdateRectangleToTheScreenSurface) {
  MakeFrame(1);
  auto* recorder = new PaintRecorder;
  frame_.SetPaintView(recorder);
  const win::RECT dirty{10, 20, 30, 40};
  // Pending messages, such as the paint queued by creation, are drained first so that only the
  // dirty rectangle is seen.
  win::MSG msg;
  while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessageW(&msg);
  recorder->rects.clear();
  recorder->windows.clear();
  // The rectangle is invalidated without erasing, and the paint it queues must be the only
  // message.
  win::InvalidateRect(frame_.GetHandle(), &dirty, 0);
  ASSERT_TRUE(win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE));
  EXPECT_EQ(win::DispatchMessageW(&msg), 0);
  EXPECT_EQ(recorder->rects, (std::vector<win::RECT>{dirty}));
  EXPECT_EQ(recorder->windows, (std::vector<win::HWND>{frame_.GetHandle()}));
  // No paint is queued again, so handling the paint validated the region.
  EXPECT_FALSE(win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE));
  // The recorder is a view, so it ends through Destroy.
  recorder->Destroy();
}

// With no display yet, the first paint is still validated; otherwise it would stay queued.
TEST_F(WindowFrameTest, PaintBeforeTheDisplayExistsStillValidates) {
  ASSERT_NE(frame_.Create(0, u"TOVI", u"title", kWindowStyle, &kWindowRect, nullptr, nullptr), nullptr);
  win::MSG msg;
  ASSERT_TRUE(win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE));
  ASSERT_EQ(msg.message, win::WM_PAINT);
  win::DispatchMessageW(&msg);
  EXPECT_FALSE(win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE));
}

// WM_ACTIVATEAPP with 0 marks the frame and the display inactive; surfaces lost while inactive are
// found lost, and activation restores the primary and returns 0.
TEST_F(WindowFrameTest, ReactivationRestoresTheLostPrimaryAndAcquiresInput) {
  MakeFrame(0);
  Send(win::WM_ACTIVATEAPP, 0);
  EXPECT_EQ(frame_.IsActive(), 0);
  EXPECT_EQ(display_.IsInactive(), 1);
  Send(win::WM_ACTIVATEAPP, 0);  // nothing lost yet
  Platform::CurrentDisplayDevice()->LoseSurfaces();
  Send(win::WM_ACTIVATEAPP, 0);  // found lost at deactivation
  EXPECT_EQ(display_.GetPrimarySurface()->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(Send(win::WM_ACTIVATEAPP, 1), 0);
  EXPECT_EQ(frame_.IsActive(), 1);
  EXPECT_EQ(display_.IsInactive(), 0);
  EXPECT_EQ(display_.GetPrimarySurface()->IsLost(), win::S_OK);
}

// Handling a paint restores a primary that was lost.
TEST_F(WindowFrameTest, PaintRestoresALostPrimary) {
  MakeFrame(1);
  Platform::CurrentDisplayDevice()->LoseSurfaces();
  Send(win::WM_PAINT);
  EXPECT_EQ(display_.GetPrimarySurface()->IsLost(), win::S_OK);
}

// 0x77 is a made-up handle that is compared only by identity.
TEST_F(WindowFrameTest, ClientCursorIsHiddenWhileActiveWhenTheScreenDrawsItsOwn) {
  MakeFrame(1);
  const auto inactive_cursor = reinterpret_cast<win::HCURSOR>(0x77);
  frame_.SetInactiveCursor(inactive_cursor);
  const win::HCURSOR arrow = win::LoadCursorW(nullptr, win::IDC_ARROW);
  win::SetCursor(nullptr);
  Send(win::WM_SETCURSOR, 0, win::HTCLIENT);
  EXPECT_EQ(win::GetCursor(), arrow) << "the system cursor shows: the class cursor";

  // With g_ShowSystemCursor at 0, the client area shows no cursor while active, other hit-test
  // areas keep the arrow, and an inactive frame shows the inactive cursor.
  DxDraw::g_ShowSystemCursor = 0;
  Send(win::WM_SETCURSOR, 0, 2);  // over the caption
  EXPECT_EQ(win::GetCursor(), arrow);
  Send(win::WM_SETCURSOR, 0, win::HTCLIENT);
  EXPECT_EQ(win::GetCursor(), nullptr);
  Send(win::WM_ACTIVATEAPP, 0);
  Send(win::WM_SETCURSOR, 0, win::HTCLIENT);
  EXPECT_EQ(win::GetCursor(), inactive_cursor);

  DxDraw::g_ShowSystemCursor = 1;  // the screen stopped drawing its own
  Send(win::WM_ACTIVATEAPP, 1);
  Send(win::WM_SETCURSOR, 0, win::HTCLIENT);
  EXPECT_EQ(win::GetCursor(), arrow);
}

}  // namespace
