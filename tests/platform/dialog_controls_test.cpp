// The settings dialogs' controls on the headless dialog layer: radio groups and check boxes,
// trackbars and their scroll codes, the up-down with its buddy edit, input-method commits, text set
// by code, a dialog run from another's procedure, and placing a dialog top-most on its owner.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog_actions.h"
#include "platform/headless/dialog_transcript.h"
#include "platform/headless/message_box_script.h"
#include "platform/input/input_device.h"
#include "platform/window/window.h"

namespace {

using namespace win;
using Platform::DialogAction;
using namespace DialogActions;
using Kind = Platform::ControlKind;

// Id of the settings template: DialogBoxParamW finds the template by it through MAKEINTRESOURCEW,
// held actions are queued under it, and it opens each of this dialog's transcript lines, as in
// "113 press 1074".
constexpr int32_t kSettingsId = 113;
// Id of the list dialog that the settings dialog runs when button 1074 is pressed; its transcript
// lines begin with 118.
constexpr int32_t kListId = 118;

// Each WS_GROUP starts a new group, so the radios form two groups, 1028–1029 and 1030–1031, and
// the check box 1043 starts another, which keeps it out of the second radio group. Trackbar 1032
// has TBS_VERT and reports through WM_VSCROLL, 1052 through WM_HSCROLL, as the "v" and "h" in the
// expected logs show. The tests spin up-down 1026 and read the number back from edit 1027; the
// up-down has no WS_TABSTOP and takes no focus.
Platform::DialogTemplate SettingsDialog() {
  Platform::DialogTemplate dialog;
  dialog.id = kSettingsId;
  dialog.title = u"設定";
  dialog.width = 300;
  dialog.height = 200;
  dialog.controls = {
      {1028, Kind::RadioButton, u"ウィンドウ", {8, 8, 90, 24}, WS_GROUP | WS_TABSTOP},
      {1029, Kind::RadioButton, u"全画面", {8, 28, 90, 44}, 0},
      {1030, Kind::RadioButton, u"通常", {100, 8, 180, 24}, WS_GROUP | WS_TABSTOP},
      {1031, Kind::RadioButton, u"高速", {100, 28, 180, 44}, 0},
      {1043, Kind::CheckBox, u"止める", {8, 50, 180, 66}, WS_GROUP | WS_TABSTOP},
      {1032, Kind::Trackbar, u"", {200, 8, 220, 120}, Platform::TBS_VERT | WS_TABSTOP},
      {1052, Kind::Trackbar, u"", {8, 130, 180, 150}, WS_TABSTOP},
      {1027, Kind::Edit, u"", {8, 160, 60, 180}, Platform::ES_NUMBER | WS_TABSTOP},
      {1026, Kind::UpDown, u"", {60, 160, 76, 180}, 0},
      {1061, Kind::Edit, u"", {100, 160, 180, 180}, WS_TABSTOP},
      {1074, Kind::PushButton, u"一覧", {200, 130, 280, 150}, WS_TABSTOP},
      {IDOK, Kind::PushButton, u"OK", {200, 160, 280, 180}, Platform::BS_DEFPUSHBUTTON | WS_TABSTOP},
  };
  return dialog;
}

// A list box and OK only; ListProc closes it, so the nested test runs one modal dialog from inside
// another's procedure.
Platform::DialogTemplate ListDialog() {
  Platform::DialogTemplate dialog;
  dialog.id = kListId;
  dialog.title = u"一覧";
  dialog.width = 200;
  dialog.height = 150;
  dialog.controls = {
      {1071, Kind::ListBox, u"", {8, 8, 192, 110}, WS_TABSTOP},
      {IDOK, Kind::PushButton, u"OK", {60, 118, 140, 140}, Platform::BS_DEFPUSHBUTTON | WS_TABSTOP},
  };
  return dialog;
}

// What the procedures saw: commands and scroll messages with the focus at the time.
std::vector<std::string> g_log;

// Returns the focused control's id as text, "0" when nothing has the focus; "focus 1" in the
// expected logs is therefore IDOK.
std::string Focused() {
  const HWND focus = GetFocus();
  return std::to_string(focus ? GetDlgCtrlID(focus) : 0);
}

// At WM_INITDIALOG it records whether its owner, the settings dialog, is enabled, which the nested
// test expects to be 0 while the list runs. It ends with 0 on OK and on Cancel alike, so the
// settings procedure logs "list 0" however the list was closed.
INT_PTR ListProc(HWND dialog, uint32_t message, WPARAM wparam, LPARAM) {
  if (message == WM_INITDIALOG) {
    g_log.push_back("list init, owner enabled " + std::to_string(IsWindowEnabled(GetParent(dialog))));
    return 1;
  }
  if (message == WM_COMMAND && (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL)) EndDialog(dialog, 0);
  return 0;
}

// Shared by most tests, directly or wrapped: WM_INITDIALOG sets the starting state (1028 and 1031
// checked, trackbar 1032 at 100 in 0..255 with page 16, the up-down at 5 in 0..2047), scroll
// messages and commands are logged with the focus at that moment, 1074 runs the list dialog, and
// OK or Cancel ends the dialog with its own id. Trackbar 1052 keeps its defaults.
INT_PTR SettingsProc(HWND dialog, uint32_t message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_INITDIALOG:
      // CheckRadioButton checks the third id and clears the rest of the range given by the first
      // two, leaving one checked radio per group.
      CheckRadioButton(dialog, 1028, 1029, 1028);
      CheckRadioButton(dialog, 1030, 1031, 1031);
      // The lparam packs the minimum in its low word and the maximum in its high word, here 0 and
      // 255; the wparam of 1 asks for a redraw.
      SendDlgItemMessageW(dialog, 1032, TBM_SETRANGE, 1, MAKELPARAM(0, 255));
      // With page 16, TB_PAGEUP from 100 lands on 84 and TB_PAGEDOWN on 116 in the trackbar test.
      SendDlgItemMessageW(dialog, 1032, TBM_SETPAGESIZE, 0, 16);
      SendDlgItemMessageW(dialog, 1032, TBM_SETPOS, 1, 100);
      // The 32-bit range takes the low bound in wparam and the high in lparam, so spinning up from
      // 2046 stops at 2047.
      SendDlgItemMessageW(dialog, 1026, UDM_SETRANGE32, 0, 2047);
      // Spinning up from this 5 gives the 6 that the first up-down run expects in edit 1027.
      SendDlgItemMessageW(dialog, 1026, UDM_SETPOS32, 0, 5);
      return 1;
    case WM_HSCROLL:
    case WM_VSCROLL: {
      // For these messages lparam carries the sending control's handle, which gives the id logged.
      const HWND control = reinterpret_cast<HWND>(lparam);
      // A line reads, for example, "v 1032 2 0 focus 1032": the direction, the bar's id, the
      // scroll code from the low word of wparam, the position from the high word (0 for codes that
      // carry none), then the focus.
      g_log.push_back(std::string(message == WM_VSCROLL ? "v " : "h ") + std::to_string(GetDlgCtrlID(control)) + " " +
                      std::to_string(LOWORD(wparam)) + " " + std::to_string(HIWORD(wparam)) + " focus " + Focused());
      return 1;
    }
    case WM_COMMAND:
      // Logs "id:notification focus N", e.g. "1029:0 focus 1029" for a click, or an edit's
      // notifications under the edit's id.
      g_log.push_back(std::to_string(LOWORD(wparam)) + ":" + std::to_string(HIWORD(wparam)) + " focus " + Focused());
      if (LOWORD(wparam) == 1074) {
        // Runs the list dialog modally, owned by this dialog, and returns only after the list
        // ends; the line logged next holds the result, the focus given back and whether this
        // dialog is enabled again, "list 0 focus 1074, enabled 1" in the test.
        const INT_PTR result = DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kListId), dialog, ListProc, 0);
        g_log.push_back("list " + std::to_string(result) + " focus " + Focused() + ", enabled " +
                        std::to_string(IsWindowEnabled(dialog)));
      }
      // Ending with the command's id makes the run return IDOK (1) after Press(IDOK).
      if (LOWORD(wparam) == IDOK || LOWORD(wparam) == IDCANCEL) EndDialog(dialog, LOWORD(wparam));
      return 1;
    // Messages not handled here return 0, leaving them to the dialog layer's default handling.
    default:
      return 0;
  }
}

