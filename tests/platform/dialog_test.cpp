/*
 * Checks the headless modal dialog layer by running a dialog template through DialogBoxParamW with
 * ProbeProc. Actions held for the template id stand in for the user, played one at a time until
 * the procedure calls EndDialog; when they run out, the dialog is cancelled as unanswered.
 * ProbeProc reaches each test's Probe through the global g_probe, which SetUp points at the
 * fixture's probe_ and TearDown clears. The tests compare the probe's log and the headless dialog
 * transcript. Reset runs both before and after each test, so no held action, queued box answer,
 * window, input state or termination request carries from one test to the next.
 */
#include "platform/dialog/dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <utility>

#include "platform/dialog/dialog_session.h"
#include "platform/dialog/message_box.h"
#include "platform/dialog_actions.h"
#include "platform/fonts/font.h"
#include "platform/headless/dialog_transcript.h"
#include "platform/headless/held_dialog_actions.h"
#include "platform/headless/message_box_script.h"
#include "platform/input/input_device.h"
#include "platform/system/injected_failure.h"
#include "platform/system/signals.h"
#include "platform/test_backend.h"
#include "platform/window/window.h"

namespace {

using namespace win;
using Platform::DialogAction;
using namespace DialogActions;

// A dialog like the save dialog: a list, an edit, two buttons, OK and Cancel, a picture.
Platform::DialogTemplate SlotDialog() {
  using Kind = Platform::ControlKind;
  Platform::DialogTemplate dialog;
  // Id 110 is the id that Hold and Run always use, so every test in the fixture opens this
  // template unless it registers and runs its own.
  dialog.id = 110;
  dialog.title = u"Slots";
  dialog.width = 400;
  dialog.height = 300;
  // OK is the only control marked BS_DEFPUSHBUTTON, which is why Enter on the edit in a later test
  // reports id 1.
  dialog.controls = {
      {-1, Kind::Static, u"スロット", {8, 8, 100, 24}, 0},
      {1021, Kind::ListBox, u"", {8, 28, 392, 180}, WS_TABSTOP},
      {1023, Kind::Edit, u"", {8, 190, 300, 210}, WS_TABSTOP},
      {1024, Kind::PushButton, u"修正", {310, 190, 392, 210}, WS_TABSTOP},
      {1025, Kind::PushButton, u"削除(&D)", {8, 250, 90, 270}, WS_TABSTOP},
      {IDOK, Kind::PushButton, u"OK", {220, 250, 300, 270}, WS_TABSTOP | Platform::BS_DEFPUSHBUTTON},
      {IDCANCEL, Kind::PushButton, u"ｷｬﾝｾﾙ", {310, 250, 392, 270}, WS_TABSTOP},
      {1058, Kind::Picture, u"", {250, 8, 390, 113}, 0},
      {1030, Kind::DropDownList, u"", {8, 220, 200, 240}, WS_TABSTOP},
  };
  return dialog;
}

// What the dialog procedure saw, and what it does on each message.
struct Probe {
  // One entry per WM_INITDIALOG ("init") and per WM_COMMAND, written as "id:code focus N", where N
  // is the id of the control holding focus when the command arrived, or 0 when none does.
  std::vector<std::string> log;
  // Runs inside WM_INITDIALOG, so whatever it sets up on the controls is in place before any held
  // action is played.
  std::function<void(HWND)> on_init;
  std::function<void(HWND, int, int)> on_command;  // default: OK and Cancel end with their id
};
// ProbeProc is a plain function pointer with no state of its own, so it finds the current test's
// Probe through this pointer, which must be set before any dialog runs.
Probe* g_probe = nullptr;

// Returns 1 for every WM_COMMAND and 0 for everything else; with no on_command hook, OK ends the
// dialog with 7 and Cancel with -1, which is why most tests expect Run() to give 7 or -1.
INT_PTR ProbeProc(HWND dialog, uint32_t message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) {
    g_probe->log.push_back("init");
    if (g_probe->on_init) g_probe->on_init(dialog);
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  const int id = LOWORD(wparam);
  const int code = HIWORD(wparam);
  // Focus is read when the command arrives, so the log shows where focus already stood, e.g.
  // "1024:0 focus 1024" for a click that first moved focus to the button.
  const HWND focus = GetFocus();
  g_probe->log.push_back(std::to_string(id) + ":" + std::to_string(code) + " focus " +
                         std::to_string(focus ? GetDlgCtrlID(focus) : 0));
  if (g_probe->on_command) {
    g_probe->on_command(dialog, id, code);
  } else if (id == IDOK || id == IDCANCEL) {
    EndDialog(dialog, id == IDOK ? 7 : -1);
  }
  return 1;
}

class DialogTest : public testing::Test {
 protected:
  // Reset runs before g_probe is set and the template is registered, so anything left by an
  // earlier test is gone first.
  void SetUp() override {
    Reset();
    g_probe = &probe_;
    Platform::RegisterDialogTemplate(SlotDialog());
  }
  void TearDown() override {
    g_probe = nullptr;
    Reset();
  }
  // Clears the headless windows, dialogs, message boxes and input, and consumes any pending
  // termination request, since a pending request would cancel the next dialog.
  static void Reset() {
    Platform::ResetWindows();
    Platform::Headless::ResetDialogs();
    Platform::Headless::ResetMessageBoxes();
    Platform::ResetInput();
    Platform::TakeTerminationRequest();
  }
  // Holds actions for template 110 in the order they are played; each opening consumes them from
  // the front, and any left over wait for the next opening, as the exception test relies on.
  static void Hold(const std::vector<DialogAction>& actions) { DialogActions::Hold(110, actions); }
  // Passes 0 as the init parameter; an owner, when given, is disabled while the dialog runs.
  INT_PTR Run(HWND owner = nullptr) { return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(110), owner, ProbeProc, 0); }

