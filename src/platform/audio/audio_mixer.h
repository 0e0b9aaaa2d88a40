// The software mixer behind the audio device: the state of one buffer's samples and cursor, and
// the mixing of the playing buffers into an output block, each converted to the output's rate
// (rate_converter.h).
//
// A block is mixed in three steps so that the device's lock is held only for copies: under the
// lock the mixer takes the state of the playing voices and the frames the block will read; it mixes
// without the lock; under the lock again it moves the cursors on. The game may change a voice in
// between: a cursor it set, or a Play or Stop, wins over the mix, as if it came just after the
// block. A block is at most kMaxBlockFrames long. The mixer's buffers grow on the game's side only:
// the device reserves what the playing voices need before a change that needs more reaches a
// block, so that mixing allocates nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/audio_format.h"
#include "platform/audio/rate_converter.h"

namespace Platform::Audio {

struct Voice {
  std::vector<uint8_t> samples;
  WAVEFORMATEX format;
  uint32_t frequency = 0;  // frames per second it plays at
  bool playing = false;
  bool looping = false;
  bool lost = false;
  uint32_t frame = 0;  // the next frame to play
  uint32_t phase = 0;  // fraction of a frame, in units of the output rate
  int32_t volume = 0;  // hundredths of a decibel
  int32_t pan = 0;
  uint64_t id = 0;  // unique among the voices of a device, so that a mix finds its voice again
  uint32_t cursor_changes = 0;  // counts the cursors the game set
  uint32_t playing_changes = 0;  // counts the game's Play and Stop

  uint32_t Frames() const { return static_cast<uint32_t>(samples.size() / format.nBlockAlign); }
};

// Whether a secondary buffer of this format can be made: PCM, 1 or 2 channels of 8 or 16 bits, a
// consistent block size and a playable rate.
bool IsMixableFormat(const WAVEFORMATEX& format);

// Mixes the playing, not lost voices into blocks of an output format. One block at a time.
class Mixer {
 public:
  // The most frames a block mixes (what the desktop output asks for at a time); the device mixes a
  // longer request in blocks of this size.
  static constexpr uint32_t kMaxBlockFrames = 1024;

  // Sizes the buffers a block needs whatever plays (made with the mixer, on the thread that makes
  // the device, like the converter's table).
  Mixer();
  // Makes the buffers hold what the playing voices of `voices` (lost ones too: they play on once
  // restored) need for any block at `output_rate` or a higher rate, wherever their cursors lie.
  // Under the device's lock, with no block under way.
  void Reserve(const std::vector<Voice*>& voices, uint32_t output_rate);
  // Under the device's lock: takes what a block of `frames` (at most kMaxBlockFrames) frames of
  // `output_format` needs of `voices`. A voice the buffers were not reserved for is left out of the
  // block (silent, its cursor held) rather than read past them.
  void Take(const std::vector<Voice*>& voices, const WAVEFORMATEX& output_format, int32_t master_volume,
            uint32_t frames);
  // Without the lock: mixes the block taken into `output`.
  void Mix(uint8_t* output) noexcept;
  // Under the lock: moves on the cursors of the voices that still live; a voice that is not
  // looping stops at its end.
  void Return(const std::vector<Voice*>& voices) const;

 private:
  // A voice as the block found it, then as the block leaves it.
  struct Taken {
    uint64_t id;
    uint32_t cursor_changes;
    uint32_t playing_changes;
    uint32_t frame;
    uint32_t phase;
    uint32_t frequency;
    uint32_t total_frames;
    bool playing;
    bool looping;
    int32_t volume;
    int32_t pan;
    uint32_t channels;
    size_t window;  // where its frames start in m_windows: decoded, from the filter's first tap for `frame`
    uint32_t window_frames;  // each channel's, in a row
  };

  void MixVoice(Taken& voice) noexcept;

  WAVEFORMATEX m_format{};
  int32_t m_masterVolume = 0;
  uint32_t m_frames = 0;
  std::vector<Taken> m_taken;
  std::vector<float> m_windows;
  std::vector<int64_t> m_sum;
  std::vector<float> m_converted;  // one voice's frames at the output rate, each channel's in a row
  RateConverter m_converter;  // its table is built with the mixer, on the thread that makes the device
};

}  // namespace Platform::Audio
