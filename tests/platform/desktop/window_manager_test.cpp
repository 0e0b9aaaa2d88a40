// The game window on the desktop back end under a real X display with a window manager (the test's
// command starts both): its frame stays where it is across modal dialogs, message boxes and a trip
// to full screen and back, and the pointer leaving the picture moves the system's cursor out of the
// game area.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>
#include <thread>

#include "platform/desktop/qt_drive.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/message_box.h"
#include "platform/display/display_device.h"
#include "platform/headless/dialog_transcript.h"
#include "platform/headless/message_box_script.h"
#include "platform/qt/desktop.h"
#include "platform/qt/desktop_dialog.h"
#include "platform/window/menu.h"
#include "platform/window/window.h"
#include "support/test_main.h"

namespace win {
std::ostream& operator<<(std::ostream& out, const RECT& rect) {
  return out << "(" << rect.left << ", " << rect.top << ") - (" << rect.right << ", " << rect.bottom << ")";
}
}  // namespace win

namespace {

using namespace Platform;

constexpr uint32_t kGameWindowStyle = 0x10CA0000;  // visible, caption, system menu, minimise box
constexpr int32_t kDialogId = 120;

win::INT_PTR CancelOnlyProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM) {
  if (message == win::WM_COMMAND && win::LOWORD(wparam) == win::IDCANCEL) win::EndDialog(dialog, -1);
  return message == win::WM_INITDIALOG ? 1 : 0;
}

void Pump() {
  win::MSG msg;
  while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessageW(&msg);
}

// Pumps until `done` holds; false after ten seconds without.
template <typename Condition>
bool PumpUntil(Condition done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    Pump();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// Gives the window manager a moment to act on whatever the last step asked of the window.
void Settle() {
  for (int i = 0; i < 5; ++i) {
    Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

class WindowManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    Desktop::Options options;
    options.toolkit_platform = "xcb";
    options.pace_frames = false;
    ASSERT_TRUE(Desktop::Start(options)) << "no X display";
    win::WNDCLASSEXW window_class;
    window_class.lpfnWndProc = &win::DefWindowProcW;
    window_class.lpszClassName = u"TOVI";
    ASSERT_NE(win::RegisterClassExW(&window_class), 0);

    DialogTemplate dialog;
    dialog.id = kDialogId;
    dialog.title = u"設定";
    dialog.width = 200;
    dialog.height = 100;
    dialog.controls = {{win::IDCANCEL, ControlKind::PushButton, u"ｷｬﾝｾﾙ", {110, 70, 190, 90}, 0}};
    RegisterDialogTemplate(dialog);

    // As the game makes its window: 800 x 600 inside a caption and a menu bar.
    menu_ = win::CreateMenu();
    const win::HMENU system = win::CreatePopupMenu();
    win::AppendMenuW(system, win::MF_STRING, 40000, u"終了(&X)");
    win::AppendMenuW(menu_, win::MF_POPUP, reinterpret_cast<uintptr_t>(system), u"システム");
    win::RECT outer{0, 0, 800, 600};
    win::AdjustWindowRectEx(&outer, kGameWindowStyle, 1, 0);
    window_ = win::CreateWindowExW(0, u"TOVI", u"タイトル", kGameWindowStyle, 200, 150, outer.right - outer.left,
                                   outer.bottom - outer.top, nullptr, menu_, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return Framed(); })) << "the window manager did not frame the window";
  }
  // The windows go while the desktop still lets go of them; the rest (the menu bar) as at the
  // program's shutdown.
  void TearDown() override {
    Platform::ResetWindows();
    Desktop::Stop();
    TestSupport::ResetProgramState();
    QtDrive::ResetMessageBoxes();
  }

  // The system's cursor in the window's client coordinates lies in the 800 x 600 game area.
  bool CursorInGameArea() const {
    win::POINT cursor;
    if (!win::GetCursorPos(&cursor) || !win::ScreenToClient(window_, &cursor)) return false;
    return cursor.x >= 0 && cursor.x < 800 && cursor.y >= 0 && cursor.y < 600;
  }

  // Shown with the window manager's title bar above the menu bar.
  bool Framed() const {
    return !QtDrive::IsFullScreen(window_) && QtDrive::MenuBarVisible(window_) &&
           QtDrive::FrameGeometry(window_).top < QtDrive::ClientGeometry(window_).top;
  }

  win::HWND window_ = nullptr;
  win::HMENU menu_ = nullptr;
};

TEST_F(WindowManagerTest, TheFrameStaysWhereItIsAcrossDialogs) {
  const win::RECT before = QtDrive::FrameGeometry(window_);
  for (int opening = 1; opening <= 3; ++opening) {
    SCOPED_TRACE(testing::Message() << "dialog " << opening);
    QtDrive::OnNextDialogShown([](win::HWND dialog) { QtDrive::CloseBox(dialog); });
    EXPECT_EQ(win::DialogBoxParamW(nullptr, win::MAKEINTRESOURCEW(kDialogId), window_, CancelOnlyProc, 0), -1);
    Settle();
    EXPECT_EQ(QtDrive::FrameGeometry(window_), before);
  }

  QtDrive::PressMessageBoxButtons({IDNO});
  EXPECT_EQ(MessageBox(window_, u"終了してもよろしいですか？", u"終了", MB_YESNO), IDNO);
  Settle();
  EXPECT_EQ(QtDrive::FrameGeometry(window_), before);
}

TEST_F(WindowManagerTest, ThePointerLeavingThePictureTakesTheCursorOutOfTheGameArea) {
  const win::RECT client = QtDrive::ClientGeometry(window_);  // the menu bar and the picture
  const int32_t bar = QtDrive::MenuBarHeight(window_);
  const win::POINT centre{client.left + 400, client.top + bar + 300};
  const struct {
    const char* way;
    win::POINT to;
  } exits[] = {
      {"onto the menu bar", {client.left + 300, client.top + bar / 2}},
      {"out through the right edge", {client.right + 40, centre.y}},
      {"out through the bottom edge", {centre.x, client.bottom + 40}},
  };
  for (const auto& exit : exits) {
    SCOPED_TRACE(exit.way);
    QtDrive::MovePointer(centre.x, centre.y);
    ASSERT_TRUE(PumpUntil([&] { return CursorInGameArea(); }));
    QtDrive::MovePointer(exit.to.x, exit.to.y);
    EXPECT_TRUE(PumpUntil([&] { return !CursorInGameArea(); }));
  }
}

TEST_F(WindowManagerTest, TheFrameComesBackFromFullScreenWhereItWas) {
  const win::RECT before = QtDrive::FrameGeometry(window_);
  std::unique_ptr<DisplayDevice> device;
  ASSERT_EQ(DisplayDevice::Create(nullptr, &device), win::S_OK);
  ASSERT_EQ(device->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), win::S_OK);
  ASSERT_TRUE(PumpUntil([&] { return QtDrive::IsFullScreen(window_); }));
  ASSERT_EQ(device->SetCooperativeLevel(window_, DDSCL_NORMAL), win::S_OK);
  ASSERT_TRUE(PumpUntil([&] { return Framed(); }));
  Settle();
  EXPECT_EQ(QtDrive::FrameGeometry(window_), before);
}

}  // namespace
