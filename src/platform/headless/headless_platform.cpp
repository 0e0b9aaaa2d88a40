#include "platform/headless/headless_platform.h"

#include "platform/headless/dialog_transcript.h"
#include "platform/headless/event_script.h"
#include "platform/headless/held_dialog_actions.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/pulled_audio.h"
#include "platform/headless/virtual_clock.h"
#include "platform/window/window_backend.h"

namespace Platform::Headless {
namespace {

constexpr FrameMetrics kFrame{.thick_frame = 4, .thin_border = 1, .caption = 23, .menu_bar = 20};

// Nothing is shown; looking at the queue delivers the scripted events that have come due. The
// screen and the windows' frames have fixed sizes, so that runs place windows alike everywhere.
class HeadlessWindowBackend : public WindowBackend {
 public:
  win::RECT ScreenRect() override { return {0, 0, 1920, 1080}; }
  FrameMetrics Frame() override { return kFrame; }
  void WindowCreated(win::HWND) override {}
  void WindowDestroyed(win::HWND) override {}
  void WindowChanged(win::HWND) override {}
  void SetFullScreen(win::HWND, bool) override {}
  void CursorVisibilityChanged(bool) override {}
  void ProcessEvents() override { DeliverDueEvents(); }
};

}  // namespace

// Boxes answered from their script, dialogs from their held actions, the mix pulled by the run,
// the virtual clock.
WindowBackend* HeadlessBackend::WindowEvents() {
  static HeadlessWindowBackend windows;
  return &windows;
}
MessageBoxHandler HeadlessBackend::MessageBoxes() { return &AnswerMessageBox; }
DialogView* HeadlessBackend::Dialogs() { return nullptr; }
DialogActionSource HeadlessBackend::DialogActions() { return &TakeHeldDialogAction; }
DialogEventNote HeadlessBackend::DialogEvents() { return &NoteDialogEvent; }
Audio::AudioOutputFactory HeadlessBackend::AudioOutput() { return &CreatePulledAudioOutput; }
ClockSource HeadlessBackend::Clock() { return &VirtualClockMicroseconds; }

void Install() {
  static HeadlessBackend backend;
  InstallBackend(&backend);
}

void Reset() {
  ResetDialogs();
  ClearHeldDialogActions();
  ResetMessageBoxes();
  ClearEventScript();
  ResetAudio();
  SetClockMicroseconds(0);
}

}  // namespace Platform::Headless
