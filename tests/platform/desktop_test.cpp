#include "platform/desktop/qt_drive.h"
#include "platform/headless/virtual_clock.h"
#include "platform/qt/desktop.h"
#include "platform/qt/display_probe.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/dialog/message_box.h"
#include "platform/display/display_device.h"
#include "platform/display/presenter.h"
#include "platform/headless/message_box_script.h"
#include "platform/input/input_device.h"
#include "platform/window/bitmap.h"
#include "platform/window/window.h"
#include "platform/window/window_backend.h"
#include "temp_folder.h"

namespace {

using namespace Platform;

class DesktopTest : public testing::Test {
 protected:
  void SetUp() override {
    QtDrive::ResetMessageBoxes();
    Desktop::Options options;
    options.toolkit_platform = "offscreen";
    options.clock = &Platform::Headless::VirtualClockMicroseconds;
    options.pace_frames = false;
    ASSERT_TRUE(Desktop::Start(options));
    win::WNDCLASSEXW window_class;
    window_class.lpfnWndProc = &win::DefWindowProcW;
    window_class.lpszClassName = u"TOVI";
    ASSERT_NE(win::RegisterClassExW(&window_class), 0);
    window_ = win::CreateWindowExW(0, u"TOVI", u"タイトル", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 800, 600, nullptr,
                                   nullptr, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    Platform::ResetWindows();
    Desktop::Stop();
    Platform::ResetInput();
    Platform::ResetDisplay();
    Headless::ResetMessageBoxes();
    QtDrive::ResetMessageBoxes();
  }

  // The messages queued for the window so far.
  std::vector<win::MSG> TakeMessages() {
    std::vector<win::MSG> messages;
    win::MSG msg;
    while (win::PeekMessageW(&msg, window_, 0, 0, win::PM_REMOVE)) {
      if (msg.message == win::WM_PAINT) {
        win::DispatchMessageW(&msg);
        continue;
      }
      messages.push_back(msg);
    }
    return messages;
  }

  // The polled keyboard and mouse state, read as the input layer reads it.
  static KeyboardState Keys() {
    std::unique_ptr<InputSystem> system;
    std::unique_ptr<InputDevice> keyboard;
    KeyboardState keys{};
    if (win::FAILED(InputSystem::Create(nullptr, kInputVersion, &system)) ||
        win::FAILED(system->CreateDevice(InputDeviceKind::Keyboard, &keyboard)) || win::FAILED(keyboard->Acquire()) ||
        win::FAILED(keyboard->GetKeyboardState(&keys))) {
      ADD_FAILURE() << "keyboard unreadable";
    }
    return keys;
  }
  static MouseState Mouse() {
    std::unique_ptr<InputSystem> system;
    std::unique_ptr<InputDevice> mouse;
    MouseState state;
    EXPECT_EQ(InputSystem::Create(nullptr, kInputVersion, &system), win::S_OK);
    EXPECT_EQ(system->CreateDevice(InputDeviceKind::Mouse, &mouse), win::S_OK);
    mouse->Acquire();
    mouse->GetMouseState(&state);
    return state;
  }

  win::HWND window_ = nullptr;
};

// The display check made before the toolkit starts, which ends the process when it finds none. The
// servers at ":0", ":1", "wayland-0" and "wayland-1" answer here, none at ":97" or "wayland-97".
TEST(DesktopDisplay, APlatformStartsOnlyWhereItsDisplayIsNamed) {
  struct Case {
    const char* platforms;
    const char* x_display;
    const char* wayland_display;
    bool available;
    bool wayland_plugin = true;
  };
  const Case cases[] = {
      // The default takes either display.
      {"", "", "", false},
      {"", ":0", "", true},
      {"", "", "wayland-0", true},
      {";", "", "", false},
      // Named platforms need their own display, whatever else is there.
      {"xcb", "", "wayland-0", false},
      {"xcb", ":1", "", true},
      {"XCB:nograb", ":1", "", true},
      {"wayland", ":0", "", false},
      {"wayland-egl", "", "wayland-1", true},
      // A list is tried in order until one starts.
      {"wayland;xcb", ":0", "", true},
      {"wayland;xcb", "", "", false},
      {";xcb;", "", "", false},
      // Platforms without a display server need none.
      {"offscreen", "", "", true},
      {"minimal", "", "", true},
      {"vnc:size=800x600", "", "", true},
      {"xcb;offscreen", "", "", true},
      // A display named where no server answers is no display.
      {"", ":97", "", false},
      {"xcb", ":97", "", false},
      {"", "", "wayland-97", false},
      {"wayland", "", "wayland-97", false},
      {"", ":97", "wayland-0", true},
      {"wayland;xcb", ":1", "wayland-97", true},
      {"xcb;offscreen", ":97", "", true},
      // Nor is a Wayland display without the toolkit's plugin for it.
      {"", "", "wayland-0", false, false},
      {"wayland", "", "wayland-0", false, false},
      {"", ":0", "wayland-0", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.platforms + "\" DISPLAY=\"" + c.x_display + "\" WAYLAND_DISPLAY=\"" +
                 c.wayland_display + "\"" + (c.wayland_plugin ? "" : " without the Wayland plugin"));
    Desktop::DisplayProbe probe;
    probe.x_server = [](std::string_view display) { return display == ":0" || display == ":1"; };
    probe.wayland_server = [](std::string_view display) { return display == "wayland-0" || display == "wayland-1"; };
    probe.plugin = [&c](std::string_view name) { return name == "xcb" || (name == "wayland" && c.wayland_plugin); };
    EXPECT_EQ(Desktop::DisplayAvailable(c.platforms, c.x_display, c.wayland_display, probe), c.available);
  }
}

// The probes themselves: an X display number with no server, a Wayland socket that is there or
// not (by name under the runtime folder or by path), and the toolkit's plugins.
TEST(DesktopDisplay, ProbesConnectToTheServersAndLookForThePlugins) {
  EXPECT_FALSE(Desktop::XServerAnswers(":97"));
  EXPECT_FALSE(Desktop::DisplayAvailable("xcb", ":97", ""));
  EXPECT_FALSE(Desktop::DisplayAvailable("", ":97", ""));

  TestSupport::TempFolder runtime;
  const std::string folder = runtime.Path().string();
  EXPECT_FALSE(Desktop::WaylandServerAnswers("wayland-5", folder));
  std::ofstream(runtime.Path() / "wayland-6") << "not a socket";
  EXPECT_FALSE(Desktop::WaylandServerAnswers("wayland-6", folder));
  const int server = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(server, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string path = folder + "/wayland-7";
  ASSERT_LT(path.size(), sizeof(address.sun_path));
  std::copy(path.begin(), path.end(), address.sun_path);
  ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  ASSERT_EQ(listen(server, 1), 0);
  EXPECT_TRUE(Desktop::WaylandServerAnswers("wayland-7", folder));
  EXPECT_TRUE(Desktop::WaylandServerAnswers(path, ""));
  EXPECT_FALSE(Desktop::WaylandServerAnswers("wayland-7", ""));  // a name needs the runtime folder
  EXPECT_FALSE(Desktop::WaylandServerAnswers("", folder));
  close(server);

  EXPECT_TRUE(Desktop::ToolkitHasPlatformPlugin("offscreen"));  // the tests' own platform
  EXPECT_FALSE(Desktop::ToolkitHasPlatformPlugin("nosuchplatform"));
}

// A start on a platform the toolkit has not, then on one it has, in a process where the toolkit has
// not started yet: the first fails with the toolkit's reason kept (the toolkit, started here,
// would have ended the process), the second starts and clears it. Exits 0 when so.
void StartOnAMissingPlatformThenOnAPresentOne() {
  Desktop::Options options;
  options.clock = &Platform::Headless::VirtualClockMicroseconds;
  options.pace_frames = false;
  options.toolkit_platform = "bogus";
  const bool missing_started = Desktop::Start(options);
  const std::string missing_reason = Desktop::StartFailure();
  options.toolkit_platform = "offscreen";
  const bool present_started = Desktop::Start(options);
  const std::string present_reason = Desktop::StartFailure();
  Desktop::Stop();
  std::fprintf(stderr, "bogus: started %d, reason \"%s\"\noffscreen: started %d, reason \"%s\"\n", missing_started,
               missing_reason.c_str(), present_started, present_reason.c_str());
  const bool as_expected = !missing_started && missing_reason.find("\"bogus\"") != std::string::npos &&
                           missing_reason.find("Reinstalling") == std::string::npos && present_started &&
                           present_reason.empty();
  std::_Exit(as_expected ? 0 : 1);
}

TEST(DesktopStart, AFailedStartKeepsTheToolkitsReasonAndEndsNothing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process, where the toolkit has not started
  EXPECT_EXIT(StartOnAMissingPlatformThenOnAPresentOne(), testing::ExitedWithCode(0), "");
}

// The toolkit ends the process with exit() when its display goes away, while the desktop runs with
// its windows: the static destructors that follow must not tear the windows down after the
// presenter's bindings they unbind from are gone.
void ExitWhileAWindowIsShown() {
  Desktop::Options options;
  options.toolkit_platform = "offscreen";
  options.clock = &Platform::Headless::VirtualClockMicroseconds;
  options.pace_frames = false;
  if (!Desktop::Start(options)) std::_Exit(2);
  win::WNDCLASSEXW window_class;
  window_class.lpfnWndProc = &win::DefWindowProcW;
  window_class.lpszClassName = u"TOVI";
  if (win::RegisterClassExW(&window_class) == 0) std::_Exit(3);
  if (!win::CreateWindowExW(0, u"TOVI", u"タイトル", win::WS_POPUP | win::WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                            nullptr, nullptr)) {
    std::_Exit(4);
  }
  std::exit(0);
}

TEST(DesktopStart, AnExitWhileWindowsAreShownEndsCleanly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitWhileAWindowIsShown(), testing::ExitedWithCode(0), "");
}

TEST_F(DesktopTest, WindowsAreMirroredAndPresentedPixelsReachThem) {
  EXPECT_TRUE(QtDrive::HasWindow(window_));
  PresentTarget* target = FindPresentTarget(window_);
  ASSERT_NE(target, nullptr);
  std::vector<uint32_t> pixels(16 * 8, 0xFF336699u);  // the alpha byte is ignored
  BitmapDC source;
  source.top_row = reinterpret_cast<uint8_t*>(pixels.data());
  source.pitch = 16 * 4;
  source.width = 16;
  source.height = 8;
  source.bit_count = 32;
  target->BeginPresent();
  EXPECT_TRUE(target->CopyRect({2, 2, 10, 6}, source));
  target->EndPresent();
  EXPECT_EQ(QtDrive::PresentedPixel(window_, 2, 2), 0x336699u);
  EXPECT_EQ(QtDrive::PresentedPixel(window_, 10, 2), 0u);
  EXPECT_EQ(QtDrive::PresentedPixel(window_, 9, 5), 0x336699u);
  source.bit_count = 16;
  EXPECT_FALSE(target->CopyRect({0, 0, 4, 4}, source));

  win::DestroyWindow(window_);
  EXPECT_FALSE(QtDrive::HasWindow(window_));
  EXPECT_EQ(FindPresentTarget(window_), nullptr);
}

TEST_F(DesktopTest, KeysFeedTheKeyboardStateAndQueueKeyMessages) {
  TakeMessages();
  QtDrive::Key(window_, 'A', false, true, u"a");
  EXPECT_EQ(Keys()[0x1E], 0x80);
  auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0].message, win::WM_KEYDOWN);
  EXPECT_EQ(messages[0].wParam, static_cast<win::WPARAM>('A'));
  EXPECT_EQ(messages[1].message, win::WM_CHAR);
  EXPECT_EQ(messages[1].wParam, static_cast<win::WPARAM>(u'a'));

