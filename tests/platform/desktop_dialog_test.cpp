// The menu bar and the dialogs on the desktop back end, under the toolkit's offscreen platform.
#include <QtCore/Qt>
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/desktop/qt_drive.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/message_box.h"
#include "platform/fonts/font.h"
#include "platform/headless/dialog_transcript.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/virtual_clock.h"
#include "platform/input/key_codes.h"
#include "platform/qt/desktop.h"
#include "platform/qt/desktop_dialog.h"
#include "platform/window/menu.h"
#include "platform/window/window.h"
#include "support/test_main.h"

namespace {

using namespace Platform;

std::vector<std::string> g_log;
Font* g_font = nullptr;

win::INT_PTR SlotProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM) {
  if (message == win::WM_INITDIALOG) {
    for (const char16_t* line : {u"01 ----/--/--", u"02 ----/--/--"}) {
      win::SendDlgItemMessageW(dialog, 1021, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(line));
    }
    win::SendDlgItemMessageW(dialog, 1021, win::WM_SETFONT, reinterpret_cast<win::WPARAM>(g_font), 0);
    win::SendDlgItemMessageW(dialog, 1023, win::EM_LIMITTEXT, 4, 0);
    win::SetWindowTextW(dialog, u"セーブ");
    win::SetDlgItemTextW(dialog, win::IDOK, u"セーブ");
    win::DestroyWindow(win::GetDlgItem(dialog, 1024));
    win::EnableWindow(win::GetDlgItem(dialog, 1025), 0);
    return 0;
  }
  if (message != win::WM_COMMAND) return 0;
  const int id = win::LOWORD(wparam);
  const int code = win::HIWORD(wparam);
  const win::HWND focus = win::GetFocus();
  g_log.push_back(std::to_string(id) + ":" + std::to_string(code) + " focus " +
                  std::to_string(focus ? win::GetDlgCtrlID(focus) : 0));
  if (id == 1021 && code == win::LBN_DBLCLK) win::EndDialog(dialog, win::SendDlgItemMessageW(dialog, 1021, win::LB_GETCURSEL, 0, 0));
  if (id == win::IDOK) {
    char16_t text[16];
    win::GetDlgItemTextW(dialog, 1023, text, 16);
    g_log.push_back("text " + std::to_string(std::u16string(text).size()));
    if (MessageBox(dialog, u"上書きしますか？", u"上書き", MB_YESNO) == IDYES) win::EndDialog(dialog, 100);
  }
  if (id == win::IDCANCEL) win::EndDialog(dialog, -1);
  return 1;
}

class DesktopDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    QtDrive::ResetMessageBoxes();
    Desktop::Options options;
    options.toolkit_platform = "offscreen";
    options.clock = &Platform::Headless::VirtualClockMicroseconds;
    options.dialog_events = &Headless::NoteDialogEvent;  // the transcript of the dialogs
    options.pace_frames = false;
    ASSERT_TRUE(Desktop::Start(options));
    win::WNDCLASSEXW window_class;
    window_class.lpfnWndProc = &win::DefWindowProcW;
    window_class.lpszClassName = u"TOVI";
    ASSERT_NE(win::RegisterClassExW(&window_class), 0);
    // Sized as the game sizes its window: 800 x 600 inside the frame and the menu.
    win::RECT outer{0, 0, 800, 600};
    win::AdjustWindowRectEx(&outer, win::WS_OVERLAPPEDWINDOW, 1, 0);
    window_ = win::CreateWindowExW(0, u"TOVI", u"タイトル", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 100, 100,
                                   outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr, nullptr,
                                   nullptr);
    ASSERT_NE(window_, nullptr);
    g_log.clear();
    win::LOGFONTW logfont{};
    logfont.lfHeight = 16;
    const std::u16string face = u"ＭＳ ゴシック";
    std::copy(face.begin(), face.end(), logfont.lfFaceName);
    g_font = CreateFontIndirect(logfont);
    ASSERT_NE(g_font, nullptr);

    using Kind = ControlKind;
    DialogTemplate dialog;
    dialog.id = 110;
    dialog.title = u"";
    dialog.width = 400;
    dialog.height = 300;
    dialog.controls = {
        {1021, Kind::ListBox, u"", {8, 28, 392, 180}, 0},
        {1023, Kind::Edit, u"", {8, 190, 300, 210}, 0},
        {1024, Kind::PushButton, u"修正", {310, 190, 392, 210}, 0},
        {1025, Kind::PushButton, u"削除(&D)", {8, 250, 90, 270}, 0},
        {win::IDOK, Kind::PushButton, u"OK", {220, 250, 300, 270}, BS_DEFPUSHBUTTON},
        {win::IDCANCEL, Kind::PushButton, u"ｷｬﾝｾﾙ", {310, 250, 392, 270}, 0},
    };
    RegisterDialogTemplate(dialog);
  }
  // The windows go while the desktop still lets go of them; what the running desktop left (the
  // input it took) goes as at the program's shutdown.
  void TearDown() override {
    Platform::ResetWindows();
    Desktop::Stop();
    DeleteFont(g_font);
    g_font = nullptr;
    TestSupport::ResetProgramState();
    QtDrive::ResetMessageBoxes();
  }
  void Pump() {
    win::MSG msg;
    for (int i = 0; i < 5; ++i) {
      while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE)) win::DispatchMessageW(&msg);
    }
  }
  win::HWND window_ = nullptr;
};

