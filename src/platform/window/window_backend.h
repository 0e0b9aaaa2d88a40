// The seam between the window records of window.h and a back end that shows them or feeds them
// events: the desktop back end mirrors every window; the headless one (headless/headless_platform.h)
// delivers the event script.
// Back ends only queue messages from their toolkit's callbacks (PostMessageW), never dispatch.
#pragma once

#include <exception>
#include <string>
#include <utility>

#include "platform/system/seam_key.h"
#include "platform/system/win_types.h"

namespace Platform {

// The frame a back end draws around a window, in pixels: it places the client area in the window's
// rectangle.
struct FrameMetrics {
  int32_t thick_frame = 0;  // side of a resizable window (WS_THICKFRAME)
  int32_t thin_border = 0;  // side of a window with a border only (WS_BORDER)
  int32_t caption = 0;  // title bar (WS_CAPTION)
  int32_t menu_bar = 0;  // menu bar of a top-level window with a menu
};

class WindowBackend {
 public:
  virtual ~WindowBackend() = default;
  virtual void WindowCreated(win::HWND window) = 0;
  virtual void WindowDestroyed(win::HWND window) = 0;
  // The style, placement, visibility, title or menu of the window changed.
  virtual void WindowChanged(win::HWND window) = 0;
  // The display took the window to full screen (true) or back to a window.
  virtual void SetFullScreen(win::HWND window, bool full_screen) = 0;
  virtual void CursorVisibilityChanged(bool visible) = 0;
  // Lets the toolkit deliver its pending events (which queue messages); called by PeekMessageW.
  virtual void ProcessEvents() = 0;
  // The primary screen's rectangle.
  virtual win::RECT ScreenRect() = 0;
  // The frame around the windows shown.
  virtual FrameMetrics Frame() = 0;
};

// An exception raised in a toolkit callback must not pass through the toolkit's frames, nor be lost:
// the callback keeps it, and PeekMessageW rethrows it after the toolkit's turn, in the system's own
// loop (a dialog's loop ends its dialog with it). The first one is kept until it is rethrown; one
// raised meanwhile is written to the debug output. Safe from any thread (the audio output's too).
void KeepCallbackException(std::exception_ptr error) noexcept;
// The kept exception, forgotten here (null when none).
std::exception_ptr TakeCallbackException() noexcept;

// Runs a toolkit callback's work, keeping what it throws.
template <typename Work>
void Guarded(Work&& work) noexcept {
  try {
    std::forward<Work>(work)();
  } catch (...) {
    KeepCallbackException(std::current_exception());
  }
}

// Null leaves no back end: nothing is shown, no events are delivered, windows have no frame and the
// screen is as large as a default window.
void SetWindowBackend(WindowBackend* backend, SeamKey);
WindowBackend* GetWindowBackend();

// What a back end needs to know of a window.
struct WindowInfo {
  std::u16string class_name;
  win::HWND parent = nullptr;
  std::u16string title;
  uint32_t style = 0;
  uint32_t ex_style = 0;
  win::RECT rect{};  // outer rectangle, screen coordinates
  win::RECT client{};  // client rectangle, screen coordinates
  win::HMENU menu = nullptr;
  bool visible = false;
};
bool GetWindowInfo(win::HWND window, WindowInfo* info);
// The toolkit's window was moved (the user dragged it): the record follows so that its client area
// starts at `client_origin` (screen coordinates), without telling the back end.
void MoveWindowRecord(win::HWND window, win::POINT client_origin);

}  // namespace Platform
