// The game's main window: the display's frame window with the game's own window procedure. It asks
// before closing, carries out the menu and accelerator commands (commands.h), keeps typed
// characters for the frame's input state and copies the application's active flag for the pump.
// Commands that interrupt the script only set the request word, which the next frame acts on.
// Main thread only.
#pragma once

#include <memory>

#include "dxdraw/window/window_frame.h"

// The window class name and the window title.
constexpr char16_t kWindowClassName[] = u"TOVI";
constexpr char16_t kWindowTitle[] = u"空色の約束　体験版";

class WinApp : public DxDraw::DxFrame {
 public:
  WinApp();
  ~WinApp() override;

  win::LRESULT WndProc(uint32_t message, win::WPARAM wparam, win::LPARAM lparam) override;

  // The window-class record, filled and registered by the application set-up.
  TWindowClass& WindowClass() { return *window_class_; }

 private:
  std::unique_ptr<TWindowClass> window_class_;
};

// The closing question: "終了してもよろしいですか？" (caption "終了", yes/no, question icon, no as the
// default); yes sets g_bQuit.
void AskToClose(win::HWND window);
