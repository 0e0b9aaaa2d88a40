// The audio device stand-in on its headless output: buffers, cursors, locks, mixing, volume,
// lost buffers and injected failures.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <numbers>
#include <stdexcept>
#include <thread>

#include "lib/failing_new.h"
#include "platform/audio/audio_device.h"
#include "platform/headless/pulled_audio.h"
#include "platform/sdl/sdl_audio_output.h"
#include "platform/system/injected_failure.h"
#include "platform/test_backend.h"
#include "platform/window/window.h"

using namespace Platform;

namespace {

// `block` is the bytes of one frame; stereo 16-bit gives 4 and an average rate of 44,100 × 4 =
// 176,400. The fields go in WAVEFORMATEX order, ending with no extra format bytes.
WAVEFORMATEX Pcm(uint16_t channels, uint32_t rate, uint16_t bits) {
  uint16_t block = static_cast<uint16_t>(channels * bits / 8);
  return {WAVE_FORMAT_PCM, channels, rate, rate * block, block, bits, 0};
}

// Reads the little-endian 16-bit sample at `index`, counted in samples and not in frames. In
// stereo output, frame i's left sample is at 2i and its right at 2i + 1.
int16_t Sample(const std::vector<uint8_t>& bytes, size_t index) {
  return static_cast<int16_t>(bytes[index * 2] | (bytes[index * 2 + 1] << 8));
}

// Every test starts from reset headless audio with one device whose primary buffer is set to
// 44,100 Hz stereo 16-bit, so AdvanceAudio(n) gives n × 4 bytes. TearDown releases the secondaries
// before the primary and the device, then resets again.
class AudioDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Headless::ResetAudio();
    ASSERT_EQ(DirectSoundCreate(&device_), DS_OK);
    // A primary buffer is described with no size and no format.
    DSBUFFERDESC desc{kBufferDescSize, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, 0, nullptr};
    ASSERT_EQ(device_->CreateSoundBuffer(&desc, &primary_), DS_OK);
    WAVEFORMATEX output = Pcm(2, 44100, 16);
    ASSERT_EQ(primary_->SetFormat(&output), DS_OK);
  }
  void TearDown() override {
    for (IDirectSoundBuffer* buffer : buffers_) buffer->Release();
    primary_->Release();
    device_->Release();
    Headless::ResetAudio();
  }

  // A secondary buffer of mono 16-bit samples at `rate`.
  IDirectSoundBuffer* MonoBuffer(const std::vector<int16_t>& samples, uint32_t rate = 44100) {
    WAVEFORMATEX format = Pcm(1, rate, 16);
    DSBUFFERDESC desc{kBufferDescSize, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN, static_cast<uint32_t>(samples.size() * 2),
                      0, &format};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(device_->CreateSoundBuffer(&desc, &buffer), DS_OK);
    void* part = nullptr;
    uint32_t bytes = 0;
    EXPECT_EQ(buffer->Lock(0, 0, &part, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    std::memcpy(part, samples.data(), bytes);
    EXPECT_EQ(buffer->Unlock(part, bytes, nullptr, 0), DS_OK);
    buffers_.push_back(buffer);
    return buffer;
  }

  // The cursor is in bytes: a mono 16-bit buffer at frame 3 reads 6.
  uint32_t PlayCursor(IDirectSoundBuffer* buffer) {
    uint32_t play = 0, write = 0;
    EXPECT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    return play;
  }

  IDirectSound* device_ = nullptr;
  IDirectSoundBuffer* primary_ = nullptr;
  std::vector<IDirectSoundBuffer*> buffers_;
};

// Four mono frames looped over six output frames give 100, 200, 300, 400, 100, 200, copied to both
// channels. Six frames modulo four leaves the cursor at frame 2, which is 4 bytes.
TEST_F(AudioDeviceTest, LoopingBufferMixesIntoBothChannelsAndWraps) {
  IDirectSoundBuffer* buffer = MonoBuffer({100, 200, 300, 400});
  ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
  std::vector<uint8_t> out = Headless::AdvanceAudio(6);
  ASSERT_EQ(out.size(), 24u);
  const int16_t expected[] = {100, 200, 300, 400, 100, 200};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(Sample(out, i * 2), expected[i]) << i;
    EXPECT_EQ(Sample(out, i * 2 + 1), expected[i]) << i;
  }
  EXPECT_EQ(PlayCursor(buffer), 4u);
  uint32_t status = 0;
  buffer->GetStatus(&status);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

// Output frame 1 (sample 2, its left) still plays the second frame; frame 2 (sample 4) comes after
// the end and is silent. `status` starts at 1 to show that GetStatus writes 0.
TEST_F(AudioDeviceTest, BufferPlayedOnceStopsAtItsEnd) {
  IDirectSoundBuffer* buffer = MonoBuffer({1000, 1000});
  buffer->Play(0, 0, 0);
  std::vector<uint8_t> out = Headless::AdvanceAudio(4);
  EXPECT_EQ(Sample(out, 2), 1000);
  EXPECT_EQ(Sample(out, 4), 0);
  uint32_t status = 1;
  buffer->GetStatus(&status);
  EXPECT_EQ(status, 0u);
}

// Three frames played leave the cursor at 6 bytes, and Stop keeps it there. The buffer is 8 bytes,
// so position 8 is refused: a position must lie inside the buffer.
TEST_F(AudioDeviceTest, StoppedBufferKeepsItsCursorAndIsSilent) {
  IDirectSoundBuffer* buffer = MonoBuffer({5, 6, 7, 8});
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  Headless::AdvanceAudio(3);
  buffer->Stop();
  std::vector<uint8_t> out = Headless::AdvanceAudio(2);
  EXPECT_EQ(Sample(out, 0), 0);
  EXPECT_EQ(PlayCursor(buffer), 6u);
  ASSERT_EQ(buffer->SetCurrentPosition(2), DS_OK);
  EXPECT_EQ(PlayCursor(buffer), 2u);
  EXPECT_EQ(buffer->SetCurrentPosition(8), DSERR_INVALIDPARAM);
}

TEST_F(AudioDeviceTest, LowerRateInterpolatesBetweenFramesAndHigherSkipsThem) {
  // At 22,050 Hz mixed to 44,100 Hz each source frame spans two output frames, so odd outputs fall
  // halfway between frames.
  IDirectSoundBuffer* half = MonoBuffer({10, 20, 30}, 22050);
  half->Play(0, 0, DSBPLAY_LOOPING);
  std::vector<uint8_t> out = Headless::AdvanceAudio(4);
  // Whole frames as they are; halfway, the band-limited curve through the loop (the last frame
  // comes before the first): a mean of 20 and one sine of a third of the rate, which passes 10
  // and 30 there.
  EXPECT_EQ(Sample(out, 0), 10);
  EXPECT_NEAR(Sample(out, 2), 10, 1);
  EXPECT_EQ(Sample(out, 4), 20);
  EXPECT_NEAR(Sample(out, 6), 30, 1);
  EXPECT_EQ(PlayCursor(half), 4u);  // two frames for four output frames
  half->Stop();
  IDirectSoundBuffer* twice = MonoBuffer({1, 2, 3, 4, 5, 6}, 44100);
  ASSERT_EQ(twice->SetFrequency(88200), DS_OK);
  twice->Play(0, 0, DSBPLAY_LOOPING);
  Headless::AdvanceAudio(3);
  EXPECT_EQ(PlayCursor(twice), 0u);  // six frames: round to the start
  // Rates are checked against DSBFREQUENCY_MAX; the failed call leaves the buffer at 88,200 Hz.
  EXPECT_EQ(twice->SetFrequency(DSBFREQUENCY_MAX + 1), DSERR_INVALIDPARAM);
  twice->Stop();

  // At any rate a cursor moves as frame by frame: each output frame adds the rate to the phase, and
  // every whole output rate in it is a frame; a sound played once stops at its end.
  struct Case {
    // The buffer is made at 22,050 Hz, but SetFrequency then sets the rate it plays at; `blocks`
    // are the sizes of the AdvanceAudio calls, with the cursor checked after each.
    uint32_t frames;
    uint32_t frequency;
    bool looping;
    std::vector<uint32_t> blocks;
  } cases[] = {
      {5, 32000, false, {3, 1, 7}},  // ends inside the third block
      {4, 22050, false, {4, 4, 2}},  // ends with the second block
      {3, 200000, true, {1, 100, 1024}},  // a loop shorter than a block's step
      {700, 11025, true, {1024, 333}},
      {64, 48000, false, {17, 17, 17, 17}},
  };
  for (const Case& c : cases) {
    IDirectSoundBuffer* buffer = MonoBuffer(std::vector<int16_t>(c.frames, 1000), 22050);
    ASSERT_EQ(buffer->SetFrequency(c.frequency), DS_OK);
    ASSERT_EQ(buffer->Play(0, 0, c.looping ? DSBPLAY_LOOPING : 0), DS_OK);
    uint32_t frame = 0, phase = 0;
    bool playing = true;
    for (uint32_t block : c.blocks) {
      std::vector<uint8_t> out = Headless::AdvanceAudio(block);
      for (uint32_t i = 0; i < block; ++i) {
        if (!playing) {
          EXPECT_EQ(Sample(out, i * 2), 0) << c.frequency << " after the end";
          continue;
        }
        // This mirrors the expected stepping in whole numbers. At 32,000 Hz with five frames, the
        // first block gives phases 32,000, 64,000 → frame 1 with 19,900 left, and 51,900 → frame 2
        // with 7,800 left, so the cursor reads 4 bytes. The fifth frame is reached on the third
        // output frame of the third block, and the four after it are silent.
        phase += c.frequency;
        // At 200,000 Hz one output frame moves 4 or 5 frames and can wrap the three-frame loop
        // more than once, so this is a loop and not an if. Once a single play ends, the phase is
        // cleared and leftover phase advances nothing.
        while (phase >= 44100 && playing) {
          phase -= 44100;
          if (++frame < c.frames) continue;
          frame = 0;
          if (!c.looping) {
            playing = false;
            phase = 0;
          }
        }
      }
      // The cursor must match the model exactly, in bytes, at the end of every block, as must
      // whether the buffer is still playing.
      EXPECT_EQ(PlayCursor(buffer), frame * 2) << c.frequency;
      uint32_t status = 0;
      buffer->GetStatus(&status);
      EXPECT_EQ((status & DSBSTATUS_PLAYING) != 0, playing) << c.frequency;
    }
    buffer->Stop();
  }
}

// The power of the component at `frequency` in `signal` (the Goertzel recurrence).
double PowerAt(const std::vector<double>& signal, double frequency, double rate) {
  // After N samples, previous² + before² − coefficient × previous × before is the squared
  // magnitude of the DFT term at `frequency`. It is exact when `frequency` falls on a bin of the
  // N-sample window.
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / rate);
  double previous = 0, before = 0;
  for (double x : signal) {
    const double current = x + coefficient * previous - before;
    before = previous;
    previous = current;
  }
  return previous * previous + before * before - coefficient * previous * before;
}