  Probe probe_;
};


// The edit gets focus in WM_INITDIALOG and logs code 256; pressing 1024 then makes the edit log
// 512 with focus already on 1024, and only after that does the button's own code 0 arrive.
TEST_F(DialogTest, AClickFocusesTheButtonBeforeItsNotification) {
  probe_.on_init = [](HWND dialog) { SetFocus(GetDlgItem(dialog, 1023)); };
  Hold({Press(1024), Press(IDOK)});
  EXPECT_EQ(Run(), 7);
  // The edit hears its focus go first; the button has it when its click arrives.
  EXPECT_EQ(probe_.log, (std::vector<std::string>{"init", "1023:256 focus 1023", "1023:512 focus 1024",
                                                  "1024:0 focus 1024", "1:0 focus 1"}));
}

// This hook ends only on Cancel, so the IDOK sent by Enter on the edit leaves the dialog open for
// the remaining actions.
TEST_F(DialogTest, EnterSendsTheDefaultIdAndLeavesTheFocusWhereItIs) {
  probe_.on_command = [](HWND dialog, int id, int) {
    if (id == IDCANCEL) EndDialog(dialog, -1);
  };
  // KeyOn focuses its control before the key is handled, which is why the edit's 512 appears
  // before button 1024's own command.
  Hold({Focus(1023), KeyOn(1023, DialogAction::Key::Enter), KeyOn(1024, DialogAction::Key::Enter),
        KeyOn(1021, DialogAction::Key::Escape)});
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(probe_.log, (std::vector<std::string>{"init", "1023:256 focus 1023", "1:0 focus 1023",
                                                  // Enter on a focused push button presses it.
                                                  "1023:512 focus 1024", "1024:0 focus 1024",
                                                  // Escape is cancel.
                                                  "2:0 focus 1021"}));
}

