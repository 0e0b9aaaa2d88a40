/*
 * Builds the inputs and probes that the sound tests share. EncodeOgg drives libvorbis and libogg
 * to produce an Ogg Vorbis image of a sine tone, and MakeWave lays out a RIFF/WAVE image byte by
 * byte with the little-endian helpers. OpenOggFromMemory and DecodeAll wrap such bytes in a stream
 * control and read all of its PCM through a channel that the control sets up. The SoundEngineTest
 * fixture resets headless audio and message boxes before it initialises the engine. Play then
 * pulls mixed output from the headless device step by step, with a service pass after each step,
 * and BufferBytes copies a channel's buffer under the sound lock.
 */
#include "sound_test_util.h"

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <fstream>
#include <random>

#include "memory_reader.h"
#include "platform/audio/audio_device.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/pulled_audio.h"
#include "support/test_main.h"

namespace SoundTest {
namespace {

// Writes an Ogg page as it sits in a file: the header bytes, then the body bytes.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
  out.insert(out.end(), page.header, page.header + page.header_len);
  out.insert(out.end(), page.body, page.body + page.body_len);
}

// Little-endian, low byte first, as RIFF needs; only the low 16 bits of value are written.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}
// Writes the low half first, so 0x12345678 becomes the bytes 78 56 34 12.
void Put32(std::vector<uint8_t>& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}
// Copies exactly four characters and no terminator, so tag must hold at least four.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> EncodeOgg(int channels, long rate, size_t frames) {
  vorbis_info info;
  vorbis_info_init(&info);
  // Sets VBR quality 0.1; a failure here is recorded by the test, but encoding carries on.
  EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, rate, 0.1f), 0);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  // Uses a fixed serial number, so every call gives its pages the same serial.
  ogg_stream_init(&stream, 0x70715);

  std::vector<uint8_t> out;
  ogg_packet header, comments, codebooks;
  // The three Vorbis header packets are flushed onto their own pages before any audio.
  vorbis_analysis_headerout(&dsp, &comment, &header, &comments, &codebooks);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &comments);
  ogg_stream_packetin(&stream, &codebooks);
  ogg_page page;
  while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);

  size_t written = 0;
  bool finished = false;
  while (!finished) {
    // Feeds at most 1024 frames a round; once every frame is written, chunk is 0.
    const size_t chunk = std::min<size_t>(1024, frames - written);
    if (chunk == 0) {
      // Writing 0 frames marks the end of input, so the encoder emits its last packets.
      vorbis_analysis_wrote(&dsp, 0);
    } else {
      float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
      // The buffer is one array per channel. Channel c gets a tone of 440 + 110*c Hz at half
      // amplitude, and the phase uses the absolute frame written + i so that chunks join without a
      // jump.
      for (size_t i = 0; i < chunk; ++i)
        for (int c = 0; c < channels; ++c)
          buffer[c][i] = 0.5f * static_cast<float>(std::sin((written + i) * (440.0 + 110.0 * c) * 6.283185 / rate));
      vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
      written += chunk;
    }
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      ogg_packet packet;
      while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page)) AppendPage(out, page);
        // page still holds the last page produced; the loop ends when that page carries
        // end-of-stream.
        if (ogg_page_eos(&page)) finished = true;
      }
    }
    // After the end-of-input round every block has been drained, so the loop ends even when no
    // end-of-stream page was seen.
    if (chunk == 0) finished = true;
  }
  while (ogg_stream_flush(&stream, &page)) AppendPage(out, page);
  // Frees the libogg and libvorbis state in the reverse order of setup.
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

