// The desktop back end: shows every top-level window of window.h as a toolkit window placed where
// its record says, with the window's menu as a menu bar above the picture (desktop_dialog.h shows
// the dialogs), presents the back surface into it (scaled and letterboxed when the window is larger, in
// full screen) paced to about 60 frames a second, shows message boxes as toolkit dialogs, and turns
// the toolkit's key, mouse, activation and close events into queued messages and into the shared
// input source. Events are only queued: the system's pump dispatches them in its own frames, and
// rethrows what a callback raised (window_backend.h).
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win_types.h"
#include "platform/window.h"

namespace Platform::Desktop {

struct Options {
  const char* toolkit_platform = nullptr;  // e.g. "offscreen" for tests; null keeps the default
  bool system_clock = true;                // switch the clocks to the system's
  bool pace_frames = true;                 // present at most about 60 frames a second
};

// False when the toolkit cannot start: no display for its platform (found before the toolkit starts,
// which would end the process without one; see DisplayAvailable). Starting twice keeps the first
// start. While started, message boxes (message_box.h) are toolkit dialogs and leave no headless record.
[[nodiscard]] bool Start(const Options& options);
// Whether the toolkit's platform finds a display. `platforms` is the toolkit's platform variable
// (QT_QPA_PLATFORM): names tried in order, split by ';', each with optional ":arguments"; empty is
// the default, which takes X11 or Wayland. X11 ("xcb") needs `x_display` (DISPLAY), Wayland
// ("wayland...") `wayland_display` (WAYLAND_DISPLAY); any other platform (offscreen, a frame
// buffer, VNC) needs neither.
[[nodiscard]] bool DisplayAvailable(std::string_view platforms, std::string_view x_display, std::string_view wayland_display);
// Back to the headless behaviour; the toolkit windows go, the window records stay.
void Stop();
bool IsRunning();

// Drives the same event handlers the toolkit calls, for tests. Positions are in the toolkit
// window's own coordinates.
namespace Testing {

bool HasWindow(win::HWND window);
bool IsFullScreen(win::HWND window);
bool IsCursorHidden(win::HWND window);
// A pixel of the picture presented to the window (0 outside it).
uint32_t PresentedPixel(win::HWND window, int32_t x, int32_t y);
void Resize(win::HWND window, int32_t width, int32_t height);
// Moves the toolkit window's client area to (x, y) on the screen, as the user dragging it would.
void MoveByUser(win::HWND window, int32_t x, int32_t y);
win::SIZE WindowSize(win::HWND window);
// The toolkit window's client area in screen coordinates.
win::RECT ClientGeometry(win::HWND window);
// The toolkit window with the window manager's frame around it, in screen coordinates.
win::RECT FrameGeometry(win::HWND window);
// Moves the display's pointer to (x, y) on the screen, as the user would (the display reports the
// moves and crossings of windows as events).
void MovePointer(int32_t x, int32_t y);
// A key event; `native_key` is the native key code of the physical key (0: none, as from a
// toolkit that gives none).
void Key(win::HWND window, int32_t toolkit_key, bool keypad, bool down, const char16_t* text,
         uint32_t native_key = 0);
void MouseMove(win::HWND window, int32_t x, int32_t y);
void MouseButton(win::HWND window, int32_t button, bool down, int32_t x, int32_t y);  // 0 left, 1 right, 2 middle
void Wheel(win::HWND window, int32_t delta);
void Close(win::HWND window);
void Activate(win::HWND window, bool active);

// The menu bar above the picture: shown while the window has a menu; its top-level titles; an
// item's state in the bar (bit 1 enabled, bit 2 checked; -1 when missing); choosing an item as the
// user would (false when it is missing or disabled).
bool MenuBarVisible(win::HWND window);
int32_t MenuBarHeight(win::HWND window);
std::vector<std::u16string> MenuBarTitles(win::HWND window);
int MenuBarItemState(win::HWND window, uint32_t id);
bool TriggerMenuCommand(win::HWND window, uint32_t id);

// What a message box showed: caption, text, its icon (the MB_ICON value) and the results of its
// buttons in the order of the style's button set (the toolkit lays them out its own way).
struct ShownMessageBox {
  std::u16string caption;
  std::u16string text;
  uint32_t icon = 0;
  std::vector<int> buttons;
  std::vector<std::u16string> button_texts;  // as shown, mnemonic marks included
};
// The next boxes, once shown, are answered by pressing the button of these results in order (a
// result the box has no button for closes the box instead); boxes past the list wait for the user.
void PressMessageBoxButtons(std::vector<int> results);
// The boxes answered through PressMessageBoxButtons since the last reset.
std::vector<ShownMessageBox> ShownMessageBoxes();
void ResetMessageBoxes();

}  // namespace Testing
}  // namespace Platform::Desktop
