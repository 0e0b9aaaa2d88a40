// The audio mixer driven as the device's output drives it, one block at a time, with no thread and
// no device: a test holds the voices and changes them between the block's steps as the game would.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/audio/audio_mixer.h"

namespace mixer_harness {

using Platform::WAVEFORMATEX;
using Platform::Audio::Voice;

inline WAVEFORMATEX Pcm(uint16_t channels, uint32_t rate, uint16_t bits = 16) {
  const auto block = static_cast<uint16_t>(channels * bits / 8);
  return {Platform::WAVE_FORMAT_PCM, channels, rate, rate * block, block, bits, 0};
}

// A playing voice of 16-bit samples (the channels interleaved) at their own rate.
inline Voice VoiceOf(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate, bool looping,
                     uint64_t id = 1) {
  Voice voice;
  voice.samples.resize(samples.size() * 2);
  std::memcpy(voice.samples.data(), samples.data(), voice.samples.size());
  voice.format = Pcm(channels, rate);
  voice.frequency = rate;
  voice.playing = true;
  voice.looping = looping;
  voice.id = id;
  return voice;
}

// The 16-bit sample `index` of a block's bytes.
inline int16_t SampleAt(const std::vector<uint8_t>& bytes, size_t index) {
  return static_cast<int16_t>(bytes[index * 2] | (bytes[index * 2 + 1] << 8));
}

// One channel of a block of 16-bit frames.
inline std::vector<double> ChannelOf(const std::vector<uint8_t>& bytes, uint32_t channels, uint32_t channel) {
  std::vector<double> values(bytes.size() / 2 / channels);
  for (size_t i = 0; i < values.size(); ++i) values[i] = SampleAt(bytes, i * channels + channel);
  return values;
}

// Takes, mixes and returns blocks of one output format.
class BlockDriver {
 public:
  explicit BlockDriver(const WAVEFORMATEX& output, int32_t master_volume = 0)
      : m_output(output), m_masterVolume(master_volume) {}

  // The first step, as under the device's lock, of a block of at most Mixer::kMaxBlockFrames; the
  // game's side has reserved room for the voices as they are.
  void Take(const std::vector<Voice*>& voices, uint32_t frames) {
    m_mixer.Reserve(voices, m_output.nSamplesPerSec);
    m_mixer.Take(voices, m_output, m_masterVolume, frames);
    m_frames = frames;
  }
  // The other two: the mix, then the cursors moved back onto the voices.
  std::vector<uint8_t> MixAndReturn(const std::vector<Voice*>& voices) {
    std::vector<uint8_t> block(size_t{m_frames} * m_output.nBlockAlign);
    m_mixer.Mix(block.data());
    m_mixer.Return(voices);
    return block;
  }
  // `frames` frames, in blocks the mixer holds.
  std::vector<uint8_t> Block(const std::vector<Voice*>& voices, uint32_t frames) {
    std::vector<uint8_t> bytes;
    for (uint32_t done = 0; done < frames; done += m_frames) {
      Take(voices, std::min(frames - done, Platform::Audio::Mixer::kMaxBlockFrames));
      const std::vector<uint8_t> block = MixAndReturn(voices);
      bytes.insert(bytes.end(), block.begin(), block.end());
    }
    return bytes;
  }

 private:
  Platform::Audio::Mixer m_mixer;
  WAVEFORMATEX m_output;
  int32_t m_masterVolume;
  uint32_t m_frames = 0;
};

}  // namespace mixer_harness