// Every test starts and ends with Reset and has both templates registered; tests that reset
// part-way register the settings template again before running it.
class DialogControlsTest : public testing::Test {
 protected:
  void SetUp() override {
    Reset();
    Platform::RegisterDialogTemplate(SettingsDialog());
    Platform::RegisterDialogTemplate(ListDialog());
  }
  void TearDown() override { Reset(); }
  // Clears the platform's windows, dialogs, message boxes and input, and the log; static so the
  // case loops can call it between cases.
  static void Reset() {
    Platform::ResetWindows();
    Platform::Headless::ResetDialogs();
    Platform::Headless::ResetMessageBoxes();
    Platform::ResetInput();
    g_log.clear();
  }
  // Runs the settings dialog with no owner under SettingsProc; the result is the value given to
  // EndDialog.
  static INT_PTR Run() { return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kSettingsId), nullptr, SettingsProc, 0); }
};

// The state of every button of the dialog when OK arrives.
std::vector<bool> g_checks;
// Takes the snapshot on IDOK before handing the message on, since SettingsProc ends the dialog on
// it; the id order matches the expected vector.
INT_PTR RecordChecks(HWND dialog, uint32_t message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND && LOWORD(wparam) == IDOK) {
    for (int32_t id : {1028, 1029, 1030, 1031, 1043}) g_checks.push_back(IsDlgButtonChecked(dialog, id) == BST_CHECKED);
  }
  return SettingsProc(dialog, message, wparam, lparam);
}