  QtDrive::Key(window_, 'A', false, false, nullptr);
  EXPECT_EQ(Keys()[0x1E], 0);
  messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, win::WM_KEYUP);
}

// The toolkit's key codes used below.
constexpr int32_t kToolkitShift = 0x01000020;
constexpr int32_t kToolkitControl = 0x01000021;
constexpr int32_t kToolkitHome = 0x01000010;
constexpr int32_t kToolkitUp = 0x01000013;
constexpr int32_t kToolkitEnter = 0x01000005;
constexpr int32_t kToolkitSeven = 0x37;

TEST_F(DesktopTest, KeysArePhysicalKeysByTheirNativeCodes) {
  // Native codes are the X keyboard's: the kernel's key codes plus 8.
  struct Case {
    const char* name;
    int32_t toolkit_key;
    bool keypad;
    uint32_t native_key;
    uint8_t scan_code;
  };
  const Case cases[] = {
      {"left Shift", kToolkitShift, false, 50, 0x2A},
      {"right Shift", kToolkitShift, false, 62, 0x36},
      {"left Ctrl", kToolkitControl, false, 37, 0x1D},
      {"right Ctrl", kToolkitControl, false, 105, 0x9D},
      {"numeric-pad 7, NumLock off", kToolkitHome, true, 79, 0x47},
      {"numeric-pad 7, NumLock on", kToolkitSeven, true, 79, 0x47},
      {"numeric-pad 8, NumLock off", kToolkitUp, true, 80, 0x48},
      {"cursor up", kToolkitUp, false, 111, 0xC8},
      {"numeric-pad Enter", kToolkitEnter, true, 104, 0x9C},
      {"numeric-pad 7 without a native code", kToolkitHome, true, 0, 0x47},
      {"Home without a native code", kToolkitHome, false, 0, 0xC7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QtDrive::Key(window_, c.toolkit_key, c.keypad, true, nullptr, c.native_key);
    KeyboardState keys = Keys();
    int down = 0;
    for (uint8_t state : keys) down += state != 0;
    EXPECT_EQ(keys[c.scan_code], 0x80);
    EXPECT_EQ(down, 1);
    QtDrive::Key(window_, c.toolkit_key, c.keypad, false, nullptr, c.native_key);
    EXPECT_EQ(Keys()[c.scan_code], 0);
  }

  // The key data of the messages carries the scan code and, for right Ctrl, the extended-key flag.
  TakeMessages();
  QtDrive::Key(window_, kToolkitControl, false, true, nullptr, 105);
  const auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, win::WM_KEYDOWN);
  EXPECT_EQ(messages[0].wParam, 0x11u);
  EXPECT_EQ(static_cast<uint32_t>(messages[0].lParam), 1u | (0x1Du << 16) | (1u << 24));
}

