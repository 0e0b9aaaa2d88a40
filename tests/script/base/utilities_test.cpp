// The game's small helpers: the rectangle move, the file test, the system sounds, the channel
// volumes from the options, the library's checks through the game's box, and the variable tables.
#include "script/base/utilities.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "lib/archive/archive.h"
#include "lib/error.h"
#include "platform/audio/audio_device.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/pulled_audio.h"
#include "script/base/assert_box.h"
#include "script/base/frame.h"
#include "script/base/game_data.h"
#include "script/base/options.h"
#include "script/present/sound_presenters.h"
#include "script/present/volumes.h"
#include "sound/sound_engine.h"
#include "sound/sound_test_util.h"
#include "sound/static_sound.h"
#include "temp_folder.h"
#include "textscript/variables.h"
#include "support/test_main.h"

namespace {

TEST(MoveRectTo, KeepsSizeAndEmptiness) {
  const struct {
    win::RECT rect;
    int32_t x, y;
    win::RECT expected;
  } cases[] = {
      {{10, 20, 110, 70}, 0, 0, {0, 0, 100, 50}},
      {{10, 20, 110, 70}, -5, 300, {-5, 300, 95, 350}},
      {{7, 7, 7, 7}, 40, 50, {40, 50, 40, 50}},  // empty stays empty
  };
  for (const auto& c : cases) {
    win::RECT rect = c.rect;
    // The width and height are kept: {10,20,110,70} is 100 by 50, so moving it to (-5,300) gives
    // right 95 and bottom 350.
    MoveRectTo(&rect, c.x, c.y);
    EXPECT_EQ(rect.left, c.expected.left);
    EXPECT_EQ(rect.top, c.expected.top);
    EXPECT_EQ(rect.right, c.expected.right);
    EXPECT_EQ(rect.bottom, c.expected.bottom);
  }
}

TEST(FileExists, OnlyReadableRegularFiles) {
  TestSupport::TempFolder folder;
  const std::u16string file = folder.WriteFile("a/system.saf", {1, 2, 3});
  const std::u16string unreadable = folder.WriteFile("a/locked.dat", {1});
  chmod((folder.Path() / "a/locked.dat").c_str(), 0);
  EXPECT_TRUE(FileExists(file.c_str()));
  // A '\\' inside the path is accepted as a separator.
  EXPECT_TRUE(FileExists((folder.Wide("a") + u"\\system.saf").c_str()));  // '\' as a separator
  EXPECT_FALSE(FileExists(folder.Wide("a").c_str()));                      // a folder
  EXPECT_FALSE(FileExists(folder.Wide("a/missing.saf").c_str()));
  EXPECT_FALSE(FileExists(u""));
  // Mode 0 still lets root read the file, so this check is skipped for root.
  if (geteuid() != 0) {  // root reads every file
    EXPECT_FALSE(FileExists(unreadable.c_str()));
  }
}

TEST(FileExists, RelativeToTheCurrentFolder) {
  TestSupport::TempFolder folder;
  folder.WriteFile("here.txt", {'x'});
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  ASSERT_EQ(chdir(folder.Path().c_str()), 0);
  // Only EXPECT checks run between the two chdir calls, so a failing check still reaches the
  // restore and later tests keep the original folder.
  EXPECT_TRUE(FileExists(u"here.txt"));
  EXPECT_TRUE(FileExists(u"./here.txt"));
  EXPECT_FALSE(FileExists(u"../data/here.txt"));
  ASSERT_EQ(chdir(saved), 0);
}

TEST(VolumeToDecibels, IsTheSoundEnginesScale) {
  // The two scales must also agree outside 0..255, as -3 and 1000 show.
  for (int32_t volume : {-3, 0, 1, 128, 254, 255, 1000}) EXPECT_EQ(VolumeToDecibels(volume), SoundVolumeToDecibels(volume));
  EXPECT_EQ(VolumeToDecibels(1), -2406);
  // -10000 is the silent level that the channel tests compare against.
  EXPECT_EQ(VolumeToDecibels(0), -10000);
}

// The sound engine on the headless device, with a system archive over a temporary folder.
class SoundUtilitiesTest : public testing::Test {
 protected:
  void Start(bool enabled) {
    Platform::Headless::ResetAudio();
    // The first field follows the enabled flag, so Start(false) initialises with sound off.
    SoundInitParam param{enabled ? 1 : 0, 22050, 2, 16, 2, 0, 0};
    ASSERT_EQ(InitSound(nullptr, &param), win::S_OK);
  }
  void TearDown() override {
    ShutdownSound();
    Platform::Headless::ResetAudio();
    // The system archive exists only when a test mounted it, so it is released only then.
    if (g_GameData.system) g_GameData.system->Release();
    TestSupport::ResetProgramState();
  }
  // The temporary folder itself becomes the system archive, so the files written to it are its
  // entries.
  void MountSystem() { g_GameData.system = OpenDirArchive(folder.Wide().c_str()); }

