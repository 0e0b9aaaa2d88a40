// The mixer's rules for a block, step by step with no thread: the block mixes the voices as it took
// them, and the game's changes between its taking and its return win over it, as if they came just
// after the block.
#include <gtest/gtest.h>

#include <functional>

#include "platform/mixer_harness.h"

namespace {

using namespace mixer_harness;

// The game's changes as the device makes them under its lock.
void SetCursor(Voice& voice, uint32_t frame) {
  voice.frame = frame;
  voice.phase = 0;
  ++voice.cursor_changes;
}
void Play(Voice& voice, bool looping) {
  voice.playing = true;
  voice.looping = looping;
  ++voice.playing_changes;
}
void Stop(Voice& voice) {
  voice.playing = false;
  ++voice.playing_changes;
}

// 1000 frames rising by 10 from 1000: a frame's value shows where the cursor is.
std::vector<int16_t> Ramp() {
  std::vector<int16_t> samples(1000);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(1000 + 10 * i);
  return samples;
}

TEST(AudioMixer, GameChangesDuringABlockWinOverTheMix) {
  constexpr uint32_t kBlock = 100;
  // `change` runs between the block's taking and its return, on the voice, the device's list of
  // voices and a buffer the game may make meanwhile; it names the voice whose state is then
  // checked: its cursor and whether it plays after the block, the first sample of the next block
  // and the cursor after that one.
  struct Row {
    const char* change;
    bool looping;
    uint32_t start;
    std::function<Voice*(Voice&, std::vector<Voice*>&, Voice&)> change_during;
    uint32_t frame;
    bool playing;
    int16_t next_sample;
    uint32_t frame_after_next;
  };
  auto same = [](Voice& voice, std::vector<Voice*>&, Voice&) { return &voice; };
  const Row rows[] = {
      {"nothing", true, 0, same, 100, true, 2000, 200},
      {"cursor set", true, 0,
       [](Voice& voice, std::vector<Voice*>&, Voice&) {
         SetCursor(voice, 500);
         return &voice;
       },
       500, true, 6000, 600},
      {"stopped", true, 0,
       [](Voice& voice, std::vector<Voice*>&, Voice&) {
         Stop(voice);
         return &voice;
       },
       100, false, 0, 100},
      {"stopped and played again", true, 0,
       [](Voice& voice, std::vector<Voice*>&, Voice&) {
         Stop(voice);
         Play(voice, true);
         return &voice;
       },
       100, true, 2000, 200},
      {"volume lowered by 6 dB", true, 0,
       [](Voice& voice, std::vector<Voice*>&, Voice&) {
         voice.volume = -600;
         return &voice;
       },
       100, true, 1002, 200},
      {"rate halved", true, 0,
       [](Voice& voice, std::vector<Voice*>&, Voice&) {
         voice.frequency = 11025;
         return &voice;
       },
       100, true, 2000, 150},
      {"samples rewritten", true, 0,
       [](Voice& voice, std::vector<Voice*>&, Voice&) {
         std::fill(voice.samples.begin(), voice.samples.end(), uint8_t{0});
         return &voice;
       },
       100, true, 0, 200},
      {"lost", true, 0,
       [](Voice& voice, std::vector<Voice*>&, Voice&) {
         voice.lost = true;
         return &voice;
       },
       100, true, 0, 100},
      {"released", true, 0,
       [](Voice& voice, std::vector<Voice*>& voices, Voice&) {
         voices.clear();
         return &voice;
       },
       0, true, 0, 0},
      {"released, and another buffer played in its place", true, 0,
       [](Voice&, std::vector<Voice*>& voices, Voice& newcomer) {
         voices = {&newcomer};
         return &newcomer;
       },
       0, true, 7, 100},
      {"nothing while a sound played once ends", false, 950, same, 0, false, 0, 0},
      {"played again from the start while it ends", false, 950,
       [](Voice& voice, std::vector<Voice*>&, Voice&) {
         SetCursor(voice, 0);
         Play(voice, false);
         return &voice;
       },
       0, true, 1000, 100},
      {"cursor set while it ends", false, 950,
       [](Voice& voice, std::vector<Voice*>&, Voice&) {
         SetCursor(voice, 200);
         return &voice;
       },
       200, false, 0, 200},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.change);
    auto make = [&] {
      Voice voice = VoiceOf(Ramp(), 1, 22050, row.looping, 1);
      voice.frame = row.start;
      return voice;
    };
    // The block as it is without the change.
    Voice unchanged = make();
    const std::vector<uint8_t> expected_block = BlockDriver(Pcm(2, 22050)).Block({&unchanged}, kBlock);

    Voice voice = make();
    Voice newcomer = VoiceOf(std::vector<int16_t>(1000, 7), 1, 22050, true, 2);
    std::vector<Voice*> voices{&voice};
    BlockDriver driver(Pcm(2, 22050));
    driver.Take(voices, kBlock);
    Voice* checked = row.change_during(voice, voices, newcomer);
    EXPECT_EQ(driver.MixAndReturn(voices), expected_block);
    EXPECT_EQ(checked->frame, row.frame);
    EXPECT_EQ(checked->playing, row.playing);

    const std::vector<uint8_t> next = driver.Block(voices, kBlock);
    EXPECT_NEAR(SampleAt(next, 0), row.next_sample, 1);
    EXPECT_EQ(checked->frame, row.frame_after_next);
  }
}

TEST(AudioMixer, VoiceTheBuffersWereNotReservedForIsLeftOutRatherThanReadPastThem) {
  // The device reserves before a change reaches a block; a voice made faster behind its back does
  // not fit, and the block mixes the other alone and leaves its cursor.
  Voice kept = VoiceOf(std::vector<int16_t>(2000, 1000), 1, 22050, true, 1);
  Voice faster = VoiceOf(std::vector<int16_t>(2000, 2000), 1, 22050, true, 2);
  const std::vector<Voice*> voices{&kept, &faster};
  const WAVEFORMATEX output = Pcm(2, 22050);
  constexpr uint32_t kFrames = Platform::Audio::Mixer::kMaxBlockFrames;
  Platform::Audio::Mixer mixer;
  mixer.Reserve(voices, output.nSamplesPerSec);
  faster.frequency = 8 * 22050;
  mixer.Take(voices, output, 0, kFrames);
  std::vector<uint8_t> block(size_t{kFrames} * output.nBlockAlign);
  mixer.Mix(block.data());
  mixer.Return(voices);
  EXPECT_EQ(SampleAt(block, 0), 1000);
  EXPECT_EQ(SampleAt(block, block.size() / 2 - 1), 1000);
  EXPECT_EQ(kept.frame, kFrames);
  EXPECT_EQ(faster.frame, 0u);
  EXPECT_TRUE(faster.playing);
}

}  // namespace
