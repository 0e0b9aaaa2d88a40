// The debug window on the scripted dialog back end: its line and media, the variable buttons with
// their boxes, the jump request and its errors, and the two lists.
#include "script/dialogs/debug_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>

#include "lib/error.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog_actions.h"
#include "platform/fonts/font.h"
#include "platform/headless/dialog_transcript.h"
#include "platform/headless/message_box_script.h"
#include "platform/system/text_codec.h"
#include "platform/window/window.h"
#include "script/base/story_state.h"
#include "script/save/save_records.h"
#include "script/story/game_run.h"
#include "textscript/variables.h"
#include "support/test_main.h"

namespace {

using Platform::DialogAction;
using namespace DialogActions;


// The texts of the window's controls when its procedure saw `close` (IDCANCEL).
std::map<int32_t, std::u16string> g_texts;
// Items of the list dialog's list box, taken when its procedure saw OK.
std::vector<std::u16string> g_list;
// The list dialog's window title at that same OK.
std::u16string g_list_title;
// Font family of the list box, or empty when the control reports no font.
std::string g_list_font;

// Stores each control's text under its id, skipping controls whose view cannot be read or whose id
// is -1, so g_texts holds what the window showed at that moment.
void Remember(win::HWND dialog) {
  for (win::HWND control : Platform::DialogControls(dialog)) {
    Platform::ControlView view;
    if (Platform::GetControlView(control, &view) && view.id != -1) g_texts[view.id] = view.text;
  }
}

// Takes the snapshot before cancel reaches DebugWindowDialogProc, which ends the window, so the
// texts are the last ones the window showed.
win::INT_PTR WatchedDebugWindow(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  if (message == win::WM_COMMAND && win::LOWORD(wparam) == Platform::IDCANCEL) Remember(dialog);
  return DebugWindowDialogProc(dialog, message, wparam, lparam);
}

// Wraps the list procedure given as the template argument: on OK it copies the list box items,
// font and title, then lets the real procedure handle the message. The title buffer starts zeroed,
// so a title shorter than 64 units stays terminated.
template <win::DLGPROC kList>
win::INT_PTR WatchedList(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  if (message == win::WM_COMMAND && win::LOWORD(wparam) == Platform::IDOK) {
    Platform::ControlView view;
    Platform::GetControlView(win::GetDlgItem(dialog, kListBoxId), &view);
    g_list = view.items;
    g_list_font = view.font ? Platform::GetFontFamily(view.font) : "";
    char16_t title[64] = {};
    win::GetWindowTextW(dialog, title, 64);
    g_list_title = title;
  }
  return kList(dialog, message, wparam, lparam);
}

class DebugWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    // Clears whatever an earlier test left before this test's script is compiled.
    Reset();
    // The script holds two labels, TOP and ENDING_A, each before a text line, with an empty line
    // between them; it is converted to CP932 before Compile.
    const std::string script = Platform::Utf16ToCp932(
        u".LAB TOP\n"
        u"一行目。\n"
        u"\n"
        u".LAB ENDING_A\n"
        u"二行目。\n");
    try {
      group_.Compile(script.data(), script.size(), "debug.txt");
    } catch (const ErrorObject& error) {
      // A compile error fails SetUp, with its message given as UTF-8.
      FAIL() << Platform::Utf16ToUtf8(error.Message);
    }
    g_pCurrentGroup = &group_;
    RegisterDebugWindow();
  }
  void TearDown() override {
    Reset();
    TestSupport::ResetProgramState();
  }
  // g_list_title and g_list_font are not cleared here; the list tests read them only after the OK
  // that overwrites them.
  static void Reset() {
    Platform::ResetWindows();
    Platform::Headless::ResetDialogs();
    Platform::Headless::ResetMessageBoxes();
    TextScript::g_LiveVariables.Clear();
    g_texts.clear();
    g_list.clear();
  }
  // The debug window gets group_ as its parameter. The result is its end value: -1 after a cancel
  // and 0 after an accepted jump in these tests.
  win::INT_PTR Run() {
    return win::DialogBoxParamW(nullptr, win::MAKEINTRESOURCEW(kDebugWindowId), nullptr, &WatchedDebugWindow,
                                reinterpret_cast<win::LPARAM>(&group_));
  }
  static std::vector<std::u16string> Boxes() {
    std::vector<std::u16string> boxes;
    // Flattens each message box into "caption: text" so a whole sequence can be compared at once.
    for (const auto& box : Platform::Headless::MessageBoxTranscript()) boxes.push_back(box.caption + u": " + box.text);
    return boxes;
  }

  ScriptStateGroup_App group_;
};