TEST_F(DialogControlsTest, RadioButtonsClearTheirGroupOnlyAndCheckBoxesToggle) {
  // Reset does not touch g_checks, so the test clears it itself.
  g_checks.clear();
  // Check(1029) moves the first group's check; the three checks on 1043 take it from unchecked to
  // checked, back, and checked again; Check(IDOK) is refused because OK is a push button, and only
  // Press(IDOK) sends the command.
  Hold(kSettingsId, {Check(1029), Check(1043), Check(1043),
                     Check(1043), Check(IDOK), Press(IDOK)});
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kSettingsId), nullptr, RecordChecks, 0), IDOK);
  // 1029 took the check from 1028 and left the other group alone; three clicks leave 1043 checked.
  EXPECT_EQ(g_checks, (std::vector<bool>{false, true, false, true, true}));
  const auto transcript = Platform::Headless::DialogTranscript();
  // A refused action leaves a transcript line of the form "dialog verb control ignored (reason)".
  EXPECT_NE(std::find(transcript.begin(), transcript.end(), "113 check 1 ignored (not a check box)"), transcript.end());
  // The first command logged is 1029's click, with the focus already moved to 1029 by the check.
  EXPECT_EQ(g_log.front(), "1029:0 focus 1029");
}

TEST_F(DialogControlsTest, TrackbarsMoveByTheirCodesWithinTheRangeAndNotifyByDirection) {
  // Each case starts the bar at start through a thumb position, applies code, and expects the
  // bar's position at OK. Clamping: TB_PAGEUP from 10 with page 16 would give -6 and stops at 0;
  // TB_PAGEDOWN from 250 stops at 255; a thumb position of 300 stops at 255 and the notification
  // carries 255. TB_BOTTOM reaches 255 though its position word is 0, and TB_ENDTRACK moves
  // nothing. On 1052, page 20 takes 0 to 20.
  struct Case {
    int32_t control;
    int32_t code;
    int32_t position;  // for the thumb codes
    int32_t start;
    int32_t expected;
    std::string message;  // what the procedure saw
  };
  // 1032: vertical, 0..255, page 16; 1052: horizontal, the defaults 0..100, page 20.
  const Case cases[] = {
      {1032, TB_LINEUP, 0, 100, 99, "v 1032 0 0"},
      {1032, TB_LINEDOWN, 0, 100, 101, "v 1032 1 0"},
      {1032, TB_PAGEUP, 0, 100, 84, "v 1032 2 0"},
      {1032, TB_PAGEDOWN, 0, 100, 116, "v 1032 3 0"},
      {1032, TB_PAGEUP, 0, 10, 0, "v 1032 2 0"},
      {1032, TB_PAGEDOWN, 0, 250, 255, "v 1032 3 0"},
      {1032, TB_LINEUP, 0, 0, 0, "v 1032 0 0"},
      {1032, TB_THUMBTRACK, 40, 100, 40, "v 1032 5 40"},
      {1032, TB_THUMBPOSITION, 300, 100, 255, "v 1032 4 255"},
      {1032, TB_TOP, 0, 100, 0, "v 1032 6 0"},
      {1032, TB_BOTTOM, 0, 100, 255, "v 1032 7 0"},
      {1032, TB_ENDTRACK, 0, 100, 100, "v 1032 8 0"},
      {1052, TB_PAGEDOWN, 0, 0, 20, "h 1052 3 0"},
      {1052, TB_BOTTOM, 0, 0, 100, "h 1052 7 0"},
  };
  for (const Case& c : cases) {
    // Reset clears g_log too, so the indices below count from this case's first entry, and no
    // position carries over from the previous case.
    Reset();
    Platform::RegisterDialogTemplate(SettingsDialog());
    // The start goes through the same held-action path, so it is logged as g_log[0] and the case's
    // own notification as g_log[1].
    DialogAction start = Scroll(c.control, TB_THUMBPOSITION, c.start);
    Hold(kSettingsId, {start, Scroll(c.control, c.code, c.position), Press(IDOK)});
    // Logs both bars' positions, 1032 then 1052, when OK arrives and before SettingsProc logs the
    // command, so they land at g_log[2] and g_log[3].
    struct Seen {
      static INT_PTR Proc(HWND dialog, uint32_t message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_COMMAND && LOWORD(wparam) == IDOK) {
          for (int32_t id : {1032, 1052}) {
            g_log.push_back("pos " + std::to_string(SendDlgItemMessageW(dialog, id, TBM_GETPOS, 0, 0)));
          }
        }
        return SettingsProc(dialog, message, wparam, lparam);
      }
    };
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kSettingsId), nullptr, Seen::Proc, 0), IDOK);
    // Needs the two notifications and the two positions before indexing.
    ASSERT_GE(g_log.size(), 4u);
    // The trackbar took the focus before its notification.
    EXPECT_EQ(g_log[1], c.message + " focus " + std::to_string(c.control)) << c.code;
    EXPECT_EQ(g_log[c.control == 1032 ? 2 : 3], "pos " + std::to_string(c.expected)) << c.control << " " << c.code;
  }
}