TEST_F(DesktopDialogTest, TheMenuBarShowsAboveThePictureAndHidesWithTheMenu) {
  EXPECT_FALSE(QtDrive::MenuBarVisible(window_));
  const win::SIZE plain = QtDrive::WindowSize(window_);
  const win::HMENU bar = win::CreateMenu();
  const win::HMENU system = win::CreatePopupMenu();
  win::AppendMenuW(system, win::MF_STRING, 40004, u"通常");
  win::AppendMenuW(system, win::MF_STRING, 40005, u"２倍速");
  win::AppendMenuW(system, win::MF_STRING, 40000, u"終了(&X)");
  win::AppendMenuW(bar, win::MF_POPUP, reinterpret_cast<uintptr_t>(system), u"システム");
  const win::HMENU scenario = win::CreatePopupMenu();
  win::AppendMenuW(scenario, win::MF_STRING, 40010, u"セーブする(&S)");
  win::AppendMenuW(bar, win::MF_POPUP, reinterpret_cast<uintptr_t>(scenario), u"シナリオ");
  ASSERT_TRUE(win::SetMenu(window_, bar));
  Pump();
  EXPECT_TRUE(QtDrive::MenuBarVisible(window_));
  EXPECT_EQ(QtDrive::MenuBarTitles(window_), (std::vector<std::u16string>{u"システム", u"シナリオ"}));
  // The picture has its 800 x 600 below the bar.
  const win::SIZE with_bar = QtDrive::WindowSize(window_);
  EXPECT_EQ(with_bar.cx, 800);
  EXPECT_GT(QtDrive::MenuBarHeight(window_), 0);
  EXPECT_EQ(with_bar.cy - QtDrive::MenuBarHeight(window_), 600);

  // Grays and checks show after the next pump; a grayed item cannot be chosen.
  win::EnableMenuItem(bar, 40010, win::MF_GRAYED);
  win::CheckMenuRadioItem(bar, 40004, 40005, 40005, win::MF_BYCOMMAND);
  Pump();
  EXPECT_EQ(QtDrive::MenuBarItemState(window_, 40010), 0);
  EXPECT_EQ(QtDrive::MenuBarItemState(window_, 40005), 3);
  EXPECT_FALSE(QtDrive::TriggerMenuCommand(window_, 40010));
  EXPECT_TRUE(QtDrive::TriggerMenuCommand(window_, 40000));
  win::MSG msg;
  bool command = false;
  while (win::PeekMessageW(&msg, window_, 0, 0, win::PM_REMOVE)) {
    command = command || (msg.message == win::WM_COMMAND && win::LOWORD(msg.wParam) == 40000);
  }
  EXPECT_TRUE(command);

  // Removing the menu hides the bar and gives the picture its place back.
  win::SetMenu(window_, nullptr);
  Pump();
  EXPECT_FALSE(QtDrive::MenuBarVisible(window_));
  EXPECT_EQ(QtDrive::WindowSize(window_).cy, plain.cy);
  EXPECT_EQ(QtDrive::MenuBarHeight(window_), 0);
  win::DestroyMenu(bar);
}

