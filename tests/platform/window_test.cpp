/*
 * Tests the Win32-style window layer in namespace win: class registration, creation and
 * destruction messages, queue order, paint regions, properties and client-area geometry. SetUp
 * registers the class "TEST", whose procedure records every message it gets in g_received, so
 * tests can compare exact message sequences. TearDown calls ResetWindows, which is what lets the
 * next SetUp register "TEST" again. FailNext makes the next call at one failure point fail; the
 * call after it succeeds.
 */
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/system/injected_failure.h"

namespace {

using namespace win;

// Filled by RecordingProc and cleared before each sequence that a test compares.
std::vector<uint32_t> g_received;

LRESULT RecordingProc(HWND window, uint32_t message, WPARAM wparam, LPARAM lparam) {
  g_received.push_back(message);
  // A creation parameter of 1 makes WM_CREATE answer -1, which makes CreateWindowExW fail.
  if (message == WM_CREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
    return create->lpCreateParams == reinterpret_cast<void*>(1) ? -1 : 0;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

class WindowTest : public testing::Test {
 protected:
  void SetUp() override {
    g_received.clear();
    WNDCLASSEXW window_class;
    window_class.lpfnWndProc = &RecordingProc;
    window_class.lpszClassName = u"TEST";
    ASSERT_NE(RegisterClassExW(&window_class), 0);
  }
  void TearDown() override { Platform::ResetWindows(); }

  // param arrives as lpCreateParams in WM_CREATE, so passing 1 makes the creation fail.
  static HWND MakeWindow(uint32_t style = WS_OVERLAPPEDWINDOW, void* param = nullptr) {
    return CreateWindowExW(0, u"TEST", u"title", style, 10, 20, 300, 200, nullptr, nullptr, nullptr, param);
  }
};

TEST_F(WindowTest, ClassRegistrationRefusesBadRecords) {
  WNDCLASSEXW window_class;
  window_class.lpfnWndProc = &RecordingProc;
  window_class.lpszClassName = u"TEST";
  // SetUp has already registered "TEST".
  EXPECT_EQ(RegisterClassExW(&window_class), 0) << "name taken";
  window_class.lpszClassName = u"OTHER";
  window_class.cbSize = 48;
  EXPECT_EQ(RegisterClassExW(&window_class), 0) << "size of another record";
  window_class.cbSize = sizeof(WNDCLASSEXW);
  // Only this one registration fails; the same record succeeds straight after.
  Platform::FailNext(Platform::FailurePoint::RegisterClass);
  EXPECT_EQ(RegisterClassExW(&window_class), 0);
  EXPECT_NE(RegisterClassExW(&window_class), 0);
  EXPECT_EQ(CreateWindowExW(0, u"MISSING", nullptr, 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(WindowTest, TheDesktopWindowIsTheScreen) {
  // Without a desktop back end the screen is 1920 x 1080; a window can be centred on it.
  RECT screen;
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &screen));
  EXPECT_EQ(screen, (RECT{0, 0, 1920, 1080}));
  RECT client;
  ASSERT_TRUE(GetClientRect(GetDesktopWindow(), &client));
  EXPECT_EQ(client, screen);
  EXPECT_FALSE(IsWindow(GetDesktopWindow())) << "not one of the windows made here";
}

TEST_F(WindowTest, CreationAndDestructionMessages) {
  HWND window = MakeWindow();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(g_received, (std::vector<uint32_t>{WM_CREATE}));
  // Destruction sends WM_DESTROY and then WM_NCDESTROY; the handle is then gone, so a second
  // DestroyWindow fails.
  EXPECT_TRUE(DestroyWindow(window));
  EXPECT_EQ(g_received, (std::vector<uint32_t>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(DestroyWindow(window));

  g_received.clear();
  EXPECT_EQ(MakeWindow(WS_OVERLAPPEDWINDOW, reinterpret_cast<void*>(1)), nullptr) << "WM_CREATE answered -1";
  // A creation refused by WM_CREATE still sends both destruction messages and leaves no window
  // behind.
  EXPECT_EQ(g_received, (std::vector<uint32_t>{WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
  EXPECT_EQ(Platform::WindowCount(), 0);

  Platform::FailNext(Platform::FailurePoint::CreateWindow);
  EXPECT_EQ(MakeWindow(), nullptr);
}

TEST_F(WindowTest, QueueTakesPostedMessagesInOrderThenPaintThenNothing) {
  HWND window = MakeWindow(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
  PostMessageW(window, WM_USER, 1, 2);
  PostMessageW(window, WM_USER + 1, 3, 4);
  MSG msg;
  // PM_NOREMOVE leaves WM_USER queued. The filtered peek that follows takes WM_USER + 1 ahead of
  // it, so the unfiltered peek after that returns the first message.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(msg.message, WM_USER);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_USER + 1, WM_USER + 1, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_EQ(msg.lParam, 2);
  // A visible new window has an update region: WM_PAINT comes until it is painted.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);
  g_received.clear();
  // RecordingProc hands WM_PAINT to DefWindowProcW, which leaves no update region, so no further
  // WM_PAINT is queued.
  DispatchMessageW(&msg);
  EXPECT_EQ(g_received, (std::vector<uint32_t>{WM_PAINT}));
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));

  // The exit code 3 comes back in wParam, and WM_QUIT is delivered only once.
  PostQuitMessage(3);
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
}

// The paint rectangle is the bounding box of both parts: left min(10, 50) = 10, top min(10, 5) =
// 5, right max(20, 60) = 60, bottom max(20, 15) = 20. After EndPaint nothing is left invalid, so
// the next BeginPaint gives an empty rectangle.
TEST_F(WindowTest, PaintRectangleIsTheUnionOfInvalidatedParts) {
  HWND window = MakeWindow(WS_POPUP);
  const RECT first{10, 10, 20, 20};
  const RECT second{50, 5, 60, 15};
  InvalidateRect(window, &first, 0);
  InvalidateRect(window, &second, 0);
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
  EXPECT_EQ(paint.rcPaint, (RECT{10, 5, 60, 20}));
  BeginPaint(window, &paint);
  EXPECT_EQ(paint.rcPaint, RECT{});
}

// Destroying a window drops its queued messages and its properties, and posting to its stale
// handle then fails.
TEST_F(WindowTest, DestroyedWindowLosesItsQueuedMessagesAndProperties) {
  HWND window = MakeWindow();
  int value = 0;
  EXPECT_TRUE(SetPropW(window, u"P", &value));
  EXPECT_EQ(GetPropW(window, u"P"), &value);
  PostMessageW(window, WM_USER, 0, 0);
  DestroyWindow(window);
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(GetPropW(window, u"P"), nullptr);
  EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
}

TEST_F(WindowTest, ClientAreaFollowsStyleAndMenu) {
  RECT outer{0, 0, 800, 600};
  // The menu flag 1 grows the 800 x 600 client rectangle to an outer size that holds the frame and
  // the menu bar, so the window made with a menu gets back exactly 800 x 600.
  AdjustWindowRectEx(&outer, WS_OVERLAPPEDWINDOW, 1, 0);
  HWND window = CreateWindowExW(0, u"TEST", nullptr, WS_OVERLAPPEDWINDOW, 100, 50, outer.right - outer.left,
                                outer.bottom - outer.top, nullptr, nullptr, nullptr, nullptr);
  const HMENU menu = CreateMenu();
  ASSERT_TRUE(SetMenu(window, menu));
  RECT client;
  GetClientRect(window, &client);
  EXPECT_EQ(client, (RECT{0, 0, 800, 600}));
  POINT point{0, 0};
  ClientToScreen(window, &point);
  ScreenToClient(window, &point);
  EXPECT_EQ(point, (POINT{0, 0}));

  // A popup with no menu has no frame, so after SetWindowPos moves it to 0, 0 its client origin is
  // also the screen origin.
  SetWindowLongW(window, GWL_STYLE, static_cast<int32_t>(WS_POPUP | WS_VISIBLE));
  SetMenu(window, nullptr);
  SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 800, 600, SWP_SHOWWINDOW);
  point = {0, 0};
  ClientToScreen(window, &point);
  EXPECT_EQ(point, (POINT{0, 0}));
  EXPECT_FALSE(SetMenu(window, reinterpret_cast<HMENU>(0x1234))) << "not a menu";
  DestroyMenu(menu);  // a menu taken off its window is no longer destroyed with it
}

// RecordingProc passes WM_CLOSE to DefWindowProcW, and that destroys the window.
TEST_F(WindowTest, CloseDestroysThroughTheDefaultProcedure) {
  HWND window = MakeWindow();
  SendMessageW(window, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(window));
}

}  // namespace
