// The engine's own service thread, with no pass run by hand: the test only moves the device's
// cursor and waits for the thread. A stream played to its end, a loop stopped by the game while
// the thread services it, and a program that ends without ShutdownSound.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/headless/pulled_audio.h"
#include "sound_test_util.h"

using namespace SoundTest;

namespace {

constexpr uint32_t kSegmentFrames = 1000;  // mono 8000 Hz at stream size 1
constexpr uint64_t S = 2000;

class ServiceThreadTest : public SoundEngineTest {
 protected:
  // Waits until the thread has counted `played` bytes on channel 0 or freed it; false after a
  // deadline far beyond the thread's 10 ms.
  static bool WaitForThread(uint64_t played) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      if (GetSoundChannelId(0) == -1) return true;  // read without the lock, as the game does
      {
        SoundLockGuard lock;
        if (GetSoundChannel(0)->played >= played) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
  }
};

TEST_F(ServiceThreadTest, StreamsAnOggFileToItsEnd) {
  // 4.5 segments: the thread refills a segment each time the device has played one, and frees
  // the channel once the fifth has been played.
  const std::vector<uint8_t> ogg = EncodeOgg(1, 8000, 4500);
  IStreamControl* decoder = OpenOggFromMemory(ogg);
  ASSERT_NE(decoder, nullptr);
  const std::vector<uint8_t> whole = DecodeAll(decoder);
  decoder->Release();
  const std::u16string file = m_folder.WriteFile("se/chime.ogg", ogg);
  const int id = PlayOggStream(nullptr, file.c_str(), 0, 0, 4096, 0, 0);
  ASSERT_GE(id, 0);

  std::vector<uint8_t> out;
  for (uint64_t segment = 1; GetSoundChannelId(0) == id; ++segment) {
    ASSERT_LE(segment, 5u) << "the stream did not end";
    const std::vector<uint8_t> part = Platform::Headless::AdvanceAudio(kSegmentFrames);
    out.insert(out.end(), part.begin(), part.end());
    ASSERT_TRUE(WaitForThread(segment * S)) << segment;
  }
  EXPECT_FALSE(IsSoundPlaying(id));
  EXPECT_EQ(Platform::LiveAudioBuffers(), 0);
  const std::vector<uint8_t> played = LeftChannel(out);
  ASSERT_EQ(played.size(), 5 * S);
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), played.begin()));
  EXPECT_TRUE(AllZero({played.begin() + static_cast<ptrdiff_t>(whole.size()), played.end()}));
}

TEST_F(ServiceThreadTest, GameStopsALoopWhileTheThreadServicesIt) {
  const std::u16string file = m_folder.WriteFile("bgm/loop.ogg", EncodeOgg(1, 8000, 3000));
  const int id = PlayOggStream(nullptr, file.c_str(), -1, 1, 4096, 0, 0);
  ASSERT_GE(id, 0);
  for (uint64_t segment = 1; segment <= 10; ++segment) {  // round the ring and past the loop point
    Platform::Headless::AdvanceAudio(kSegmentFrames);
    ASSERT_TRUE(WaitForThread(segment * S)) << segment;
  }
  EXPECT_EQ(GetSoundChannelId(0), id);
  EXPECT_FALSE(AllZero(Platform::Headless::AdvanceAudio(100)));
  StopSound(id);
  EXPECT_FALSE(IsSoundPlaying(id));
  EXPECT_EQ(GetSoundChannelId(0), -1);
  EXPECT_EQ(Platform::LiveAudioBuffers(), 0);
}

// Starts the engine and its thread, then ends the program without ShutdownSound.
[[noreturn]] void ExitWithSoundRunning() {
  Platform::Headless::ResetAudio();
  SoundInitParam param{1, 8000, 2, 16, Platform::DSSCL_PRIORITY, 0, 0};
  const bool started = InitSound(nullptr, &param) == win::S_OK && IsSoundEnabled();
  std::exit(started ? 0 : 2);
}

TEST(ServiceThreadDeathTest, ProgramEndingWithoutShutdownSoundExitsNormally) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(ExitWithSoundRunning(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
