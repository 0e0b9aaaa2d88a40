// Blocks of the audio device's mix as the output's thread asks for them: 1024 frames of 44,100 Hz
// 16-bit stereo from looping voices at the output's rate, at half of it (mono), at 32,000 Hz and at
// 48,000 Hz (a source faster than the output, which the converter filters more widely). A block
// lasts 23.2 ms: the mix of 8 voices at another rate should take at most 2 % of it (464 us).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/backend/platform_reset.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/pulled_audio.h"

namespace {

using namespace Platform;

constexpr uint32_t kBlockFrames = 1024;

WAVEFORMATEX Pcm(uint16_t channels, uint32_t rate) {
  const uint16_t block = static_cast<uint16_t>(channels * 2);
  return {WAVE_FORMAT_PCM, channels, rate, rate * block, block, 16, 0};
}

// A device with `voices` looping voices of a second of a tone each, in `format`.
class Mix {
 public:
  Mix(int voices, const WAVEFORMATEX& format) {
    if (DirectSoundCreate(&device_) != DS_OK) return;
    DSBUFFERDESC primary_desc{kBufferDescSize, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, 0, nullptr};
    if (device_->CreateSoundBuffer(&primary_desc, &primary_) != DS_OK) return;
    const WAVEFORMATEX output = Pcm(2, 44100);
    if (primary_->SetFormat(&output) != DS_OK) return;
    const uint32_t frames = format.nSamplesPerSec;
    std::vector<int16_t> samples(size_t{frames} * format.nChannels);
    for (size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<int16_t>(8000 * std::sin(static_cast<double>(i) * 0.05));
    for (int v = 0; v < voices; ++v) {
      DSBUFFERDESC desc{kBufferDescSize, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY,
                        frames * format.nBlockAlign, 0, &format};
      IDirectSoundBuffer* buffer = nullptr;
      if (device_->CreateSoundBuffer(&desc, &buffer) != DS_OK) return;
      buffers_.push_back(buffer);
      void* part = nullptr;
      uint32_t bytes = 0;
      if (buffer->Lock(0, 0, &part, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER) != DS_OK) return;
      std::memcpy(part, samples.data(), bytes);
      buffer->Unlock(part, bytes, nullptr, 0);
      buffer->SetVolume(-300 * v);
      buffer->SetPan(1000 * v - 3000);
      buffer->Play(0, 0, DSBPLAY_LOOPING);
    }
    ready_ = true;
  }
  ~Mix() {
    for (IDirectSoundBuffer* buffer : buffers_) buffer->Release();
    if (primary_) primary_->Release();
    if (device_) device_->Release();
  }
  bool ready() const { return ready_; }

 private:
  IDirectSound* device_ = nullptr;
  IDirectSoundBuffer* primary_ = nullptr;
  std::vector<IDirectSoundBuffer*> buffers_;
  bool ready_ = false;
};

void RunMix(benchmark::State& state, const WAVEFORMATEX& format) {
  // The headless back end's pulled output takes the mix.
  ResetPlatformForTests();
  Headless::Reset();
  Headless::Install();
  Mix mix(static_cast<int>(state.range(0)), format);
  if (!mix.ready()) {
    state.SkipWithError("the device could not be made");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(Headless::AdvanceAudio(kBlockFrames));
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * kBlockFrames);
}

void MixSameRate(benchmark::State& state) { RunMix(state, Pcm(2, 44100)); }
void MixHalfRate(benchmark::State& state) { RunMix(state, Pcm(1, 22050)); }
void MixOtherRate(benchmark::State& state) { RunMix(state, Pcm(2, 32000)); }
void MixFasterRate(benchmark::State& state) { RunMix(state, Pcm(2, 48000)); }

BENCHMARK(MixSameRate)->Arg(1)->Arg(8);
BENCHMARK(MixHalfRate)->Arg(1)->Arg(8);
BENCHMARK(MixOtherRate)->Arg(1)->Arg(8);
BENCHMARK(MixFasterRate)->Arg(1)->Arg(8);

}  // namespace
