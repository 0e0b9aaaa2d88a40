// Streaming buffers on the headless device: segment sizes, the prefill, the ring of refills as the
// cursor moves, the end of a stream, loops, busy channels and failed starts.
//
// The engine runs at 8000 Hz with stream size 1, so a mono 16-bit stream at 8000 Hz has segments
// of S = 2000 bytes (1000 frames) and a buffer of 8S, and one output frame moves its cursor by
// one frame.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/headless/message_box_script.h"
#include "platform/headless/pulled_audio.h"
#include "platform/system/injected_failure.h"
#include "sound_test_util.h"
#include "support/test_main.h"

using namespace SoundTest;
using Platform::WAVEFORMATEX;

namespace {

constexpr uint32_t S = 2000;

WAVEFORMATEX Pcm16(uint16_t channels, uint32_t rate) {
  const uint16_t block = static_cast<uint16_t>(channels * 2);
  return {Platform::WAVE_FORMAT_PCM, channels, rate, rate * block, block, 16, 0};
}

// A decoder of a given format and length whose samples are all 0x11 bytes.
class ConstantStream : public CStreamControl {
 public:
  ConstantStream(const WAVEFORMATEX& format, uint32_t length) : CStreamControl(nullptr), m_length(length) {
    m_format = format;
  }
  win::BOOL Open(const char16_t*) override { return 1; }
  win::BOOL NoOp() override { return 1; }
  uint32_t Read(SoundChannel*, void* buffer, uint32_t bytes) override {
    std::memset(buffer, 0x11, bytes);
    return bytes;
  }
  uint32_t GetLength() override { return m_length; }
  win::BOOL SetupChannel(SoundChannel* channel) override { return SetupChannelSizes(channel); }