// The unanswered case holds nothing; all three must reach the procedure as IDCANCEL (a last log
// entry starting "2:0 ") and return the default probe's -1.
TEST_F(DialogTest, EscapeTheCloseBoxAndAnUnansweredDialogAllCancel) {
  struct Case {
    const char* what;
    std::vector<DialogAction> actions;
  };
  const Case cases[] = {
      {"escape", {KeyOn(1021, DialogAction::Key::Escape)}},
      {"close box", {Close()}},
      {"unanswered", {}},
  };
  for (const Case& c : cases) {
    // The log is shared across cases, so it is cleared here and only this opening's commands are
    // checked.
    probe_.log.clear();
    Hold(c.actions);
    EXPECT_EQ(Run(), -1) << c.what;
    ASSERT_FALSE(probe_.log.empty());
    EXPECT_EQ(probe_.log.back().substr(0, 4), "2:0 ") << c.what;
  }
  // A procedure that ignores cancel is ended with IDCANCEL.
  probe_.on_command = [](HWND, int, int) {};
  // The empty hook ignores the cancel, so the dialog layer ends the dialog itself with IDCANCEL,
  // which is 2 and shows up as "110 end 2".
  EXPECT_EQ(Run(), IDCANCEL);
  EXPECT_EQ(Platform::Headless::DialogTranscript().back(), "110 end 2");
}

// The dialogs take their actions from the installed source, one at a time for the dialog that
// asks; without a source a dialog is cancelled as unanswered.
TEST_F(DialogTest, ActionsComeFromTheInstalledSource) {
  // A static local lets the captureless lambda below record which dialog asked; it is cleared
  // because it outlives each run of the test.
  static std::vector<int32_t> asked;
  asked.clear();
  {
    // While this backend is installed, it answers every request with Press(IDOK), so the default
    // probe ends the dialog with 7.
    const TestSupport::TestBackend answering({.dialog_actions = [](int32_t dialog_id, DialogAction* action) {
      asked.push_back(dialog_id);
      *action = Press(IDOK);
      return true;
    }});
    Hold({Close()});  // held for the headless source, which is not the one installed now
    EXPECT_EQ(Run(), 7);
    // Only one request is made, because the dialog ended on the first answer.
    EXPECT_EQ(asked, std::vector<int32_t>{110});
  }
  {
    // An empty DialogActionSource means no source at all; the dialog is then cancelled as
    // unanswered, which writes a cancel line followed by the end line.
    const TestSupport::TestBackend without_source({.dialog_actions = Platform::DialogActionSource{}});
    EXPECT_EQ(Run(), -1);
    const std::vector<std::string> transcript = Platform::Headless::DialogTranscript();
    ASSERT_GE(transcript.size(), 2u);
    EXPECT_EQ(transcript[transcript.size() - 2], "110 cancel (unanswered)");
    EXPECT_EQ(transcript.back(), "110 end -1");
  }
  // The headless back end again: the held close goes to the next opening.
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(probe_.log.back().substr(0, 4), "2:0 ");
}

