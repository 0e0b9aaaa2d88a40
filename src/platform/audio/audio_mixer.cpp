#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace Platform::Audio {
namespace {

constexpr int kGainShift = 16;
// The points of the interpolation: the frame before the cursor, the cursor's, and two after.
constexpr uint32_t kPoints = 4;

// Hundredths of a decibel as a gain in 16.16 fixed point.
int64_t GainOf(int32_t hundredths_db) {
  if (hundredths_db <= DSBVOLUME_MIN) return 0;
  return std::llround(std::pow(10.0, hundredths_db / 2000.0) * (1 << kGainShift));
}

bool Plays(const Voice& voice) { return voice.playing && !voice.lost && voice.Frames() != 0; }

// The frames a block of `frames` output frames reads of a voice: the points around every frame it
// passes. A loop shorter than that is taken whole; a sound that ends reads silence past its end.
uint32_t WindowFrames(const Voice& voice, uint32_t output_rate, uint32_t frames) {
  const uint64_t passed = (uint64_t{voice.phase} + uint64_t{frames} * voice.frequency) / output_rate;
  const uint64_t total = voice.Frames();
  if (voice.looping) return static_cast<uint32_t>(std::min(passed + kPoints, total));
  return static_cast<uint32_t>(std::min(passed, total - voice.frame) + kPoints);
}

// Decodes `frames` frames from frame `from` on into samples of 16-bit range, channel by channel.
void Decode(const Voice& voice, uint32_t from, uint32_t frames, int32_t* out) {
  const uint8_t* in = voice.samples.data() + size_t{from} * voice.format.nBlockAlign;
  const size_t count = size_t{frames} * voice.format.nChannels;
  if (voice.format.wBitsPerSample == 8) {
    for (size_t i = 0; i < count; ++i) out[i] = (static_cast<int32_t>(in[i]) - 128) * 256;
  } else {
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>(in[i * 2] | (in[i * 2 + 1] << 8));
  }
}

// Decodes `frames` frames of the voice from `first` on, which may lie before its start or past its
// end: a loop wraps around, a sound played once has silence there.
void CopyFrames(const Voice& voice, int64_t first, uint32_t frames, int32_t* out) {
  const int64_t total = voice.Frames();
  const uint32_t channels = voice.format.nChannels;
  while (frames > 0) {
    const int64_t at = voice.looping ? (first % total + total) % total : first;
    uint32_t run = frames;
    if (at < 0) {
      run = static_cast<uint32_t>(std::min<int64_t>(frames, -at));
      std::fill_n(out, size_t{run} * channels, 0);
    } else if (at >= total) {
      std::fill_n(out, size_t{run} * channels, 0);
    } else {
      run = static_cast<uint32_t>(std::min<int64_t>(frames, total - at));
      Decode(voice, static_cast<uint32_t>(at), run, out);
    }
    out += size_t{run} * channels;
    first += run;
    frames -= run;
  }
}

// The value at `t` (0 to 1) between `current` and `next` on the cubic through the four points
// (Catmull-Rom): it keeps the images of a sound played at another rate far below it, where
// repeating frames leaves them loud.
int32_t Interpolate(int32_t before, int32_t current, int32_t next, int32_t after, float t) {
  const float b = static_cast<float>(before);
  const float c = static_cast<float>(current);
  const float n = static_cast<float>(next);
  const float a = static_cast<float>(after);
  const float value = c + 0.5f * t * (n - b + t * (2 * b - 5 * c + 4 * n - a + t * (3 * (c - n) + a - b)));
  return static_cast<int32_t>(value + (value < 0 ? -0.5f : 0.5f));
}

void StoreSample(uint8_t* out, uint16_t bits, int64_t value) {
  int32_t clipped = static_cast<int32_t>(std::clamp<int64_t>(value, -32768, 32767));
  if (bits == 8) {
    out[0] = static_cast<uint8_t>((clipped >> 8) + 128);
  } else {
    out[0] = static_cast<uint8_t>(clipped & 0xFF);
    out[1] = static_cast<uint8_t>((clipped >> 8) & 0xFF);
  }
}

}  // namespace

bool IsMixableFormat(const WAVEFORMATEX& format) {
  return format.wFormatTag == WAVE_FORMAT_PCM && (format.nChannels == 1 || format.nChannels == 2) &&
         (format.wBitsPerSample == 8 || format.wBitsPerSample == 16) &&
         format.nBlockAlign == format.nChannels * format.wBitsPerSample / 8 &&
         format.nSamplesPerSec >= DSBFREQUENCY_MIN && format.nSamplesPerSec <= DSBFREQUENCY_MAX;
}