 private:
  uint32_t m_length;
};

class StreamTest : public SoundEngineTest {
 protected:
  // Starts a mono 8000 Hz Ogg stream of `frames` frames; the play id.
  int Start(size_t frames, bool loop, int channel = -1, uint32_t rate = 4096) {
    IStreamControl* control = OpenOggFromMemory(EncodeOgg(1, 8000, frames));
    if (!control) return -1;
    SoundLockGuard lock;
    int id = StartStream(channel, control, rate, 0, 0, loop);
    if (id == -1) control->Release();
    return id;
  }
  // Starts a constant stream; the control is released when the start fails.
  int StartConstant(const WAVEFORMATEX& format, uint32_t length, bool loop, int channel = -1, uint32_t rate = 4096) {
    IStreamControl* control = new ConstantStream(format, length);
    SoundLockGuard lock;
    int id = StartStream(channel, control, rate, 0, 0, loop);
    if (id == -1) control->Release();
    return id;
  }
  SoundChannel Channel(int index) {
    SoundLockGuard lock;
    return *GetSoundChannel(index);
  }
};

TEST(StreamSegments, SizesFollowRateBlockAndStreamSize) {
  const struct {
    WAVEFORMATEX format;
    uint32_t stream_size, segment;
  } cases[] = {
      {Pcm16(2, 44100), 4, 88200},
      {Pcm16(2, 44100), 1, 22052},  // 22050 raised to whole blocks
      {Pcm16(1, 11025), 4, 11026},
      {Pcm16(1, 8000), 1, 2000},
  };
  for (const auto& c : cases) {
    SetStreamSize(c.stream_size);
    ConstantStream stream(c.format, 1000);
    SoundChannel channel;
    channel.format = c.format;
    ASSERT_TRUE(stream.SetupChannel(&channel));
    EXPECT_EQ(channel.segmentBytes, c.segment) << c.format.nSamplesPerSec << " " << c.stream_size;
    EXPECT_EQ(channel.bufferBytes, 8 * c.segment);
    EXPECT_EQ(channel.total, 1000u);
    EXPECT_EQ(channel.remaining, 1000u);
    EXPECT_EQ(channel.flags, 0u);
  }
  TestSupport::ResetProgramState();
}

TEST(StreamSegments, BufferBeyondTheLargestIsRefusedNotWrapped) {
  // 176400 x 24348 passes 32 bits by 19904 bytes: cut to 32 bits it would be a 2488-byte segment.
  SetStreamSize(24348);
  ConstantStream stream(Pcm16(2, 44100), 1000);
  SoundChannel channel;
  channel.format = Pcm16(2, 44100);
  EXPECT_FALSE(stream.SetupChannel(&channel));
  TestSupport::ResetProgramState();
}

TEST_F(StreamTest, ShortStreamIsPrefilledWithSilenceAfterItsEndAndStopsAfterFourSegments) {
  int id = Start(3500, false);  // 3.5 segments
  ASSERT_GE(id, 0);
  SoundChannel channel = Channel(0);
  EXPECT_EQ(channel.id, id);
  EXPECT_EQ(channel.total, 7000u);
  EXPECT_EQ(channel.flags, kChannelActive | kChannelEndOfData);
  EXPECT_EQ(channel.writeOffset, 4 * S);
  EXPECT_EQ(channel.trigger, S - 1);
  EXPECT_EQ(channel.segmentBytes, S);
  EXPECT_EQ(channel.bufferBytes, 8 * S);
  for (uint32_t segment = 0; segment < 3; ++segment) EXPECT_FALSE(AllZero(BufferBytes(0, segment * S, S))) << segment;
  EXPECT_FALSE(AllZero(BufferBytes(0, 3 * S, S / 2)));
  EXPECT_TRUE(AllZero(BufferBytes(0, 3 * S + S / 2, S / 2)));

  Play(3750);
  EXPECT_TRUE(IsSoundPlaying(id));
  EXPECT_EQ(Channel(0).played, 3 * S);
  Play(250);
  EXPECT_FALSE(IsSoundPlaying(id));
  EXPECT_EQ(GetSoundChannelId(0), -1);
  EXPECT_EQ(Platform::LiveAudioBuffers(), 0);
}

TEST_F(StreamTest, EachPlayedSegmentIsRefilledFourSegmentsAhead) {
  int id = Start(20000, false);
  ASSERT_GE(id, 0);
  Play(1000);
  EXPECT_EQ(Channel(0).played, S);
  EXPECT_EQ(Channel(0).writeOffset, 5 * S);
  EXPECT_EQ(Channel(0).trigger, 2 * S - 1);
  Play(6500);  // the cursor is half way through segment 7
  EXPECT_EQ(Channel(0).played, 7 * S);
  EXPECT_EQ(Channel(0).writeOffset, 3 * S);
  EXPECT_EQ(Channel(0).trigger, 8 * S - 1);
  // One pass sees the cursor move from segment 7 into segment 0.
  Platform::Headless::AdvanceAudio(750);
  RunSoundServicePass();
  EXPECT_EQ(Channel(0).played, 8 * S);
  EXPECT_EQ(Channel(0).trigger, S - 1);
  EXPECT_EQ(Channel(0).writeOffset, 4 * S);
  EXPECT_TRUE(IsSoundPlaying(id));
}

TEST_F(StreamTest, LatePassCatchesUpEverySegmentTheCursorFinished) {
  IStreamControl* decoder = OpenOggFromMemory(EncodeOgg(1, 8000, 20000));
  ASSERT_NE(decoder, nullptr);
  const std::vector<uint8_t> whole = DecodeAll(decoder);
  decoder->Release();
  // 3.5 segments stay within what the prefill wrote; after 6.5 the cursor is past it, and the
  // refills of the segments it has already gone by are lost, but the stream keeps in step.
  for (uint32_t missed : {3500u, 6500u}) {
    SCOPED_TRACE(missed);
    int id = Start(20000, false);
    ASSERT_GE(id, 0);
    Platform::Headless::AdvanceAudio(missed);
    RunSoundServicePass();
    const uint32_t passed = missed / 1000;
    SoundChannel channel = Channel(0);
    EXPECT_EQ(channel.played, passed * S);
    EXPECT_EQ(channel.trigger, (passed + 1) * S - 1);
    EXPECT_EQ(channel.writeOffset, (4 + passed) % 8 * S);
    // From the cursor on, the stream plays from where the cursor is: no stale segments, and not
    // its start again.
    const std::vector<uint8_t> after = LeftChannel(Play(6000));
    const std::vector<uint8_t> expected(whole.begin() + missed * 2, whole.begin() + (missed + 6000) * 2);
    EXPECT_TRUE(after == expected);
    EXPECT_TRUE(IsSoundPlaying(id));
    StopSound(id);
  }
}

TEST_F(StreamTest, LoopingStreamShorterThanThePrefillPlaysOnWithoutAGap) {
  // 1.5 and 2.5 segments: the ring holds the stream repeated end to end, in the prefill and in
  // every refill after it.
  for (size_t frames : {1500, 2500}) {
    SCOPED_TRACE(frames);
    IStreamControl* decoder = OpenOggFromMemory(EncodeOgg(1, 8000, frames));
    ASSERT_NE(decoder, nullptr);
    const std::vector<uint8_t> whole = DecodeAll(decoder);
    decoder->Release();
    auto looped = [&](uint32_t segment) {
      std::vector<uint8_t> bytes(S);
      for (uint32_t i = 0; i < S; ++i) bytes[i] = whole[(segment * S + i) % whole.size()];
      return bytes;
    };
    int id = Start(frames, true);
    ASSERT_GE(id, 0);
    EXPECT_EQ(Channel(0).writeOffset, 4 * S);
    EXPECT_EQ(Channel(0).flags & kChannelLoop, kChannelLoop);
    for (uint32_t segment = 0; segment < 4; ++segment) EXPECT_EQ(BufferBytes(0, segment * S, S), looped(segment));
    for (uint32_t played = 1; played <= 12; ++played) {
      Play(1000);
      const uint32_t written = played + 3;
      EXPECT_EQ(BufferBytes(0, written % 8 * S, S), looped(written)) << written;
    }
    EXPECT_TRUE(IsSoundPlaying(id));
    StopSound(id);
  }
}

TEST_F(StreamTest, LoopingStreamOfNoSamplesStartsWithoutRepeatingForever) {
  EXPECT_GE(StartConstant(Pcm16(1, 8000), 0, true), 0);
}

TEST_F(StreamTest, BusyChannelRefusesANewStreamAndKeepsItsOwn) {
  int id = Start(20000, true, 2);
  ASSERT_GE(id, 0);
  EXPECT_EQ(GetSoundChannelId(2), id);
  EXPECT_EQ(Start(20000, false, 2), -1);
  EXPECT_EQ(GetSoundChannelId(2), id);
  EXPECT_TRUE(IsSoundPlaying(id));
  EXPECT_EQ(Platform::LiveAudioBuffers(), 1);
}

TEST_F(StreamTest, FreeChannelsAreTakenInOrderUntilNoneIsLeft) {
  for (int channel = 0; channel < kSoundChannelCount; ++channel) EXPECT_EQ(GetSoundChannelId(channel), -1);
  int ids[kSoundChannelCount];
  for (int& id : ids) id = StartConstant(Pcm16(1, 8000), 100000, false);
  for (int channel = 0; channel < kSoundChannelCount; ++channel) EXPECT_EQ(GetSoundChannelId(channel), ids[channel]);
  EXPECT_EQ(StartConstant(Pcm16(1, 8000), 100000, false), -1);
  for (int channel : {4, -2, 1000}) EXPECT_EQ(StartConstant(Pcm16(1, 8000), 100000, false, channel), -1);
}

TEST_F(StreamTest, StopSoundFreesTheChannelBeforeItReturns) {
  int id = Start(20000, true, 1);
  ASSERT_GE(id, 0);
  EXPECT_EQ(GetSoundState(id), 1);
  EXPECT_EQ(SetSoundVolume(id, -1000), 1);
  StopSound(id);
  EXPECT_EQ(IsSoundPlaying(id), 0);
  EXPECT_EQ(GetSoundState(id), 0);
  EXPECT_EQ(SetSoundVolume(id, 0), 0);
  EXPECT_EQ(GetSoundChannelId(1), -1);
  EXPECT_EQ(Platform::LiveAudioBuffers(), 0);
  int again = Start(20000, false, 1);
  EXPECT_GT(again, id);
  StopSoundChannel(1);
  EXPECT_FALSE(IsSoundPlaying(again));
}

TEST_F(StreamTest, RateScalesTheBufferButNotTheSegments) {
  int id = Start(20000, false, 0, 8192);
  ASSERT_GE(id, 0);
  SoundChannel channel = Channel(0);
  EXPECT_EQ(channel.format.nSamplesPerSec, 16000u);
  EXPECT_EQ(channel.format.nAvgBytesPerSec, 32000u);
  EXPECT_EQ(channel.format.nBlockAlign, 2);
  EXPECT_EQ(channel.segmentBytes, S);
  Play(500);  // twice the speed: a whole segment
  EXPECT_EQ(Channel(0).played, S);
}

TEST_F(StreamTest, RateWhoseProductPasses32BitsIsRefused) {
  // 8000 x 540968 passes 32 bits: cut to 32 bits it would play at about 8002 Hz.
  EXPECT_EQ(Start(2000, false, 0, 540968), -1);
  EXPECT_EQ(GetSoundChannelId(0), -1);
}

TEST_F(StreamTest, FailedBufferShowsTheFormatAndLeavesTheControlToTheCaller) {
  IStreamControl* control = OpenOggFromMemory(EncodeOgg(1, 8000, 2000));
  ASSERT_NE(control, nullptr);
  Platform::FailNext(Platform::FailurePoint::AudioCreateBuffer, win::E_FAIL);
  {
    SoundLockGuard outer;
    {
      SoundLockGuard lock;
      EXPECT_EQ(StartStream(-1, control, 4096, 0, 0, 0), -1);
    }
    // No box while this thread holds the lock: the service thread would wait for the user.
    EXPECT_TRUE(Platform::Headless::MessageBoxTranscript().empty());
  }
  auto boxes = Platform::Headless::MessageBoxTranscript();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"DirectSound");
  EXPECT_EQ(boxes[0].text,
            u"CreateStreamBuffer(80004005)\r\n  wFormatTag=   1\r\n  nChannels=1\r\n  nSamplesPerSec=8000\r\n"
            u"  nAvgBytesPerSec=16000\r\n  nBlockAlign=2\r\n  wBitsPerSample=16\r\n  cbSize=0\r\n");
  SoundChannel channel = Channel(0);
  EXPECT_EQ(channel.buffer, nullptr);
  EXPECT_EQ(channel.control, nullptr);
  EXPECT_EQ(channel.id, -1);
  EXPECT_EQ(control->Release(), 0u);  // the caller's reference was the only one
}

