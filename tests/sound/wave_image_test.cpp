// WAV images: the chunks a static sound needs, and damaged images that must be refused without
// reading past them (the test build runs under the sanitizers).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "sound/static_sound.h"
#include "sound_test_util.h"

using namespace SoundTest;

namespace {

void Set32(std::vector<uint8_t>& image, size_t at, uint32_t value) {
  if (at + 4 > image.size()) return;  // every edit is inside the image; this tells the optimiser so
  for (int i = 0; i < 4; ++i) image[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Parses a copy of exactly the image's bytes, so that a read past its end is caught.
bool Parse(const std::vector<uint8_t>& image, WaveImage* wave) {
  std::unique_ptr<uint8_t[]> exact(new uint8_t[image.size() ? image.size() : 1]);
  if (!image.empty()) std::memcpy(exact.get(), image.data(), image.size());
  bool ok = ParseWaveImage(exact.get(), image.size(), wave);
  if (ok) wave->data = image.data() + (wave->data - exact.get());
  return ok;
}

TEST(WaveImage, FindsFormatAndDataBehindOtherChunks) {
  std::vector<uint8_t> image = MakeWave(2, 44100, 16, {1, 2, 3, 4, 5, 6, 7, 8}, 18);
  // A "LIST" chunk of odd size (padded) before "fmt ".
  std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  image.insert(image.begin() + 12, list.begin(), list.end());
  Set32(image, 4, static_cast<uint32_t>(image.size() - 8));
  WaveImage wave;
  ASSERT_TRUE(Parse(image, &wave));
  EXPECT_EQ(wave.format.nChannels, 2);
  EXPECT_EQ(wave.format.nSamplesPerSec, 44100u);
  EXPECT_EQ(wave.format.nBlockAlign, 4);
  EXPECT_EQ(wave.format.wBitsPerSample, 16);
  EXPECT_EQ(wave.dataBytes, 8u);
  EXPECT_EQ(wave.data[0], 1);
}

TEST(WaveImage, FormatChunkOfFourteenBytesIsEnoughAndReadsNoFurther) {
  std::vector<uint8_t> image = MakeWave(1, 8000, 8, {7, 7}, 14);
  WaveImage wave;
  ASSERT_TRUE(Parse(image, &wave));
  EXPECT_EQ(wave.format.nBlockAlign, 1);
  EXPECT_EQ(wave.format.wBitsPerSample, 0);  // not in the chunk
  // The 14-byte "fmt " chunk as the very last bytes of the image, after the data.
  std::vector<uint8_t> last = MakeWave(1, 8000, 8, {7, 7}, 14);
  std::vector<uint8_t> reordered(last.begin(), last.begin() + 12);
  reordered.insert(reordered.end(), last.begin() + 12 + 8 + 14, last.end());  // data chunk
  reordered.insert(reordered.end(), last.begin() + 12, last.begin() + 12 + 8 + 14);
  ASSERT_TRUE(Parse(reordered, &wave));
  EXPECT_EQ(wave.format.cbSize, 0);
}

TEST(WaveImage, CutChunkAfterFormatAndDataIsLeftOut) {
  std::vector<uint8_t> image = MakeWave(1, 8000, 8, {5, 6, 7, 8});
  // A trailing "LIST" chunk claiming 100 bytes of which 10 are there, the RIFF size counting all.
  const std::vector<uint8_t> list = {'L', 'I', 'S', 'T', 100, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  image.insert(image.end(), list.begin(), list.end());
  Set32(image, 4, static_cast<uint32_t>(image.size() - 8 + 90));
  WaveImage wave;
  ASSERT_TRUE(Parse(image, &wave));
  EXPECT_EQ(wave.format.nSamplesPerSec, 8000u);
  EXPECT_EQ(wave.dataBytes, 4u);
  EXPECT_EQ(wave.data[3], 8);
  // The same chunk before "data" leaves the image without its samples.
  std::vector<uint8_t> early = MakeWave(1, 8000, 8, {5, 6, 7, 8});
  early.insert(early.begin() + 12 + 24, list.begin(), list.end());
  Set32(early, 4, static_cast<uint32_t>(early.size() - 8));
  EXPECT_FALSE(Parse(early, &wave));
}

TEST(WaveImage, DamagedImagesAreRefused) {
  const std::vector<uint8_t> good = MakeWave(2, 22050, 16, std::vector<uint8_t>(64, 1));
  const size_t fmt_size = 16, data_size = 12 + 8 + 16 + 4;
  const struct {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> edit;
  } cases[] = {
      {"empty", [](auto& w) { w.clear(); }},
      {"only RIFF", [](auto& w) { w.resize(4); }},
      {"not RIFF", [](auto& w) { w[0] = 'X'; }},
      {"not WAVE", [](auto& w) { w[8] = 'X'; }},
      {"format chunk of 12 bytes", [](auto& w) { Set32(w, fmt_size, 12); }},
      {"format chunk size past the end", [](auto& w) { Set32(w, fmt_size, 0xFFFFFFF0); }},
      {"data size past the end", [](auto& w) { Set32(w, data_size, 65); }},
      {"data size near 4 GiB", [](auto& w) { Set32(w, data_size, 0xFFFFFFFF); }},
      {"RIFF size ending inside the data", [](auto& w) { Set32(w, 4, 4 + 24 + 8 + 10); }},
      {"cut inside the data", [](auto& w) { w.resize(w.size() - 1); }},
      {"cut inside a chunk header", [](auto& w) { w.resize(12 + 24 + 5); }},
      {"no data chunk", [](auto& w) { w[12 + 24] = 'x'; }},
      {"no format chunk", [](auto& w) { w[12] = 'x'; }},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> image = good;
    c.edit(image);
    WaveImage wave;
    EXPECT_FALSE(Parse(image, &wave)) << c.name;
  }
  // A RIFF size beyond the image ends the chunks with the image.
  std::vector<uint8_t> image = good;
  Set32(image, 4, 0xFFFFFFFF);
  WaveImage wave;
  EXPECT_TRUE(Parse(image, &wave));
}

}  // namespace
