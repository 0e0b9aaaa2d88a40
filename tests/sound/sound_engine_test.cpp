// The engine on the headless audio device: start-up and its failures, volumes, play ids, the
// id-based queries and static sounds.
#include <gtest/gtest.h>

#include "platform/headless/message_box_script.h"
#include "platform/headless/pulled_audio.h"
#include "platform/system/injected_failure.h"
#include "sound/static_sound.h"
#include "sound_test_util.h"
#include "support/test_main.h"

using namespace SoundTest;

namespace {

// Inputs at or below 0 give -10000, and inputs at or above 255 give 0; the listed values fit 1000
// × log10(v / 255) cut toward zero, so 128 gives −299.4 → −299.
TEST(SoundVolume, HundredthsOfADecibelFromTheByteScale) {
  const struct {
    int32_t volume, expected;
  } cases[] = {{-5, -10000}, {0, -10000}, {1, -2406}, {128, -299}, {254, -1}, {255, 0}, {300, 0}};
  for (const auto& c : cases) EXPECT_EQ(SoundVolumeToDecibels(c.volume), c.expected) << c.volume;
}

// The id after 0x7FFFFFFF is 0, not a negative number; ResetProgramState puts the counter back for
// later tests.
TEST(SoundPlayIds, CountUpAndWrapToZeroAfterTheLargest) {
  SetNextSoundPlayId(0x7FFFFFFE);
  EXPECT_EQ(NewSoundPlayId(), 0x7FFFFFFE);
  EXPECT_EQ(NewSoundPlayId(), 0x7FFFFFFF);
  EXPECT_EQ(NewSoundPlayId(), 0);
  EXPECT_EQ(NewSoundPlayId(), 1);
  TestSupport::ResetProgramState();
}

// Sound is switched off in the record while a device is present, then switched on with no device;
// both cases return S_OK, and the calls after that must do nothing.
TEST(SoundStartUp, DisabledOrWithoutDeviceRunsSilent) {
  for (bool absent : {false, true}) {
    Platform::Headless::ResetAudio();
    Platform::Headless::SetAudioDeviceAbsent(absent);
    SoundInitParam param{absent ? 1 : 0, 44100, 2, 16, 2, 0, 0};
    EXPECT_EQ(InitSound(nullptr, &param), win::S_OK);
    EXPECT_FALSE(IsSoundEnabled());
    EXPECT_FALSE(Platform::AudioDeviceExists());
    EXPECT_EQ(PlayOggStream(nullptr, u"missing.ogg", -1, 0, 4096, 0, 0), -1);
    EXPECT_EQ(LoadStaticSound(0, nullptr, 0), 0);
    SetMasterVolume(-100);  // nothing to change
    ShutdownSound();
  }
  // Resets the headless device after the last case, which left it absent.
  Platform::Headless::ResetAudio();
}

// Each case fails one start-up step with E_FAIL, whose value 80004005 the box text shows after the
// step's name; InitSound returns that result, and exactly one box appears.
TEST(SoundStartUp, FailedStepShowsItsBoxAndReturnsTheResult) {
  const struct {
    Platform::FailurePoint step;
    const char16_t* text;
  } cases[] = {
      {Platform::FailurePoint::AudioCooperativeLevel, u"SetCooperativeLevel(80004005)"},
      {Platform::FailurePoint::AudioCreatePrimaryBuffer, u"CreatePrimaryBuffer(80004005)"},
      {Platform::FailurePoint::AudioSetFormat, u"SetPrimaryFormat(80004005)"},
  };
  for (const auto& c : cases) {
    Platform::Headless::ResetAudio();
    Platform::Headless::ResetMessageBoxes();
    Platform::FailNext(c.step, win::E_FAIL);
    SoundInitParam param{1, 44100, 2, 16, 2, 0, 0};
    EXPECT_EQ(InitSound(nullptr, &param), win::E_FAIL);
    EXPECT_FALSE(IsSoundEnabled());
    EXPECT_FALSE(Platform::AudioDeviceExists());  // the device is released again
    auto boxes = Platform::Headless::MessageBoxTranscript();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"DirectSound");
    EXPECT_EQ(boxes[0].text, c.text);
    ShutdownSound();
  }
  Platform::Headless::ResetAudio();
}

TEST_F(SoundEngineTest, StartsEnabledWithThePrimaryFormatAndMasterVolume) {
  EXPECT_TRUE(IsSoundEnabled());
  EXPECT_TRUE(Platform::AudioDeviceExists());
  std::vector<uint8_t> out = Platform::Headless::AdvanceAudio(10);
  // 10 frames of 16-bit stereo are 10 × 2 × 2 = 40 bytes, and they are silent while nothing plays.
  EXPECT_EQ(out.size(), 40u);  // 16-bit stereo
  EXPECT_TRUE(AllZero(out));
  SetMasterVolume(SoundVolumeToDecibels(127));
  // 127 on the byte scale is −302 hundredths of a decibel, which the master volume reports back
  // unchanged.
  EXPECT_EQ(GetMasterVolume(), -302);
  SetMasterVolume(SoundVolumeToDecibels(255));
  EXPECT_EQ(GetMasterVolume(), 0);
  for (int channel = 0; channel < kSoundChannelCount; ++channel) {
    EXPECT_EQ(GetSoundChannelId(channel), -1);
    EXPECT_EQ(GetSoundChannel(channel)->index, channel);
  }
}

