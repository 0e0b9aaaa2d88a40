// The headless back end's audio output: no thread calls it; the run (or a test) pulls the mix with
// AdvanceAudio, so that the sound follows the virtual clock.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_output.h"

namespace Platform::Headless {

// The output factory the headless back end installs. Its output holds the render function of its
// latest opening until it is closed; one output at a time (one device lives at a time).
std::unique_ptr<Audio::AudioOutput> CreatePulledAudioOutput();

// Mixes `frames` frames of the output format (the primary buffer's format; 22050 Hz, 16-bit
// stereo until it is set) and returns their bytes. Cursors advance only here. Nothing when no
// device lives on the pulled output.
std::vector<uint8_t> AdvanceAudio(uint32_t frames);

// The headless output has no device: DirectSoundCreate fails with DSERR_NODRIVER.
void SetAudioDeviceAbsent(bool absent);
// Forgets the absent device.
void ResetAudio();

}  // namespace Platform::Headless
