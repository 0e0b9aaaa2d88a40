/*
 * Two small modal dialogs, built from templates registered on first use. One edits the hero's
 * family and given names directly in g_SystemRecords.common. The other sets g_nFlagNumber through
 * a digits-only edit with a spin control. Both run through RunGameDialog. The flag dialog keeps a
 * window property that tracks whether its edit has the focus, and uses it to decide what the
 * default button does.
 */
#include "script/dialogs/name_dialogs.h"

#include <algorithm>
#include <string>

#include "lib/wide.h"
#include "platform/dialog/dialog.h"
#include "script/base/story_state.h"
#include "script/dialogs/dialog_support.h"
#include "script/save/save_records.h"

// The flag dialog shows this value when it opens and writes the typed number back when it closes,
// whether by OK or Cancel.
int32_t g_nFlagNumber = 0;

namespace {

using Platform::ControlKind;

// Non-null while the flag edit has the focus; it is set and cleared from the edit's EN_SETFOCUS
// and EN_KILLFOCUS notifications.
constexpr const char16_t* kFocusProperty = u"FlagEditFocused";

Platform::DialogTemplate HeroNameTemplate() {
  Platform::DialogTemplate dialog;
  dialog.id = kHeroNameDialogId;
  dialog.title = u"主人公名変更";
  dialog.width = 300;
  dialog.height = 130;
  const uint32_t tab = win::WS_TABSTOP;
  dialog.controls = {
      {-1, ControlKind::Static, u"主人公の名前を入力してください", {12, 10, 288, 28}, 0},
      {-1, ControlKind::Static, u"姓", {12, 40, 140, 56}, 0},
      {kFamilyNameId, ControlKind::Edit, u"", {12, 58, 140, 80}, tab},
      {-1, ControlKind::Static, u"名", {160, 40, 288, 56}, 0},
      {kGivenNameId, ControlKind::Edit, u"", {160, 58, 288, 80}, tab},
      {Platform::IDOK, ControlKind::PushButton, u"OK", {100, 94, 190, 120}, Platform::BS_DEFPUSHBUTTON | tab},
      {Platform::IDCANCEL, ControlKind::PushButton, u"ｷｬﾝｾﾙ", {198, 94, 288, 120}, tab},
  };
  return dialog;
}

Platform::DialogTemplate FlagNumberTemplate() {
  Platform::DialogTemplate dialog;
  dialog.id = kFlagNumberDialogId;
  dialog.title = u"ﾀﾞｲｱﾛｸﾞ";
  dialog.width = 220;
  dialog.height = 110;
  const uint32_t tab = win::WS_TABSTOP;
  // WS_GROUP on ON starts the radio group, and WS_GROUP on the close button ends it, so ON and OFF
  // form a single group.
  dialog.controls = {
      {kFlagEditId, ControlKind::Edit, u"", {12, 12, 100, 34}, Platform::ES_NUMBER | tab},
      {kFlagSpinId, ControlKind::UpDown, u"", {100, 12, 116, 34}, 0},
      {kFlagOnId, ControlKind::RadioButton, u"ON", {130, 12, 200, 30}, win::WS_GROUP | tab},
      {kFlagOffId, ControlKind::RadioButton, u"OFF", {130, 34, 200, 52}, 0},
      {Platform::IDOK, ControlKind::PushButton, u"閉じる", {118, 72, 208, 98},
       win::WS_GROUP | Platform::BS_DEFPUSHBUTTON | tab},
  };
  return dialog;
}

win::INT_PTR HeroNameDialogProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM) {
  // The names are read from and written to the common system record in place; nothing changes
  // there until OK succeeds.
  CommonRecord& common = g_SystemRecords.common;
  if (message == win::WM_INITDIALOG) {
    Platform::CentreDialogOnOwner(dialog);
    for (int32_t id : {kFamilyNameId, kGivenNameId}) {
      // Typing in each edit is capped at kNameEditUnits.
      win::SendDlgItemMessageW(dialog, id, win::EM_LIMITTEXT, kNameEditUnits, 0);
    }
    win::SetDlgItemTextW(dialog, kFamilyNameId, common.first_name);
    win::SetDlgItemTextW(dialog, kGivenNameId, common.second_name);
    return 1;
  }
  if (message != win::WM_COMMAND) return 0;
  switch (win::LOWORD(wparam)) {
    case Platform::IDOK: {
      // The edits limit typing only: a longer stored name that nobody edited is kept whole.
      constexpr int32_t kNameFieldUnits = static_cast<int32_t>(kPlayerNameUnits) - 1;
      const std::u16string family = DialogItemText(dialog, kFamilyNameId, kNameFieldUnits);
      const std::u16string given = DialogItemText(dialog, kGivenNameId, kNameFieldUnits);
      // With either name empty, OK does nothing and the dialog stays open.
      if (family.empty() || given.empty()) return 1;
      // Both fields are written only after both names pass the check, so a refused OK leaves them
      // as they were.
      CopyToField(common.first_name, family);
      CopyToField(common.second_name, given);
      win::EndDialog(dialog, 1);
      return 1;
    }
    case Platform::IDCANCEL: win::EndDialog(dialog, -1); return 1;
    default: return 0;
  }
}