// Escape that closes a menu, or Alt pressed alone, leaves the keyboard with the game, not with a
// menu bar that shows no title as holding it: the story's next Enters reach the game and open or
// choose nothing. An open menu still takes the keys.
TEST_F(DesktopDialogTest, KeysAfterAClosedMenuGoToTheGameNotToTheMenuBar) {
  // The story page's menu: the first item of each menu is what an unseen Enter would choose.
  const win::HMENU bar = win::CreateMenu();
  const win::HMENU system = win::CreatePopupMenu();
  const win::HMENU speed = win::CreatePopupMenu();
  win::AppendMenuW(speed, win::MF_STRING, 40004, u"通常");
  win::AppendMenuW(system, win::MF_POPUP, reinterpret_cast<uintptr_t>(speed), u"描画速度");
  win::AppendMenuW(system, win::MF_STRING, 40000, u"終了(&X)");
  win::AppendMenuW(bar, win::MF_POPUP, reinterpret_cast<uintptr_t>(system), u"システム");
  const win::HMENU scenario = win::CreatePopupMenu();
  win::AppendMenuW(scenario, win::MF_STRING, 40011, u"タイトルに戻る(&X)");
  win::AppendMenuW(scenario, win::MF_SEPARATOR, 0, nullptr);
  win::AppendMenuW(scenario, win::MF_STRING, 40010, u"セーブする(&S)");
  win::AppendMenuW(bar, win::MF_POPUP, reinterpret_cast<uintptr_t>(scenario), u"シナリオ");
  ASSERT_TRUE(win::SetMenu(window_, bar));
  Pump();
  QtDrive::ActivateByDisplay(window_);
  ASSERT_TRUE(QtDrive::GameHasKeyboard(window_));

  // The commands and the Enter key downs the game got since the last call.
  struct Received {
    std::vector<uint32_t> commands;
    int enters = 0;
  };
  const auto take = [this] {
    Received received;
    win::MSG msg;
    while (win::PeekMessageW(&msg, window_, 0, 0, win::PM_REMOVE)) {
      if (msg.message == win::WM_COMMAND) received.commands.push_back(win::LOWORD(msg.wParam));
      if (msg.message == win::WM_KEYDOWN && msg.wParam == win::VK_RETURN) ++received.enters;
    }
    return received;
  };

  struct Case {
    const char* name;
    const char16_t* title;  // the menu clicked open and closed with Escape; null: Alt pressed alone
  };
  for (const Case& c : {Case{"scenario menu, Escape", u"シナリオ"}, Case{"system menu, Escape", u"システム"},
                        Case{"Alt alone", nullptr}}) {
    SCOPED_TRACE(c.name);
    if (c.title) {
      QtDrive::ClickMenuBarTitle(window_, c.title);
      ASSERT_TRUE(QtDrive::MenuOpen());
      QtDrive::PressWindowKey(window_, Qt::Key_Escape);
    } else {
      QtDrive::PressWindowKey(window_, Qt::Key_Alt, Qt::AltModifier);
    }
    EXPECT_FALSE(QtDrive::MenuOpen());
    EXPECT_TRUE(QtDrive::GameHasKeyboard(window_));
    take();
    for (int i = 0; i < 3; ++i) QtDrive::PressWindowKey(window_, Qt::Key_Return);
    EXPECT_FALSE(QtDrive::MenuOpen());
    const Received received = take();
    EXPECT_EQ(received.commands, std::vector<uint32_t>{});
    EXPECT_EQ(received.enters, 3);
  }

  // A menu the player sees keeps the keys: Down and Enter choose its first item.
  QtDrive::ClickMenuBarTitle(window_, u"シナリオ");
  QtDrive::PressWindowKey(window_, Qt::Key_Down);
  QtDrive::PressWindowKey(window_, Qt::Key_Return);
  EXPECT_FALSE(QtDrive::MenuOpen());
  const Received chosen = take();
  EXPECT_EQ(chosen.commands, std::vector<uint32_t>{40011});
  EXPECT_EQ(chosen.enters, 0);
  win::SetMenu(window_, nullptr);
  win::DestroyMenu(bar);
}