TEST_F(DialogControlsTest, TrackbarMessagesKeepThePositionInsideTheRange) {
  struct Probe {
    // Runs SettingsProc's set-up first, then probes trackbar 1052, which the set-up leaves alone,
    // and ends the dialog from WM_INITDIALOG, so no held actions are needed and the run returns 0.
    static INT_PTR Proc(HWND dialog, uint32_t message, WPARAM wparam, LPARAM lparam) {
      if (message == WM_INITDIALOG) {
        SettingsProc(dialog, message, wparam, lparam);
        const HWND bar = GetDlgItem(dialog, 1052);
        g_log.push_back("default " + std::to_string(SendMessageW(bar, TBM_GETRANGEMIN, 0, 0)) + ".." +
                        std::to_string(SendMessageW(bar, TBM_GETRANGEMAX, 0, 0)) + " page " +
                        std::to_string(SendMessageW(bar, TBM_GETPAGESIZE, 0, 0)));
        // 500 lies above the default maximum, so the position is clamped to 100.
        SendMessageW(bar, TBM_SETPOS, 1, 500);
        g_log.push_back("pos " + std::to_string(SendMessageW(bar, TBM_GETPOS, 0, 0)));
        // TBM_SETPAGESIZE returns the page size it replaces, 20.
        g_log.push_back("previous page " + std::to_string(SendMessageW(bar, TBM_SETPAGESIZE, 0, 10)));
        // Lowering the maximum to 50, below the position of 100, pulls the position down to 50.
        SendMessageW(bar, TBM_SETRANGEMAX, 1, 50);
        g_log.push_back("pos " + std::to_string(SendMessageW(bar, TBM_GETPOS, 0, 0)));
        EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    }
  };
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kSettingsId), nullptr, Probe::Proc, 0), 0);
  EXPECT_EQ(g_log, (std::vector<std::string>{"default 0..100 page 20", "pos 100", "previous page 20", "pos 50"}));
}

