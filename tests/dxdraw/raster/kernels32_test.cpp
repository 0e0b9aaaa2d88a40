// The 32-bit kernels against the reference model: boundary values of every channel and alpha byte at
// the boundary levels of each slot, and random pixels at random levels, in every row and option mode.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "dxdraw/raster/blt.h"
#include "kernel_check.h"

namespace {

using raster_test::KernelMatchesReference;
using raster_test::TestImage;

constexpr uint32_t kSlots32[] = {BLTOP_COPY, BLTOP_BRIGHTNESS, BLTOP_BLEND, BLTOP_ADD,
                                 BLTOP_SUB,  BLTOP_RULE,       BLTOP_XOR,   BLTOP_DESTBLEND};

// The option modes, and 0x30000, which only the rule kernel reads as transparent.
constexpr uint32_t kOptionBits32[] = {0, BLT_TRANSPARENT, BLT_COLORKEY, BLT_TRANSPARENT | BLT_COLORKEY,
                                      BLT_TRANSPARENT | BLT_RULEINVERT};

// A colour mask with a cleared nibble in each colour byte; kernels without the colour key ignore it.
constexpr uint32_t kColourMask = 0xFFF0FF0F;

uint32_t Pixel32(int alpha, int red, int green, int blue) {
  return uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

constexpr int kBoundary[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};
constexpr int kCount = 9;

int B(int i) { return kBoundary[i % kCount]; }

struct Images32 {
  TestImage<uint32_t> src, dest, rule;
};

// 81 x 81 pixels: across the columns every (alpha, blue) pair of boundary values of the source, down the
// rows every pair of the destination, so each pair of channel values meets each pair of alpha bytes.
Images32 BoundaryImages() {
  Images32 images{TestImage<uint32_t>(81, 81), TestImage<uint32_t>(81, 81), TestImage<uint32_t>(81, 81)};
  images.src.FillWith([](int x, int) { return Pixel32(B(x / kCount), B(x + x / kCount), B(x + 4), B(x)); });
  images.dest.FillWith([](int, int y) { return Pixel32(B(y / kCount), B(y + 2), B(y + y / kCount), B(y)); });
  images.rule.FillWith([](int x, int y) { return Pixel32(0x5A, 0x33, 0x99, B(x + y) ^ ((x * 7 + y) & 0x20)); });
  return images;
}

Images32 RandomImages(std::mt19937& random, int size) {
  Images32 images{TestImage<uint32_t>(size, size), TestImage<uint32_t>(size, size), TestImage<uint32_t>(size, size)};
  auto next = [&random](int, int) { return uint32_t(random()); };
  images.src.FillWith(next);
  images.dest.FillWith(next);
  images.rule.FillWith(next);
  return images;
}

std::vector<int> BoundaryLevels(uint32_t slot) {
  std::vector<int> levels;
  for (int level : {0, 1, 2, 127, 128, 129, 254, 255, 256, 257, 258, 383, 384, 509, 510, 511, 512}) {
    if (level <= MaxBltLevel32(slot)) {
      levels.push_back(level);
    }
  }
  return levels;
}

BLTPARAM Param32(uint32_t flags, int level) {
  BLTPARAM param;
  param.dwFlags = flags;
  param.nLevel = int16_t(level);
  param.dwColor = kColourMask;
  return param;
}

class Sweep32 : public ::testing::TestWithParam<uint32_t> {};

TEST_P(Sweep32, BoundaryValuesMatchTheReference) {
  const uint32_t slot = GetParam();
  const Images32 images = BoundaryImages();
  for (uint32_t row : raster_test::kAlphaRows) {
    for (uint32_t options : kOptionBits32) {
      for (int level : BoundaryLevels(slot)) {
        BLTPARAM param = Param32(slot | row | options, level);
        TestImage<uint32_t> dest = images.dest;
        ASSERT_TRUE(
            KernelMatchesReference(FindBltKernel(g_BltTable32, param.dwFlags), param, dest, images.src, images.rule));
      }
    }
  }
}

TEST_P(Sweep32, RandomPixelsMatchTheReference) {
  const uint32_t slot = GetParam();
  std::mt19937 random(slot + 1);
  for (uint32_t row : raster_test::kAlphaRows) {
    for (uint32_t options : kOptionBits32) {
      for (int i = 0; i < 4; ++i) {
        const Images32 images = RandomImages(random, 32);
        int level = int(random() % uint32_t(MaxBltLevel32(slot) + 1));
        BLTPARAM param = Param32(slot | row | options, level);
        TestImage<uint32_t> dest = images.dest;
        ASSERT_TRUE(
            KernelMatchesReference(FindBltKernel(g_BltTable32, param.dwFlags), param, dest, images.src, images.rule));
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Slots, Sweep32, ::testing::ValuesIn(kSlots32),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return "Slot" + std::to_string(info.param);
                         });

uint32_t BlitPixel32(uint32_t flags, int level, uint32_t s, uint32_t d) {
  BLTPARAM param = Param32(flags, level);
  uint32_t rule = 0;
  FindBltKernel(g_BltTable32, flags)(&d, &s, &rule, 1, &param, 4, 4, 4, 1);
  return d;
}

TEST(Kernels32, DestinationBlendIsOneKernelThatKeepsTheAlphaByte) {
  for (uint32_t row : raster_test::kAlphaRows) {
    EXPECT_EQ(g_BltTable32[BLTOP_DESTBLEND | row], g_BltTable32[BLTOP_DESTBLEND]);
  }
  EXPECT_EQ(BlitPixel32(BLTOP_DESTBLEND | BLTALPHA_ADD, 256, 0x00FFFFFF, 0x40000000) >> 24, 0x40u);
}

TEST(Kernels32, LevelsOutsideTheSlotsRangeAreClamped) {
  const uint32_t s = 0x20C08040, d = 0x10406080;
  EXPECT_EQ(BlitPixel32(BLTOP_ADD, 300, s, d), BlitPixel32(BLTOP_ADD, 256, s, d));
  EXPECT_EQ(BlitPixel32(BLTOP_BLEND, 600, s, d), BlitPixel32(BLTOP_BLEND, 512, s, d));
  EXPECT_EQ(BlitPixel32(BLTOP_BRIGHTNESS, -1, s, d), BlitPixel32(BLTOP_BRIGHTNESS, 0, s, d));
  EXPECT_EQ(BlitPixel32(BLTOP_RULE, 512, s, d), BlitPixel32(BLTOP_RULE, 511, s, d));
  EXPECT_EQ(BlitPixel32(BLTOP_DESTBLEND, -300, s, d), BlitPixel32(BLTOP_DESTBLEND, 0, s, d));
}

}  // namespace