TEST_F(DesktopDialogTest, ADialogIsBuiltFromItsTemplateAndRunsOnTheSameRules) {
  QtDrive::OnNextDialogShown([](win::HWND dialog) {
    using namespace QtDrive;
    EXPECT_TRUE(DialogShown(dialog));
    EXPECT_EQ(DialogWidgetTitle(dialog), u"セーブ");
    EXPECT_EQ(ControlWidgetText(dialog, win::IDOK), u"セーブ");
    EXPECT_FALSE(ControlWidgetExists(dialog, 1024));
    EXPECT_FALSE(ControlWidgetEnabled(dialog, 1025));
    EXPECT_EQ(ControlWidgetRows(dialog, 1021), 2);
    EXPECT_EQ(ControlWidgetFontFamily(dialog, 1021), u"" + std::u16string(u"") + [] {
      const std::string family = GetFontFamily(g_font);
      return std::u16string(family.begin(), family.end());
    }());
    // Only committed text counts; the edit's limit is in UTF-16 units.
    Compose(dialog, 1023, u"にほん");
    Commit(dialog, 1023, u"日本語です");
    // Enter in the edit sends the default id and leaves the focus in the edit; the box raised
    // is answered No, so the dialog stays.
    QtDrive::PressMessageBoxButtons({IDNO, IDYES});
    PressKey(dialog, 1023, Qt::Key_Return);
    // A click focuses the button before its notification; the box is answered Yes.
    ClickControl(dialog, win::IDOK);
  });
  const win::INT_PTR result = win::DialogBoxParamW(nullptr, win::MAKEINTRESOURCEW(110), window_, SlotProc, 0);
  EXPECT_EQ(result, 100);
  EXPECT_EQ(g_log, (std::vector<std::string>{"1023:256 focus 1023", "1023:768 focus 1023", "1:0 focus 1023",
                                            "text 4", "1023:512 focus 1", "1:0 focus 1", "text 4"}));
  const auto boxes = QtDrive::ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, u"上書き");
  EXPECT_TRUE(OpenDialogs().empty());
}

TEST_F(DesktopDialogTest, TheCloseBoxAndEscapeCancelAndADoubleClickChooses) {
  QtDrive::OnNextDialogShown([](win::HWND dialog) { QtDrive::CloseBox(dialog); });
  EXPECT_EQ(win::DialogBoxParamW(nullptr, win::MAKEINTRESOURCEW(110), window_, SlotProc, 0), -1);
  QtDrive::OnNextDialogShown([](win::HWND dialog) { QtDrive::PressKey(dialog, 1021, Qt::Key_Escape); });
  EXPECT_EQ(win::DialogBoxParamW(nullptr, win::MAKEINTRESOURCEW(110), window_, SlotProc, 0), -1);
  QtDrive::OnNextDialogShown([](win::HWND dialog) { QtDrive::DoubleClickRow(dialog, 1021, 1); });
  EXPECT_EQ(win::DialogBoxParamW(nullptr, win::MAKEINTRESOURCEW(110), window_, SlotProc, 0), 1);
}

