// Where the mix goes when it is not advanced by hand: an audio output that calls back for blocks.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/audio/audio_format.h"

namespace Platform::Audio {

// Fills `frames` frames (any number) of the output format at the given address. Runs on the
// output's thread and allocates nothing; the output keeps what it throws for the message pump to
// rethrow, and plays the block as silence.
using RenderFunction = std::function<void(uint8_t* output, uint32_t frames)>;

class AudioOutput {
 public:
  virtual ~AudioOutput() = default;
  // Opens the output for `format` (the output converts when the hardware differs) and starts
  // calling `render`; false when no device can be opened.
  [[nodiscard]] virtual bool Open(const WAVEFORMATEX& format, RenderFunction render) = 0;
  // Stops the callbacks; after it returns, `render` is no longer called.
  virtual void Close() = 0;
};

// Makes the output for the next device; the device opens it.
using AudioOutputFactory = std::unique_ptr<AudioOutput> (*)();

}  // namespace Platform::Audio