TEST_F(DialogControlsTest, TheUpDownWritesPlainDigitsIntoItsBuddyAndReadsItBack) {
  struct Probe {
    // At OK it reads edit 1027 into a zeroed 16-unit buffer and logs it before SettingsProc ends
    // the dialog; the text is expected to be digits, so converting each UTF-16 unit to a char
    // keeps it readable.
    static INT_PTR Proc(HWND dialog, uint32_t message, WPARAM wparam, LPARAM lparam) {
      if (message == WM_COMMAND && LOWORD(wparam) == IDOK) {
        char16_t text[16] = {};
        GetDlgItemTextW(dialog, 1027, text, 16);
        g_log.push_back("buddy " + std::string(text, text + std::char_traits<char16_t>::length(text)));
      }
      return SettingsProc(dialog, message, wparam, lparam);
    }
  };
  // 5 from the procedure; up 6; typed 2046, up to the top 2047 and no further; a number outside
  // the range in the buddy is not taken: down from the up-down's own 2047.
  Hold(kSettingsId, {Spin(1026, 1), Press(IDOK)});
  // The spin leaves the focus on the edit, whose focus notification comes first; the up-down
  // reports code 4 with the new position 6, and pressing OK moves the focus, which the edit
  // reports before its text is read.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kSettingsId), nullptr, Probe::Proc, 0), IDOK);
  // No EN_CHANGE from the written text: the edit's only notification is its focus.
  EXPECT_EQ(g_log, (std::vector<std::string>{"1027:256 focus 1027", "v 1026 4 6 focus 1027", "1027:512 focus 1",
                                             "buddy 6", "1:0 focus 1"}));
  // A second run from a fresh dialog, registered again after the reset.
  Reset();
  Platform::RegisterDialogTemplate(SettingsDialog());
  // Both spins up from 2046 report 2047; after the refused 5000 the spin down reports 2046, and
  // the refused "1x" leaves "2046" as the text read at OK.
  Hold(kSettingsId, {Text(1027, u"2046"), Spin(1026, 1), Spin(1026, 1),
                     Text(1027, u"5000"), Spin(1026, -1),
                     Text(1027, u"1x"), Press(IDOK)});
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kSettingsId), nullptr, Probe::Proc, 0), IDOK);
  std::vector<std::string> scrolls;
  // Keeps only the scroll lines and the buddy line, dropping the command lines.
  for (const std::string& line : g_log) {
    if (line.rfind("v ", 0) == 0 || line.rfind("buddy", 0) == 0) scrolls.push_back(line);
  }
  EXPECT_EQ(scrolls, (std::vector<std::string>{"v 1026 4 2047 focus 1027", "v 1026 4 2047 focus 1027",
                                               "v 1026 4 2046 focus 1027", "buddy 2046"}));
  const auto transcript = Platform::Headless::DialogTranscript();
  EXPECT_NE(std::find(transcript.begin(), transcript.end(), "113 text 1027 \"1x\" ignored (not a number)"),
            transcript.end());
}

TEST_F(DialogControlsTest, InputMethodCommitsFollowTheTextUpToTheLimitAndCodeSetsTextSilently) {
  struct Probe {
    // At WM_INITDIALOG it limits edit 1061 to 4 units and sets "山" by code before SettingsProc's
    // set-up; at OK it compares the whole text with "山田太郎".
    static INT_PTR Proc(HWND dialog, uint32_t message, WPARAM wparam, LPARAM lparam) {
      if (message == WM_INITDIALOG) {
        SendDlgItemMessageW(dialog, 1061, EM_LIMITTEXT, 4, 0);
        SetDlgItemTextW(dialog, 1061, u"山");
      }
      if (message == WM_COMMAND && LOWORD(wparam) == IDOK) {
        char16_t text[16] = {};
        GetDlgItemTextW(dialog, 1061, text, 16);
        g_log.push_back(std::u16string(text) == u"山田太郎" ? "name ok" : "name wrong");
      }
      return SettingsProc(dialog, message, wparam, lparam);
    }
  };
  // "田" fits, making 2 units; of "太郎です" only "太郎" fits the remaining 2; "五" sent to number edit
  // 1027 is refused.
  Hold(kSettingsId, {Ime(1061, u"田"), Ime(1061, u"太郎です"),
                     Ime(1027, u"五"), Press(IDOK)});
  // The first commit gives 1061 the focus; the refused commit on 1027 logs nothing and leaves the
  // focus alone, so the next entry is 1061 losing the focus to OK.
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kSettingsId), nullptr, Probe::Proc, 0), IDOK);
  // Setting the text in WM_INITDIALOG sent nothing; each commit sent EN_CHANGE.
  EXPECT_EQ(g_log, (std::vector<std::string>{"1061:256 focus 1061", "1061:768 focus 1061", "1061:768 focus 1061",
                                             "1061:512 focus 1", "name ok", "1:0 focus 1"}));
  const auto transcript = Platform::Headless::DialogTranscript();
  EXPECT_NE(std::find(transcript.begin(), transcript.end(), "113 ime 1027 \"五\" ignored (not a number)"),
            transcript.end());
}