// Alt+Enter, the game window's full-screen key, presses no button of a dialog, wherever the focus
// is: not the default one from the list or the edit, not a focused button.
TEST_F(DesktopDialogTest, AltEnterPressesNoButton) {
  struct Case {
    int32_t control;
    int32_t key;
  };
  static const Case cases[] = {
      {1021, Qt::Key_Return}, {1023, Qt::Key_Return}, {1023, Qt::Key_Enter}, {win::IDOK, Qt::Key_Return}};
  static const Case* now = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "control " << c.control << ", key " << c.key);
    g_log.clear();
    now = &c;
    QtDrive::PressMessageBoxButtons({IDYES});
    QtDrive::OnNextDialogShown([](win::HWND dialog) {
      QtDrive::PressKey(dialog, now->control, now->key, Qt::AltModifier);
      QtDrive::CloseBox(dialog);
    });
    EXPECT_EQ(win::DialogBoxParamW(nullptr, win::MAKEINTRESOURCEW(110), window_, SlotProc, 0), -1);
    for (const std::string& line : g_log) EXPECT_NE(line.substr(0, 2), "1:") << line;
    EXPECT_TRUE(QtDrive::ShownMessageBoxes().empty());
  }
}

// A click that activates the game window while a dialog or a box is open gives the activation,
// and with it the keyboard, back to the dialog or the box.
bool g_stayed_active = false;

TEST_F(DesktopDialogTest, AnOpenDialogOrBoxKeepsTheKeyboard) {
  g_stayed_active = false;
  QtDrive::OnNextDialogShown([](win::HWND dialog) {
    QtDrive::ActivateByDisplay(win::GetParent(dialog));
    g_stayed_active = QtDrive::DialogActive(dialog);
    QtDrive::PressKey(dialog, 1021, Qt::Key_Escape);
  });
  EXPECT_EQ(win::DialogBoxParamW(nullptr, win::MAKEINTRESOURCEW(110), window_, SlotProc, 0), -1);
  EXPECT_TRUE(g_stayed_active) << "the dialog";

  g_stayed_active = false;
  static win::HWND game = nullptr;
  game = window_;
  QtDrive::OnNextMessageBoxShown([] {
    QtDrive::ActivateByDisplay(game);
    g_stayed_active = QtDrive::MessageBoxActive();
  });
  QtDrive::PressMessageBoxButtons({IDNO});
  EXPECT_EQ(MessageBox(window_, u"終了してもよろしいですか？", u"終了", MB_YESNO), IDNO);
  EXPECT_TRUE(g_stayed_active) << "the box";
}

// An edit whose limit counts code page 932 bytes holds its widget to them too: a commit, typing
// and a paste of full-width text stop where the bytes run out, and the record takes what shows.
const std::u16string kKana20 = u"あいうえおかきくけこさしすせそたちつてと";
std::vector<std::u16string> g_texts;

win::INT_PTR CommentsProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM) {
  if (message == win::WM_INITDIALOG) {
    for (int32_t id : {1061, 1062, 1063}) win::SendDlgItemMessageW(dialog, id, win::EM_LIMITTEXT, 32, 0);
    return 1;
  }
  if (message == win::WM_COMMAND && win::LOWORD(wparam) == win::IDOK) {
    for (int32_t id : {1061, 1062, 1063}) {
      char16_t text[64] = {};
      win::GetDlgItemTextW(dialog, id, text, 64);
      g_texts.push_back(text);
    }
    win::EndDialog(dialog, 1);
  }
  return 1;
}

