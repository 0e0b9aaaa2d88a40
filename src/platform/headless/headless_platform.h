// The headless back end: the platform without a screen, for the headless run and the tests. It
// fills the seams that the desktop back end fills: the window system's events come from the event
// script (event_script.h), message boxes are answered from a script and recorded
// (message_box_script.h), dialogs take the actions held for them (held_dialog_actions.h) and their
// events are recorded (dialog_transcript.h). Pictures go to a framebuffer
// (framebuffer_presenter.h), and the sound is mixed when the run asks for it (pulled_audio.h's
// AdvanceAudio). Time is the virtual clock's (virtual_clock.h).
#pragma once

#include "platform/backend/backend.h"

namespace Platform::Headless {

// The back end's parts. A test that needs one seam of its own derives from it and installs its own
// object (tests/platform/test_backend.h).
class HeadlessBackend : public Backend {
 public:
  WindowBackend* WindowEvents() override;
  MessageBoxHandler MessageBoxes() override;
  DialogView* Dialogs() override;
  DialogActionSource DialogActions() override;
  DialogEventNote DialogEvents() override;
  Audio::AudioOutputFactory AudioOutput() override;
  ClockSource Clock() override;
};

// Installs the headless back end (backend/backend.h), in place of any other: its window back end,
// message box handler, dialog action source and dialog event note, no dialog view, the pulled
// audio output, and the virtual clock.
void Install();

// Brings the headless back end's own state back to a fresh start: forgets the event script (its
// target and shot handler too), the scripted box answers and the boxes' transcript, the dialogs'
// held actions and transcript and the absent audio device, and sets the virtual clock to 0. The
// core's state is ResetPlatformForTests' (backend/platform_reset.h); neither installs anything.
void Reset();

}  // namespace Platform::Headless
