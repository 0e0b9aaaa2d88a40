// The headless back end: the platform without a screen, for the headless run and the tests. It
// fills the seams that the desktop back end fills: the window system's events come from the event
// script (event_script.h), message boxes are answered from a script and recorded
// (message_box_script.h), dialogs take the actions held for them (held_dialog_actions.h) and their
// events are recorded (dialog_transcript.h). Pictures go to a framebuffer
// (framebuffer_presenter.h), and the sound is mixed when the run asks for it (pulled_audio.h's
// AdvanceAudio). Time is the virtual clock's (virtual_clock.h).
#pragma once

namespace Platform::Headless {

// Installs the headless back end (backend/backend.h), in place of any other: its window back end,
// message box handler, dialog action source and dialog event note, no dialog view, the pulled
// audio output, and the virtual clock.
void Install();

// Brings the whole platform back to a fresh start, as a new process finds it: installs the headless
// back end, destroys the windows and menus, forgets dialogs' held actions and transcripts, message
// boxes, the event script (its target and shot handler too), injected failures, the display, input
// and audio settings, and sets the virtual clock to 0.
void Reset();

}  // namespace Platform::Headless
