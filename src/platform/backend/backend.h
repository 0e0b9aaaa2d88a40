// The back end: what a toolkit (or the headless run) gives the core, as one object installed by
// one call. The core keeps only the installed object's parts in its seams: the window system's
// events and the screen's size (window/window_backend.h), message boxes (dialog/message_box.h), the
// dialogs' view or their action source and the note of their events (dialog/dialog.h), the audio output (audio/audio_output.h)
// and the clock (system/clock.h). Presentation targets are bound per window by the back end
// (display/presenter.h). Main thread only.
#pragma once

#include "platform/audio/audio_output.h"
#include "platform/dialog/dialog.h"
#include "platform/dialog/message_box.h"
#include "platform/system/clock.h"
#include "platform/window/window_backend.h"

namespace Platform {

class Backend {
 public:
  virtual ~Backend() = default;
  // The windows shown, the toolkit's events delivered when the queue is looked at, the screen's size.
  virtual WindowBackend* WindowEvents() = 0;
  // Null: every box gets its default answer.
  virtual MessageBoxHandler MessageBoxes() = 0;
  // The view that shows dialogs; null leaves them to the action source.
  virtual DialogView* Dialogs() = 0;
  // The actions of dialogs without a view; null: they are cancelled.
  virtual DialogActionSource DialogActions() = 0;
  // Where the dialogs report their events; null: nothing records them.
  virtual DialogEventNote DialogEvents() = 0;
  // The audio output of the next sound device; null: nothing takes the mix.
  virtual Audio::AudioOutputFactory AudioOutput() = 0;
  // Null: the system's monotonic clock.
  virtual ClockSource Clock() = 0;
};

// Installs the back end in every seam, in place of the one before (the seams' setters take a key
// that only this call makes: system/seam_key.h); null leaves none: nothing is
// shown, no events are delivered, boxes get their default answers, dialogs are cancelled, the mix
// is pulled and the clocks are the system's.
void InstallBackend(Backend* backend);
// The installed back end, or null.
Backend* InstalledBackend();

}  // namespace Platform
