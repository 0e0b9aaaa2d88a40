/*
 * Keeps the single installed back end and hands each of its parts to the matching seam. A null
 * back end gives every seam null. InstalledBackend reads the pointer back.
 */
#include "platform/backend/backend.h"

#include "platform/audio/audio_device.h"

namespace Platform {
namespace {

Backend* g_backend = nullptr;

}  // namespace

void InstallBackend(Backend* backend) {
  // Every setter below takes this key.
  const SeamKey key;
  g_backend = backend;
  SetWindowBackend(backend ? backend->WindowEvents() : nullptr, key);
  SetMessageBoxHandler(backend ? backend->MessageBoxes() : nullptr, key);
  SetDialogView(backend ? backend->Dialogs() : nullptr, key);
  SetDialogActionSource(backend ? backend->DialogActions() : nullptr, key);
  SetDialogEventNote(backend ? backend->DialogEvents() : nullptr, key);
  SetAudioOutputFactory(backend ? backend->AudioOutput() : nullptr, key);
  SetClockSource(backend ? backend->Clock() : nullptr, key);
}

Backend* InstalledBackend() { return g_backend; }

}  // namespace Platform