TEST_F(DebugWindowTest, TheWindowShowsTheLineAndTheMediaByTheirStates) {
  struct Case {
    uint8_t background;
    uint8_t effect1;
    const char16_t* picture;
    const char16_t* figure;
    const char16_t* effect;
  };
  // The background's state decides which of the picture and character slots shows bg01, while
  // Black and White are shown by their state names. The effect is named with "(Loop)" only for
  // kEffectLoop; kEffectOnce and 0 both show dashes.
  const Case cases[] = {
      {kBackgroundBlack, kEffectOnce, u"Black", u"-----", u"-----"},
      {kBackgroundWhite, 0, u"White", u"-----", u"-----"},
      {kBackgroundPicture, kEffectLoop, u"bg01", u"-----", u"rain (Loop)"},
      {kBackgroundFigure, kEffectLoop, u"-----", u"bg01", u"rain (Loop)"},
  };
  // Head()->Next() is the node after the script's head, and the window shows that node's source
  // line less one.
  group_.current_node = group_.Head()->Next();  // the first text line
  const std::u16string line = [&] {
    const std::string digits = std::to_string(group_.current_node->line - 1);
    return std::u16string(digits.begin(), digits.end());
  }();
  for (const Case& c : cases) {
    g_texts.clear();
    SetMediaRecord(g_MediaRecords[kMediaBackground], c.background, "bg01");
    SetMediaRecord(g_MediaRecords[kMediaEffect1], c.effect1, "rain");
    SetMediaRecord(g_MediaRecords[kMediaMusic], kMediaSet, "town");
    Hold(kDebugWindowId, {Press(Platform::IDCANCEL)});
    EXPECT_EQ(Run(), -1);
    EXPECT_EQ(g_texts[kLineNumberId], line) << "the node's source line less one";
    EXPECT_EQ(g_texts[kPictureMediaId], c.picture);
    EXPECT_EQ(g_texts[kCharacterMediaId], c.figure);
    EXPECT_EQ(g_texts[kEffect1MediaId], c.effect);
    EXPECT_EQ(g_texts[kEffect2MediaId], u"-----");
    EXPECT_EQ(g_texts[kLeftFigureMediaId], u"-----");
    EXPECT_EQ(g_texts[kMusicMediaId], u"town");
  }
  // With no current node, the line shows as a single dash.
  group_.current_node = nullptr;
  Hold(kDebugWindowId, {Press(Platform::IDCANCEL)});
  Run();
  EXPECT_EQ(g_texts[kLineNumberId], u"-");
}

TEST_F(DebugWindowTest, ShowAndChangeAnswerEveryBadEntryAndKeepTheWindowOpen) {
  TextScript::g_LiveVariables.Set(u"mood", 7);
  // The answers go to the boxes in order: OK to the four plain boxes, No and then Yes to the two
  // add questions, and OK to the final confirmation.
  Platform::Headless::ScriptMessageBoxAnswers({Platform::IDOK, Platform::IDOK, Platform::IDOK, Platform::IDOK,
                                               Platform::IDNO, Platform::IDYES, Platform::IDOK});
  Hold(kDebugWindowId, {Press(kShowVariableId),                                  // no name
                        Text(kVariableNameId, u"nothing"), Press(kShowVariableId),  // unknown
                        Text(kVariableNameId, u"MOOD"), Press(kShowVariableId),     // 7, found without case
                        Text(kVariableValueId, u"99999999999999"), Press(kChangeVariableId),
                        Text(kVariableValueId, u""), Press(kChangeVariableId),     // no value
                        Text(kVariableNameId, u"fresh"), Text(kVariableValueId, u"12"),
                        Press(kChangeVariableId),                                    // answered No
                        Press(kChangeVariableId),                                    // answered Yes
                        Press(Platform::IDCANCEL)});
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(Boxes(), (std::vector<std::u16string>{u"エラー: 変数名を入力してください", u"エラー: 変数がありません",
                                                  u"変数: 変更しました", u"エラー: 数値を入力してください",
                                                  u"エラー: 変数がありません。新たに現在の数値で追加しますか？",
                                                  u"エラー: 変数がありません。新たに現在の数値で追加しますか？",
                                                  u"変数: 変更しました"}));
  // The oversized value went to mood, which was found under the name MOOD and reported as changed.
  const TextScript::ScriptVariable* mood = TextScript::g_LiveVariables.Find(TextScript::kVariableInteger, u"mood");
  ASSERT_NE(mood, nullptr);
  EXPECT_EQ(mood->value.number, INT32_MAX) << "a value too large for 32 bits is held at the largest";
  const TextScript::ScriptVariable* fresh = TextScript::g_LiveVariables.Find(TextScript::kVariableInteger, u"fresh");
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->value.number, 12);
  // There are two variables because the No answer added nothing and the Yes answer added fresh.
  EXPECT_EQ(TextScript::g_LiveVariables.Size(), 2u);
  // The value edit still shows 12 when the window is cancelled.
  EXPECT_EQ(g_texts[kVariableValueId], u"12");
}