TEST_F(AudioDeviceTest, ResampledToneKeepsItsImagesFarBelowIt) {
  // A 1 kHz tone looped over whole periods, mixed to 44,100 Hz for a whole number of loops, so that
  // the tone and every image fall on a bin of the 10 Hz analysis.
  struct Case {
    uint32_t rate;
    uint32_t loop_frames;
  } cases[] = {{22050, 441}, {32000, 320}};
  constexpr double kOutputRate = 44100;
  constexpr uint32_t kAnalysed = 4410;
  constexpr double kAmplitude = 16000;
  for (const Case& c : cases) {
    std::vector<int16_t> tone(c.loop_frames);
    for (uint32_t i = 0; i < c.loop_frames; ++i)
      tone[i] = static_cast<int16_t>(std::lround(kAmplitude * std::sin(2 * std::numbers::pi * 1000 * i / c.rate)));
    IDirectSoundBuffer* buffer = MonoBuffer(tone, c.rate);
    ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    std::vector<uint8_t> out = Headless::AdvanceAudio(kAnalysed);
    buffer->Stop();
    std::vector<double> left(kAnalysed);
    for (uint32_t i = 0; i < kAnalysed; ++i) left[i] = Sample(out, i * 2);

    const double tone_power = PowerAt(left, 1000, kOutputRate);
    // The tone keeps its level: a DFT bin of a sine holds (amplitude * N / 2) squared.
    EXPECT_NEAR(std::sqrt(tone_power) / (kAmplitude * kAnalysed / 2), 1.0, 0.02) << c.rate;
    double strongest = 0, strongest_at = 0;
    // Every 10 Hz bin below the 22,050 Hz Nyquist limit is scanned except the tone's own. The
    // strongest must be more than 40 dB below the tone, a power ratio under 1/10,000.
    for (double frequency = 10; frequency < kOutputRate / 2; frequency += 10) {
      if (frequency == 1000) continue;
      const double power = PowerAt(left, frequency, kOutputRate);
      if (power > strongest) strongest = power, strongest_at = frequency;
    }
    EXPECT_LT(10 * std::log10(strongest / tone_power), -40.0) << c.rate << " Hz, strongest at " << strongest_at;
  }
}

