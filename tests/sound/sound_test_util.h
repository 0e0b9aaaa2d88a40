// Fixtures of the sound tests: Ogg Vorbis and WAV images made here, a temporary folder, and the
// engine started on the headless audio device.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sound/ogg_stream.h"
#include "sound/sound_engine.h"
#include "temp_folder.h"

namespace SoundTest {

// An Ogg Vorbis stream of `frames` frames of a tone, made with vorbisenc.
std::vector<uint8_t> EncodeOgg(int channels, long rate, size_t frames);

// A WAV image: "RIFF", "WAVE", a "fmt " chunk of `format_bytes` bytes and a "data" chunk.
std::vector<uint8_t> MakeWave(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& data,
                              uint32_t format_bytes = 16);

using TestSupport::TempFolder;

// An opened Ogg control over bytes in memory; null when it does not open.
IStreamControl* OpenOggFromMemory(std::vector<uint8_t> bytes);
// Every PCM byte of a control's stream, read through a channel of its own.
std::vector<uint8_t> DecodeAll(IStreamControl* control);

// Starts the engine on the headless device with the given primary format and stream size, and
// stops it (channels first) at the end.
class SoundEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { StartEngine(8000, 1); }
  void TearDown() override;
  void StartEngine(uint32_t rate, uint32_t stream_size, int32_t enable = 1);

  // Advances the headless device by `frames` output frames in steps of `step`, running one
  // service pass after each step; the mixed output.
  std::vector<uint8_t> Play(uint32_t frames, uint32_t step = 250);
  // A copy of `bytes` bytes of a channel's buffer from `offset` (the sound lock is taken).
  std::vector<uint8_t> BufferBytes(int channel, uint32_t offset, uint32_t bytes);

  TempFolder m_folder;
};

bool AllZero(const std::vector<uint8_t>& bytes);
// The left samples of 16-bit stereo output, as the bytes of 16-bit mono.
std::vector<uint8_t> LeftChannel(const std::vector<uint8_t>& stereo);

}  // namespace SoundTest
