/*
 * Builds and runs the debug dialog and its list dialog from templates registered on first use.
 * ShowDebugWindow passes the current script group as the dialog parameter, and
 * DebugWindowDialogProc gets it back through DialogSession. On WM_INITDIALOG it fills the line
 * number and media boxes; after that each button goes to a helper. ShowVariable and ChangeVariable
 * read and write integer entries of g_LiveVariables, and Jump checks a label with the group and
 * stores it before closing. The two list buttons run dialog 118 through ListDialogProc, with a
 * flag choosing variables or scene names.
 */
#include "script/dialogs/debug_window.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "lib/utf16.h"
#include "lib/wide.h"
#include "lib/wide_format.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/dialog_session.h"
#include "platform/dialog/message_box.h"
#include "platform/fonts/font.h"
#include "script/base/story_state.h"
#include "script/base/utilities.h"
#include "script/dialogs/dialog_support.h"
#include "script/save/save_records.h"
#include "script/story/game_run.h"
#include "textscript/script_error.h"
#include "textscript/variables.h"

namespace {

using Platform::ControlKind;
using TextScript::g_LiveVariables;

// The placeholder shown in a media box when nothing is recorded.
constexpr char16_t kNoMedia[] = u"-----";
// The window property that holds the list font from WM_INITDIALOG until WM_DESTROY.
constexpr const char16_t* kFontProperty = u"ListFont";
constexpr uint8_t kDefaultCharset = 1;

// The window's layout: each control is an id, a kind, a text, a rectangle (left, top, right,
// bottom) and style bits. Labels take id -1 and are never looked up.
Platform::DialogTemplate DebugWindowTemplate() {
  Platform::DialogTemplate dialog;
  dialog.id = kDebugWindowId;
  dialog.title = u"デバッグウィンドウ";
  dialog.width = 360;
  dialog.height = 300;
  const uint32_t tab = win::WS_TABSTOP;
  // Labels sit in a column from x 12 to 80, and each media box fills the row beside it from x 84
  // to 348. Both are 18 units tall, so a caller gives only the row's top.
  auto label = [](const char16_t* text, int32_t top) {
    return Platform::ControlTemplate{-1, ControlKind::Static, text, {12, top, 80, top + 18}, 0};
  };
  auto media = [](int32_t id, int32_t top) {
    return Platform::ControlTemplate{id, ControlKind::Static, u"", {84, top, 348, top + 18}, 0};
  };
  dialog.controls = {
      label(u"変数名", 14),
      {kVariableNameId, ControlKind::Edit, u"", {84, 10, 240, 32}, tab},
      {kShowVariableId, ControlKind::PushButton, u"表示", {250, 8, 348, 34}, tab},
      label(u"数値", 44),
      {kVariableValueId, ControlKind::Edit, u"", {84, 40, 240, 62}, Platform::ES_NUMBER | tab},
      {kChangeVariableId, ControlKind::PushButton, u"変更", {250, 38, 348, 64}, tab},
      {kVariableListId, ControlKind::PushButton, u"変数一覧", {84, 70, 214, 96}, tab},
      {kSceneListId, ControlKind::PushButton, u"シーン再生フラグ", {218, 70, 348, 96}, tab},
      label(u"ラベル名", 110),
      {kLabelNameId, ControlKind::Edit, u"", {84, 106, 240, 128}, tab},
      {kJumpId, ControlKind::PushButton, u"ジャンプ", {250, 104, 348, 130}, tab},
      label(u"行番号", 142),
      {kLineNumberId, ControlKind::Static, u"", {84, 142, 348, 160}, 0},
      label(u".CHR", 162),
      media(kCharacterMediaId, 162),
      label(u".GRP", 182),
      media(kPictureMediaId, 182),
      label(u".CHL", 202),
      media(kLeftFigureMediaId, 202),
      label(u".WAV", 222),
      media(kMusicMediaId, 222),
      label(u".S1", 242),
      media(kEffect1MediaId, 242),
      label(u".S2", 262),
      media(kEffect2MediaId, 262),
      {Platform::IDCANCEL, ControlKind::PushButton, u"閉じる", {250, 264, 348, 290}, tab},
  };
  return dialog;
}

// A list box over most of the dialog with an OK default button under it, shared by the variable
// list and the scene list.
Platform::DialogTemplate ListTemplate() {
  Platform::DialogTemplate dialog;
  dialog.id = kListDialogId;
  dialog.title = u"変数一覧";
  dialog.width = 300;
  dialog.height = 320;
  dialog.controls = {
      {kListBoxId, ControlKind::ListBox, u"", {8, 8, 292, 272}, win::WS_TABSTOP},
      {Platform::IDOK, ControlKind::PushButton, u"OK", {106, 282, 194, 310},
       Platform::BS_DEFPUSHBUTTON | win::WS_TABSTOP},
  };
  return dialog;
}

// Media records hold narrow names, which are widened here for the wide dialog calls.
std::u16string MediaName(const MediaRecord& record) { return AnsiToWideString(GetMediaName(record)); }

void ShowMedia(win::HWND dialog) {
  const MediaRecord& background = g_MediaRecords[kMediaBackground];
  std::u16string picture = kNoMedia;
  std::u16string figure = kNoMedia;
  // The background record's first byte tells its kind. Black and white are shown by name, and a
  // picture goes to the .GRP box. A figure background is shown in the .CHR box instead. Any other
  // value leaves both boxes at the placeholder.
  switch (background.bytes[0]) {
    case kBackgroundBlack: picture = u"Black"; break;
    case kBackgroundWhite: picture = u"White"; break;
    case kBackgroundPicture: picture = MediaName(background); break;
    case kBackgroundFigure: figure = MediaName(background); break;
    default: break;
  }
  win::SetDlgItemTextW(dialog, kPictureMediaId, picture.c_str());
  win::SetDlgItemTextW(dialog, kCharacterMediaId, figure.c_str());
  auto set = [&](int32_t id, const MediaRecord& record) {
    // A zero first byte means the record is empty.
    win::SetDlgItemTextW(dialog, id, record.bytes[0] == 0 ? kNoMedia : MediaName(record).c_str());
  };
  set(kLeftFigureMediaId, g_MediaRecords[kMediaFigure]);
  set(kMusicMediaId, g_MediaRecords[kMediaMusic]);
  auto effect = [&](int32_t id, const MediaRecord& record) {
    // An effect is named only when its first byte is kEffectLoop; every other value shows the
    // placeholder.
    const std::u16string text = record.bytes[0] == kEffectLoop ? MediaName(record) + u" (Loop)" : kNoMedia;
    win::SetDlgItemTextW(dialog, id, text.c_str());
  };
  effect(kEffect1MediaId, g_MediaRecords[kMediaEffect1]);
  effect(kEffect2MediaId, g_MediaRecords[kMediaEffect2]);
}

// The value box read as a decimal number: its leading digits, held inside 32 bits; no digits give 0.
int32_t ValueOf(const std::u16string& text) {
  // Working in 64 bits and clamping at each step keeps value * 10 from overflowing. For example
  // "12a3" gives 12, and "99999999999" stops at 2147483647.
  int64_t value = 0;
  for (char16_t c : text) {
    if (c < u'0' || c > u'9') break;
    value = std::min<int64_t>(value * 10 + (c - u'0'), INT32_MAX);
  }
  return static_cast<int32_t>(value);
}

void ShowVariable(win::HWND dialog) {
  // Names are cut to kDebugEditUnits units here, as in ChangeVariable and Jump, so every lookup
  // sees the same cut name.
  const std::u16string name = DialogItemText(dialog, kVariableNameId, kDebugEditUnits);
  if (name.empty()) return ShowErrorBox(dialog, u"変数名を入力してください");
  // Only integer variables are looked up; a variable of another type with this name counts as
  // missing.
  const TextScript::ScriptVariable* variable = g_LiveVariables.Find(TextScript::kVariableInteger, name);
  if (!variable) return ShowErrorBox(dialog, u"変数がありません");
  win::SetDlgItemTextW(dialog, kVariableValueId, FormatToString(u"%d", variable->value.number).c_str());
}

void ChangeVariable(win::HWND dialog) {
  const std::u16string name = DialogItemText(dialog, kVariableNameId, kDebugEditUnits);
  if (name.empty()) return ShowErrorBox(dialog, u"変数名を入力してください");
  const std::u16string value = DialogItemText(dialog, kVariableValueId, kDebugEditUnits);
  if (value.empty()) return ShowErrorBox(dialog, u"数値を入力してください");
  // A missing variable is added only when the answer is yes. It is first created with 0 and then
  // gets the typed value through the same Set as an existing one.
  if (!g_LiveVariables.Find(TextScript::kVariableInteger, name)) {
    if (Platform::MessageBox(dialog, u"変数がありません。新たに現在の数値で追加しますか？", kErrorCaption,
                             Platform::MB_YESNO) != Platform::IDYES) {
      return;
    }
    g_LiveVariables.Set(name, 0);
  }
  // The box takes only digits when typed (ES_NUMBER). Pasted text is read by ValueOf up to its
  // first non-digit.
  g_LiveVariables.Set(name, ValueOf(value));
  Platform::MessageBox(dialog, u"変更しました", u"変数", Platform::MB_OK);
}

void Jump(win::HWND dialog, ScriptStateGroup_App& group) {
  const std::u16string label = DialogItemText(dialog, kLabelNameId, kDebugEditUnits);
  if (label.empty()) return ShowErrorBox(dialog, u"ラベル名を入力してください");
  TextScript::ScriptStateNode* target = nullptr;
  // FindLabel can throw ScriptError2 as well as return null; both cases end in an error box and
  // leave the window open.
  try {
    target = group.FindLabel(label);
  } catch (const TextScript::ScriptError2& error) {
    // A label with no page break before it cannot be jumped to.
    return ShowErrorBox(dialog, error.message);
  }
  if (!target) return ShowErrorBox(dialog, u"指定したラベルがありません");
  // The jump is only recorded here, cut to kJumpLabelUnits, and the dialog ends with 0, while the
  // close button ends it with -1.
  group.debug_jump_label = label.substr(0, kJumpLabelUnits);
  win::EndDialog(dialog, 0);
}

// Dialog 118 as the variable list or, retitled, as the list of the group's recorded scenes.
win::INT_PTR ListDialogProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, bool scenes,
                            ScriptStateGroup_App* group) {
  switch (message) {
    // On init the dialog is centred, its list box gets a font 16 high, and the list is filled
    // once.
    case win::WM_INITDIALOG: {
      Platform::CentreDialogOnOwner(dialog);
      win::LOGFONTW logfont{};
      logfont.lfHeight = 16;
      logfont.lfWeight = win::FW_NORMAL;
      logfont.lfCharSet = kDefaultCharset;
      CopyToField(logfont.lfFaceName, u"ＭＳ ゴシック");
      Platform::Font* font = Platform::CreateFontIndirect(logfont);
      // The font rides on the dialog as a property so that WM_DESTROY can find it and delete it.
      win::SetPropW(dialog, kFontProperty, font);
      win::SendDlgItemMessageW(dialog, kListBoxId, win::WM_SETFONT, reinterpret_cast<win::WPARAM>(font), 0);
      auto add = [&](const std::u16string& line) {
        win::SendDlgItemMessageW(dialog, kListBoxId, win::LB_ADDSTRING, 0, reinterpret_cast<win::LPARAM>(line.c_str()));
      };
      if (scenes) {
        win::SetWindowTextW(dialog, u"シーン再生フラグ一覧");
        if (group) {
          // Scene names pass through "%s" unchanged; without a group the list stays empty.
          for (const std::u16string& name : group->SceneNames()) add(FormatToString(u"%s", name.c_str()));
        }
      } else {
        g_LiveVariables.ForEach([&](const TextScript::ScriptVariable& variable) {
          // A variable that is not an integer is listed with 0, and "%8s" pads each name on the
          // left to 8 units.
          const int32_t value = variable.type == TextScript::kVariableInteger ? variable.value.number : 0;
          add(FormatToString(u"%8s : %d", variable.name.GetString(), value));
        });
      }
      return 1;
    }
    case win::WM_COMMAND:
      // OK and Cancel, which includes Esc, both end the list with 0.
      if (win::LOWORD(wparam) == Platform::IDOK || win::LOWORD(wparam) == Platform::IDCANCEL) {
        win::EndDialog(dialog, 0);
        return 1;
      }
      return 0;
    case win::WM_DESTROY:
      // The font goes with the dialog, however it ends.
      if (auto* font = static_cast<Platform::Font*>(win::RemovePropW(dialog, kFontProperty))) Platform::DeleteFont(font);
      return 0;
    default: return 0;
  }
}

}  // namespace

