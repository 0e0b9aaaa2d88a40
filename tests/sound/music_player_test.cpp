// The music player and the music switch of the start-up record: no music performance exists
// here, so the player fails at its first step and sound goes on without music.
#include <gtest/gtest.h>

#include "platform/audio/audio_music.h"
#include "platform/headless/pulled_audio.h"
#include "sound/music_player.h"
#include "sound_test_util.h"

using namespace SoundTest;

namespace {

TEST(MusicPlayer, InitFailsAtCreatingThePerformance) {
  Platform::IDirectMusicPerformance* performance = reinterpret_cast<Platform::IDirectMusicPerformance*>(1);
  EXPECT_EQ(Platform::CreateMusicPerformance(&performance), Platform::REGDB_E_CLASSNOTREG);
  EXPECT_EQ(performance, nullptr);
  Platform::IDirectMusicLoader* loader = reinterpret_cast<Platform::IDirectMusicLoader*>(1);
  EXPECT_EQ(Platform::CreateMusicLoader(&loader), Platform::REGDB_E_CLASSNOTREG);
  EXPECT_EQ(loader, nullptr);

  CMusicPlayer player;
  int code = -1;
  try {
    player.Init(nullptr, nullptr);
  } catch (int raised) {
    code = raised;
  }
  EXPECT_EQ(code, CMusicPlayer::kCreateFailed);
  // Stopping and releasing a player that holds nothing is harmless, also twice.
  EXPECT_EQ(player.StopAll(), 1);
  EXPECT_EQ(player.ReleaseAll(), 1);
  EXPECT_EQ(player.ReleaseAll(), 1);
}

class MusicSwitchTest : public SoundEngineTest, public ::testing::WithParamInterface<int32_t> {
 protected:
  void SetUp() override {}  // each test starts the engine with its own record
};

TEST_P(MusicSwitchTest, SoundStaysOnWithoutMusicPlayer) {
  Platform::Headless::ResetAudio();
  SoundInitParam param{1, 8000, 2, 16, Platform::DSSCL_PRIORITY, 0, GetParam()};
  testing::internal::CaptureStderr();
  ASSERT_EQ(InitSound(nullptr, &param), win::S_OK);
  const std::string debug = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(IsSoundEnabled());
  EXPECT_FALSE(IsMusicEnabled());
  EXPECT_EQ(GetMusicPlayer(), nullptr);
  EXPECT_EQ(debug.find("Music player not started (0)") != std::string::npos, GetParam() != 0) << debug;
  // Streams play as without the switch.
  const std::u16string file = m_folder.WriteFile("bgm.ogg", EncodeOgg(1, 8000, 4000));
  int id = PlayOggStream(nullptr, file.c_str(), -1, 1, 4096, 0, 0);
  ASSERT_GE(id, 0);
  EXPECT_TRUE(IsSoundPlaying(id));
  StopSound(id);
  ShutdownSound();
  EXPECT_FALSE(IsSoundEnabled());
  EXPECT_FALSE(Platform::AudioDeviceExists());
}

INSTANTIATE_TEST_SUITE_P(WithAndWithout, MusicSwitchTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return info.param == 0 ? "MusicNotAsked" : "MusicAsked";
                         });

}  // namespace