TEST_F(DesktopDialogTest, ACodePageEditTakesNoMoreBytesThanItsLimit) {
  using Kind = ControlKind;
  DialogTemplate dialog;
  dialog.id = 114;
  dialog.title = u"コメント";
  dialog.width = 300;
  dialog.height = 120;
  dialog.controls = {
      {1061, Kind::Edit, u"", {8, 8, 290, 28}, ES_CP932LIMIT | win::WS_TABSTOP},
      {1062, Kind::Edit, u"", {8, 34, 290, 54}, ES_CP932LIMIT | win::WS_TABSTOP},
      {1063, Kind::Edit, u"", {8, 60, 290, 80}, ES_CP932LIMIT | win::WS_TABSTOP},
      {win::IDOK, Kind::PushButton, u"OK", {200, 90, 290, 112}, BS_DEFPUSHBUTTON | win::WS_TABSTOP},
  };
  RegisterDialogTemplate(dialog);
  g_texts.clear();
  static std::vector<std::u16string> shown;
  shown.clear();
  QtDrive::OnNextDialogShown([](win::HWND opened) {
    using namespace QtDrive;
    Compose(opened, 1061, u"あい");
    Commit(opened, 1061, kKana20);
    TypeText(opened, 1062, u"ab" + kKana20);
    Paste(opened, 1063, u"x" + kKana20);
    for (int32_t id : {1061, 1062, 1063}) shown.push_back(ControlWidgetText(opened, id));
    ClickControl(opened, win::IDOK);
  });
  EXPECT_EQ(win::DialogBoxParamW(nullptr, win::MAKEINTRESOURCEW(114), window_, CommentsProc, 0), 1);
  const std::vector<std::u16string> expected = {kKana20.substr(0, 16), u"ab" + kKana20.substr(0, 15),
                                                u"x" + kKana20.substr(0, 15)};
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(g_texts, expected);
}

// An exception raised in a toolkit callback while a dialog runs ends the dialog and leaves
// DialogBoxParamW, as one from its procedure does; it is not rethrown again by a later pump.
TEST_F(DesktopDialogTest, AnExceptionInAToolkitCallbackEndsTheDialogWithIt) {
  QtDrive::OnNextDialogShown([](win::HWND dialog) {
    QtDrive::CloseBox(dialog);  // would end the dialog normally if the exception were lost
    throw std::runtime_error("shown handler failed");
  });
  try {
    const win::INT_PTR result = win::DialogBoxParamW(nullptr, win::MAKEINTRESOURCEW(110), window_, SlotProc, 0);
    ADD_FAILURE() << "the dialog ended with " << result;
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "shown handler failed");
  }
  EXPECT_TRUE(OpenDialogs().empty());
  EXPECT_TRUE(win::IsWindowEnabled(window_));
  ASSERT_FALSE(Headless::DialogTranscript().empty());
  EXPECT_NE(Headless::DialogTranscript().back().find("end by an error"), std::string::npos);
  EXPECT_TRUE(g_log.empty()) << "the close box never reached the procedure";
  EXPECT_NO_THROW(Pump());
}

// The settings dialogs' controls: slider keys and drags become trackbar codes (a vertical one has its
// minimum on top, the up key toward it), the up-down's arrows write its buddy, typing and a
// drop-down choice post their actions, and a centred dialog stays on top.
std::vector<std::string> g_scrolls;

win::INT_PTR ControlsProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  switch (message) {
    case win::WM_INITDIALOG:
      Platform::CentreDialogOnOwner(dialog);
      win::SendDlgItemMessageW(dialog, 1032, win::TBM_SETRANGE, 1, win::MAKELPARAM(0, 255));
      win::SendDlgItemMessageW(dialog, 1032, win::TBM_SETPAGESIZE, 0, 16);
      win::SendDlgItemMessageW(dialog, 1032, win::TBM_SETPOS, 1, 100);
      win::SendDlgItemMessageW(dialog, 1026, win::UDM_SETRANGE32, 0, 2047);
      win::SendDlgItemMessageW(dialog, 1026, win::UDM_SETPOS32, 0, 7);
      for (const char16_t* face : {u"甲", u"乙"}) {
        win::SendDlgItemMessageW(dialog, 1037, win::CB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(face));
      }
      return 1;
    case win::WM_HSCROLL:
    case win::WM_VSCROLL:
      g_scrolls.push_back(std::to_string(win::GetDlgCtrlID(reinterpret_cast<win::HWND>(lparam))) + " " +
                          std::to_string(win::LOWORD(wparam)) + " " + std::to_string(win::HIWORD(wparam)));
      return 1;
    case win::WM_COMMAND: {
      const int id = win::LOWORD(wparam);
      if (id == win::IDOK) {
        char16_t text[16] = {};
        win::GetDlgItemTextW(dialog, 1027, text, 16);
        char16_t name[16] = {};
        win::GetDlgItemTextW(dialog, 1061, name, 16);
        g_scrolls.push_back("pos " + std::to_string(win::SendDlgItemMessageW(dialog, 1032, win::TBM_GETPOS, 0, 0)) +
                            " buddy " + std::string(text, text + std::char_traits<char16_t>::length(text)) + " combo " +
                            std::to_string(win::SendDlgItemMessageW(dialog, 1037, win::CB_GETCURSEL, 0, 0)) +
                            " check " + std::to_string(win::IsDlgButtonChecked(dialog, 1043)) +
                            (std::u16string(name) == u"ab山田" ? " name" : " no name"));
        win::EndDialog(dialog, 1);
      }
      if (id == win::IDCANCEL) win::EndDialog(dialog, -1);
      return 1;
    }
    default:
      return 0;
  }
}

