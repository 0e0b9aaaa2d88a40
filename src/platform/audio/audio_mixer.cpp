#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace Platform::Audio {
namespace {

constexpr int kGainShift = 16;

// Hundredths of a decibel as a gain in 16.16 fixed point.
int64_t GainOf(int32_t hundredths_db) {
  if (hundredths_db <= DSBVOLUME_MIN) return 0;
  return std::llround(std::pow(10.0, hundredths_db / 2000.0) * (1 << kGainShift));
}

bool Plays(const Voice& voice) { return voice.playing && !voice.lost && voice.Frames() != 0; }

// The frames a block of `frames` output frames reads of a voice whose cursor lies at `frame` and,
// within it, `phase` (below the output rate): the filter's taps around every frame it passes, a loop
// repeated as often as it comes round. A sound that ends reads silence past its end. The most any
// cursor reads: from frame 0 at the highest phase.
uint32_t WindowFrames(const Voice& voice, uint32_t frame, uint32_t phase, uint32_t output_rate, uint32_t frames) {
  const uint32_t taps = RateConverter::ReachFor(voice.frequency, output_rate).taps;
  const uint64_t passed = (uint64_t{phase} + uint64_t{frames} * voice.frequency) / output_rate;
  if (voice.looping) return static_cast<uint32_t>(passed + taps);
  return static_cast<uint32_t>(std::min<uint64_t>(passed, voice.Frames() - frame) + taps);
}

// Decodes `frames` frames from frame `from` on into samples of 16-bit range, each channel's in a row
// (`stride` apart).
void Decode(const Voice& voice, uint32_t from, uint32_t frames, float* out, size_t stride) {
  const uint32_t channels = voice.format.nChannels;
  const uint8_t* in = voice.samples.data() + size_t{from} * voice.format.nBlockAlign;
  for (uint32_t channel = 0; channel < channels; ++channel, out += stride) {
    if (voice.format.wBitsPerSample == 8) {
      for (size_t i = 0; i < frames; ++i) out[i] = static_cast<float>((in[i * channels + channel] - 128) * 256);
    } else {
      for (size_t i = 0; i < frames; ++i) {
        const uint8_t* sample = in + (i * channels + channel) * 2;
        out[i] = static_cast<int16_t>(sample[0] | (sample[1] << 8));
      }
    }
  }
}

// Decodes `frames` frames of the voice from `first` on, which may lie before its start or past its
// end: a loop wraps around, a sound played once has silence there.
void CopyFrames(const Voice& voice, int64_t first, uint32_t frames, float* out, size_t stride) {
  const int64_t total = voice.Frames();
  const uint32_t channels = voice.format.nChannels;
  while (frames > 0) {
    const int64_t at = voice.looping ? (first % total + total) % total : first;
    uint32_t run = frames;
    if (at < 0 || at >= total) {
      if (at < 0) run = static_cast<uint32_t>(std::min<int64_t>(frames, -at));
      for (uint32_t channel = 0; channel < channels; ++channel) std::fill_n(out + channel * stride, run, 0.0f);
    } else {
      run = static_cast<uint32_t>(std::min<int64_t>(frames, total - at));
      Decode(voice, static_cast<uint32_t>(at), run, out, stride);
    }
    out += run;
    first += run;
    frames -= run;
  }
}

// To the nearest whole number without a branch: past 1.5 * 2^23 a float's units are whole numbers,
// so the addition rounds, and the low bits then hold the value (any gained 16-bit sample fits).
int32_t Rounded(float value) {
  constexpr float kRounder = 12582912.0f;
  return std::bit_cast<int32_t>(value + kRounder) - std::bit_cast<int32_t>(kRounder);
}

// Adds a voice's converted frames (`kChannels` channels, each in a row) with their gains into `out`
// (`kOutChannels` channels, interleaved). A mono voice goes to both sides, a stereo one to a mono
// output as the mean of its sides.
template <uint32_t kChannels, uint32_t kOutChannels>
void AddFrames(const float* converted, uint32_t frames, float left, float right, int64_t* out) noexcept {
  const float* second = converted + (kChannels == 2 ? frames : 0);
  for (uint32_t i = 0; i < frames; ++i) {
    const float l = converted[i] * left;
    const float r = second[i] * right;
    if constexpr (kOutChannels == 2) {
      out[2 * i] += Rounded(l);
      out[2 * i + 1] += Rounded(r);
    } else {
      out[i] += Rounded(0.5f * (l + r));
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

Mixer::Mixer() : m_sum(size_t{kMaxBlockFrames} * 2), m_converted(size_t{kMaxBlockFrames} * 2) {}

void Mixer::Reserve(const std::vector<Voice*>& voices, uint32_t output_rate) {
  size_t playing = 0;
  size_t samples = 0;
  for (const Voice* voice : voices) {
    if (!voice->playing) continue;
    ++playing;
    samples += size_t{WindowFrames(*voice, 0, output_rate - 1, output_rate, kMaxBlockFrames)} * voice->format.nChannels;
  }
  m_taken.reserve(playing);
  if (samples > m_windows.size()) m_windows.resize(samples);
}

void Mixer::Take(const std::vector<Voice*>& voices, const WAVEFORMATEX& output_format, int32_t master_volume,
                 uint32_t frames) {
  const uint32_t rate = output_format.nSamplesPerSec;
  m_format = output_format;
  m_masterVolume = master_volume;
  m_frames = frames;
  m_taken.clear();
  size_t window = 0;
  for (const Voice* voice : voices) {
    if (!Plays(*voice)) continue;
    // A phase of whole frames, left of a higher output rate, moves the cursor on but is not read.
    const uint32_t window_frames = WindowFrames(*voice, voice->frame, voice->phase % rate, rate, frames);
    const size_t samples = size_t{window_frames} * voice->format.nChannels;
    if (m_taken.size() == m_taken.capacity() || samples > m_windows.size() - window) continue;  // not reserved
    const uint32_t before = RateConverter::ReachFor(voice->frequency, rate).before;
    CopyFrames(*voice, int64_t{voice->frame} - before, window_frames, m_windows.data() + window, window_frames);
    m_taken.push_back({voice->id, voice->cursor_changes, voice->playing_changes, voice->frame, voice->phase,
                       voice->frequency, voice->Frames(), voice->playing, voice->looping, voice->volume, voice->pan,
                       voice->format.nChannels, window, window_frames});
    window += samples;
  }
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
  const uint32_t frames = ends ? static_cast<uint32_t>(end_after) : m_frames;
  const RateConverter::Source source{m_windows.data() + voice.window, voice.window_frames, voice.channels,
                                     voice.frequency};
  m_converter.Convert(source, m_format.nSamplesPerSec, ((start % rate) << 32) / rate, (frequency << 32) / rate, frames,
                      m_converted.data());
  const int64_t gain = GainOf(voice.volume);
  const float left = static_cast<float>(gain * GainOf(std::min(0, -voice.pan)) >> kGainShift) / (1 << kGainShift);
  const float right = static_cast<float>(gain * GainOf(std::min(0, voice.pan)) >> kGainShift) / (1 << kGainShift);
  const bool stereo_out = m_format.nChannels == 2;
  int64_t* sum = m_sum.data();
  if (voice.channels == 2) {
    stereo_out ? AddFrames<2, 2>(m_converted.data(), frames, left, right, sum)
               : AddFrames<2, 1>(m_converted.data(), frames, left, right, sum);
  } else {
    stereo_out ? AddFrames<1, 2>(m_converted.data(), frames, left, right, sum)
               : AddFrames<1, 1>(m_converted.data(), frames, left, right, sum);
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
