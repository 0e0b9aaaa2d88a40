#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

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
// passes, a loop repeated as often as it comes round. A sound that ends reads silence past its end.
uint32_t WindowFrames(const Voice& voice, uint32_t output_rate, uint32_t frames) {
  const uint64_t passed = (uint64_t{voice.phase} + uint64_t{frames} * voice.frequency) / output_rate;
  if (voice.looping) return static_cast<uint32_t>(passed + kPoints);
  return static_cast<uint32_t>(std::min<uint64_t>(passed, voice.Frames() - voice.frame) + kPoints);
}

// Decodes `frames` frames from frame `from` on into samples of 16-bit range, channel by channel.
void Decode(const Voice& voice, uint32_t from, uint32_t frames, float* out) {
  const uint8_t* in = voice.samples.data() + size_t{from} * voice.format.nBlockAlign;
  const size_t count = size_t{frames} * voice.format.nChannels;
  if (voice.format.wBitsPerSample == 8) {
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<float>((in[i] - 128) * 256);
  } else {
    for (size_t i = 0; i < count; ++i) out[i] = static_cast<int16_t>(in[i * 2] | (in[i * 2 + 1] << 8));
  }
}

// Decodes `frames` frames of the voice from `first` on, which may lie before its start or past its
// end: a loop wraps around, a sound played once has silence there.
void CopyFrames(const Voice& voice, int64_t first, uint32_t frames, float* out) {
  const int64_t total = voice.Frames();
  const uint32_t channels = voice.format.nChannels;
  while (frames > 0) {
    const int64_t at = voice.looping ? (first % total + total) % total : first;
    uint32_t run = frames;
    if (at < 0) {
      run = static_cast<uint32_t>(std::min<int64_t>(frames, -at));
      std::fill_n(out, size_t{run} * channels, 0.0f);
    } else if (at >= total) {
      std::fill_n(out, size_t{run} * channels, 0.0f);
    } else {
      run = static_cast<uint32_t>(std::min<int64_t>(frames, total - at));
      Decode(voice, static_cast<uint32_t>(at), run, out);
    }
    out += size_t{run} * channels;
    first += run;
    frames -= run;
  }
}

// Four floats in one vector register (SSE on x86-64), through the compiler's vector extension.
using Float4 = float __attribute__((vector_size(16)));

