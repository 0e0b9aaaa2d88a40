#include "platform/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace Platform::Audio {
namespace {

constexpr int kGainShift = 16;

// Hundredths of a decibel as a gain in 16.16 fixed point.
int64_t GainOf(int32_t hundredths_db) {
  if (hundredths_db <= DSBVOLUME_MIN) return 0;
  return std::llround(std::pow(10.0, hundredths_db / 2000.0) * (1 << kGainShift));
}

int32_t SampleAt(const Voice& voice, uint32_t channel) {
  const uint8_t* frame = voice.samples.data() + static_cast<size_t>(voice.frame) * voice.format.nBlockAlign;
  if (voice.format.wBitsPerSample == 8) return (static_cast<int32_t>(frame[channel]) - 128) << 8;
  return static_cast<int16_t>(frame[channel * 2] | (frame[channel * 2 + 1] << 8));
}

void Advance(Voice& voice, uint32_t output_rate) {
  voice.phase += voice.frequency;
  while (voice.phase >= output_rate && voice.playing) {
    voice.phase -= output_rate;
    if (++voice.frame >= voice.Frames()) {
      voice.frame = 0;
      if (!voice.looping) {
        voice.playing = false;
        voice.phase = 0;
      }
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

void MixVoices(const std::vector<Voice*>& voices, const WAVEFORMATEX& output_format, int32_t master_volume,
               uint8_t* output, uint32_t frames) {
  const uint32_t out_channels = output_format.nChannels;
  std::vector<int64_t> sum(static_cast<size_t>(frames) * out_channels, 0);
  for (Voice* voice : voices) {
    if (!voice->playing || voice->lost || voice->Frames() == 0) continue;
    int64_t gain = GainOf(voice->volume);
    int64_t left = gain * GainOf(std::min(0, -voice->pan)) >> kGainShift;
    int64_t right = gain * GainOf(std::min(0, voice->pan)) >> kGainShift;
    for (uint32_t i = 0; i < frames && voice->playing; ++i) {
      int32_t l = SampleAt(*voice, 0);
      int32_t r = voice->format.nChannels == 2 ? SampleAt(*voice, 1) : l;
      int64_t* out = &sum[static_cast<size_t>(i) * out_channels];
      if (out_channels == 2) {
        out[0] += l * left >> kGainShift;
        out[1] += r * right >> kGainShift;
      } else {
        out[0] += ((l * left >> kGainShift) + (r * right >> kGainShift)) / 2;
      }
      Advance(*voice, output_format.nSamplesPerSec);
    }
  }
  const int64_t master = GainOf(master_volume);
  const uint32_t sample_bytes = output_format.wBitsPerSample / 8;
  for (size_t i = 0; i < sum.size(); ++i) StoreSample(output + i * sample_bytes, output_format.wBitsPerSample, sum[i] * master >> kGainShift);
}

}  // namespace Platform::Audio
