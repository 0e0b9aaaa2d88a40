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

#include "platform/audio/audio_output.h"
#include "platform/dialog/dialog.h"
#include "platform/system/clock.h"
#include "platform/system/win_types.h"
#include "platform/window/window.h"

class QImage;
class QWidget;

namespace Platform::Desktop {

// The desktop back end is whole: what the options leave null, it leaves empty (no back end's
// part is taken from the one installed before).
struct Options {
  const char* toolkit_platform = nullptr;  // e.g. "offscreen" for tests; null keeps the default
  ClockSource clock = nullptr;             // null: the system's monotonic clock
  bool pace_frames = true;                 // present at most about 60 frames a second
  Audio::AudioOutputFactory audio_output = nullptr;  // null: nothing takes the mix
  DialogEventNote dialog_events = nullptr;           // where dialogs report their events; null: nowhere
};

// Installs the desktop back end (backend/backend.h). False when the toolkit cannot start: no display
// for its platform, or a start that fails (found before the toolkit starts in this process, which
// would end the process: display_probe.h), or raises. Starting twice keeps the first start. While
// started, message boxes (message_box.h) are toolkit dialogs and dialogs are shown by the toolkit
// (no action source).
[[nodiscard]] bool Start(const Options& options);
// Why the last start failed, in the toolkit's words, one message a line; empty after a start that
// succeeded or that found no display (the toolkit was not asked).
const std::string& StartFailure();
// Back to the back end installed before the start (the headless one, or none); the toolkit
// windows go, the window records stay.
void Stop();
bool IsRunning();

// The toolkit window that shows a top-level window, or null (also while the toolkit is stopped).
QWidget* FindGameWidget(win::HWND window);
// The picture last presented to the window, before it is scaled into the toolkit window (null
// without a toolkit window).
const QImage* PresentedPicture(win::HWND window);

}  // namespace Platform::Desktop