bool Mixer::Take(const std::vector<Voice*>& voices, const WAVEFORMATEX& output_format, int32_t master_volume,
                 uint32_t frames) {
  const uint32_t rate = output_format.nSamplesPerSec;
  size_t playing = 0;
  size_t samples = 0;
  for (const Voice* voice : voices) {
    if (!Plays(*voice)) continue;
    ++playing;
    samples += size_t{WindowFrames(*voice, rate, frames)} * voice->format.nChannels;
  }
  const size_t sum = size_t{frames} * output_format.nChannels;
  if (playing > m_taken.capacity() || samples > m_windows.size() || sum > m_sum.size()) {
    m_neededVoices = playing;
    m_neededSamples = samples;
    m_neededSum = sum;
    return false;
  }
  m_format = output_format;
  m_masterVolume = master_volume;
  m_frames = frames;
  m_taken.clear();
  size_t window = 0;
  for (const Voice* voice : voices) {
    if (!Plays(*voice)) continue;
    const uint32_t window_frames = WindowFrames(*voice, rate, frames);
    CopyFrames(*voice, int64_t{voice->frame} - 1, window_frames, m_windows.data() + window);
    m_taken.push_back({voice->id, voice->cursor_changes, voice->playing_changes, voice->frame, voice->phase,
                       voice->frequency, voice->Frames(), voice->playing, voice->looping, voice->volume, voice->pan,
                       voice->format.nChannels, window, window_frames});
    window += size_t{window_frames} * voice->format.nChannels;
  }
  return true;
}

void Mixer::Grow() {
  // Some room to spare, so that a few more voices or a faster one do not make it grow again.
  m_taken.reserve(std::max(m_taken.capacity(), m_neededVoices * 2));
  m_windows.resize(std::max(m_windows.size(), m_neededSamples * 2));
  m_sum.resize(std::max(m_sum.size(), m_neededSum));
}

void Mixer::Mix(uint8_t* output) noexcept {
  const size_t samples = size_t{m_frames} * m_format.nChannels;
  std::fill_n(m_sum.begin(), samples, 0);
  for (Taken& voice : m_taken) MixVoice(voice);
  const int64_t master = GainOf(m_masterVolume);
  const uint32_t sample_bytes = m_format.wBitsPerSample / 8;
  for (size_t i = 0; i < samples; ++i)
    StoreSample(output + i * sample_bytes, m_format.wBitsPerSample, m_sum[i] * master >> kGainShift);
}

void Mixer::MixVoice(Taken& voice) noexcept {
  const uint32_t out_channels = m_format.nChannels;
  const uint32_t rate = m_format.nSamplesPerSec;
  const int64_t gain = GainOf(voice.volume);
  const int64_t left = gain * GainOf(std::min(0, -voice.pan)) >> kGainShift;
  const int64_t right = gain * GainOf(std::min(0, voice.pan)) >> kGainShift;
  const uint32_t last_channel = voice.channels - 1;  // the right channel, or the only one
  const int32_t* window = m_windows.data() + voice.window;
  // The frame at `index` of the window; a loop taken whole repeats.
  auto frame_at = [&](uint32_t index) {
    return window + size_t{index < voice.window_frames ? index : index % voice.window_frames} * voice.channels;
  };
  uint32_t passed = 0;  // frames passed in this block: the cursor's frame is at window index passed + 1
  for (uint32_t i = 0; i < m_frames && voice.playing; ++i) {
    const int32_t* current = frame_at(passed + 1);
    int32_t l = current[0];
    int32_t r = current[last_channel];
    if (voice.phase != 0) {
      const float t = static_cast<float>(voice.phase) / static_cast<float>(rate);
      const int32_t* before = frame_at(passed);
      const int32_t* next = frame_at(passed + 2);
      const int32_t* after = frame_at(passed + 3);
      l = Interpolate(before[0], l, next[0], after[0], t);
      r = Interpolate(before[last_channel], r, next[last_channel], after[last_channel], t);
    }
    int64_t* out = &m_sum[size_t{i} * out_channels];
    if (out_channels == 2) {
      out[0] += l * left >> kGainShift;
      out[1] += r * right >> kGainShift;
    } else {
      out[0] += ((l * left >> kGainShift) + (r * right >> kGainShift)) / 2;
    }
    voice.phase += voice.frequency;
    while (voice.phase >= rate && voice.playing) {
      voice.phase -= rate;
      ++passed;
      if (++voice.frame >= voice.total_frames) {
        voice.frame = 0;
        if (!voice.looping) {
          voice.playing = false;
          voice.phase = 0;
        }
      }
    }
  }
}

void Mixer::Return(const std::vector<Voice*>& voices) const {
  for (const Taken& taken : m_taken) {
    auto found = std::find_if(voices.begin(), voices.end(), [&](const Voice* voice) { return voice->id == taken.id; });
    if (found == voices.end()) continue;  // released during the block
    Voice& voice = **found;
    if (voice.cursor_changes == taken.cursor_changes) {
      voice.frame = taken.frame;
      voice.phase = taken.phase;
    }
    if (voice.playing_changes == taken.playing_changes) voice.playing = taken.playing;
  }
}

}  // namespace Platform::Audio