// An edit's limit counts UTF-16 units, or code page 932 bytes (a full-width character two) for
// ES_CP932LIMIT: what was typed goes in a character at a time while it fits, wherever it was typed;
// text set by code longer than the limit stays whole and can be shortened but does not grow.
TEST(EditLimit, TypedTextGoesInAsFarAsTheLimitCountsRoom) {
  // Twenty full-width kana, two bytes each in code page 932, forty bytes in all.
  const std::u16string kana20 = u"あいうえおかきくけこさしすせそたちつてと";
  const std::u16string kana15 = kana20.substr(0, 15);
  const std::u16string kana16 = kana20.substr(0, 16);
  constexpr uint32_t bytes = Platform::ES_CP932LIMIT;
  // old is the edit's text before, typed the whole text after the user's input, and expected what
  // the edit keeps under limit and style.
  struct Case {
    const char* what;
    std::u16string old;
    std::u16string typed;
    int32_t limit;
    uint32_t style;
    std::u16string expected;
  };
  // Byte cases: "a" plus 16 kana would need 33 bytes, so the last kana stays out; in the middle
  // case the old 15 kana fill 30 bytes, so x and y fit and z does not; "abc" and 14 kana make 31
  // bytes, the 2-byte "た" does not fit and the 1-byte "x" after it stays out too, since input
  // stops at the first character that does not fit. In the pair case the emoji needs 2 units with
  // 1 left.
  const Case cases[] = {
      {"20 full-width into 32 bytes", u"", kana20, 32, bytes, kana16},
      {"a half-width one first", u"", u"a" + kana16, 32, bytes, u"a" + kana15},
      {"committed after half-width text", u"ab", u"ab" + kana16, 32, bytes, u"ab" + kana15},
      {"32 half-width kana fit", u"", u"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐ", 32, bytes,
       u"ｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐ"},
      {"typed in the middle", kana15, u"あいxyzうえおかきくけこさしすせそ", 32, bytes, u"あいxyうえおかきくけこさしすせそ"},
      {"a full-width one into one byte of room", u"abc" + kana15.substr(0, 14), u"abc" + kana15.substr(0, 14) + u"たx",
       32, bytes, u"abc" + kana15.substr(0, 14)},
      {"longer text set by code stays", kana20, kana20, 32, bytes, kana20},
      {"and can be shortened", kana20, kana20.substr(1), 32, bytes, kana20.substr(1)},
      {"but does not grow", kana20, kana20 + u"x", 32, bytes, kana20},
      {"units: full-width counts one", u"", kana20, 32, 0, kana20},
      {"units: 20 into 16", u"", kana20, 16, 0, kana16},
      {"units: a pair kept whole or not at all", u"ab", u"ab\U0001F600", 3, 0, u"ab"},
      {"units: a number edit alike", u"", u"123456", 4, Platform::ES_NUMBER, u"1234"},
  };
  // EditedText works on plain strings, so the limit rule is checked without a dialog.
  for (const Case& c : cases) {
    EXPECT_EQ(Platform::EditedText(c.old, c.typed, c.limit, c.style), c.expected) << c.what;
  }
}

// The headless edit of ES_CP932LIMIT takes typing and commits up to its limit in bytes.
TEST_F(DialogControlsTest, ACodePageEditTakesTypingAndCommitsUpToItsBytes) {
  Platform::DialogTemplate dialog = SettingsDialog();
  // Adds ES_CP932LIMIT to edit 1061 in a copy of the template, which is then registered under the
  // same settings id.
  for (auto& control : dialog.controls) {
    if (control.id == 1061) control.style |= Platform::ES_CP932LIMIT;
  }
  Platform::RegisterDialogTemplate(dialog);
  struct Probe {
    static INT_PTR Proc(HWND dialog, uint32_t message, WPARAM wparam, LPARAM lparam) {
      // With the byte style, 8 counts bytes: "a山" takes 3, "田" and "太" bring it to 7, "郎" would
      // make 9, so it and the "b" behind it stay out.
      if (message == WM_INITDIALOG) SendDlgItemMessageW(dialog, 1061, EM_LIMITTEXT, 8, 0);
      if (message == WM_COMMAND && LOWORD(wparam) == IDOK) {
        char16_t text[16] = {};
        GetDlgItemTextW(dialog, 1061, text, 16);
        // Logs "name 1" on a match, as std::to_string prints the bool as 1.
        g_log.push_back("name " + std::to_string(std::u16string(text) == u"a山田太"));
      }
      return SettingsProc(dialog, message, wparam, lparam);
    }
  };
  // 1 + 2 bytes typed, then a commit of 2 + 2 + 2 + 1 bytes of which the first 4 fit.
  Hold(kSettingsId, {Text(1061, u"a山"), Ime(1061, u"田太郎b"), Press(IDOK)});
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kSettingsId), nullptr, Probe::Proc, 0), IDOK);
  EXPECT_NE(std::find(g_log.begin(), g_log.end(), "name 1"), g_log.end());
}