TEST_F(AudioDeviceTest, VolumePanAndMasterVolumeScaleTheMix) {
  IDirectSoundBuffer* buffer = MonoBuffer({10000, 10000});
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  // Volume is in hundredths of a decibel: −6 dB is 10^(−6/20) ≈ 0.501, and 10,000 × 0.501 ≈ 5,012.
  ASSERT_EQ(buffer->SetVolume(-600), DS_OK);  // about half the amplitude
  std::vector<uint8_t> out = Headless::AdvanceAudio(1);
  EXPECT_NEAR(Sample(out, 0), 5012, 2);
  ASSERT_EQ(buffer->SetVolume(0), DS_OK);
  // Full right pan leaves the left channel silent and the right at full level.
  ASSERT_EQ(buffer->SetPan(DSBPAN_RIGHT), DS_OK);
  out = Headless::AdvanceAudio(1);
  EXPECT_EQ(Sample(out, 0), 0);
  EXPECT_EQ(Sample(out, 1), 10000);
  // The primary's volume scales the whole mix, so its minimum silences even the right channel.
  ASSERT_EQ(primary_->SetVolume(DSBVOLUME_MIN), DS_OK);
  out = Headless::AdvanceAudio(1);
  EXPECT_EQ(Sample(out, 1), 0);
  // A volume above 0 and a pan past full right are both refused.
  EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->SetPan(DSBPAN_RIGHT + 1), DSERR_INVALIDPARAM);
}

