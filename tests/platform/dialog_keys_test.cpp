// A dialog's keys on the headless dialog layer: the arrows through a radio group (checking as a
// click does, around the group, past disabled buttons), Tab and Shift+Tab with a radio group as one
// stop entered at its checked button, and keys for wherever the focus is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/dialog_actions.h"
#include "platform/headless/dialog_transcript.h"
#include "platform/headless/held_dialog_actions.h"
#include "platform/headless/message_box_script.h"
#include "platform/input/input_device.h"
#include "platform/window/window.h"

namespace {

using namespace win;
using Platform::DialogAction;
using namespace DialogActions;
using Key = DialogAction::Key;

constexpr int32_t kKeysId = 121;
constexpr int32_t kBefore = 1101;
constexpr int32_t kA1 = 1111, kA2 = 1112, kA3 = 1113, kA4 = 1114, kA5 = 1115;  // A4 disabled
constexpr int32_t kB1 = 1121, kB2 = 1122;
constexpr int32_t kCheck = 1131;
constexpr int32_t kRadios[] = {kA1, kA2, kA3, kA4, kA5, kB1, kB2};

// A button, group A (five buttons, the fourth disabled, then a frame that still belongs to the
// group, as in the settings dialog), group B, a check box and OK.
Platform::DialogTemplate KeysDialog() {
  using Kind = Platform::ControlKind;
  Platform::DialogTemplate dialog;
  dialog.id = kKeysId;
  dialog.title = u"Keys";
  dialog.width = 300;
  dialog.height = 200;
  dialog.controls = {
      {kBefore, Kind::PushButton, u"前", {8, 8, 80, 28}, WS_TABSTOP},
      {-1, Kind::GroupBox, u"A", {8, 30, 140, 150}, 0},
      {kA1, Kind::RadioButton, u"A1", {16, 40, 130, 56}, WS_GROUP | WS_TABSTOP},
      {kA2, Kind::RadioButton, u"A2", {16, 60, 130, 76}, 0},
      {kA3, Kind::RadioButton, u"A3", {16, 80, 130, 96}, 0},
      {kA4, Kind::RadioButton, u"A4", {16, 100, 130, 116}, WS_DISABLED},
      {kA5, Kind::RadioButton, u"A5", {16, 120, 130, 136}, 0},
      {-1, Kind::GroupBox, u"B", {150, 30, 290, 100}, 0},
      {kB1, Kind::RadioButton, u"B1", {158, 40, 280, 56}, WS_GROUP | WS_TABSTOP},
      {kB2, Kind::RadioButton, u"B2", {158, 60, 280, 76}, 0},
      {kCheck, Kind::CheckBox, u"C", {8, 160, 140, 176}, WS_GROUP | WS_TABSTOP},
      {IDOK, Kind::PushButton, u"OK", {200, 160, 290, 184}, Platform::BS_DEFPUSHBUTTON | WS_TABSTOP},
  };
  return dialog;
}

// What the procedure saw: each command with the button's check at that moment, then the focus and
// the checked buttons when the dialog is cancelled.
struct Seen {
  std::vector<std::string> commands;
  int32_t focus = 0;
  std::vector<int32_t> checked;
};
Seen g_seen;

INT_PTR KeysProc(HWND dialog, uint32_t message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) {
    CheckRadioButton(dialog, kA1, kA5, kA2);  // group B starts with nothing checked
    return 1;                                 // the focus on the first button
  }
  if (message != WM_COMMAND) return 0;
  const int32_t id = LOWORD(wparam);
  if (id == IDCANCEL) {
    g_seen.focus = GetFocus() ? GetDlgCtrlID(GetFocus()) : 0;
    for (int32_t radio : kRadios) {
      if (IsDlgButtonChecked(dialog, radio) == BST_CHECKED) g_seen.checked.push_back(radio);
    }
    EndDialog(dialog, IDCANCEL);
    return 1;
  }
  const HWND control = reinterpret_cast<HWND>(lparam);
  g_seen.commands.push_back(std::to_string(id) + ":" + std::to_string(HIWORD(wparam)) + " checked " +
                            std::to_string(IsDlgButtonChecked(dialog, id)) +
                            (control == GetDlgItem(dialog, id) ? "" : " from another control"));
  return 1;
}

class DialogKeysTest : public testing::Test {
 protected:
  void SetUp() override {
    Reset();
    Platform::RegisterDialogTemplate(KeysDialog());
  }
  void TearDown() override { Reset(); }
  static void Reset() {
    Platform::ResetWindows();
    Platform::Headless::ResetDialogs();
    Platform::Headless::ClearHeldDialogActions();
    Platform::Headless::ResetMessageBoxes();
    Platform::ResetInput();
    g_seen = Seen{};
  }
};

std::string Click(int32_t id) { return std::to_string(id) + ":0 checked 1"; }