// LB_SETCURSEL in WM_INITDIALOG logs nothing, while held actions do. Selecting index 7 of three
// items is ignored, and selecting 0 notifies once. The double click on item 1 notifies a selection
// change and then the double click, which ends the dialog with the current selection, 1.
TEST_F(DialogTest, ListSelectionsNotifyButSettingTheSelectionDoesNot) {
  probe_.on_init = [](HWND dialog) {
    for (const char16_t* line : {u"01 ----", u"02 ----", u"03 ----"}) {
      SendDlgItemMessageW(dialog, 1021, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
    }
    SendDlgItemMessageW(dialog, 1021, LB_SETCURSEL, 2, 0);
  };
  int32_t selected = -1;
  probe_.on_command = [&](HWND dialog, int id, int code) {
    if (id == 1021 && code == LBN_DBLCLK) EndDialog(dialog, SendDlgItemMessageW(dialog, 1021, LB_GETCURSEL, 0, 0));
    if (id == 1021 && code == LBN_SELCHANGE) selected = static_cast<int32_t>(SendDlgItemMessageW(dialog, 1021, LB_GETCURSEL, 0, 0));
  };
  Hold({Select(1021, 7), Select(1021, 0), DoubleClick(1021, 1)});
  EXPECT_EQ(Run(), 1);
  // selected is 1 and not 0 because the double click selects item 1 and reports that change before
  // the double click itself.
  EXPECT_EQ(selected, 1);
  EXPECT_EQ(probe_.log, (std::vector<std::string>{"init", "1021:1 focus 1021", "1021:1 focus 1021", "1021:2 focus 1021"}));
  const auto transcript = Platform::Headless::DialogTranscript();
  EXPECT_EQ(transcript, (std::vector<std::string>{"110 open \"Slots\"", "110 select 1021 7 ignored (no such item)",
                                                  "110 select 1021 0", "110 dblclick 1021 1", "110 end 1"}));
}

// The list and drop-down messages are checked on live controls during WM_INITDIALOG; a selection
// and a double click are then played on the drop-down.
TEST_F(DialogTest, ListAndDropDownMessages) {
  probe_.on_init = [](HWND dialog) {
    HWND list = GetDlgItem(dialog, 1021);
    EXPECT_EQ(SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"b")), 0);
    // Inserting "a" at 0 puts it before "b", so index 1 is "b" in the reads below.
    EXPECT_EQ(SendMessageW(list, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(u"a")), 0);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 2);
    // An index past the end returns LB_ERR and leaves the list with no selection.
    EXPECT_EQ(SendMessageW(list, LB_SETCURSEL, 5, 0), LB_ERR);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), LB_ERR);
    SendMessageW(list, LB_SETCURSEL, 1, 0);
    char16_t text[4] = {};
    EXPECT_EQ(SendMessageW(list, LB_GETTEXTLEN, 1, 0), 1);
    EXPECT_EQ(SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(text)), 1);
    EXPECT_EQ(std::u16string(text), u"b");
    // LB_DELETESTRING returns the number of items left, here 1.
    EXPECT_EQ(SendMessageW(list, LB_DELETESTRING, 0, 0), 1);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);  // the selection follows its item
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);

    HWND combo = GetDlgItem(dialog, 1030);
    for (const char16_t* face : {u"IPAゴシック", u"IPA明朝", u"Mono"}) {
      SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face));
    }
    // The exact search ignores case, so "mono" finds "Mono" at 2, but it matches whole strings
    // only, so "Mon" gives CB_ERR; a wparam of -1 searches the whole list.
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"mono")), 2);
    EXPECT_EQ(SendMessageW(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(u"Mon")), CB_ERR);
    // Item 1 is "IPA明朝", five UTF-16 units, which is the length the text check below expects.
    EXPECT_EQ(SendMessageW(combo, CB_SETCURSEL, 1, 0), 1);
    EXPECT_EQ(GetWindowTextLengthW(combo), 5);  // the chosen item is the drop-down's text
  };
  int32_t chosen = -1;
  probe_.on_command = [&](HWND dialog, int id, int code) {
    if (id == 1030 && code == CBN_SELCHANGE) chosen = static_cast<int32_t>(SendDlgItemMessageW(dialog, 1030, CB_GETCURSEL, 0, 0));
    if (id == IDOK) EndDialog(dialog, 1);
  };
  // The drop-down takes the selection but not the double click, and only the selection change sets
  // chosen.
  Hold({Select(1030, 2), DoubleClick(1030, 0), Press(IDOK)});
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(chosen, 2);
  // Entry 2 comes after the open line and the select line.
  EXPECT_EQ(Platform::Headless::DialogTranscript()[2], "110 dblclick 1030 0 ignored (not a list)");
}