TEST_F(DialogControlsTest, ADialogRunFromAnotherTakesItsOwnActionsAndGivesTheFocusBack) {
  // Actions are held per dialog id, so the Escape queued under the list's id goes only to the list
  // run from 1074's command.
  Hold(kSettingsId, {Press(1074), Press(IDOK)});
  Hold(kListId, {KeyOn(1071, DialogAction::Key::Escape)});
  EXPECT_EQ(Run(), IDOK);
  // "owner enabled 0" shows the settings dialog disabled while the list runs; afterwards the focus
  // is back on 1074 and the dialog is enabled.
  EXPECT_EQ(g_log, (std::vector<std::string>{"1074:0 focus 1074", "list init, owner enabled 0",
                                             "list 0 focus 1074, enabled 1", "1:0 focus 1"}));
  const auto transcript = Platform::Headless::DialogTranscript();
  // The list's lines come before "113 press 1074": the press reaches the transcript only after its
  // command, and so the whole nested run, has been handled.
  EXPECT_EQ(transcript, (std::vector<std::string>{"113 open \"設定\"", "118 open \"一覧\"", "118 key 1071 escape",
                                                  "118 end 0", "113 press 1074", "113 press 1", "113 end 1"}));
}

TEST_F(DialogControlsTest, CentringPutsTheDialogTopMostInTheMiddleOfItsOwner) {
  WNDCLASSEXW window_class;
  window_class.lpfnWndProc = &DefWindowProcW;
  window_class.lpszClassName = u"TOVI";
  RegisterClassExW(&window_class);
  // The owner is a visible window at (100, 50), 816 by 639, over which the dialog is run.
  const HWND owner = CreateWindowExW(0, u"TOVI", u"", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 50, 816, 639, nullptr,
                                     nullptr, nullptr, nullptr);
  struct Probe {
    static INT_PTR Proc(HWND dialog, uint32_t message, WPARAM, LPARAM) {
      // Every check is made inside WM_INITDIALOG, and the dialog ends there with 3, the value the
      // run returns.
      if (message != WM_INITDIALOG) return 0;
      RECT before{};
      GetWindowRect(dialog, &before);
      SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // moved away first
      Platform::CentreDialogOnOwner(dialog);
      RECT after{};
      GetWindowRect(dialog, &after);
      // GetParent gives the owner passed to DialogBoxParamW.
      const HWND owner_window = GetParent(dialog);
      RECT area{};
      GetWindowRect(owner_window, &area);
      const int32_t width = after.right - after.left;
      const int32_t height = after.bottom - after.top;
      EXPECT_EQ(width, before.right - before.left);
      EXPECT_EQ(height, before.bottom - before.top);
      // Integer halves: for a window W wide over this owner, left is 100 + (816 - W) / 2, so a
      // 300-wide window would go to 358.
      EXPECT_EQ(after.left, area.left + (area.right - area.left - width) / 2);
      EXPECT_EQ(after.top, area.top + (area.bottom - area.top - height) / 2);
      EXPECT_TRUE(static_cast<uint32_t>(GetWindowLongW(dialog, GWL_EXSTYLE)) & WS_EX_TOPMOST);
      EXPECT_TRUE(IsWindowVisible(dialog));
      EndDialog(dialog, 3);
      return 1;
    }
  };
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kSettingsId), owner, Probe::Proc, 0), 3);
}