  TestSupport::TempFolder folder;
};

TEST_F(SoundUtilitiesTest, SystemSoundsGoToSlotsZeroAndOne) {
  Start(true);
  folder.WriteFile("SUBMIT.WAV", SoundTest::MakeWave(1, 22050, 16, std::vector<uint8_t>(400, 0x10)));
  folder.WriteFile("CANCEL.WAV", SoundTest::MakeWave(2, 22050, 16, std::vector<uint8_t>(800, 0x20)));
  MountSystem();
  LoadSystemSounds();
  // The next test writes only SUBMIT.WAV and gets only slot 0 filled, which ties SUBMIT to slot 0
  // and CANCEL to slot 1.
  EXPECT_NE(GetStaticSoundBuffer(0), nullptr);
  EXPECT_NE(GetStaticSoundBuffer(1), nullptr);
}

TEST_F(SoundUtilitiesTest, MissingSystemSoundIsNotLoaded) {
  Start(true);
  folder.WriteFile("SUBMIT.WAV", SoundTest::MakeWave(1, 22050, 16, std::vector<uint8_t>(400, 0x10)));
  MountSystem();
  LoadSystemSounds();
  EXPECT_NE(GetStaticSoundBuffer(0), nullptr);
  EXPECT_EQ(GetStaticSoundBuffer(1), nullptr);
}

TEST_F(SoundUtilitiesTest, WithSoundOffNothingIsRead) {
  Start(false);
  // No system archive at all: reading from it would fail loudly.
  LoadSystemSounds();
  // Slot 0 stays empty and the missing archive is never read, which shows the load is skipped
  // entirely when sound is off.
  EXPECT_EQ(GetStaticSoundBuffer(0), nullptr);
}

TEST_F(SoundUtilitiesTest, VolumesFollowTheOptionsAndSilenceWhenOff) {
  Start(true);
  const std::vector<uint8_t> tone = SoundTest::EncodeOgg(1, 22050, 22050);
  folder.WriteFile("tone.ogg", tone);
  for (int channel = 0; channel < kSoundChannelCount; ++channel) {
    // Each channel gets a looping stream so that it has a buffer whose volume can be read back.
    ASSERT_NE(PlayStreamFile(folder.Wide("tone"), nullptr, channel, true, kNormalStreamRate, 0, 0), -1);
  }
  auto volume = [](int channel) {
    // The value starts at 1, so a buffer that wrote nothing would not pass as any decibel level
    // checked here.
    int32_t value = 1;
    GetSoundChannel(channel)->buffer->GetVolume(&value);
    return value;
  };
  g_Options.nBgmVolume = 100;
  g_Options.nVoiceVolume = 40;
  g_Options.nSeVolume = 80;
  // Argument 1 applies the option volume through each channel's own scale. Argument 0 silences the
  // channel whatever the option says.
  ApplyBgmVolume(1);
  ApplyVoiceVolume(1);
  ApplySeVolume(1);
  EXPECT_EQ(volume(kMusicChannel), VolumeToDecibels(25));      // 100 x 255 / 1000
  EXPECT_EQ(volume(kVoiceChannel), VolumeToDecibels(102));     // 40 x 255 / 100
  EXPECT_EQ(volume(kEffectChannel1), VolumeToDecibels(20));    // 80 x 255 / 1000
  EXPECT_EQ(volume(kEffectChannel2), VolumeToDecibels(20));
  ApplyBgmVolume(0);
  ApplyVoiceVolume(0);
  ApplySeVolume(0);
  for (int channel = 0; channel < kSoundChannelCount; ++channel) EXPECT_EQ(volume(channel), -10000) << channel;
}

TEST_F(SoundUtilitiesTest, StopAllSoundChannelsFreesEveryChannel) {
  Start(true);
  StopAllSoundChannels();
  // After the stop, every channel reports -1, meaning no sound id is left.
  for (int channel = 0; channel < kSoundChannelCount; ++channel) EXPECT_EQ(GetSoundChannelId(channel), -1);
}

class LibraryChecksTest : public testing::Test {
 protected:
  void SetUp() override {
    Platform::Headless::ResetMessageBoxes();
    // The previous handler is kept so TearDown can restore it. Message boxes are reset on both
    // ends so scripted answers cannot leak between tests.
    previous_ = InstallAssertBox();
  }
  void TearDown() override {
    SetAssertHandler(previous_);
    Platform::Headless::ResetMessageBoxes();
    TestSupport::ResetProgramState();  // the quit that a check asked for
  }
  LibraryAssertHandler previous_ = nullptr;
};

TEST_F(LibraryChecksTest, BoxOnTheMainThreadAbortQuitsAtTheNextFrame) {
  // The answers are used in order: Ignore for the first box, Abort for the second.
  Platform::Headless::ScriptMessageBoxAnswers({Platform::IDIGNORE, Platform::IDABORT});
  EXPECT_NO_THROW(TOVI_ASSERT(1 == 2));
  EXPECT_EQ(g_bQuit, 0u);
  EXPECT_NO_THROW(TOVI_ASSERT(2 == 3));  // abort never throws through library code
  // Abort does not unwind; it only raises g_bQuit, so the quit happens at a later frame.
  EXPECT_EQ(g_bQuit, 1u);
  const auto boxes = Platform::Headless::MessageBoxTranscript();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].caption, u"TOVI");
  // The box text begins with the failed expression; the first 16 units are exactly "Assert(1 ==
  // 2);\n".
  EXPECT_EQ(boxes[0].text.substr(0, 16), u"Assert(1 == 2);\n");
}

TEST_F(LibraryChecksTest, OtherThreadsAndTheSoundLockGetADebugLineOnly) {
  // A check on another thread and a check under the sound lock produce no box and ask for no quit.
  std::thread([] { TOVI_ASSERT(false); }).join();
  {
    SoundLockGuard lock;
    TOVI_ASSERT(false);
  }
  EXPECT_TRUE(Platform::Headless::MessageBoxTranscript().empty());
  EXPECT_EQ(g_bQuit, 0u);
}

TEST(ScriptVariables, BothTablesAreEmptied) {
  TextScript::g_LiveVariables.Set(u"A", 1);
  TextScript::g_PageSnapshot.Set(u"B", 2);
  // ClearScriptVariables empties only the live table; the page snapshot needs its own call.
  ClearScriptVariables();
  EXPECT_EQ(TextScript::g_LiveVariables.Size(), 0u);
  EXPECT_EQ(TextScript::g_PageSnapshot.Size(), 1u);
  ClearPageSnapshotVariables();
  EXPECT_EQ(TextScript::g_PageSnapshot.Size(), 0u);
}

}  // namespace