TEST_F(StreamTest, FailedPrefillFreesTheChannel) {
  Platform::FailNext(Platform::FailurePoint::AudioLock, win::E_FAIL);
  EXPECT_EQ(Start(2000, false), -1);
  EXPECT_EQ(Channel(0).buffer, nullptr);
  EXPECT_EQ(Platform::LiveAudioBuffers(), 0);
}

TEST_F(StreamTest, FailedRefillKeepsTheWriteOffset) {
  ASSERT_GE(Start(20000, false), 0);
  Platform::FailNext(Platform::FailurePoint::AudioLock, win::E_FAIL);
  Play(1000);
  EXPECT_EQ(Channel(0).played, S);
  EXPECT_EQ(Channel(0).writeOffset, 4 * S);
  Play(1000);
  EXPECT_EQ(Channel(0).writeOffset, 5 * S);
}

TEST_F(StreamTest, LostStreamBufferIsRestoredAndPlaysOn) {
  int id = Start(20000, true);
  ASSERT_GE(id, 0);
  Platform::LoseAudioBuffers();
  RunSoundServicePass();
  Play(3000);
  EXPECT_TRUE(IsSoundPlaying(id));
  EXPECT_EQ(Channel(0).played, 3 * S);
  uint32_t status = 0;
  SoundLockGuard lock;
  GetSoundChannel(0)->buffer->GetStatus(&status);
  EXPECT_EQ(status & Platform::DSBSTATUS_BUFFERLOST, 0u);
}

TEST_F(StreamTest, ShutdownReleasesAChannelTheGameLeftPlaying) {
  ASSERT_GE(StartConstant(Pcm16(1, 8000), 100000, true, 2), 0);
  ShutdownSound();
  EXPECT_EQ(GetSoundChannel(2)->buffer, nullptr);
  EXPECT_EQ(GetSoundChannel(2)->control, nullptr);
  EXPECT_FALSE(Platform::AudioDeviceExists());
}

}  // namespace