// Which of the user's actions each kind of control takes, and why the transcript says it ignores
// the others; a kind outside the list takes none, as static text.
TEST_F(DialogControlsTest, EachKindTakesItsOwnActionsAndSaysWhyItIgnoresTheRest) {
  // Each kind gets a one-control dialog, id 900 with control 10, and the same nine held actions.
  constexpr int32_t kDialogId = 900;
  constexpr int32_t kControlId = 10;
  // Scroll keeps its default position of -1; Select and DoubleClick pick item 0, which
  // OneItem::Proc adds.
  const std::vector<DialogAction> actions = {Focus(kControlId),          Press(kControlId),   Check(kControlId),
                                             Select(kControlId, 0),      DoubleClick(kControlId, 0),
                                             Text(kControlId, u"1"),     Ime(kControlId, u"2"),
                                             Scroll(kControlId, TB_LINEDOWN), Spin(kControlId, 1)};
  // Per action above: empty when taken, else the reason it was ignored.
  const std::string ok, nf = "takes no focus", nb = "not a button", nc = "not a check box", nl = "not a list",
                        ne = "not an edit", nt = "not a trackbar", nu = "not an up-down";
  const std::vector<std::pair<Kind, std::vector<std::string>>> cases = {
      {Kind::Static, {nf, nb, nb, nl, nl, ne, ne, nt, nu}},
      {Kind::Picture, {nf, nb, nb, nl, nl, ne, ne, nt, nu}},
      {Kind::GroupBox, {nf, nb, nb, nl, nl, ne, ne, nt, nu}},
      {Kind::PushButton, {ok, ok, nc, nl, nl, ne, ne, nt, nu}},
      {Kind::CheckBox, {ok, ok, ok, nl, nl, ne, ne, nt, nu}},
      {Kind::RadioButton, {ok, ok, ok, nl, nl, ne, ne, nt, nu}},
      {Kind::Edit, {ok, nb, nb, nl, nl, ok, ok, nt, nu}},
      {Kind::ListBox, {ok, nb, nb, ok, ok, ne, ne, nt, nu}},
      {Kind::DropDownList, {ok, nb, nb, ok, nl, ne, ne, nt, nu}},
      {Kind::Trackbar, {ok, nb, nb, nl, nl, ne, ne, ok, nu}},
      {Kind::UpDown, {nf, nb, nb, nl, nl, ne, ne, nt, ok}},
      {static_cast<Kind>(99), {nf, nb, nb, nl, nl, ne, ne, nt, nu}},
  };
  struct OneItem {
    // Gives a list or drop-down an item to choose; ends on IDCANCEL, when the actions have run out.
    static INT_PTR Proc(HWND dialog, uint32_t message, WPARAM wparam, LPARAM) {
      if (message == WM_INITDIALOG) {
        // Both add messages go to the one control, so a list box and a drop-down each have an item
        // 0 to choose.
        SendDlgItemMessageW(dialog, kControlId, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"a"));
        SendDlgItemMessageW(dialog, kControlId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"a"));
      }
      if (message == WM_COMMAND && LOWORD(wparam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
      return 0;
    }
  };
  for (const auto& [kind, expected] : cases) {
    SCOPED_TRACE(static_cast<int>(kind));
    // Each kind's run begins with ResetDialogs and registers the template again under the same id.
    Platform::Headless::ResetDialogs();
    Platform::DialogTemplate dialog;
    dialog.id = kDialogId;
    dialog.width = 100;
    dialog.height = 100;
    dialog.controls = {{kControlId, kind, u"", {8, 8, 90, 30}, WS_TABSTOP}};
    Platform::RegisterDialogTemplate(dialog);
    Hold(kDialogId, actions);
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kDialogId), nullptr, OneItem::Proc, 0), IDCANCEL);
    const auto transcript = Platform::Headless::DialogTranscript();
    ASSERT_GT(transcript.size(), actions.size());
    std::vector<std::string> reasons;
    for (size_t i = 1; i <= actions.size(); ++i) {
      const std::string& line = transcript[i];
      const size_t at = line.find(" ignored (");
      // " ignored (" is 10 characters, so at + 10 is the reason's first character, and the length
      // drops those 10 and the closing parenthesis: "... ignored (not a list)" yields "not a
      // list"; a taken action yields "".
      reasons.push_back(at == std::string::npos ? "" : line.substr(at + 10, line.size() - at - 11));
    }
    EXPECT_EQ(reasons, expected);
  }
}

}  // namespace