TEST_F(DesktopTest, AHeldKeysRepeatKeepsItDownUntilItIsLetGo) {
  // Holding Ctrl skips the story: the display's repeat releases between the repeat presses must not
  // let the key go in the keyboard state that the game polls, nor queue key-up messages.
  constexpr uint8_t kLeftCtrl = 0x1D;
  TakeMessages();
  QtDrive::Key(window_, kToolkitControl, false, true, nullptr, 37);
  EXPECT_EQ(Keys()[kLeftCtrl], 0x80);
  for (int repeat = 0; repeat < 3; ++repeat) {
    SCOPED_TRACE(repeat);
    QtDrive::Key(window_, kToolkitControl, false, false, nullptr, 37, true);
    EXPECT_EQ(Keys()[kLeftCtrl], 0x80);
    QtDrive::Key(window_, kToolkitControl, false, true, nullptr, 37, true);
    EXPECT_EQ(Keys()[kLeftCtrl], 0x80);
  }
  auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 4u);
  for (const auto& message : messages) EXPECT_EQ(message.message, win::WM_KEYDOWN);

  QtDrive::Key(window_, kToolkitControl, false, false, nullptr, 37);
  EXPECT_EQ(Keys()[kLeftCtrl], 0);
  messages = TakeMessages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].message, win::WM_KEYUP);
}