TEST_F(SoundEngineTest, QueriesOfNoSoundReportNothingPlaying) {
  // -1, 0 and 12345 name no playing sound, so every query returns 0 and stopping does nothing.
  for (int id : {-1, 0, 12345}) {
    EXPECT_EQ(IsSoundPlaying(id), 0) << id;
    EXPECT_EQ(GetSoundState(id), 0) << id;
    EXPECT_EQ(SetSoundVolume(id, 0), 0) << id;
    StopSound(id);
  }
  for (int channel : {-1, 4, -2, 1000}) {
    EXPECT_EQ(GetSoundChannelId(channel), -1) << channel;
    StopSoundChannel(channel);
  }
}

TEST_F(SoundEngineTest, StaticSoundIsLoadedAndRefilledAfterLoss) {
  const std::vector<uint8_t> samples = {1, 2, 3, 4, 5, 6, 7, 8};
  // The two MakeWave calls build equal bytes, so the size matches the data; the first temporary
  // lives until the call returns.
  ASSERT_EQ(LoadStaticSound(0, MakeWave(2, 22050, 16, samples).data(), MakeWave(2, 22050, 16, samples).size()), 1);
  Platform::IDirectSoundBuffer* buffer = GetStaticSoundBuffer(0);
  ASSERT_NE(buffer, nullptr);
  // Locks the first 8 bytes, copies what Lock hands out, and unlocks; a failed Lock, as on a lost
  // buffer, gives an empty copy.
  auto contents = [&] {
    void* part = nullptr;
    uint32_t bytes = 0;
    std::vector<uint8_t> copy;
    if (win::SUCCEEDED(buffer->Lock(0, 8, &part, &bytes, nullptr, nullptr, 0))) {
      copy.assign(static_cast<uint8_t*>(part), static_cast<uint8_t*>(part) + bytes);
      buffer->Unlock(part, bytes, nullptr, 0);
    }
    return copy;
  };
  EXPECT_EQ(contents(), samples);
  Platform::LoseAudioBuffers();
  EXPECT_TRUE(contents().empty());
  // One service pass refills the lost buffer with the sound's samples.
  RunSoundServicePass();
  EXPECT_EQ(contents(), samples);

  // A new image in the same slot replaces the old buffer.
  ASSERT_EQ(LoadStaticSound(0, MakeWave(1, 8000, 8, {9, 9, 9, 9}).data(), 48), 1);
  EXPECT_NE(GetStaticSoundBuffer(0), nullptr);
  // Only one buffer stays alive, so the old buffer was released when the slot was loaded again.
  EXPECT_EQ(Platform::LiveAudioBuffers(), 1);
}

TEST_F(SoundEngineTest, StaticSoundOutsideTheSlotsIsRefused) {
  std::vector<uint8_t> wave = MakeWave(1, 8000, 8, {1, 2, 3, 4});
  // Slots below 0 or from kStaticSoundSlots up are refused with 0, and the last slot,
  // kStaticSoundSlots − 1, is accepted.
  for (int slot : {-1, kStaticSoundSlots, 100000}) EXPECT_EQ(LoadStaticSound(slot, wave.data(), wave.size()), 0);
  EXPECT_EQ(LoadStaticSound(kStaticSoundSlots - 1, wave.data(), wave.size()), 1);
  EXPECT_NE(GetStaticSoundBuffer(kStaticSoundSlots - 1), nullptr);
}

TEST_F(SoundEngineTest, UnreadableWaveLeavesTheSlotEmptyWithDebugText) {
  std::vector<uint8_t> wave = MakeWave(1, 8000, 8, {1, 2, 3, 4}, 12);
  testing::internal::CaptureStderr();
  // LoadStaticSound returns 1 even when the wave cannot be parsed, so only the empty slot and the
  // debug text show the failure.
  EXPECT_EQ(LoadStaticSound(3, wave.data(), wave.size()), 1);
  std::string text = testing::internal::GetCapturedStderr();
  EXPECT_EQ(GetStaticSoundBuffer(3), nullptr);
  EXPECT_NE(text.find("Could not parse wave resource!"), std::string::npos) << text;

  // A failed Lock while filling leaves slot 4 empty, and no audio buffer stays alive from the
  // attempt.
  Platform::FailNext(Platform::FailurePoint::AudioLock, Platform::DSERR_GENERIC);
  wave = MakeWave(1, 8000, 8, {1, 2, 3, 4});
  testing::internal::CaptureStderr();
  LoadStaticSound(4, wave.data(), wave.size());
  text = testing::internal::GetCapturedStderr();
  EXPECT_EQ(GetStaticSoundBuffer(4), nullptr);
  EXPECT_NE(text.find("Could not fill sound buffer!"), std::string::npos) << text;
  EXPECT_EQ(Platform::LiveAudioBuffers(), 0);
}

}  // namespace
