// Ogg streams: opening from files and archive members, the stream's format and length, the
// decoder's reads at the end of the data and across the loop point, and PlayOggStream.
#include <gtest/gtest.h>

#include "lib/archive/archive.h"
#include "memory_reader.h"
#include "platform/headless/pulled_audio.h"
#include "saf_writer.h"
#include "sound_test_util.h"

using namespace SoundTest;

namespace {

// A channel record set up for direct reads from a control.
SoundChannel ChannelFor(IStreamControl* control, bool loop) {
  SoundChannel channel;
  channel.format = *control->GetFormat();
  control->SetupChannel(&channel);
  if (loop) channel.flags |= kChannelLoop;
  return channel;
}

std::vector<uint8_t> ReadBytes(IStreamControl* control, SoundChannel& channel, uint32_t bytes, uint32_t* got) {
  // Pre-filled with 0xEE so a test can tell the bytes Read wrote from the bytes it left; AllZero
  // on a tail shows that Read zeroed it.
  std::vector<uint8_t> out(bytes, 0xEE);
  *got = control->Read(&channel, out.data(), bytes);
  return out;
}

// There is no bounds check: from + count must not pass the end of bytes.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t count) {
  return {bytes.begin() + from, bytes.begin() + from + count};
}

TEST(OggStream, OpensWithThePcmFormatAndLengthOfTheStream) {
  // Two channels at 44100 Hz for 44100 frames is one second of 16-bit stereo, 44100 × 4 = 176400
  // bytes, so GetLength equals nAvgBytesPerSec and nBlockAlign is 2 × 2.
  IStreamControl* control = OpenOggFromMemory(EncodeOgg(2, 44100, 44100));
  ASSERT_NE(control, nullptr);
  const Platform::WAVEFORMATEX* format = control->GetFormat();
  EXPECT_EQ(format->wFormatTag, Platform::WAVE_FORMAT_PCM);
  EXPECT_EQ(format->nChannels, 2);
  EXPECT_EQ(format->nSamplesPerSec, 44100u);
  EXPECT_EQ(format->wBitsPerSample, 16);
  EXPECT_EQ(format->nBlockAlign, 4);
  EXPECT_EQ(format->nAvgBytesPerSec, 176400u);
  EXPECT_EQ(control->GetLength(), 176400u);
  EXPECT_EQ(control->NoOp(), 1);
  // none starts as its own address, a non-null value, so the check below shows QueryInterface
  // clearing the out pointer when it refuses.
  void* none = &none;
  EXPECT_EQ(control->QueryInterface(IID_IUnknown, &none), win::E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
  control->Release();
}

TEST(OggStream, ReadThatTakesTheLastByteSetsTheEndOfData) {
  IStreamControl* control = OpenOggFromMemory(EncodeOgg(1, 8000, 4096));  // 8192 bytes
  ASSERT_NE(control, nullptr);
  SoundChannel channel = ChannelFor(control, false);
  uint32_t got = 0;
  ReadBytes(control, channel, 4096, &got);
  EXPECT_EQ(got, 4096u);
  EXPECT_EQ(channel.remaining, 4096u);
  EXPECT_EQ(channel.flags & kChannelEndOfData, 0u);
  // The second read takes the last byte, so remaining reaches 0 and the end flag is set by that
  // read, not by a later empty one.
  ReadBytes(control, channel, 4096, &got);
  EXPECT_EQ(got, 4096u);
  EXPECT_EQ(channel.remaining, 0u);
  EXPECT_EQ(channel.flags & kChannelEndOfData, kChannelEndOfData);
  // Past the end nothing is decoded, and all 100 bytes come back zero rather than 0xEE.
  std::vector<uint8_t> after = ReadBytes(control, channel, 100, &got);
  EXPECT_EQ(got, 0u);
  EXPECT_TRUE(AllZero(after));
  control->Release();
}

TEST(OggStream, ReadPastTheEndFillsSilence) {
  // 1000 mono frames are 2000 bytes, so a request of 2100 gets those 2000 and then 100 zero bytes.
  IStreamControl* control = OpenOggFromMemory(EncodeOgg(1, 8000, 1000));
  ASSERT_NE(control, nullptr);
  const std::vector<uint8_t> whole = DecodeAll(control);
  // Rewound after DecodeAll so that the channel reads below start from the first byte, as the
  // comparison with whole needs.
  control->Rewind(nullptr);
  SoundChannel channel = ChannelFor(control, false);
  uint32_t got = 0;
  std::vector<uint8_t> out = ReadBytes(control, channel, 2100, &got);
  EXPECT_EQ(got, 2000u);
  EXPECT_EQ(Slice(out, 0, 2000), whole);
  EXPECT_TRUE(AllZero(Slice(out, 2000, 100)));
  EXPECT_EQ(channel.remaining, 0u);
  EXPECT_EQ(channel.flags & kChannelEndOfData, kChannelEndOfData);
  control->Release();
}

TEST(OggStream, LoopingReadContinuesFromTheStartAcrossTheEnd) {
  // 6000 frames make 12000 bytes: a read of 11000 leaves 1000, and the next 4096 are the last 1000
  // then 3096 from the start, leaving 12000 − 3096 = 8904 with no end flag.
  IStreamControl* control = OpenOggFromMemory(EncodeOgg(1, 8000, 6000));
  ASSERT_NE(control, nullptr);
  const std::vector<uint8_t> whole = DecodeAll(control);
  const uint32_t total = control->GetLength();
  ASSERT_EQ(whole.size(), total);
  control->Rewind(nullptr);
  SoundChannel channel = ChannelFor(control, true);
  uint32_t got = 0;
  ReadBytes(control, channel, total - 1000, &got);
  ASSERT_EQ(channel.remaining, 1000u);
  std::vector<uint8_t> out = ReadBytes(control, channel, 4096, &got);
  EXPECT_EQ(got, 4096u);
  EXPECT_EQ(Slice(out, 0, 1000), Slice(whole, total - 1000, 1000));
  EXPECT_EQ(Slice(out, 1000, 3096), Slice(whole, 0, 3096));
  EXPECT_EQ(channel.remaining, total - 3096);
  EXPECT_EQ(channel.flags & kChannelEndOfData, 0u);
  control->Release();
}

TEST(OggStream, LoopingStreamShorterThanARequestRepeatsUntilTheRequestIsFull) {
  // 4096 bytes hold six whole 600-byte copies (3600 bytes) and then the first 496 bytes of a
  // seventh.
  IStreamControl* control = OpenOggFromMemory(EncodeOgg(1, 8000, 300));  // 600 bytes
  ASSERT_NE(control, nullptr);
  const std::vector<uint8_t> whole = DecodeAll(control);
  control->Rewind(nullptr);
  SoundChannel channel = ChannelFor(control, true);
  uint32_t got = 0;
  std::vector<uint8_t> out = ReadBytes(control, channel, 4096, &got);
  EXPECT_EQ(got, 4096u);
  for (size_t at = 0; at + 600 <= 4096; at += 600) EXPECT_EQ(Slice(out, at, 600), whole) << at;
  // 4200 − 600 = 3600 is where the seventh copy starts, and 3600 + 496 = 4096 ends the request.
  EXPECT_EQ(Slice(out, 4200 - 600, 496), Slice(whole, 0, 496));
  control->Release();
}

TEST(OggStream, ArchiveMemberDecodesWholeLikeTheFile) {
  // 10000 stereo frames of 16 bits give the 40000 bytes that both controls report.
  const std::vector<uint8_t> ogg = EncodeOgg(2, 22050, 10000);
  TempFolder folder;
  const std::u16string file = folder.WriteFile("tone.ogg", ogg);
  // An archive whose root folder holds bgm/tone.ogg, with the same bytes as the file.
  Saf::Node root{u"", true, {}, {Saf::Node{u"bgm", true, {}, {Saf::Node{u"tone.ogg", false, ogg, {}}}}}};
  std::string error;
  const std::u16string saf = folder.WriteFile("sound.saf", Saf::BuildArchive(root, {}, &error));
  ASSERT_TRUE(error.empty()) << error;

  IStreamControl* from_file = CreateOggStreamControl(CreateStreamFileReader());
  ASSERT_TRUE(from_file->Open(file.c_str()));
  IArchive* archive = OpenSafArchive(saf.c_str());
  ASSERT_NE(archive, nullptr);
  IStreamControl* from_member = CreateOggStreamControl(CreateStreamArchiveReader(archive));
  archive->Release();  // the reader holds its own reference
  // The member is opened with other letter case and a backslash, which the lookup is expected to
  // accept.
  ASSERT_TRUE(from_member->Open(u"BGM\\Tone.ogg"));
  // vorbisfile's probe of the end finds the member's last byte, not its size.
  IStreamReader* reader = from_member->GetReader();
  EXPECT_EQ(reader->Seek(0, 2), static_cast<int64_t>(ogg.size()) - 1);
  EXPECT_EQ(from_member->GetLength(), 40000u);
  EXPECT_EQ(from_file->GetLength(), 40000u);
  // The member's reader was moved by the raw Seek above, so it is rewound before the two decodes
  // are compared.
  from_member->Rewind(nullptr);
  EXPECT_EQ(DecodeAll(from_member), DecodeAll(from_file));
  from_member->Release();
  from_file->Release();
}

TEST(StreamReaders, FileAndArchiveReadersReportPositionsSizesAndEnds) {
  TempFolder folder;
  const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  const std::u16string file = folder.WriteFile("data/ten.bin", bytes);
  IArchive* archive = OpenDirArchive(folder.Path().u16string().c_str());
  ASSERT_NE(archive, nullptr);
  struct Subject {
    const char* name;
    IStreamReader* reader;
    std::u16string path;
  } subjects[] = {{"file", CreateStreamFileReader(), file}, {"member", CreateStreamArchiveReader(archive), u"data/ten.bin"}};
  archive->Release();
  for (Subject& s : subjects) {
    SCOPED_TRACE(s.name);
    // Before Open, both readers report size 0, and a failed Open returns 0.
    EXPECT_EQ(s.reader->GetSize(), 0u);
    EXPECT_EQ(s.reader->Open(u"no/such.bin"), 0);
    ASSERT_EQ(s.reader->Open(s.path.c_str()), 1);
    EXPECT_EQ(s.reader->GetSize(), 10u);
    uint8_t out[16] = {};
    EXPECT_EQ(s.reader->Read(out, 4), 4u);
    EXPECT_EQ(s.reader->Tell(), 4);
    // Only 6 of the 10 bytes remain after the first 4, so this read is short; it writes from
    // out[0] again, which puts byte 10 in out[5].
    EXPECT_EQ(s.reader->Read(out, 100), 6u);
    EXPECT_EQ(out[5], 10);
    EXPECT_EQ(s.reader->Read(out, 100), 0u);
    EXPECT_EQ(s.reader->Seek(2, 0), 2);
    // A relative seek back by 1 from 2 gives 1; origin 3 is none of start, current or end and is
    // refused.
    EXPECT_EQ(s.reader->Seek(-1, 1), 1);
    EXPECT_EQ(s.reader->Seek(1, 3), -1);
    EXPECT_EQ(s.reader->Close(), 1);
    // Unlike MemoryReader, these readers return nothing after Close.
    EXPECT_EQ(s.reader->Read(out, 4), 0u);
    s.reader->Release();
  }
}

// 20000 mono frames at 8000 Hz are 40000 bytes; broken.ogg is only the capture pattern followed by
// two zero bytes.
class PlayOggStreamTest : public SoundEngineTest {
 protected:
  void SetUp() override {
    SoundEngineTest::SetUp();
    m_ogg = EncodeOgg(1, 8000, 20000);
    m_file = m_folder.WriteFile("voice/v001.ogg", m_ogg);
    m_folder.WriteFile("voice/broken.ogg", {'O', 'g', 'g', 'S', 0, 0});
  }
  std::vector<uint8_t> m_ogg;
  std::u16string m_file;
};

TEST_F(PlayOggStreamTest, PlaysAFileWithoutArchiveAndAMemberWithOne) {
  // Channel 3 is asked for, and the id returned is what GetSoundChannelId then reports for that
  // channel.
  int from_file = PlayOggStream(nullptr, m_file.c_str(), 3, 0, 4096, -500, 0);
  ASSERT_GE(from_file, 0);
  EXPECT_EQ(GetSoundChannelId(3), from_file);
  IArchive* archive = OpenDirArchive(m_folder.Path().u16string().c_str());
  ASSERT_NE(archive, nullptr);
  // Channel -1 leaves the choice to the engine, which here puts the member on channel 0.
  int from_member = PlayOggStream(archive, u"voice/v001.ogg", -1, 1, 4096, 0, 0);
  archive->Release();
  ASSERT_GE(from_member, 0);
  EXPECT_EQ(GetSoundChannelId(0), from_member);
  EXPECT_NE(from_member, from_file);
  Play(2000);
  EXPECT_TRUE(IsSoundPlaying(from_file));
  EXPECT_TRUE(IsSoundPlaying(from_member));
  std::vector<uint8_t> out = Platform::Headless::AdvanceAudio(100);
  EXPECT_FALSE(AllZero(out));
}

TEST_F(PlayOggStreamTest, MissingOrUnreadableStreamsPlayNothing) {
  IArchive* archive = OpenDirArchive(m_folder.Path().u16string().c_str());
  ASSERT_NE(archive, nullptr);
  // A missing file, a missing member, a member too short to decode and channel 9 are each refused
  // with -1, and none may leave a channel taken or an audio buffer alive.
  EXPECT_EQ(PlayOggStream(nullptr, (m_folder.Path() / "none.ogg").u16string().c_str(), -1, 0, 4096, 0, 0), -1);
  EXPECT_EQ(PlayOggStream(archive, u"voice/none.ogg", -1, 0, 4096, 0, 0), -1);
  EXPECT_EQ(PlayOggStream(archive, u"voice/broken.ogg", -1, 0, 4096, 0, 0), -1);
  EXPECT_EQ(PlayOggStream(archive, u"voice/v001.ogg", 9, 0, 4096, 0, 0), -1);
  archive->Release();
  for (int channel = 0; channel < kSoundChannelCount; ++channel) EXPECT_EQ(GetSoundChannelId(channel), -1);
  EXPECT_EQ(Platform::LiveAudioBuffers(), 0);
}

}  // namespace