TEST_F(DesktopTest, WindowsOpenWhereTheirRecordPutsThem) {
  // The test window is a popup at (0, 0); this one has a caption and a menu bar above its client.
  const win::HWND placed = win::CreateWindowExW(0, u"TOVI", u"placed", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE,
                                                200, 120, 500, 400, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(placed, nullptr);
  win::POINT origin{0, 0};
  win::ClientToScreen(placed, &origin);
  win::RECT client;
  win::GetClientRect(placed, &client);
  EXPECT_EQ(QtDrive::ClientGeometry(placed),
            (win::RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom}));
  EXPECT_GT(origin.x, 200);

  win::SetWindowPos(placed, nullptr, 300, 10, 0, 0, win::SWP_NOSIZE | win::SWP_NOZORDER);
  origin = {0, 0};
  win::ClientToScreen(placed, &origin);
  EXPECT_EQ(QtDrive::ClientGeometry(placed).left, origin.x);
  EXPECT_EQ(QtDrive::ClientGeometry(placed).top, origin.y);

  // Moved by the user, the window stays where it was put, and its record follows.
  QtDrive::MoveByUser(placed, 400, 300);
  win::ShowWindow(placed, win::SW_SHOW);
  EXPECT_EQ(QtDrive::ClientGeometry(placed).left, 400);
  EXPECT_EQ(QtDrive::ClientGeometry(placed).top, 300);
  origin = {0, 0};
  win::ClientToScreen(placed, &origin);
  EXPECT_EQ(origin, (win::POINT{400, 300}));

  // Centred on the desktop window, which is the toolkit's screen.
  win::RECT desktop;
  ASSERT_TRUE(win::GetWindowRect(win::GetDesktopWindow(), &desktop));
  EXPECT_GT(desktop.right - desktop.left, 0);
  const int32_t left = (desktop.left + desktop.right) / 2 - 100;
  const int32_t top = (desktop.top + desktop.bottom) / 2 - 50;
  const win::HWND centred = win::CreateWindowExW(0, u"TOVI", u"centred", win::WS_POPUP | win::WS_VISIBLE, left, top,
                                                 200, 100, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(QtDrive::ClientGeometry(centred), (win::RECT{left, top, left + 200, top + 100}));
}

TEST_F(DesktopTest, MessageBoxesAreToolkitDialogsAndLeaveNoHeadlessRecord) {
  struct Case {
    uint32_t style;
    int press;  // 0: the box is closed without a button
    std::vector<int> buttons;
    int result;
  };
  const Case cases[] = {
      {MB_OK | MB_ICONERROR, IDOK, {IDOK}, IDOK},
      {MB_OK, 0, {IDOK}, IDOK},
      {MB_OKCANCEL | MB_ICONWARNING, IDCANCEL, {IDOK, IDCANCEL}, IDCANCEL},
      {MB_OKCANCEL, 0, {IDOK, IDCANCEL}, IDCANCEL},
      {MB_ABORTRETRYIGNORE, IDRETRY, {IDABORT, IDRETRY, IDIGNORE}, IDRETRY},
      {MB_YESNOCANCEL | MB_ICONQUESTION, IDNO, {IDYES, IDNO, IDCANCEL}, IDNO},
      {MB_YESNOCANCEL, 0, {IDYES, IDNO, IDCANCEL}, IDCANCEL},
      {MB_YESNO | MB_ICONINFORMATION, IDYES, {IDYES, IDNO}, IDYES},
      {MB_YESNO, 0, {IDYES, IDNO}, IDNO},
      {MB_RETRYCANCEL, IDRETRY, {IDRETRY, IDCANCEL}, IDRETRY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << ", press " << c.press);
    QtDrive::ResetMessageBoxes();
    QtDrive::PressMessageBoxButtons({c.press});
    EXPECT_EQ(MessageBox(window_, u"セーブデータを読み込めませんでした。", u"空色の約束", c.style), c.result);
    const auto shown = QtDrive::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, u"空色の約束");
    EXPECT_EQ(shown[0].text, u"セーブデータを読み込めませんでした。");
    EXPECT_EQ(shown[0].icon, c.style & 0xF0);
    EXPECT_EQ(shown[0].buttons, c.buttons);
  }
  EXPECT_TRUE(Headless::MessageBoxTranscript().empty()) << "no headless record in a desktop run";

  // Off the toolkit's thread the box cannot be shown: it answers with its first button.
  int answer = 0;
  testing::internal::CaptureStderr();
  std::thread([&] { answer = MessageBox(nullptr, u"text", u"caption", MB_YESNO); }).join();
  EXPECT_NE(testing::internal::GetCapturedStderr().find("caption: text"), std::string::npos) << "in the debug output";
  EXPECT_EQ(answer, IDYES);
  EXPECT_TRUE(Headless::MessageBoxTranscript().empty());

  // Stopped, the desktop leaves boxes to the headless back end again.
  Platform::ResetWindows();
  Desktop::Stop();
  EXPECT_EQ(MessageBox(nullptr, u"after", u"stopped", MB_OK), IDOK);
  ASSERT_EQ(Headless::MessageBoxTranscript().size(), 1u);
  EXPECT_EQ(Headless::MessageBoxTranscript()[0].caption, u"stopped");
}

