// The ending pictures: fade levels and waits in virtual time, clicks during a fade and during a wait,
// the music's fade in 40 steps (silent music stays silent), no fade without music, nothing for a count
// of 0, and a request that removes the picture.
#include "script/screens/ending.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "dxdraw/picture/picture_fixtures.h"
#include "dxdraw/surface/sprite.h"
#include "platform/audio/audio_device.h"
#include "platform/system/clock.h"
#include "script/base/frame.h"
#include "script/base/game_config.h"
#include "script/base/options.h"
#include "script/present/sound_presenters.h"
#include "script/story/game_fixture.h"
#include "script/story/story_hooks.h"
#include "sound/sound_engine.h"
#include "textscript/script_exception.h"

namespace {

// One frame is 100 ms here: a wait of 5 s takes 50 frames, one of 20 s 200, a music step one frame.
constexpr uint32_t kStepMs = 100;
constexpr int kShortWaitFrames = 5000 / kStepMs;
constexpr int kLastWaitFrames = 20000 / kStepMs;
constexpr int kMusicSteps = 40;
constexpr int32_t kNoSprite = -1;

std::vector<int32_t> FadeInLevels() {
  std::vector<int32_t> levels;
  for (int32_t level = 0; level < 255; level += 16) levels.push_back(level);
  levels.push_back(255);
  return levels;
}

std::vector<int32_t> FadeOutLevels() {
  std::vector<int32_t> levels;
  for (int32_t level = 255; level > 0; level -= 16) levels.push_back(level);
  levels.push_back(0);
  return levels;
}

// What the frames see of one picture: its fade-in, `wait_frames` frames at full level, its fade-out.
std::vector<int32_t> PictureLevels(int wait_frames) {
  std::vector<int32_t> levels = FadeInLevels();
  levels.insert(levels.end(), wait_frames, 255);
  const std::vector<int32_t> out = FadeOutLevels();
  levels.insert(levels.end(), out.begin(), out.end());
  return levels;
}

class EndingTest : public GameTest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (HasFatalFailure()) return;
    for (int number = 1; number <= 3; ++number) {
      const DxDrawTest::Bytes grey(8 * 8, static_cast<uint8_t>(number * 0x20));
      scripts.WriteFile("ed0" + std::to_string(number) + ".png",
                        DxDrawTest::MakePng(DxDrawTest::PngSpec(8, 8, 8, PNG_COLOR_TYPE_GRAY, grey)));
    }
    SetFrameStep(kStepMs);
  }

  // The ending sprite's level in every frame.
  void RecordLevels(std::vector<int32_t>* levels) {
    EachFrame([this, levels] {
      auto* sprite = dynamic_cast<DxDraw::DxSprite*>(screen->GetLastChild());
      levels->push_back(sprite ? sprite->BltParam().nLevel : kNoSprite);
    });
  }

  // The music channel's volume in hundredths of a decibel; nullopt while it is silent.
  static std::optional<int32_t> MusicVolume() {
    SoundLockGuard lock;
    const int id = GetSoundChannelId(kMusicChannel);
    SoundChannel* channel = GetSoundChannel(kMusicChannel);
    if (id < 0 || !channel || !channel->buffer) return std::nullopt;
    int32_t volume = 0;
    channel->buffer->GetVolume(&volume);
    return volume;
  }
};

TEST_F(EndingTest, LevelsAndWaitsInVirtualTime) {
  g_SystemConfig.nEndingCount = 2;
  std::vector<int32_t> levels;
  RecordLevels(&levels);
  const uint32_t start = Platform::GetMilliseconds();
  InstallEndingPictures();
  g_StoryHooks.ShowEnding();  // the story's way in
  std::vector<int32_t> expected = PictureLevels(kShortWaitFrames);
  const std::vector<int32_t> last = PictureLevels(kLastWaitFrames);
  expected.insert(expected.end(), last.begin(), last.end());
  // No music plays: the sequence ends with the last fade-out.
  EXPECT_EQ(levels, expected);
  EXPECT_EQ(Platform::GetMilliseconds() - start, expected.size() * kStepMs);
  ExpectNothingLeftBehind();
}