TEST_F(AudioDeviceTest, LoudVoicesClipInsteadOfWrapping) {
  // 30,000 + 30,000 = 60,000, which in 16 bits would wrap to −5,536; the mix must stop at 32,767
  // instead.
  MonoBuffer({30000, 30000})->Play(0, 0, DSBPLAY_LOOPING);
  MonoBuffer({30000, 30000})->Play(0, 0, DSBPLAY_LOOPING);
  std::vector<uint8_t> out = Headless::AdvanceAudio(1);
  EXPECT_EQ(Sample(out, 0), 32767);
}

TEST_F(AudioDeviceTest, LockWrapsAroundTheEndInTwoParts) {
  // Eight mono 16-bit frames make a 16-byte buffer.
  IDirectSoundBuffer* buffer = MonoBuffer(std::vector<int16_t>(8, 0));
  void *part1 = nullptr, *part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  // Bytes 12 to 20 cross the end: 4 bytes up to the end, then 4 from the start. part2 is therefore
  // the buffer start and part1 lies 12 bytes after it.
  ASSERT_EQ(buffer->Lock(12, 8, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
  EXPECT_EQ(bytes1, 4u);
  EXPECT_EQ(bytes2, 4u);
  EXPECT_EQ(static_cast<uint8_t*>(part1) - static_cast<uint8_t*>(part2), 12);
  EXPECT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), DS_OK);
  ASSERT_EQ(buffer->Lock(0, 16, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
  EXPECT_EQ(bytes1, 16u);
  EXPECT_EQ(part2, nullptr);
  EXPECT_EQ(bytes2, 0u);
}

TEST_F(AudioDeviceTest, LockRefusesRangesOutsideTheBuffer) {
  IDirectSoundBuffer* buffer = MonoBuffer(std::vector<int16_t>(8, 0));
  struct Case {
    uint32_t offset, bytes;
  } cases[] = {{16, 1}, {0, 17}, {0, 0}, {0xFFFFFFFF, 4}};
  for (const Case& c : cases) {
    int dummy = 0;
    // The outputs start non-null and at 9, so the test can check that a refused Lock clears them.
    void *part1 = &dummy, *part2 = &dummy;
    uint32_t bytes1 = 9, bytes2 = 9;
    EXPECT_EQ(buffer->Lock(c.offset, c.bytes, &part1, &bytes1, &part2, &bytes2, 0), DSERR_INVALIDPARAM) << c.offset;
    EXPECT_EQ(part1, nullptr);
    EXPECT_EQ(bytes2, 0u);
  }
  void* part1 = nullptr;
  uint32_t bytes1 = 0;
  // This range wraps and so needs a second part, but no place was given for it, so it is refused.
  EXPECT_EQ(buffer->Lock(12, 8, &part1, &bytes1, nullptr, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST_F(AudioDeviceTest, LostBufferRefusesLockUntilRestoredAndThenPlaysSilence) {
  IDirectSoundBuffer* buffer = MonoBuffer({1000, 1000, 1000, 1000});
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  // Marks every live buffer as lost, including this playing one.
  Platform::LoseAudioBuffers();
  uint32_t status = 0;
  buffer->GetStatus(&status);
  EXPECT_TRUE(status & DSBSTATUS_BUFFERLOST);
  void* part = nullptr;
  uint32_t bytes = 0;
  EXPECT_EQ(buffer->Lock(0, 4, &part, &bytes, nullptr, nullptr, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DSERR_BUFFERLOST);
  EXPECT_EQ(Sample(Headless::AdvanceAudio(1), 0), 0);
  // Restore keeps the buffer playing and looping, but the 1000s are gone: after it the buffer
  // mixes as silence until written again.
  ASSERT_EQ(buffer->Restore(), DS_OK);
  buffer->GetStatus(&status);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
  EXPECT_EQ(Sample(Headless::AdvanceAudio(1), 0), 0);
  EXPECT_EQ(buffer->Lock(0, 4, &part, &bytes, nullptr, nullptr, 0), DS_OK);
}

TEST_F(AudioDeviceTest, EightBitBuffersAreCentredOn128) {
  WAVEFORMATEX format = Pcm(2, 44100, 8);
  // Four bytes of 8-bit stereo are two frames.
  DSBUFFERDESC desc{kBufferDescSize, 0, 4, 0, &format};
  IDirectSoundBuffer* buffer = nullptr;
  ASSERT_EQ(device_->CreateSoundBuffer(&desc, &buffer), DS_OK);
  buffers_.push_back(buffer);
  buffer->Play(0, 0, DSBPLAY_LOOPING);
  // Unsigned 8-bit silence is 128, so a zero output here shows the new buffer was filled with 128
  // and not with 0.
  std::vector<uint8_t> out = Headless::AdvanceAudio(1);  // a new 8-bit buffer holds silence
  EXPECT_EQ(Sample(out, 0), 0);
  EXPECT_EQ(Sample(out, 1), 0);
}

TEST_F(AudioDeviceTest, CreateSoundBufferRefusesFormatsAndSizesItCannotMix) {
  // Each case breaks one thing and keeps the rest valid. "three channels" and "24 bits" both have
  // 6-byte blocks, and 60 bytes is ten of them. "block size wrong" gives 2 where stereo 16-bit
  // needs 4. "size below the minimum" uses 1-byte blocks so that only its size is wrong.
  struct Case {
    const char* name;
    WAVEFORMATEX format;
    uint32_t bytes;
  } cases[] = {
      {"not PCM", {3, 2, 44100, 176400, 4, 16, 0}, 64},
      {"no channels", {1, 0, 44100, 0, 0, 16, 0}, 64},
      {"three channels", Pcm(3, 44100, 16), 60},
      {"24 bits", Pcm(2, 44100, 24), 60},
      {"block size wrong", {1, 2, 44100, 176400, 2, 16, 0}, 64},
      {"rate 0", Pcm(2, 0, 16), 64},
      {"rate too high", Pcm(2, DSBFREQUENCY_MAX + 1, 16), 64},
      {"size below the minimum", Pcm(1, 44100, 8), 3},
      {"size above the maximum", Pcm(1, 44100, 8), DSBSIZE_MAX + 1},
      {"size not whole blocks", Pcm(2, 44100, 16), 66},
  };
  for (const Case& c : cases) {
    DSBUFFERDESC desc{kBufferDescSize, 0, c.bytes, 0, &c.format};
    // Set to a non-null value so the check below shows that a refused create writes null.
    IDirectSoundBuffer* buffer = reinterpret_cast<IDirectSoundBuffer*>(1);
    EXPECT_EQ(device_->CreateSoundBuffer(&desc, &buffer), DSERR_INVALIDPARAM) << c.name;
    EXPECT_EQ(buffer, nullptr) << c.name;
  }
  // None of the refused creates may leave a buffer alive.
  EXPECT_EQ(Platform::LiveAudioBuffers(), 0);
}

TEST_F(AudioDeviceTest, InjectedFailuresHitTheNextCallOnly) {
  WAVEFORMATEX format = Pcm(1, 44100, 16);
  DSBUFFERDESC desc{kBufferDescSize, 0, 8, 0, &format};
  IDirectSoundBuffer* buffer = nullptr;
  // FailNext arms one failure at one point: the next call there returns the given code, and the
  // call after it runs normally.
  Platform::FailNext(Platform::FailurePoint::AudioCreateBuffer, DSERR_OUTOFMEMORY);
  EXPECT_EQ(device_->CreateSoundBuffer(&desc, &buffer), DSERR_OUTOFMEMORY);
  ASSERT_EQ(device_->CreateSoundBuffer(&desc, &buffer), DS_OK);
  buffers_.push_back(buffer);

  void* part = nullptr;
  uint32_t bytes = 0;
  Platform::FailNext(Platform::FailurePoint::AudioLock, DSERR_GENERIC);
  EXPECT_EQ(buffer->Lock(0, 4, &part, &bytes, nullptr, nullptr, 0), DSERR_GENERIC);
  EXPECT_EQ(buffer->Lock(0, 4, &part, &bytes, nullptr, nullptr, 0), DS_OK);

  uint32_t play = 0;
  Platform::FailNext(Platform::FailurePoint::AudioGetCurrentPosition, DSERR_GENERIC);
  // The write cursor is not wanted here, so null is passed for it.
  EXPECT_EQ(buffer->GetCurrentPosition(&play, nullptr), DSERR_GENERIC);
  Platform::FailNext(Platform::FailurePoint::AudioCooperativeLevel, DSERR_GENERIC);
  EXPECT_EQ(device_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DSERR_GENERIC);
  EXPECT_EQ(device_->SetCooperativeLevel(nullptr, DSSCL_PRIORITY), DS_OK);
}

// Runs without the fixture, since it needs control over whether DirectSoundCreate finds a device.
TEST(AudioDevice, AbsentDeviceAndSecondDeviceAreRefused) {
  Headless::ResetAudio();
  Headless::SetAudioDeviceAbsent(true);
  IDirectSound* device = reinterpret_cast<IDirectSound*>(1);
  EXPECT_EQ(DirectSoundCreate(&device), DSERR_NODRIVER);
  EXPECT_EQ(device, nullptr);
  EXPECT_FALSE(Platform::AudioDeviceExists());
  Headless::SetAudioDeviceAbsent(false);
  ASSERT_EQ(DirectSoundCreate(&device), DS_OK);
  IDirectSound* second = nullptr;
  // Only one device may exist at a time; the refused second create does not end the first.
  EXPECT_EQ(DirectSoundCreate(&second), DSERR_INVALIDCALL);
  EXPECT_TRUE(Platform::AudioDeviceExists());
  device->Release();
  EXPECT_FALSE(Platform::AudioDeviceExists());
  // With no device there is no output, so advancing gives no bytes at all.
  EXPECT_TRUE(Headless::AdvanceAudio(10).empty());
}

TEST(AudioDevice, SdlOutputOpensOnTheDummyDriverAndCloses) {
  Headless::ResetAudio();
  // SDL's dummy driver lets the output open without sound hardware.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  IDirectSound* device = nullptr;
  win::HRESULT created = 0;
  {
    // The SDL output factory is in place only while the device is created; the SetFormat below
    // still works after the backend's scope ends.
    const TestSupport::TestBackend sdl({.audio_output = &Audio::CreateSdlAudioOutput});
    created = DirectSoundCreate(&device);
  }
  ASSERT_EQ(created, DS_OK);
  DSBUFFERDESC desc{kBufferDescSize, DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
  IDirectSoundBuffer* primary = nullptr;
  ASSERT_EQ(device->CreateSoundBuffer(&desc, &primary), DS_OK);
  WAVEFORMATEX output = Pcm(2, 22050, 16);
  EXPECT_EQ(primary->SetFormat(&output), DS_OK);
  primary->Release();
  device->Release();
  EXPECT_FALSE(Platform::AudioDeviceExists());
}

// An output the test drives in place of a device's thread: it keeps the render function of its
// latest opening. When reopened, it first renders one late block of the previous opening, as a
// device's callback in progress does while the format changes.
struct HeldOutputState {
  Audio::RenderFunction render;
  WAVEFORMATEX format{};
  std::vector<uint8_t> late_block;
};
HeldOutputState g_held;

class HeldOutput : public Audio::AudioOutput {
 public:
  // The late block is sized by the old format's block size, since it is rendered with the old
  // function before the new one replaces it.
  bool Open(const WAVEFORMATEX& format, Audio::RenderFunction render) override {
    if (g_held.render) {
      constexpr uint32_t kLateFrames = 64;
      g_held.late_block = std::vector<uint8_t>(size_t{kLateFrames} * g_held.format.nBlockAlign, 0xEE);
      g_held.render(g_held.late_block.data(), kLateFrames);
    }
    g_held.render = std::move(render);
    g_held.format = format;
    return true;
  }
  // Clearing `render` keeps the next Open from rendering a late block for an output that was
  // closed.
  void Close() override { g_held.render = nullptr; }
};

std::unique_ptr<Audio::AudioOutput> MakeHeldOutput() { return std::make_unique<HeldOutput>(); }

class HeldOutputTest : public ::testing::Test {
 protected:
  // g_held is reset here and in TearDown, so no test sees a render function left over from
  // another.
  void SetUp() override {
    g_held = {};
    {
      const TestSupport::TestBackend held({.audio_output = &MakeHeldOutput});
      ASSERT_EQ(DirectSoundCreate(&device_), DS_OK);
    }
    DSBUFFERDESC desc{kBufferDescSize, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, 0, nullptr};
    ASSERT_EQ(device_->CreateSoundBuffer(&desc, &primary_), DS_OK);
  }
  void TearDown() override {
    for (IDirectSoundBuffer* buffer : buffers_) buffer->Release();
    primary_->Release();
    device_->Release();
    g_held = {};
  }

  // A 16-bit buffer of `frames` frames of `value` in every channel.
  IDirectSoundBuffer* FilledBuffer(uint32_t frames, int16_t value, const WAVEFORMATEX& format = Pcm(1, 22050, 16)) {
    DSBUFFERDESC desc{kBufferDescSize, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLFREQUENCY, frames * format.nBlockAlign, 0,
                      &format};
    IDirectSoundBuffer* buffer = nullptr;
    EXPECT_EQ(device_->CreateSoundBuffer(&desc, &buffer), DS_OK);
    buffers_.push_back(buffer);
    void* part = nullptr;
    uint32_t bytes = 0;
    EXPECT_EQ(buffer->Lock(0, 0, &part, &bytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    for (uint32_t i = 0; i < bytes / 2; ++i) std::memcpy(static_cast<uint8_t*>(part) + i * 2, &value, 2);
    EXPECT_EQ(buffer->Unlock(part, bytes, nullptr, 0), DS_OK);
    return buffer;
  }
  // The same, looping.
  IDirectSoundBuffer* PlayingBuffer(uint32_t frames, int16_t value, const WAVEFORMATEX& format = Pcm(1, 22050, 16)) {
    IDirectSoundBuffer* buffer = FilledBuffer(frames, value, format);
    EXPECT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    return buffer;
  }

  IDirectSound* device_ = nullptr;
  IDirectSoundBuffer* primary_ = nullptr;
  std::vector<IDirectSoundBuffer*> buffers_;
};

// The voice plays at 22,050 Hz, the output's rate, so it is not resampled. Going to 8-bit mono and
// then to stereo 16-bit, the 8-bit mono render is the late one: 64 frames × 1 byte = 64 bytes,
// each 128 + (1000 >> 8) = 131.
TEST_F(HeldOutputTest, BlockOfTheOutputsFormerFormatIsMixedInThatFormat) {
  PlayingBuffer(16, 1000);
  const WAVEFORMATEX mono8 = Pcm(1, 22050, 8);
  ASSERT_EQ(primary_->SetFormat(&mono8), DS_OK);
  const WAVEFORMATEX stereo16 = Pcm(2, 22050, 16);
  ASSERT_EQ(primary_->SetFormat(&stereo16), DS_OK);
  // The late block of the 8-bit mono opening holds 8-bit mono frames, and no more.
  ASSERT_EQ(g_held.late_block.size(), 64u);
  for (uint8_t value : g_held.late_block) EXPECT_EQ(value, 128 + (1000 >> 8));
}

TEST_F(HeldOutputTest, GameCallsRunBesideTheMixOnTheOutputsThread) {
  constexpr uint32_t kFrames = 512;
  IDirectSoundBuffer* buffer = PlayingBuffer(kFrames, 0);
  // A copy is taken before the thread starts, so the thread keeps calling the same function
  // however g_held changes.
  const Audio::RenderFunction render = g_held.render;
  std::atomic<bool> done{false};
  std::atomic<uint32_t> blocks{0};
  std::thread output_thread([&] {
    std::vector<uint8_t> block(size_t{256} * g_held.format.nBlockAlign);
    for (; !done.load(); ++blocks) render(block.data(), 256);
  });
  // Until both sides have run a while, whichever is faster.
  for (uint32_t round = 0; round < 300 || blocks.load() < 300; ++round) {
    uint32_t play = 0, write = 0;
    ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
    void *part1 = nullptr, *part2 = nullptr;
    uint32_t bytes1 = 0, bytes2 = 0;
    // The game writes at the write cursor while the thread mixes the same buffer.
    ASSERT_EQ(buffer->Lock(write, 256, &part1, &bytes1, &part2, &bytes2, 0), DS_OK);
    std::memset(part1, static_cast<int>(round), bytes1);
    if (part2) std::memset(part2, static_cast<int>(round), bytes2);
    ASSERT_EQ(buffer->Unlock(part1, bytes1, part2, bytes2), DS_OK);
    // The volume steps through 0 to −999, which is always a valid range.
    ASSERT_EQ(buffer->SetVolume(-static_cast<int32_t>(round % 1000)), DS_OK);
    if (round % 50 == 0) {
      // round % 512 × 2 is always a frame start inside the 1,024-byte buffer.
      ASSERT_EQ(buffer->SetCurrentPosition(round % kFrames * 2), DS_OK);
    }
    if (round % 70 == 0) {
      buffer->Stop();
      ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    }
  }
  done = true;
  output_thread.join();
  uint32_t play = 0, status = 0;
  ASSERT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
  // After all the moving and restarting, the cursor is still inside the buffer and the buffer is
  // still looping.
  EXPECT_LT(play, kFrames * 2);
  buffer->GetStatus(&status);
  EXPECT_EQ(status, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING);
}

TEST_F(HeldOutputTest, OutputsThreadAllocatesNothingWhateverTheGameChanges) {
  // Each change of the game, then blocks of several sizes (one longer than the mixer's) on a thread
  // of their own, as an output's thread asks for them: that thread allocates nothing, and every
  // playing voice is in the mix (each a constant of its own, so the sum tells them apart).
  IDirectSoundBuffer* slow = nullptr;
  IDirectSoundBuffer* stereo = nullptr;
  IDirectSoundBuffer* waiting = nullptr;
  struct Step {
    const char* change;
    std::function<void()> make;
    int level;
  };
  // Each level is the sum of the voices playing: 500 + 1,000 = 1,500. A change of rate changes no
  // level. The waiting buffer adds 2,000 for 3,500, and the new stereo buffer adds 4,000 for
  // 7,500. Reopening the output changes no voice.
  const Step steps[] = {
      {"two voices played",
       [&] {
         slow = PlayingBuffer(2205, 500);
         stereo = FilledBuffer(4410, 1000, Pcm(2, 44100, 16));
         waiting = FilledBuffer(1000, 2000, Pcm(1, 11025, 16));
         ASSERT_EQ(stereo->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
       },
       1500},
      {"both sped up to four times their rate",
       [&] {
         ASSERT_EQ(slow->SetFrequency(4 * 22050), DS_OK);
         ASSERT_EQ(stereo->SetFrequency(4 * 44100), DS_OK);
       },
       1500},
      {"another voice played", [&] { ASSERT_EQ(waiting->Play(0, 0, DSBPLAY_LOOPING), DS_OK); }, 3500},
      {"a new buffer played, four times faster",
       [&] { ASSERT_EQ(PlayingBuffer(4800, 4000, Pcm(2, 48000, 16))->SetFrequency(4 * 48000), DS_OK); }, 7500},
      {"the output reopened at half its rate",
       [&] {
         const WAVEFORMATEX half = Pcm(2, 11025, 16);
         ASSERT_EQ(primary_->SetFormat(&half), DS_OK);
       },
       7500},
  };
  constexpr uint32_t kBlocks[] = {64, 1024, 3000};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    step.make();
    // This is read after step.make, because the last step reopens the output with another frame
    // size.
    const uint32_t frame_bytes = g_held.format.nBlockAlign;
    std::vector<std::vector<uint8_t>> blocks;
    // The blocks are allocated here, before the thread starts, so the count covers only the
    // rendering.
    for (uint32_t frames : kBlocks) blocks.emplace_back(size_t{frames} * frame_bytes);
    // Starts at −1 so that a thread which never stored a count fails the check.
    long allocations = -1;
    std::thread output_thread([&] {
      const FailingNew::Counter counter;
      for (std::vector<uint8_t>& block : blocks)
        g_held.render(block.data(), static_cast<uint32_t>(block.size() / frame_bytes));
      allocations = counter.Allocations();
    });
    output_thread.join();
    // The join before this line makes the thread's write to `allocations` visible here.
    EXPECT_EQ(allocations, 0);
    for (const std::vector<uint8_t>& block : blocks) {
      // The last two 16-bit samples of each block show the level reached at its end. The tolerance
      // is 1% plus 2, so ±77 at 7,500.
      const size_t last = block.size() / 2 - 2;
      EXPECT_NEAR(Sample(block, last), step.level, step.level / 100 + 2);
      EXPECT_NEAR(Sample(block, last + 1), step.level, step.level / 100 + 2);
    }
  }
}

TEST(AudioDevice, SdlOutputKeepsAFailedMixForTheMessagePump) {
  Headless::ResetAudio();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::unique_ptr<Audio::AudioOutput> output = Audio::CreateSdlAudioOutput();
  std::promise<void> failed;
  std::atomic<bool> once{false};
  ASSERT_TRUE(output->Open(Pcm(2, 22050, 16), [&](uint8_t*, uint32_t) {
    // Only the first call fails. Later calls return at once, which also keeps set_value from
    // running twice.
    if (once.exchange(true)) return;
    // The promise is set before the throw; a throw first would skip it, and the wait below would
    // run out.
    failed.set_value();
    throw std::runtime_error("mix failed");
  }));
  // The dummy driver calls the render function from its own thread; this waits up to 30 s for the
  // first call.
  ASSERT_EQ(failed.get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready);
  output->Close();  // the callback in progress has kept its exception once this returns
  win::MSG msg{};
  // The exception kept from the output's thread comes out on the thread that pumps messages, at
  // its next PeekMessageW.
  EXPECT_THROW(win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE), std::runtime_error);
  EXPECT_EQ(win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE), 0);  // rethrown once
}

}  // namespace
