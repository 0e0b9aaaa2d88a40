/*
 * Builds dialog 102's template in code and runs it modally. The procedure fills the drop-down list
 * from the device list passed as the dialog parameter, selects the first entry, and ends with the
 * chosen index or -1.
 */
#include "script/app/driver_dialog.h"

#include "dxdraw/window/window_frame.h"
#include "platform/dialog/dialog.h"

namespace {

using Platform::ControlKind;

Platform::DialogTemplate DriverDialogTemplate() {
  Platform::DialogTemplate dialog;
  dialog.id = kDriverDialogId;
  dialog.title = u"ドライバの選択";
  dialog.width = 440;
  dialog.height = 120;
  dialog.controls = {
      {-1, ControlKind::Static, u"このゲームで使用する DirectDraw のドライバを選択して下さい。", {12, 12, 428, 32}, 0},
      {kDriverListId, ControlKind::DropDownList, u"", {12, 40, 428, 64}, win::WS_TABSTOP},
      {Platform::IDOK, ControlKind::PushButton, u"OK", {252, 84, 332, 108}, Platform::BS_DEFPUSHBUTTON | win::WS_TABSTOP},
      {Platform::IDCANCEL, ControlKind::PushButton, u"ｷｬﾝｾﾙ", {344, 84, 424, 108}, win::WS_TABSTOP},
  };
  return dialog;
}

win::INT_PTR DriverChoiceDialogProc(win::HWND dialog, uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  switch (message) {
    case win::WM_INITDIALOG: {
      // The parameter is the list ShowDriverChoiceDialog passes; it stays valid because
      // DialogBoxParamW returns only after EndDialog.
      const auto* devices = reinterpret_cast<const DisplayDeviceList*>(lparam);
      for (int32_t i = 0; i < devices->count; ++i) {
        win::SendDlgItemMessageW(dialog, kDriverListId, win::CB_ADDSTRING, 0,
                                 reinterpret_cast<win::LPARAM>(devices->entries[i].description));
      }
      // Index 0 is selected, so OK without a change picks the first device.
      win::SendDlgItemMessageW(dialog, kDriverListId, win::CB_SETCURSEL, 0, 0);
      return 1;
    }
    case win::WM_COMMAND:
      switch (win::LOWORD(wparam)) {
        case Platform::IDOK:
          // The combo box's current selection becomes DialogBoxParamW's result and so
          // ShowDriverChoiceDialog's return value.
          win::EndDialog(dialog, win::SendDlgItemMessageW(dialog, kDriverListId, win::CB_GETCURSEL, 0, 0));
          return 1;
        case Platform::IDCANCEL:
          win::EndDialog(dialog, -1);
          return 1;
      }
      return 0;
    default:
      return 0;
  }
}

}  // namespace

void RegisterDriverChoiceDialog() { Platform::RegisterDialogTemplate(DriverDialogTemplate()); }

int32_t ShowDriverChoiceDialog(const DisplayDeviceList& devices) {
  // Registering on first use lets a call work even when the template was not registered at
  // start-up.
  if (!Platform::FindDialogTemplate(kDriverDialogId)) RegisterDriverChoiceDialog();
  return static_cast<int32_t>(win::DialogBoxParamW(GetAppInstance(), win::MAKEINTRESOURCEW(kDriverDialogId), nullptr,
                                                   &DriverChoiceDialogProc,
                                                   reinterpret_cast<win::LPARAM>(&devices)));
}
