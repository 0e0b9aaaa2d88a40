// The desktop audio output on SDL's audio callback. The run installs it with
// SetAudioOutputFactory (audio_device.h).
#pragma once

#include <memory>

#include "platform/audio/audio_output.h"

namespace Platform::Audio {

std::unique_ptr<AudioOutput> CreateSdlAudioOutput();

}  // namespace Platform::Audio