// Enter presses the style's default button (a number past the buttons is the first); Alt+Enter,
// the game window's full-screen key, presses none, and the box is then closed.
TEST_F(DesktopTest, EnterPressesTheDefaultButtonAndAltEnterNone) {
  using Key = QtDrive::BoxKey;
  const Key enter{Qt::Key_Return, 0};
  const Key keypad_enter{Qt::Key_Enter, Qt::KeypadModifier};
  const Key alt_enter{Qt::Key_Return, Qt::AltModifier};
  const Key alt_keypad_enter{Qt::Key_Enter, Qt::AltModifier | Qt::KeypadModifier};
  struct Case {
    uint32_t style;
    Key key;
    int result;
  };
  const Case cases[] = {
      {MB_YESNO | MB_ICONQUESTION, enter, IDYES},
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, enter, IDNO},
      {MB_YESNO | MB_DEFBUTTON2, keypad_enter, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, enter, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, enter, IDRETRY},
      {MB_OKCANCEL | MB_DEFBUTTON3, enter, IDOK},
      {MB_OKCANCEL, alt_enter, IDCANCEL},
      {MB_YESNOCANCEL, alt_keypad_enter, IDCANCEL},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, alt_enter, IDIGNORE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << ", key " << c.key.key << " " << c.key.modifiers);
    QtDrive::ResetMessageBoxes();
    QtDrive::TypeIntoMessageBox({c.key});
    EXPECT_EQ(MessageBox(window_, u"終了してもよろしいですか？", u"終了", c.style), c.result);
    EXPECT_EQ(QtDrive::ShownMessageBoxes().size(), 1u);
  }

  // Off the toolkit's thread the box cannot be shown: it gets its default answer.
  int answer = 0;
  testing::internal::CaptureStderr();
  std::thread([&] { answer = MessageBox(nullptr, u"text", u"caption", MB_YESNO | MB_DEFBUTTON2); }).join();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, IDNO);
}