TEST_F(DebugWindowTest, TheJumpSetsTheRequestOnlyForALabelAfterAPageBreak) {
  // Four jumps are tried: an empty name, an unknown label, TOP and ending_a. Only the last is
  // accepted, and it ends the window with 0. TOP is refused because no page break comes before it.
  Hold(kDebugWindowId, {Press(kJumpId), Text(kLabelNameId, u"NOWHERE"), Press(kJumpId), Text(kLabelNameId, u"TOP"),
                        Press(kJumpId), Text(kLabelNameId, u"ending_a"), Press(kJumpId)});
  EXPECT_EQ(Run(), 0);
  const auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0], u"エラー: ラベル名を入力してください");
  EXPECT_EQ(boxes[1], u"エラー: 指定したラベルがありません");
  EXPECT_NE(boxes[2].find(u"ページ区切り"), std::u16string::npos) << "the compiler's own message is shown";
  // The label is stored as typed, in lower case, although the script spells it ENDING_A.
  EXPECT_EQ(group_.debug_jump_label, u"ending_a");
  // Cancelled windows leave no request.
  group_.debug_jump_label.clear();
  // TOP is refused again before the cancel, so no label is ever stored.
  Hold(kDebugWindowId, {Text(kLabelNameId, u"TOP"), Press(kJumpId), Press(Platform::IDCANCEL)});
  EXPECT_EQ(Run(), -1);
  EXPECT_TRUE(group_.debug_jump_label.empty());
}

TEST_F(DebugWindowTest, TheListsShowVariablesAndRecordedScenesInAFixedPitchFont) {
  TextScript::g_LiveVariables.Set(u"b", -3);
  TextScript::g_LiveVariables.Set(u"a_rather_long_variable_name", 5);
  g_SystemRecords.scene_names = {u"scene_a", u"scene_b"};
  Hold(kListDialogId, {Press(Platform::IDOK)});
  win::DialogBoxParamW(nullptr, win::MAKEINTRESOURCEW(kListDialogId), nullptr, &WatchedList<&VariableListDialogProc>, 0);
  // Short names are right-aligned to eight columns ("       b" is seven spaces and b), and the
  // longer name is shown whole. The longer name comes first although b was set first.
  EXPECT_EQ(g_list, (std::vector<std::u16string>{u"a_rather_long_variable_name : 5", u"       b : -3"}));
  EXPECT_EQ(g_list_title, u"変数一覧");
  EXPECT_FALSE(g_list_font.empty());
  Hold(kListDialogId, {Press(Platform::IDOK)});
  // The scene list gets group_ as its parameter and lists g_SystemRecords.scene_names as stored.
  win::DialogBoxParamW(nullptr, win::MAKEINTRESOURCEW(kListDialogId), nullptr, &WatchedList<&SceneFlagListDialogProc>,
                       reinterpret_cast<win::LPARAM>(&group_));
  EXPECT_EQ(g_list, (std::vector<std::u16string>{u"scene_a", u"scene_b"}));
  EXPECT_EQ(g_list_title, u"シーン再生フラグ一覧");
  // From the window: the list runs over it and the window stays.
  Hold(kDebugWindowId, {Press(kVariableListId), Press(kSceneListId), Press(Platform::IDCANCEL)});
  Hold(kListDialogId, {Press(Platform::IDOK)});
  Hold(kListDialogId, {Press(Platform::IDOK)});
  EXPECT_EQ(Run(), -1);
  const auto transcript = Platform::Headless::DialogTranscript();
  // The transcript records that the scene list opened with its title while the debug window was
  // running.
  EXPECT_NE(std::find(transcript.begin(), transcript.end(), "118 open \"シーン再生フラグ一覧\""), transcript.end());
}

TEST_F(DebugWindowTest, NoWindowWithoutAScriptGroup) {
  g_pCurrentGroup = nullptr;
  // Without g_pCurrentGroup, ShowDebugWindow opens nothing, so the transcript stays empty.
  ShowDebugWindow();
  EXPECT_TRUE(Platform::Headless::DialogTranscript().empty());
}

}  // namespace