// The limit stops only what would grow the text past it, in UTF-16 units and never keeping half of
// a surrogate pair: a text set by code that is longer still shows whole, loses what is deleted, and
// takes what is typed only once it is short enough.
TEST_F(DialogTest, EditLimitsStopTypingPastThemAndCountUtf16Units) {
  std::u16string start;
  std::u16string read;
  probe_.on_init = [&start](HWND dialog) {
    SendDlgItemMessageW(dialog, 1023, EM_LIMITTEXT, 4, 0);
    SetDlgItemTextW(dialog, 1023, start.c_str());
  };
  // read starts each case as "?", so a case passes only if an EN_CHANGE notification delivered the
  // edit's text to it.
  probe_.on_command = [&](HWND dialog, int id, int code) {
    if (id == 1023 && code == EN_CHANGE) {
      // GetDlgItemTextW writes at most 15 units plus a terminator here, enough for every expected
      // result.
      char16_t text[16];
      GetDlgItemTextW(dialog, 1023, text, 16);
      read = text;
    }
    if (id == IDOK) EndDialog(dialog, 1);
  };
  struct Case {
    const char* name;
    std::u16string start;
    DialogAction action;
    std::u16string kept;
  };
  // With a limit of 4: "abc" plus a surrogate pair needs 5 units, so the whole pair is dropped and
  // "abc" stays. From "abcdef", "a1234ef" replaces "bcd" with "1234"; the kept "a" and "ef" use 3
  // units, so only "1" fits, giving "a1ef". In the last case, one pair replaced by another keeps
  // "abcd", because the new pair would not fit.
  const Case cases[] = {
      {"typed past the limit", u"", Text(1023, u"あいうえお"), u"あいうえ"},
      {"a pair that fits", u"", Text(1023, u"ab\U0001F600"), u"ab\U0001F600"},  // units 3 and 4
      {"half a pair", u"", Text(1023, u"abc\U0001F600"), u"abc"},
      {"emptied", u"abc", Text(1023, u""), u""},
      {"input method past the limit", u"ab", Ime(1023, u"cdef"), u"abcd"},
      {"long: the last deleted", u"abcdef", Text(1023, u"abcde"), u"abcde"},
      {"long: one inside deleted", u"abcdef", Text(1023, u"abdef"), u"abdef"},
      {"long: a pair deleted", u"ab\U0001F600cdef", Text(1023, u"abcdef"), u"abcdef"},
      {"long: typed at the end", u"abcdef", Text(1023, u"abcdefg"), u"abcdef"},
      {"long: typed inside", u"abcdef", Text(1023, u"abXYcdef"), u"abcdef"},
      {"long: input method", u"abcdef", Ime(1023, u"g"), u"abcdef"},
      {"long: one typed over one", u"abcdef", Text(1023, u"abXdef"), u"abdef"},
      {"long: all typed over", u"abcdef", Text(1023, u"xy"), u"xy"},
      {"long: all typed over, longer", u"abcdef", Text(1023, u"123456789"), u"1234"},
      {"long: four typed over three", u"abcdef", Text(1023, u"a1234ef"), u"a1ef"},
      {"long: a pair typed over a pair", u"abc\U0001F600d", Text(1023, u"abc\U0001F601d"), u"abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    start = c.start;
    read = u"?";
    // Each case holds its action and then OK, so the dialog ends with 1 after the edit has taken
    // the text.
    Hold({c.action, Press(IDOK)});
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(read, c.kept);
  }
}

// Changes made in WM_INITDIALOG are in place before the transcript's open line, which already
// shows the new title. Presses on the disabled button and on the destroyed one are logged as
// ignored and reach no procedure.
TEST_F(DialogTest, DisabledAndDestroyedControlsTakeNoActionsAndRenamesShow) {
  probe_.on_init = [](HWND dialog) {
    EnableWindow(GetDlgItem(dialog, 1025), 0);
    DestroyWindow(GetDlgItem(dialog, 1024));
    SetDlgItemTextW(dialog, IDOK, u"セーブ");
    SetWindowTextW(dialog, u"セーブ");
  };
  probe_.on_command = [](HWND dialog, int id, int) {
    if (id == IDOK) {
      char16_t text[8];
      GetDlgItemTextW(dialog, IDOK, text, 8);
      EXPECT_EQ(std::u16string(text), u"セーブ");
      EXPECT_EQ(GetDlgItem(dialog, 1024), nullptr);
      // Enabling 1025 again here lets the last held press reach it and end the dialog with 25.
      EnableWindow(GetDlgItem(dialog, 1025), 1);
    }
    if (id == 1025) EndDialog(dialog, 25);
  };
  Hold({Press(1025), Press(1024), Press(IDOK), Press(1025)});
  EXPECT_EQ(Run(), 25);
  EXPECT_EQ(Platform::Headless::DialogTranscript(),
            (std::vector<std::string>{"110 open \"セーブ\"", "110 press 1025 ignored (disabled)",
                                      "110 press 1024 ignored (no control)", "110 press 1", "110 press 1025",
                                      "110 end 25"}));
}

// Enter on the list would send the default button's id, but OK is disabled, so the key is logged
// as ignored and no command is sent.
TEST_F(DialogTest, EnterWithADisabledDefaultButtonSendsNothing) {
  probe_.on_init = [](HWND dialog) { EnableWindow(GetDlgItem(dialog, IDOK), 0); };
  Hold({KeyOn(1021, DialogAction::Key::Enter)});
  EXPECT_EQ(Run(), -1);  // then unanswered: cancelled
  EXPECT_EQ(Platform::Headless::DialogTranscript()[1], "110 key 1021 enter ignored (default button disabled)");
}

// The font is deleted only after Run returns, so it outlives the list box holding it. Both the
// control view and WM_GETFONT give back the very pointer passed with WM_SETFONT.
TEST_F(DialogTest, ListBoxKeepsACreatedFont) {
  win::LOGFONTW logfont{};
  logfont.lfHeight = 16;
  std::u16string face = u"ＭＳ ゴシック";
  // No terminator is copied; the zero-initialised logfont already holds one after the face.
  std::copy(face.begin(), face.end(), logfont.lfFaceName);
  Platform::Font* font = Platform::CreateFontIndirect(logfont);
  ASSERT_NE(font, nullptr);
  probe_.on_init = [&](HWND dialog) {
    SendDlgItemMessageW(dialog, 1021, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    Platform::ControlView view;
    ASSERT_TRUE(Platform::GetControlView(GetDlgItem(dialog, 1021), &view));
    EXPECT_EQ(view.font, font);
    EXPECT_EQ(SendDlgItemMessageW(dialog, 1021, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
  };
  // No actions are held, so after the checks in WM_INITDIALOG the dialog is cancelled as
  // unanswered.
  EXPECT_EQ(Run(), -1);
  Platform::DeleteFont(font);
}

// Answers are queued in order. The first OK press raises a box that takes IDNO, so the dialog
// stays open; the second takes IDYES and ends it with 3.
TEST_F(DialogTest, BoxesRaisedInADialogAreOwnedByItAndTakeTheNextAnswer) {
  Platform::Headless::QueueMessageBoxAnswer(Platform::IDNO);
  Platform::Headless::QueueMessageBoxAnswer(Platform::IDYES);
  probe_.on_command = [](HWND dialog, int id, int) {
    if (id != IDOK) return;
    if (Platform::MessageBox(dialog, u"上書き?", u"上書き", Platform::MB_YESNO) == Platform::IDYES) EndDialog(dialog, 3);
  };
  Hold({Press(IDOK), Press(IDOK)});
  EXPECT_EQ(Run(), 3);
  const auto boxes = Platform::Headless::MessageBoxTranscript();
  ASSERT_EQ(boxes.size(), 2u);
  // The box was raised with the dialog window as owner, so its record's owner is not null.
  EXPECT_NE(boxes[0].owner, nullptr);
  EXPECT_EQ(boxes[0].answer, Platform::IDNO);
  EXPECT_EQ(boxes[1].answer, Platform::IDYES);
}

// While the dialog runs, a mouse button and a key are pressed in the input source and a mouse and
// a key message are posted to the owner. After Run, the key reads as up, and nothing from
// WM_KEYDOWN through WM_MOUSEWHEEL is left in the owner's queue.
TEST_F(DialogTest, NoInputLeaksIntoTheGameAfterADialog) {
  WNDCLASSEXW window_class;
  window_class.lpfnWndProc = DefWindowProcW;
  window_class.lpszClassName = u"Game";
  RegisterClassExW(&window_class);
  HWND game = CreateWindowExW(0, u"Game", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr, nullptr,
                              nullptr, nullptr);
  // Taken before the dialog; the count rises by one for the dialog and by one more for the message
  // box.
  const uint32_t modals = Platform::ModalCount();
  probe_.on_init = [&](HWND) {
    EXPECT_FALSE(IsWindowEnabled(game));  // the owner is disabled while its dialog runs
    Platform::InputSource::SetMouseButton(0, true);
    Platform::InputSource::SetKey(0x1C, true);
    PostMessageW(game, WM_LBUTTONDOWN, 0, 0);
    PostMessageW(game, WM_KEYDOWN, 0x0D, 0);
  };
  EXPECT_EQ(Run(game), -1);
  EXPECT_TRUE(IsWindowEnabled(game));
  EXPECT_FALSE(Platform::InputSource::IsKeyDown(0x1C));
  MSG msg;
  EXPECT_FALSE(PeekMessageW(&msg, game, WM_KEYDOWN, WM_MOUSEWHEEL, PM_REMOVE));
  EXPECT_EQ(Platform::ModalCount(), modals + 1);
  Platform::MessageBox(game, u"t", u"c", Platform::MB_OK);
  EXPECT_EQ(Platform::ModalCount(), modals + 2);
}

// The exception passes out of DialogBoxParamW with the dialog's window gone and the dialog off the
// open list; the transcript ends with "110 end by an error".
TEST_F(DialogTest, AnExceptionClosesTheDialogAndLeavesDialogBox) {
  probe_.on_command = [](HWND, int id, int) {
    if (id == 1024) throw std::runtime_error("slot write failed");
  };
  Hold({Press(1024), Press(IDOK)});
  // Counted before Run, so the check below shows that no dialog window is left behind.
  const int windows = Platform::WindowCount();
  EXPECT_THROW(Run(), std::runtime_error);
  EXPECT_EQ(Platform::WindowCount(), windows);
  EXPECT_TRUE(Platform::OpenDialogs().empty());
  EXPECT_EQ(Platform::Headless::DialogTranscript().back(), "110 end by an error");
  // The dialog's remaining line stays for its next opening.
  probe_.on_command = nullptr;
  // The held Press(IDOK) was not played before the throw, so this opening takes it and the default
  // probe ends with 7.
  EXPECT_EQ(Run(), 7);
}

// A pending termination request cancels a dialog even with OK held, and it makes a box with a
// queued YES return IDCANCEL. The request stays set until TakeTerminationRequest returns true and
// clears it.
TEST_F(DialogTest, ATerminationRequestCancelsOpenDialogsAndBoxes) {
  Platform::RequestTermination();
  Hold({Press(IDOK)});
  EXPECT_EQ(Run(), -1);
  Platform::Headless::QueueMessageBoxAnswer(Platform::IDYES);
  EXPECT_EQ(Platform::MessageBox(nullptr, u"終了?", u"終了", Platform::MB_YESNO), Platform::IDCANCEL);
  EXPECT_TRUE(Platform::TakeTerminationRequest());
  EXPECT_FALSE(Platform::TerminationRequested());
}

// Each failure returns -1 before the procedure sees WM_INITDIALOG: an unregistered template id,
// and a failure injected at the dialog or at window creation. FailNext affects one call only, so
// the last Run opens normally and, with nothing held, is cancelled.
TEST_F(DialogTest, UnknownTemplatesAndInjectedFailuresGiveMinusOne) {
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(999), nullptr, ProbeProc, 0), -1);
  Platform::FailNext(Platform::FailurePoint::Dialog);
  EXPECT_EQ(Run(), -1);
  Platform::FailNext(Platform::FailurePoint::CreateWindow);
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(probe_.log.empty());  // the procedure never ran
  EXPECT_EQ(Run(), -1);             // and the next one does
  EXPECT_EQ(probe_.log.front(), "init");
}

// Template 112 has one ES_NUMBER edit. Setting 2047 as unsigned reads back as 2047 with translated
// set, and text containing a letter is refused.
TEST_F(DialogTest, NumberEditsAndDialogNumbers) {
  Platform::DialogTemplate number;
  number.id = 112;
  number.controls = {{1027, Platform::ControlKind::Edit, u"", {0, 0, 50, 20}, Platform::ES_NUMBER}};
  Platform::RegisterDialogTemplate(number);
  uint32_t value = 0;
  BOOL translated = 0;
  probe_.on_init = [&](HWND dialog) {
    SetDlgItemInt(dialog, 1027, 2047, 0);
    value = GetDlgItemInt(dialog, 1027, &translated, 0);
  };
  DialogAction letters = Text(1027, u"12a");
  // Held directly for id 112, because Hold always uses 110.
  Platform::Headless::HoldDialogAction(112, letters);
  // The refused text is the only action, so the dialog is then cancelled and returns the default
  // probe's -1.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(112), nullptr, ProbeProc, 0), -1);
  EXPECT_EQ(value, 2047u);
  EXPECT_TRUE(translated);
  EXPECT_EQ(Platform::Headless::DialogTranscript()[1], "112 text 1027 \"12a\" ignored (not a number)");
}

// A procedure's object comes with WM_INITDIALOG and is found at the later messages, each dialog its
// own, also for a dialog run from another's procedure.
TEST_F(DialogTest, EachDialogFindsTheObjectItWasOpenedWith) {
  // Passed as the init parameter; seen records each command the dialog got as "name id".
  struct Session {
    std::string name;
    std::vector<std::string> seen;
    Session* inner = nullptr;  // run from the first command, when set
  };
  struct Proc {
    static INT_PTR Run(HWND dialog, uint32_t message, WPARAM wparam, LPARAM lparam) {
      // DialogSession takes the object from lparam at WM_INITDIALOG and returns it for the same
      // dialog window at later messages; for a dialog opened with 0 it gives null, and every
      // message returns 0.
      Session* session = Platform::DialogSession<Session>(dialog, message, lparam);
      if (!session || message != WM_COMMAND) return 0;
      session->seen.push_back(session->name + " " + std::to_string(LOWORD(wparam)));
      // std::exchange clears inner, so the nested dialog opens only on the outer dialog's first
      // command.
      if (Session* inner = std::exchange(session->inner, nullptr)) {
        // The nested dialog is owned by the outer one and runs while the outer's command is still
        // being handled, taking the next held action.
        DialogBoxParamW(nullptr, MAKEINTRESOURCEW(110), dialog, Run, reinterpret_cast<LPARAM>(inner));
      }
      if (LOWORD(wparam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
      return 1;
    }
  };
  Session inner{"inner", {}, nullptr};
  Session outer{"outer", {}, &inner};
  Hold({Press(1024), Press(1025)});  // the outer's, then the inner's; both then run out
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(110), nullptr, Proc::Run, reinterpret_cast<LPARAM>(&outer)),
            IDCANCEL);
  // Once each dialog has used its held action, it is cancelled as unanswered, and the procedure's
  // IDCANCEL branch ends it, which gives the "2" entries.
  EXPECT_EQ(outer.seen, (std::vector<std::string>{"outer 1024", "outer 2"}));
  EXPECT_EQ(inner.seen, (std::vector<std::string>{"inner 1025", "inner 2"}));
  // Opened without an object, the procedure finds none.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(110), nullptr, Proc::Run, 0), IDCANCEL);
}

}  // namespace