TEST_F(DesktopTest, MouseIsMappedBackThroughTheLetterbox) {
  QtDrive::Resize(window_, 1600, 900);
  ASSERT_EQ(QtDrive::WindowSize(window_), (win::SIZE{1600, 900}));
  TakeMessages();
  Mouse();

  QtDrive::MouseMove(window_, 800, 450);
  QtDrive::MouseButton(window_, 0, true, 1399, 899);
  auto messages = TakeMessages();
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_EQ(messages[0].message, win::WM_SETCURSOR);
  EXPECT_EQ(win::LOWORD(static_cast<uintptr_t>(messages[0].lParam)), win::HTCLIENT);
  EXPECT_EQ(messages[1].message, win::WM_MOUSEMOVE);
  EXPECT_EQ(win::GET_X_LPARAM(messages[1].lParam), 400);
  EXPECT_EQ(win::GET_Y_LPARAM(messages[1].lParam), 300);
  EXPECT_EQ(messages[2].message, win::WM_LBUTTONDOWN);
  EXPECT_EQ(win::GET_X_LPARAM(messages[2].lParam), 799);
  win::POINT cursor;
  win::GetCursorPos(&cursor);
  win::ScreenToClient(window_, &cursor);
  EXPECT_EQ(cursor, (win::POINT{799, 599}));
  const MouseState mouse = Mouse();
  EXPECT_EQ(mouse.x, 399);
  EXPECT_EQ(mouse.y, 299);
  EXPECT_EQ(mouse.buttons[0], 0x80);

  QtDrive::MouseMove(window_, 100, 450);  // on the bar: outside the picture
  messages = TakeMessages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_LT(win::GET_X_LPARAM(messages[1].lParam), 0);
}

TEST_F(DesktopTest, ExclusiveDisplayTakesTheWindowToFullScreenAndBack) {
  std::unique_ptr<DisplayDevice> device;
  ASSERT_EQ(DisplayDevice::Create(nullptr, &device), win::S_OK);
  ASSERT_EQ(device->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), win::S_OK);
  EXPECT_TRUE(QtDrive::IsFullScreen(window_));
  ASSERT_EQ(device->SetCooperativeLevel(window_, DDSCL_NORMAL), win::S_OK);
  EXPECT_FALSE(QtDrive::IsFullScreen(window_));
  ASSERT_EQ(device->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), win::S_OK);
  device.reset();  // releasing the device gives the window back
  EXPECT_FALSE(QtDrive::IsFullScreen(window_));
}