TEST_F(DesktopDialogTest, SlidersUpDownsTypingAndDropDownsPostTheSystemsActions) {
  using Kind = ControlKind;
  DialogTemplate dialog;
  dialog.id = 113;
  dialog.title = u"システム設定";
  dialog.width = 300;
  dialog.height = 220;
  dialog.controls = {
      {1032, Kind::Trackbar, u"", {8, 8, 30, 150}, TBS_VERT | win::WS_TABSTOP},
      {1043, Kind::CheckBox, u"止める", {40, 8, 200, 26}, win::WS_TABSTOP},
      {1027, Kind::Edit, u"", {40, 40, 100, 60}, ES_NUMBER | win::WS_TABSTOP},
      {1026, Kind::UpDown, u"", {100, 40, 116, 60}, 0},
      {1061, Kind::Edit, u"", {40, 70, 200, 90}, win::WS_TABSTOP},
      {1037, Kind::DropDownList, u"", {40, 100, 200, 120}, win::WS_TABSTOP},
      {win::IDOK, Kind::PushButton, u"OK", {200, 180, 290, 204}, BS_DEFPUSHBUTTON | win::WS_TABSTOP},
  };
  RegisterDialogTemplate(dialog);
  g_scrolls.clear();
  QtDrive::OnNextDialogShown([](win::HWND shown) {
    using namespace QtDrive;
    EXPECT_TRUE(DialogWidgetTopMost(shown));
    EXPECT_EQ(SliderValue(shown, 1032), 100);
    PressKey(shown, 1032, Qt::Key_Up);        // toward the minimum on top: line up
    PressKey(shown, 1032, Qt::Key_PageDown);  // page down
    DragSlider(shown, 1032, 30);              // thumb track, then its position
    ClickSpin(shown, 1026, true);
    // The actions run after this callback: the edit still shows 7 here, so it becomes 79 (the letter
    // is refused by the digits-only edit) after the spin's 8, and the spin down gives 78.
    TypeText(shown, 1027, u"9x");
    ClickSpin(shown, 1026, false);
    ClickControl(shown, 1043);
    TypeText(shown, 1061, u"ab");
    Compose(shown, 1061, u"やまだ");
    Commit(shown, 1061, u"山田");
    ChooseComboItem(shown, 1037, 1);
    ClickControl(shown, win::IDOK);
  });
  EXPECT_EQ(win::DialogBoxParamW(nullptr, win::MAKEINTRESOURCEW(113), window_, ControlsProc, 0), 1);
  EXPECT_EQ(g_scrolls, (std::vector<std::string>{"1032 0 0", "1032 3 0", "1032 5 30", "1032 4 30", "1026 4 8",
                                                 "1026 4 78", "pos 30 buddy 78 combo 1 check 1 name"}));
}

// A radio group by the keyboard on the desktop: the keys arrive from the toolkit one a turn at the
// focused widget; Tab and Shift+Tab stop once at a group, on its checked button, and the arrows check
// through the group (past a disabled button, around it) with the click's notification, the
// widgets showing the dialog layer's checks and focus.
std::vector<std::string> g_radio_log;