Float4 Load4(const float* at) {
  Float4 value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

using Int4 = int32_t __attribute__((vector_size(16)));

// Each lane rounded to the nearest without a branch: past 1.5 * 2^23 a float's units are whole
// numbers, so the addition rounds, and the low bits then hold the value (any mix of 16-bit samples
// fits).
Int4 Rounded(Float4 value) {
  constexpr float kRounder = 12582912.0f;
  constexpr Float4 kRounders{kRounder, kRounder, kRounder, kRounder};
  return std::bit_cast<Int4>(value + kRounders) - std::bit_cast<Int4>(kRounders);
}

// The weights of the four points (the frame before the current one, the current, the next, the one
// after) for values between the current frame and the next, on the cubic through them (Catmull-Rom):
// it keeps the images of a sound played at another rate far below it, where repeating frames leaves
// them loud. A table by steps of 1/1024 of a frame, made at compile time: computing the weights for
// each output frame would make a long chain of dependent operations per frame.
constexpr uint32_t kWeightSteps = 1024;

struct WeightTable {
  Float4 at[kWeightSteps + 1];
};

constexpr WeightTable MakeWeightTable() {
  WeightTable table{};
  for (uint32_t i = 0; i <= kWeightSteps; ++i) {
    const float t = static_cast<float>(i) / kWeightSteps;
    const float t2 = t * t;
    const float t3 = t2 * t;
    table.at[i] = Float4{0.5f * (2 * t2 - t - t3), 0.5f * (2 - 5 * t2 + 3 * t3), 0.5f * (t + 4 * t2 - 3 * t3),
                         0.5f * (t3 - t2)};
  }
  return table;
}

constexpr WeightTable kWeights = MakeWeightTable();

// The output frames of one voice in a block.
struct Run {
  const float* before;  // the frame before the first output frame's (the window starts there)
  uint32_t frames;  // output frames
  uint64_t position;  // of the first output frame, in frames after `before`'s next, 32.32 fixed point
  uint64_t step;  // each output frame moves on by this many frames, rounded down
  int64_t left;  // gains in 16.16 fixed point
  int64_t right;
};

// Adds the voice's frames (`kChannels` channels) into `out` (`kOutChannels` channels), each output
// frame at a whole frame or between two. The position steps in fixed point, with no branch between
// one output frame and the next; the step is rounded down, so the position never runs ahead of the
// exact one (it stays within the window) and falls behind by less than 2^-22 of a frame in a block
// of 1024 frames. Rates in a ratio of powers of two, the output's own among them, step exactly.
template <uint32_t kChannels, uint32_t kOutChannels>
void AddFrames(Run run, int64_t* out) noexcept {
  // The gains for frames between two, in floating point, in the lanes of the left and right output.
  const Float4 gains{static_cast<float>(run.left) / (1 << kGainShift), static_cast<float>(run.right) / (1 << kGainShift),
                     0, 0};
  constexpr uint32_t kStepShift = 32 - std::countr_zero(kWeightSteps);
  uint64_t position = run.position;
  for (uint32_t i = 0; i < run.frames; ++i, out += kOutChannels, position += run.step) {
    const float* before = run.before + (position >> 32) * kChannels;
    const uint64_t fraction = position & 0xFFFFFFFFu;
    if (fraction == 0) {
      // A whole frame: its samples as they are, with the gains in fixed point.
      const float* current = before + kChannels;
      const int64_t l = static_cast<int32_t>(current[0]);
      const int64_t r = static_cast<int32_t>(current[kChannels - 1]);
      if constexpr (kOutChannels == 2) {
        out[0] += l * run.left >> kGainShift;
        out[1] += r * run.right >> kGainShift;
      } else {
        out[0] += ((l * run.left >> kGainShift) + (r * run.right >> kGainShift)) / 2;
      }
      continue;
    }
    const Float4 weights = kWeights.at[(fraction + (uint64_t{1} << (kStepShift - 1))) >> kStepShift];
    // The left and right values in lanes 0 and 1, gained, then rounded to the nearest.
    Float4 values;
    if constexpr (kChannels == 1) {
      const Float4 terms = Load4(before) * weights;
      const Float4 halves = terms + Float4{terms[2], terms[3], 0, 0};
      const float value = halves[0] + halves[1];
      values = Float4{value, value, 0, 0};
    } else {
      // Stereo frames take each weight twice, for both channels.
      const Float4 first_pair{weights[0], weights[0], weights[1], weights[1]};
      const Float4 second_pair{weights[2], weights[2], weights[3], weights[3]};
      const Float4 terms = Load4(before) * first_pair + Load4(before + 4) * second_pair;
      values = terms + Float4{terms[2], terms[3], 0, 0};
    }
    const Float4 gained = values * gains;
    if constexpr (kOutChannels == 2) {
      const Int4 rounded = Rounded(gained);
      out[0] += rounded[0];
      out[1] += rounded[1];
    } else {
      out[0] += Rounded(Float4{0.5f * (gained[0] + gained[1]), 0, 0, 0})[0];
    }
  }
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
  const uint64_t rate = m_format.nSamplesPerSec;
  const uint64_t frequency = voice.frequency;
  const uint64_t start = voice.phase;

  // Where the block leaves the voice. Each output frame moves it on by `frequency` in units of the
  // output rate; a sound played once stops after the output frame that passes its last frame.
  const uint64_t to_end = uint64_t{voice.total_frames - voice.frame} * rate;
  const uint64_t end_after = to_end > start ? (to_end - start + frequency - 1) / frequency : 1;
  const bool ends = !voice.looping && end_after <= m_frames;
  if (ends) {
    voice.frame = 0;
    voice.phase = 0;
    voice.playing = false;
  } else {
    const uint64_t moved = start + m_frames * frequency;
    voice.frame = static_cast<uint32_t>((voice.frame + moved / rate) % voice.total_frames);
    voice.phase = static_cast<uint32_t>(moved % rate);
  }

  // (A phase of whole frames, left of a higher output rate, moves the cursor on as it always did;
  // the samples are read from the cursor's frame, which keeps them within the window.)
  const int64_t gain = GainOf(voice.volume);
  const Run run{m_windows.data() + voice.window,
                ends ? static_cast<uint32_t>(end_after) : m_frames,
                ((start % rate) << 32) / rate,
                (frequency << 32) / rate,
                gain * GainOf(std::min(0, -voice.pan)) >> kGainShift,
                gain * GainOf(std::min(0, voice.pan)) >> kGainShift};
  const bool stereo_out = m_format.nChannels == 2;
  if (voice.channels == 2) {
    stereo_out ? AddFrames<2, 2>(run, m_sum.data()) : AddFrames<2, 1>(run, m_sum.data());
  } else {
    stereo_out ? AddFrames<1, 2>(run, m_sum.data()) : AddFrames<1, 1>(run, m_sum.data());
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
