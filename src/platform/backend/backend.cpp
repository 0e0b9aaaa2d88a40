#include "platform/backend/backend.h"

#include "platform/audio/audio_device.h"

namespace Platform {
namespace {

Backend* g_backend = nullptr;

}  // namespace

void InstallBackend(Backend* backend) {
  g_backend = backend;
  SetWindowBackend(backend ? backend->WindowEvents() : nullptr);
  SetMessageBoxHandler(backend ? backend->MessageBoxes() : nullptr);
  SetDialogView(backend ? backend->Dialogs() : nullptr);
  SetDialogActionSource(backend ? backend->DialogActions() : nullptr);
  SetDialogEventNote(backend ? backend->DialogEvents() : nullptr);
  SetAudioOutputFactory(backend ? backend->AudioOutput() : nullptr);
  SetClockSource(backend ? backend->Clock() : nullptr);
}

Backend* InstalledBackend() { return g_backend; }

}  // namespace Platform
