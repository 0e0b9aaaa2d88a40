// Sound presenters: volumes from the options, the same music going on, voices dropped while skipping,
// effects, the channel records, and real Ogg streams reaching the headless mix.
#include "script/present/sound_presenters.h"

#include <gtest/gtest.h>

#include <functional>

#include "lib/act.h"
#include "script/base/frame.h"
#include "script/base/frame_fixture.h"
#include "script/base/game_data.h"
#include "script/base/input_map.h"
#include "script/base/options.h"
#include "script/base/story_state.h"

namespace {

using FrameTest::SoundFrameFixture;

class SoundPresentersTest : public SoundFrameFixture {
 protected:
  void SetUp() override {
    SoundFrameFixture::SetUp();
    WriteSound("bgm/town.ogg", Tone(3000));
    WriteSound("bgm/sea.ogg", Tone(3000));
    WriteSound("voice/v001.ogg", Tone(500));
    WriteSound("se/bell.ogg", Tone(300));
  }

  static void RunFrames(int count) {
    for (int i = 0; i < count; ++i) YieldFrame();
  }
};

TEST_F(SoundPresentersTest, ChannelVolumesFromTheOptions) {
  struct Case {
    uint8_t percent;
    uint8_t enabled;
    int32_t music;  // also the effects
    int32_t voice;
  };
  const Case cases[] = {
      {100, 1, 25, 255}, {50, 1, 12, 127}, {4, 1, 1, 10}, {3, 1, 0, 7}, {0, 1, 0, 0}, {100, 0, 0, 0},
  };
  for (const Case& c : cases) {
    g_Options.nBgmVolume = g_Options.nSeVolume = g_Options.nVoiceVolume = c.percent;
    g_Options.bEnableBgm = g_Options.bEnableSe = g_Options.bEnableVoice = c.enabled;
    EXPECT_EQ(ChannelVolumeFromOptions(kMusicChannel), c.music) << int(c.percent);
    EXPECT_EQ(ChannelVolumeFromOptions(kEffectChannel1), c.music) << int(c.percent);
    EXPECT_EQ(ChannelVolumeFromOptions(kEffectChannel2), c.music) << int(c.percent);
    EXPECT_EQ(ChannelVolumeFromOptions(kVoiceChannel), c.voice) << int(c.percent);
  }
}

TEST_F(SoundPresentersTest, MusicLoopsAtItsVolumeAndTheSameMusicGoesOn) {
  g_Options.nBgmVolume = 100;
  PlayBgmOrVoice(kMusicChannel, u"town", false);
  const int first = GetSoundChannelId(kMusicChannel);
  ASSERT_GE(first, 0);
  EXPECT_EQ(g_SoundChannelRecords[kMusicChannel].volume, 25u);
  EXPECT_EQ(g_SoundChannelRecords[kMusicChannel].name, u"town");
  {
    SoundLockGuard lock;
    EXPECT_NE(GetSoundChannel(kMusicChannel)->flags & kChannelLoop, 0u);
  }
  RunFrames(5);
  PlayBgmOrVoice(kMusicChannel, u"TOWN", false);  // the name without regard to case
  EXPECT_EQ(GetSoundChannelId(kMusicChannel), first);
  PlayBgmOrVoice(kMusicChannel, u"sea", false);
  EXPECT_NE(GetSoundChannelId(kMusicChannel), first);
  EXPECT_GE(GetSoundChannelId(kMusicChannel), 0);
  EXPECT_EQ(g_SoundChannelRecords[kMusicChannel].name, u"sea");
  // Emptied names restart even the music that plays.
  const int sea = GetSoundChannelId(kMusicChannel);
  ClearSoundChannelNames();
  PlayBgmOrVoice(kMusicChannel, u"sea", false);
  EXPECT_NE(GetSoundChannelId(kMusicChannel), sea);
}

TEST_F(SoundPresentersTest, LongNamesAreKeptWhole) {
  const std::u16string name = u"a_music_name_longer_than_twenty_units";
  WriteSound("bgm/a_music_name_longer_than_twenty_units.ogg", Tone(1000));
  PlayBgmOrVoice(kMusicChannel, name.c_str(), false);
  const int id = GetSoundChannelId(kMusicChannel);
  ASSERT_GE(id, 0);
  EXPECT_EQ(g_SoundChannelRecords[kMusicChannel].name, name);
  PlayBgmOrVoice(kMusicChannel, name.c_str(), false);
  EXPECT_EQ(GetSoundChannelId(kMusicChannel), id);
}

TEST_F(SoundPresentersTest, VoicesWhileSkippingAreDroppedUnlessForced) {
  g_Options.nVoiceVolume = 100;
  PlayBgmOrVoice(kVoiceChannel, u"v001", false);
  ASSERT_GE(GetSoundChannelId(kVoiceChannel), 0);
  EXPECT_EQ(g_SoundChannelRecords[kVoiceChannel].volume, 255u);
  {
    SoundLockGuard lock;
    EXPECT_EQ(GetSoundChannel(kVoiceChannel)->flags & kChannelLoop, 0u);
  }

  // Skip mode: the previous voice stops and the new one does not start.
  g_nSkipMode = kSkipFromMenu;
  PlayBgmOrVoice(kVoiceChannel, u"v001", false);
  EXPECT_EQ(GetSoundChannelId(kVoiceChannel), -1);
  PlayBgmOrVoice(kVoiceChannel, u"v001", true);
  EXPECT_GE(GetSoundChannelId(kVoiceChannel), 0);
  g_nSkipMode = kSkipOff;

  // A skip button held at the last frame.
  Key(1, FrameTest::kLeftShift, true);
  RunFrames(1);
  ASSERT_NE(g_Input.held & GB_SKIPHOLD, 0u);
  PlayBgmOrVoice(kVoiceChannel, u"v001", false);
  EXPECT_EQ(GetSoundChannelId(kVoiceChannel), -1);
  Key(1, FrameTest::kLeftShift, false);
  RunFrames(1);
  PlayBgmOrVoice(kVoiceChannel, u"v001", false);
  EXPECT_GE(GetSoundChannelId(kVoiceChannel), 0);

  // Voices switched off: even a forced voice only stops the channel.
  g_Options.bEnableVoice = 0;
  PlayBgmOrVoice(kVoiceChannel, u"v001", true);
  EXPECT_EQ(GetSoundChannelId(kVoiceChannel), -1);
}

TEST_F(SoundPresentersTest, EffectsStartEvenWhenSwitchedOffAndLeaveTheRecordsAlone) {
  g_Options.bEnableSe = 0;
  PlaySe(kEffectChannel1, u"bell", false);
  const int once = GetSoundChannelId(kEffectChannel1);
  ASSERT_GE(once, 0);
  PlaySe(kEffectChannel2, u"bell", true);
  ASSERT_GE(GetSoundChannelId(kEffectChannel2), 0);
  {
    SoundLockGuard lock;
    EXPECT_EQ(GetSoundChannel(kEffectChannel1)->flags & kChannelLoop, 0u);
    EXPECT_NE(GetSoundChannel(kEffectChannel2)->flags & kChannelLoop, 0u);
  }
  // No same-name test: the effect starts again.
  PlaySe(kEffectChannel1, u"bell", false);
  EXPECT_NE(GetSoundChannelId(kEffectChannel1), once);
  EXPECT_TRUE(g_SoundChannelRecords[kEffectChannel1].name.empty());
  EXPECT_TRUE(g_SoundChannelRecords[kEffectChannel2].name.empty());
}

TEST_F(SoundPresentersTest, MissingSoundsPlayNothing) {
  PlaySe(kEffectChannel1, u"bell", true);
  ASSERT_GE(GetSoundChannelId(kEffectChannel1), 0);
  PlaySe(kEffectChannel1, u"none", false);  // the channel is stopped first
  EXPECT_EQ(GetSoundChannelId(kEffectChannel1), -1);
  PlayBgmOrVoice(kMusicChannel, u"none", false);
  EXPECT_EQ(GetSoundChannelId(kMusicChannel), -1);
  PlayBgmOrVoice(kVoiceChannel, nullptr, false);
  EXPECT_EQ(GetSoundChannelId(kVoiceChannel), -1);
  EXPECT_EQ(PlayStreamFile(u"bgm/none", g_GameData.sound, -1, false, kNormalStreamRate, 0, 0), -1);
  EXPECT_EQ(PlayStreamFile(u"bgm/town", nullptr, -1, false, kNormalStreamRate, 0, 0), -1);  // not a file path
}

// With sound on, a sound that cannot play gives one debug line naming its member and why, after the
// place of the command that asked for it.
TEST_F(SoundPresentersTest, SoundsThatDoNotPlayAreNamedInTheDebugOutput) {
  WriteSound("se/broken.ogg", {'n', 'o', 't', ' ', 'o', 'g', 'g'});
  struct Case {
    const char* what;
    std::function<void()> play;
    std::string debug;
  };
  const Case cases[] = {
      {"effect", [] { PlaySe(kEffectChannel1, u"none", false); }, "sound: no member 'se/none.ogg'\n"},
      {"music", [] { PlayBgmOrVoice(kMusicChannel, u"gone", false); }, "sound: no member 'bgm/gone.ogg'\n"},
      {"voice", [] { PlayBgmOrVoice(kVoiceChannel, u"v404", false); }, "sound: no member 'voice/v404.ogg'\n"},
      {"no Ogg stream", [] { PlaySe(kEffectChannel2, u"broken", true); }, "sound: 'se/broken.ogg' cannot be played\n"},
      {"a sound that plays", [] { PlaySe(kEffectChannel1, u"bell", false); }, ""},
      {"an effect a command asked for", [] { PlaySe(kEffectChannel2, u"none", true, u"_start.txt(12)"); },
       "_start.txt(12): sound: no member 'se/none.ogg'\n"},
      {"music a command asked for", [] { PlayBgmOrVoice(kMusicChannel, u"gone", false, u"_start.txt(3)"); },
       "_start.txt(3): sound: no member 'bgm/gone.ogg'\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    c.play();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.debug);
  }
}

TEST_F(SoundPresentersTest, RealOggReachesTheMixAndEnds) {
  g_Options.nVoiceVolume = 100;
  PlayBgmOrVoice(kVoiceChannel, u"v001", false);
  const int voice = GetSoundChannelId(kVoiceChannel);
  ASSERT_GE(voice, 0);
  // Half a second of voice: within 2 s of frames it has been heard and has ended by itself.
  for (int frame = 0; frame < 100 && IsSoundPlaying(voice); ++frame) YieldFrame();
  EXPECT_FALSE(IsSoundPlaying(voice));
  EXPECT_GT(MixedBytes(), 0u);
  EXPECT_GT(AudibleBytes(), 1000u);
}

// What each channel plays is named while it plays: music, a voice and the effects, under the name
// they were started with; nothing once a sound has ended or stopped, or for a stream started
// without a name.
TEST_F(SoundPresentersTest, EachChannelNamesWhatItPlaysWhileItPlays) {
  PlayBgmOrVoice(kMusicChannel, u"town", false);
  PlayBgmOrVoice(kVoiceChannel, u"v001", true);
  PlaySe(kEffectChannel1, u"bell", true);
  PlaySe(kEffectChannel2, u"bell", false);
  EXPECT_EQ(PlayingSoundName(kMusicChannel), u"town");
  EXPECT_EQ(PlayingSoundName(kVoiceChannel), u"v001");
  EXPECT_EQ(PlayingSoundName(kEffectChannel1), u"bell");
  EXPECT_EQ(PlayingSoundName(kEffectChannel2), u"bell");
  EXPECT_EQ(PlayingSoundName(kSoundChannelCount), u"");

  const int voice = GetSoundChannelId(kVoiceChannel);
  for (int frame = 0; frame < 100 && IsSoundPlaying(voice); ++frame) YieldFrame();
  ASSERT_FALSE(IsSoundPlaying(voice));
  EXPECT_EQ(PlayingSoundName(kVoiceChannel), u"");
  EXPECT_EQ(PlayingSoundName(kEffectChannel2), u"");   // the effect played once has ended too
  EXPECT_EQ(PlayingSoundName(kEffectChannel1), u"bell");  // the looping one goes on
  StopSoundChannel(kEffectChannel1);
  EXPECT_EQ(PlayingSoundName(kEffectChannel1), u"");
  ASSERT_GE(PlayStreamFile(u"se/bell", g_GameData.sound, kEffectChannel1, false, kNormalStreamRate, 0, 0), 0);
  EXPECT_EQ(PlayingSoundName(kEffectChannel1), u"");
}

TEST_F(SoundPresentersTest, PlayStreamFileAddsTheExtension) {
  const int id = PlayStreamFile(u"se/bell", g_GameData.sound, kEffectChannel2, false, kNormalStreamRate,
                                SoundVolumeToDecibels(128), 0);
  ASSERT_GE(id, 0);
  EXPECT_EQ(GetSoundChannelId(kEffectChannel2), id);
}

}  // namespace