win::INT_PTR RadioProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM) {
  if (message == win::WM_INITDIALOG) {
    win::CheckRadioButton(dialog, 1111, 1114, 1111);
    win::CheckRadioButton(dialog, 1121, 1122, 1122);
    return 1;
  }
  if (message != win::WM_COMMAND) return 0;
  const int32_t id = win::LOWORD(wparam);
  const win::HWND focus = win::GetFocus();
  std::string line = std::to_string(id) + ":" + std::to_string(win::HIWORD(wparam)) + " focus " +
                     std::to_string(focus ? win::GetDlgCtrlID(focus) : 0);
  if (id == win::IDOK) {
    line += " widget focus " + std::to_string(QtDrive::FocusedControlWidget(dialog)) + ", checked";
    for (int32_t radio : {1111, 1112, 1113, 1114, 1121, 1122}) {
      const bool model = win::IsDlgButtonChecked(dialog, radio) == win::BST_CHECKED;
      if (model) line += " " + std::to_string(radio);
      if (model != QtDrive::ControlWidgetChecked(dialog, radio)) line += " (widget differs)";
    }
    win::EndDialog(dialog, 1);
  } else {
    line += " checked " + std::to_string(win::IsDlgButtonChecked(dialog, id));
  }
  g_radio_log.push_back(line);
  return 1;
}

TEST_F(DesktopDialogTest, RadioGroupsTakeTheArrowsAndAreOneTabStop) {
  using Kind = ControlKind;
  DialogTemplate dialog;
  dialog.id = 122;
  dialog.title = u"ラジオ";
  dialog.width = 300;
  dialog.height = 200;
  dialog.controls = {
      {1101, Kind::PushButton, u"前", {8, 8, 80, 30}, win::WS_TABSTOP},
      {1111, Kind::RadioButton, u"A1", {8, 40, 120, 58}, win::WS_GROUP | win::WS_TABSTOP},
      {1112, Kind::RadioButton, u"A2", {8, 60, 120, 78}, 0},
      {1113, Kind::RadioButton, u"A3", {8, 80, 120, 98}, win::WS_DISABLED},
      {1114, Kind::RadioButton, u"A4", {8, 100, 120, 118}, 0},
      {1121, Kind::RadioButton, u"B1", {150, 40, 280, 58}, win::WS_GROUP | win::WS_TABSTOP},
      {1122, Kind::RadioButton, u"B2", {150, 60, 280, 78}, 0},
      {win::IDOK, Kind::PushButton, u"OK", {200, 160, 290, 184}, win::WS_GROUP | BS_DEFPUSHBUTTON | win::WS_TABSTOP},
  };
  RegisterDialogTemplate(dialog);
  g_radio_log.clear();
  QtDrive::OnNextDialogShown([](win::HWND shown) {
    const uint32_t shift = Qt::ShiftModifier;
    QtDrive::TypeIntoDialog(shown, {{Qt::Key_Tab, 0},           // from 前 into A at A1
                                    {Qt::Key_Down, 0},          // A2
                                    {Qt::Key_Right, 0},         // past A3 to A4
                                    {Qt::Key_Down, 0},          // around to A1
                                    {Qt::Key_Up, 0},            // around to A4
                                    {Qt::Key_Tab, 0},           // into B at B2
                                    {Qt::Key_Left, 0},          // B1
                                    {Qt::Key_Backtab, shift},   // back into A at A4
                                    {Qt::Key_Return, 0}});
  });
  EXPECT_EQ(win::DialogBoxParamW(nullptr, win::MAKEINTRESOURCEW(122), window_, RadioProc, 0), 1);
  EXPECT_EQ(g_radio_log, (std::vector<std::string>{"1112:0 focus 1112 checked 1", "1114:0 focus 1114 checked 1",
                                                   "1111:0 focus 1111 checked 1", "1114:0 focus 1114 checked 1",
                                                   "1121:0 focus 1121 checked 1",
                                                   "1:0 focus 1114 widget focus 1114, checked 1114 1121"}));
}

}  // namespace
