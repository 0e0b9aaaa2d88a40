#include "script/app/win_app.h"

#include "platform/dialog/message_box.h"
#include "script/app/commands.h"
#include "script/base/frame.h"
#include "script/base/input_map.h"

WinApp::WinApp() : window_class_(std::make_unique<TWindowClass>()) {}

WinApp::~WinApp() = default;

void AskToClose(win::HWND window) {
  if (Platform::MessageBox(window, u"終了してもよろしいですか？", u"終了",
                           Platform::MB_YESNO | Platform::MB_ICONQUESTION | Platform::MB_DEFBUTTON2) ==
      Platform::IDYES) {
    g_bQuit = 1;
  }
}

win::LRESULT WinApp::WndProc(uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  switch (message) {
    case win::WM_CLOSE:
      // The window is never destroyed here: a confirmed close ends the game at the pump.
      AskToClose(window_);
      return 0;
    case win::WM_ACTIVATEAPP:
      DxFrame::WndProc(message, wparam, lparam);
      g_bAppActive = static_cast<uint32_t>(IsActive());
      return 0;
    case win::WM_SETCURSOR:
      // The class cursor (the arrow), bypassing the frame's own cursor handling.
      return win::DefWindowProcW(window_, message, wparam, lparam);
    case win::WM_CHAR:
      StoreTypedCharacter(wparam, lparam);
      return 0;
    case win::WM_COMMAND:
      if (RunMenuCommand(*this, win::LOWORD(wparam))) return 0;
      return DxFrame::WndProc(message, wparam, lparam);
    default:
      return DxFrame::WndProc(message, wparam, lparam);
  }
}