TEST_F(DialogKeysTest, ArrowsCheckThroughTheGroupAndTabStopsOnceAtItsCheckedButton) {
  struct Case {
    const char* what;
    std::vector<DialogAction> actions;
    int32_t focus;
    std::vector<int32_t> checked;
    std::vector<std::string> commands;
  };
  const Case cases[] = {
      // The arrows: the next or previous enabled button of the group gets the focus and the
      // check, and the procedure the click's notification with the check already moved.
      {"down", {KeyOn(kA2, Key::Down)}, kA3, {kA3}, {Click(kA3)}},
      {"right", {KeyOn(kA2, Key::Right)}, kA3, {kA3}, {Click(kA3)}},
      {"up", {KeyOn(kA2, Key::Up)}, kA1, {kA1}, {Click(kA1)}},
      {"left", {KeyOn(kA2, Key::Left)}, kA1, {kA1}, {Click(kA1)}},
      {"down past a disabled button", {KeyOn(kA3, Key::Down)}, kA5, {kA5}, {Click(kA5)}},
      {"up past a disabled button", {KeyOn(kA5, Key::Up)}, kA3, {kA3}, {Click(kA3)}},
      {"down from the last wraps", {KeyOn(kA5, Key::Down)}, kA1, {kA1}, {Click(kA1)}},
      {"up from the first wraps", {KeyOn(kA1, Key::Up)}, kA5, {kA5}, {Click(kA5)}},
      {"keys for the focus follow it",
       {KeyOn(kA2, Key::Down), KeyOn(0, Key::Down), KeyOn(0, Key::Down)},
       kA1,
       {kA1},
       {Click(kA3), Click(kA5), Click(kA1)}},
      {"a group without a check leaves the other alone", {KeyOn(kB1, Key::Down)}, kB2, {kA2, kB2}, {Click(kB2)}},
      {"an arrow on a check box", {KeyOn(kCheck, Key::Down)}, kCheck, {kA2}, {}},
      // Tab and Shift+Tab: a group is one stop, entered at its checked button (its first when
      // none is), whichever way; nothing is clicked.
      {"tab into a group", {KeyOn(kBefore, Key::Tab)}, kA2, {kA2}, {}},
      {"shift+tab into a group", {KeyOn(kB1, Key::ShiftTab)}, kA2, {kA2}, {}},
      {"tab to a group without a check", {KeyOn(kA2, Key::Tab)}, kB1, {kA2}, {}},
      {"shift+tab to a group without a check", {KeyOn(kCheck, Key::ShiftTab)}, kB1, {kA2}, {}},
      {"tab from an unchecked button leaves its group", {Focus(kA1), KeyOn(0, Key::Tab)}, kB1, {kA2}, {}},
      {"tab from the last stop wraps", {KeyOn(IDOK, Key::Tab)}, kBefore, {kA2}, {}},
      {"shift+tab from the first stop wraps", {KeyOn(kBefore, Key::ShiftTab)}, IDOK, {kA2}, {}},
      {"tab comes back to the button clicked",
       {Press(kA3), KeyOn(0, Key::ShiftTab), KeyOn(0, Key::Tab)},
       kA3,
       {kA3},
       {Click(kA3)}},
      {"an arrow after tab works in the group entered",
       {KeyOn(kA2, Key::Tab), KeyOn(0, Key::Down)},
       kB2,
       {kA2, kB2},
       {Click(kB2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_seen = Seen{};
    Hold(kKeysId, c.actions);
    EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kKeysId), nullptr, KeysProc, 0), IDCANCEL);
    EXPECT_EQ(g_seen.focus, c.focus);
    EXPECT_EQ(g_seen.checked, c.checked);
    EXPECT_EQ(g_seen.commands, c.commands);
  }
}

// The transcript names the control a key for the focus went to, and says why a key did nothing.
TEST_F(DialogKeysTest, TheTranscriptNamesTheFocusedControlAndWhatWasIgnored) {
  Hold(kKeysId, {KeyOn(kA2, Key::Down), KeyOn(0, Key::Tab), KeyOn(0, Key::Left), KeyOn(kCheck, Key::Down),
                 KeyOn(0, Key::Enter)});
  const auto on_ok = [](HWND dialog, uint32_t message, WPARAM wparam, LPARAM lparam) -> INT_PTR {
    if (message == WM_COMMAND && LOWORD(wparam) == IDOK) return EndDialog(dialog, IDOK);
    return KeysProc(dialog, message, wparam, lparam);
  };
  EXPECT_EQ(DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kKeysId), nullptr, on_ok, 0), IDOK);
  EXPECT_EQ(Platform::Headless::DialogTranscript(),
            (std::vector<std::string>{"121 open \"Keys\"", "121 key 1112 down", "121 key 1113 tab",
                                      "121 key 1121 left", "121 key 1131 down ignored (not a radio button)",
                                      "121 key 1131 enter", "121 end 1"}));
}

}  // namespace