TEST_F(DesktopTest, WheelCloseActivationAndCursorOnlyQueueMessages) {
  TakeMessages();
  QtDrive::Wheel(window_, -120);
  QtDrive::Close(window_);
  QtDrive::Activate(window_, false);
  auto messages = TakeMessages();
  std::vector<uint32_t> kinds;
  for (const win::MSG& msg : messages) kinds.push_back(msg.message);
  EXPECT_EQ(kinds, (std::vector<uint32_t>{win::WM_MOUSEWHEEL, win::WM_CLOSE, win::WM_ACTIVATEAPP, win::WM_ACTIVATE}));
  EXPECT_EQ(static_cast<int16_t>(win::HIWORD(messages[0].wParam)), -120);
  EXPECT_TRUE(win::IsWindow(window_)) << "closing is the window procedure's decision";
  EXPECT_EQ(messages[2].wParam, 0u);

  // An inactive window cannot acquire foreground devices.
  std::unique_ptr<InputSystem> system;
  std::unique_ptr<InputDevice> keyboard;
  EXPECT_EQ(InputSystem::Create(nullptr, kInputVersion, &system), win::S_OK);
  EXPECT_EQ(system->CreateDevice(InputDeviceKind::Keyboard, &keyboard), win::S_OK);
  keyboard->SetCooperativeLevel(window_, DISCL_NONEXCLUSIVE | DISCL_FOREGROUND);
  EXPECT_TRUE(win::FAILED(keyboard->Acquire()));
  QtDrive::Activate(window_, true);
  EXPECT_TRUE(win::SUCCEEDED(keyboard->Acquire()));

  win::SetCursor(nullptr);
  EXPECT_TRUE(QtDrive::IsCursorHidden(window_));
  win::SetCursor(win::LoadCursorW(nullptr, win::IDC_ARROW));
  EXPECT_FALSE(QtDrive::IsCursorHidden(window_));
}

// Toolkit callbacks that raise, as the event handlers' work can: the toolkit runs them in its own
// turn of the pump.
void RaiseInCallback(std::exception_ptr error) {
  QTimer::singleShot(0, [error] { Guarded([&] { std::rethrow_exception(error); }); });
}

// An exception raised in a toolkit callback is not lost: the next PeekMessageW rethrows it to the
// pump's caller, once, and the input queued beside it stays. A second one raised in the same turn
// goes to the debug output.
TEST_F(DesktopTest, AnExceptionInAToolkitCallbackReachesTheCallerOfThePump) {
  TakeMessages();
  QtDrive::Key(window_, 'A', false, true, u"a");
  RaiseInCallback(std::make_exception_ptr(std::runtime_error("key handler failed")));
  RaiseInCallback(std::make_exception_ptr(std::logic_error("second failure")));
  testing::internal::CaptureStderr();
  win::MSG msg;
  try {
    win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_NOREMOVE);
    ADD_FAILURE() << "the pump did not rethrow";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "key handler failed");
  }
  EXPECT_NE(testing::internal::GetCapturedStderr().find("second failure"), std::string::npos);
  std::vector<uint32_t> kinds;
  for (const win::MSG& taken : TakeMessages()) kinds.push_back(taken.message);
  EXPECT_EQ(kinds, (std::vector<uint32_t>{win::WM_KEYDOWN, win::WM_CHAR}));
  EXPECT_FALSE(win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE));
}

// One raised while a message box is open does not end the box, nor leave its caller: the box
// answers, and the next pump rethrows it.
TEST_F(DesktopTest, AnExceptionRaisedUnderAMessageBoxWaitsForThePump) {
  TakeMessages();
  RaiseInCallback(std::make_exception_ptr(std::runtime_error("raised under the box")));
  QtDrive::PressMessageBoxButtons({IDYES});
  EXPECT_EQ(MessageBox(window_, u"上書きしますか？", u"上書き", MB_YESNO), IDYES);
  ASSERT_EQ(QtDrive::ShownMessageBoxes().size(), 1u);
  win::MSG msg;
  EXPECT_THROW(win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE), std::runtime_error);
  EXPECT_NO_THROW(TakeMessages());
}

}  // namespace