win::INT_PTR VariableListDialogProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM) {
  return ListDialogProc(dialog, message, wparam, false, nullptr);
}

win::INT_PTR SceneFlagListDialogProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  // The group comes with WM_INITDIALOG, the only message that fills the list.
  auto* group = message == win::WM_INITDIALOG ? reinterpret_cast<ScriptStateGroup_App*>(lparam) : nullptr;
  return ListDialogProc(dialog, message, wparam, true, group);
}

win::INT_PTR DebugWindowDialogProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  // DialogSession gives the group tied to this dialog. While it gives none, each message is left
  // to the system with 0.
  auto* group = Platform::DialogSession<ScriptStateGroup_App>(dialog, message, lparam);
  if (!group) return 0;
  if (message == win::WM_INITDIALOG) {
    Platform::CentreDialogOnOwner(dialog);
    const TextScript::ScriptStateNode* node = group->current_node;
    const std::u16string line = node ? FormatToString(u"%d", static_cast<int32_t>(node->line) - 1) : u"-";
    win::SetDlgItemTextW(dialog, kLineNumberId, line.c_str());
    ShowMedia(dialog);
    return 1;
  }
  if (message != win::WM_COMMAND) return 0;
  switch (win::LOWORD(wparam)) {
    case kShowVariableId: ShowVariable(dialog); return 1;
    case kChangeVariableId: ChangeVariable(dialog); return 1;
    case kJumpId: Jump(dialog, *group); return 1;
    // Each list is owned by this window rather than the game window.
    case kVariableListId: RunGameDialog(kListDialogId, &VariableListDialogProc, 0, dialog); return 1;
    case kSceneListId:
      // The group pointer goes as the creation parameter, which SceneFlagListDialogProc reads only
      // on WM_INITDIALOG.
      RunGameDialog(kListDialogId, &SceneFlagListDialogProc, reinterpret_cast<win::LPARAM>(group), dialog);
      return 1;
    // Closing ends with -1, where a successful jump ends with 0.
    case Platform::IDCANCEL: win::EndDialog(dialog, -1); return 1;
    default: return 0;
  }
}

// Registers both templates; ShowDebugWindow calls this when dialog 117 is not yet known.
void RegisterDebugWindow() {
  Platform::RegisterDialogTemplate(DebugWindowTemplate());
  Platform::RegisterDialogTemplate(ListTemplate());
}

void ShowDebugWindow() {
  if (!g_pCurrentGroup) return;
  // Registration happens on first use, and only dialog 117's template is checked for it.
  if (!Platform::FindDialogTemplate(kDebugWindowId)) RegisterDebugWindow();
  RunGameDialog(kDebugWindowId, &DebugWindowDialogProc, reinterpret_cast<win::LPARAM>(g_pCurrentGroup));
}