std::vector<uint8_t> MakeWave(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data,
                              uint32_t format_bytes) {
  std::vector<uint8_t> format;
  // Bytes per frame; for example, 2 channels of 16 bits give 4.
  const uint16_t block = static_cast<uint16_t>(channels * bits / 8);
  Put16(format, 1);
  Put16(format, channels);
  Put32(format, rate);
  Put32(format, rate * block);
  Put16(format, block);
  Put16(format, bits);
  // A cbSize of 0 brings the fields to 18 bytes.
  Put16(format, 0);
  // Cuts or zero-pads to format_bytes: 16 drops cbSize, and 14 also drops wBitsPerSample.
  format.resize(format_bytes);
  std::vector<uint8_t> out;
  PutTag(out, "RIFF");
  // Counts "WAVE", both chunk headers, both bodies and the pad byte of odd data; a 16-byte format
  // with 4 data bytes gives 4+8+16+8+4 = 40.
  Put32(out, static_cast<uint32_t>(4 + 8 + format.size() + 8 + data.size() + (data.size() & 1)));
  PutTag(out, "WAVE");
  PutTag(out, "fmt ");
  Put32(out, static_cast<uint32_t>(format.size()));
  out.insert(out.end(), format.begin(), format.end());
  PutTag(out, "data");
  Put32(out, static_cast<uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  // Chunks are word-aligned, so odd data gets a pad byte that the data size does not count.
  if (data.size() & 1) out.push_back(0);
  return out;
}

IStreamControl* OpenOggFromMemory(std::vector<uint8_t> bytes) {
  IStreamControl* control = CreateOggStreamControl(new MemoryReader(std::move(bytes)));
  if (control->Open(u"memory")) return control;
  // On a failed open the control is released here and null is returned, so the caller has nothing
  // to release.
  control->Release();
  return nullptr;
}

std::vector<uint8_t> DecodeAll(IStreamControl* control) {
  SoundChannel channel;
  // SetupChannel works from the channel's format, so the format is copied in first.
  channel.format = *control->GetFormat();
  control->SetupChannel(&channel);
  std::vector<uint8_t> pcm(control->GetLength());
  // A single Read of the whole length; the result is ignored, so any bytes Read does not fill stay
  // zero.
  if (!pcm.empty()) control->Read(&channel, pcm.data(), static_cast<uint32_t>(pcm.size()));
  return pcm;
}

void SoundEngineTest::StartEngine(uint32_t rate, uint32_t stream_size, int32_t enable) {
  // Clears the headless device and message boxes, so each start begins from nothing.
  Platform::Headless::ResetAudio();
  Platform::Headless::ResetMessageBoxes();
  SetStreamSize(stream_size);
  // Sets the primary format to 2 channels of 16 bits at rate.
  SoundInitParam param{enable, rate, 2, 16, Platform::DSSCL_PRIORITY, 0, 0};
  ASSERT_EQ(InitSound(nullptr, &param), win::S_OK);
}

void SoundEngineTest::TearDown() {
  // Every channel is stopped before the program state is reset, and the headless audio is cleared
  // last.
  for (int channel = 0; channel < kSoundChannelCount; ++channel) StopSoundChannel(channel);
  TestSupport::ResetProgramState();  // the sound's shutdown, as the program's, with what a play counts
  Platform::Headless::ResetAudio();
}

std::vector<uint8_t> SoundEngineTest::Play(uint32_t frames, uint32_t step) {
  std::vector<uint8_t> out;
  for (uint32_t done = 0; done < frames; done += step) {
    // Shortens the last step to frames - done; 1000 frames in steps of 250 give four steps, and
    // 1100 give a fifth step of 100.
    std::vector<uint8_t> part = Platform::Headless::AdvanceAudio(std::min(step, frames - done));
    out.insert(out.end(), part.begin(), part.end());
    // A pass after every step lets the engine see each cursor move.
    RunSoundServicePass();
  }
  return out;
}

std::vector<uint8_t> SoundEngineTest::BufferBytes(int channel, uint32_t offset, uint32_t bytes) {
  SoundLockGuard lock;
  std::vector<uint8_t> copy;
  SoundChannel* record = GetSoundChannel(channel);
  void *part1 = nullptr, *part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  // An empty copy means no channel record, no buffer, or a failed Lock.
  if (!record || !record->buffer ||
      win::FAILED(record->buffer->Lock(offset, bytes, &part1, &bytes1, &part2, &bytes2, 0)))
    return copy;
  copy.assign(static_cast<uint8_t*>(part1), static_cast<uint8_t*>(part1) + bytes1);
  // Lock may split a region that wraps past the buffer's end into two parts, which are joined here
  // in order.
  if (part2) copy.insert(copy.end(), static_cast<uint8_t*>(part2), static_cast<uint8_t*>(part2) + bytes2);
  record->buffer->Unlock(part1, bytes1, part2, bytes2);
  return copy;
}

bool AllZero(const std::vector<uint8_t>& bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](uint8_t b) { return b == 0; });
}

std::vector<uint8_t> LeftChannel(const std::vector<uint8_t>& stereo) {
  std::vector<uint8_t> left;
  // Each 4-byte stereo frame gives its first two bytes, the left 16-bit sample; a trailing partial
  // frame is dropped.
  for (size_t at = 0; at + 4 <= stereo.size(); at += 4) left.insert(left.end(), {stereo[at], stereo[at + 1]});
  return left;
}

}  // namespace SoundTest