TEST_F(EndingTest, ClickDuringTheFadeInDoesNotShortenIt) {
  struct Case {
    const char* what;
    std::vector<int> clicks;  // frames of the presses
    int wait_frames;
  };
  const int fade = static_cast<int>(FadeInLevels().size());
  const Case cases[] = {
      {"during the fade-in only: the whole wait", {3}, kLastWaitFrames},
      {"again in the wait's 10th frame: the wait ends there", {3, fade + 10}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_SystemConfig.nEndingCount = 1;
    std::vector<int32_t> levels;
    RecordLevels(&levels);
    for (int frame : c.clicks) Click(frame, FrameTest::kLeftButton, frame + 1);
    ShowEnding();
    ClearWatches();
    EXPECT_EQ(levels, PictureLevels(c.wait_frames));
  }
}

TEST_F(EndingTest, MusicFadesOutInFortyStepsThenStops) {
  struct Case {
    const char* what;
    uint8_t enable_bgm;
    float start;  // the music's level on the 0 to 255 scale
  };
  const Case cases[] = {
      {"music on at 100 %", 1, 25.0f},
      {"music switched off stays silent", 0, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_Options.bEnableBgm = c.enable_bgm;
    g_Options.nBgmVolume = 100;
    PlayBgmOrVoice(kMusicChannel, u"town", false);
    ASSERT_TRUE(MusicVolume());
    g_SystemConfig.nEndingCount = 1;
    std::vector<std::optional<int32_t>> volumes;
    EachFrame([&] { volumes.push_back(MusicVolume()); });
    Click(20, FrameTest::kLeftButton, 21);  // ends the wait early
    ShowEnding();
    ClearWatches();

    // Each frame of the music's fade sees the step before it: the start, then 39 steps; the 40th
    // comes after the last frame and the music stops with it.
    std::vector<std::optional<int32_t>> expected(volumes.size() - kMusicSteps,
                                                 SoundVolumeToDecibels(static_cast<int32_t>(c.start)));
    float level = c.start;
    expected.push_back(SoundVolumeToDecibels(static_cast<int32_t>(level)));
    for (int step = 1; step < kMusicSteps; ++step) {
      level = std::max(0.0f, level - c.start / kMusicSteps);
      expected.push_back(SoundVolumeToDecibels(static_cast<int32_t>(level)));
    }
    EXPECT_EQ(volumes, expected);
    EXPECT_EQ(volumes.size(), PictureLevels(3).size() + kMusicSteps) << "the click in the wait's 3rd frame";
    EXPECT_FALSE(MusicVolume()) << "stopped after the 40th step";
    if (c.enable_bgm == 0) {
      for (const std::optional<int32_t>& volume : volumes) EXPECT_EQ(volume, -10000) << "never audible";
    }
  }
}

TEST_F(EndingTest, CountZeroShowsNothingAndKeepsTheMusic) {
  g_SystemConfig.nEndingCount = 0;
  PlayBgmOrVoice(kMusicChannel, u"town", false);
  const std::optional<int32_t> volume = MusicVolume();
  const int frames = FramesRun();
  ShowEnding();
  EXPECT_EQ(FramesRun(), frames);
  EXPECT_EQ(MusicVolume(), volume);
  EXPECT_EQ(screen->GetFirstChild(), nullptr);
}

TEST_F(EndingTest, RequestRemovesThePictureAndPassesOn) {
  g_SystemConfig.nEndingCount = 2;
  int frame = 0;
  EachFrame([&] {
    if (++frame == 30) g_nRequest = kRequestTitle;
  });
  ExpectScriptRequest(kScriptExceptionTitle, [] { ShowEnding(); });
  ClearWatches();
  ExpectNothingLeftBehind();
}

}  // namespace