void StoreFlagNumber(win::HWND dialog) {
  win::BOOL number = 0;
  // The number is read as unsigned (last argument 0). number is false for empty or non-numeric
  // text, which leaves g_nFlagNumber as it was, and values above INT32_MAX are held at INT32_MAX.
  const uint32_t value = win::GetDlgItemInt(dialog, kFlagEditId, &number, 0);
  if (number) g_nFlagNumber = static_cast<int32_t>(std::min<uint32_t>(value, INT32_MAX));
}

win::INT_PTR FlagNumberDialogProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM) {
  if (message == win::WM_INITDIALOG) {
    Platform::CentreDialogOnOwner(dialog);
    // The spin control runs from 0 to kFlagNumberMax and starts at the current number; the edit
    // shows the same value.
    win::SendDlgItemMessageW(dialog, kFlagSpinId, win::UDM_SETRANGE32, 0, kFlagNumberMax);
    win::SendDlgItemMessageW(dialog, kFlagSpinId, win::UDM_SETPOS32, 0, g_nFlagNumber);
    win::SetDlgItemInt(dialog, kFlagEditId, static_cast<uint32_t>(g_nFlagNumber), 0);
    return 1;
  }
  if (message != win::WM_COMMAND) return 0;
  const uint16_t id = win::LOWORD(wparam);
  const uint16_t code = win::HIWORD(wparam);
  if (id == kFlagEditId && (code == win::EN_SETFOCUS || code == win::EN_KILLFOCUS)) {
    win::SetPropW(dialog, kFocusProperty, code == win::EN_SETFOCUS ? reinterpret_cast<void*>(1) : nullptr);
    return 1;
  }
  switch (id) {
    case Platform::IDOK:
      // Enter in the edit arrives as IDOK through the default button. While the edit has the focus
      // it only moves the focus to OK; that sends EN_KILLFOCUS and clears the property, so a
      // second IDOK closes the dialog.
      if (win::GetPropW(dialog, kFocusProperty)) {
        win::SetFocus(win::GetDlgItem(dialog, Platform::IDOK));
        return 1;
      }
      StoreFlagNumber(dialog);
      win::EndDialog(dialog, 1);
      return 1;
    case Platform::IDCANCEL:
      // Cancel stores the typed number too, and differs from OK only in its -1 result.
      StoreFlagNumber(dialog);
      win::EndDialog(dialog, -1);
      return 1;
    default: return 0;
  }
}

}  // namespace

void RegisterNameDialogs() {
  Platform::RegisterDialogTemplate(HeroNameTemplate());
  Platform::RegisterDialogTemplate(FlagNumberTemplate());
}

void ShowHeroNameDialog() {
  // Each show function registers both templates when its own template is missing.
  if (!Platform::FindDialogTemplate(kHeroNameDialogId)) RegisterNameDialogs();
  RunGameDialog(kHeroNameDialogId, &HeroNameDialogProc, 0);
}

void ShowFlagNumberDialog() {
  if (!Platform::FindDialogTemplate(kFlagNumberDialogId)) RegisterNameDialogs();
  RunGameDialog(kFlagNumberDialogId, &FlagNumberDialogProc, 0);
}
