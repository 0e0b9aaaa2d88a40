// The object a dialog procedure works with, kept for its dialog: the procedure gets it as
// WM_INITDIALOG's parameter and finds it again at every later message. Main thread only.
//
//   auto* session = Platform::DialogSession<SaveLoadDialog>(dialog, message, lparam);
//   if (!session) return 0;
//   if (message == win::WM_INITDIALOG) return session->Init(dialog);
#pragma once

#include <cstdint>

#include "platform/dialog/dialog.h"

namespace Platform {

// The window property that holds it (a dialog's procedure keeps its other properties under other
// names).
inline constexpr char16_t kDialogSessionProperty[] = u"DialogSession";

// At WM_INITDIALOG keeps `lparam` as the dialog's object; at every message returns the object kept,
// null before WM_INITDIALOG (the messages of the dialog's making) and when it was given null.
template <typename Session>
Session* DialogSession(win::HWND dialog, uint32_t message, win::LPARAM lparam) {
  if (message == win::WM_INITDIALOG) win::SetPropW(dialog, kDialogSessionProperty, reinterpret_cast<void*>(lparam));
  return static_cast<Session*>(win::GetPropW(dialog, kDialogSessionProperty));
}

}  // namespace Platform
