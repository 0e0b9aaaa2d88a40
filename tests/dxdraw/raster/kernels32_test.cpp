// The 32-bit kernels against the reference model: boundary values of every channel and alpha byte at
// the boundary levels of each slot, and random pixels at random levels, in every row and option mode.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "dxdraw/raster/blt.h"
#include "images32.h"
#include "kernel_check.h"

namespace {

using raster_test::BoundaryImages;
using raster_test::BoundaryLevels;
using raster_test::Images32;
using raster_test::KernelMatchesReference;
using raster_test::kOptionBits32;
using raster_test::kSlots32;
using raster_test::RandomImages;
using raster_test::TestImage;

// A colour mask with a cleared nibble in each colour byte; kernels without the colour key ignore it.
constexpr uint32_t kColourMask = 0xFFF0FF0F;

// Builds the parameters shared by the 32-bit tests. The level is narrowed to int16_t, so test
// levels such as -300 or 600 pass through unchanged. The colour key fields keep the BLTPARAM
// defaults.
BLTPARAM Param32(uint32_t flags, int level) {
  BLTPARAM param;
  param.dwFlags = flags;
  param.nLevel = int16_t(level);
  param.dwColor = kColourMask;
  return param;
}

class Sweep32 : public ::testing::TestWithParam<uint32_t> {};

// images.dest is copied for every combination because the kernel draws in place and each run must
// start from the same destination. The 81-pixel width also gives every row an odd length.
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
  // Seeding with slot + 1 gives each slot its own sequence that repeats from run to run.
  std::mt19937 random(slot + 1);
  for (uint32_t row : raster_test::kAlphaRows) {
    for (uint32_t options : kOptionBits32) {
      for (int i = 0; i < 4; ++i) {
        const Images32 images = RandomImages(random, 32, 32);
        // The level is drawn from 0 up to the slot's maximum. A range of 256 gives random() % 257,
        // so 0 to 256, and a slot with range 0 always gets level 0.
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

// Blits a single pixel with a height of 1 and a 4-byte pitch, using an all-zero rule pixel. The
// destination after the blit is returned.
uint32_t BlitPixel32(uint32_t flags, int level, uint32_t s, uint32_t d) {
  BLTPARAM param = Param32(flags, level);
  uint32_t rule = 0;
  FindBltKernel(g_BltTable32, flags)(&d, &s, &rule, 1, &param, 4, 4, 4, 1);
  return d;
}

// Every alpha row shares the single DESTBLEND kernel. Even in the ADD row at full level 256, the
// destination's alpha byte 0x40 survives.
TEST(Kernels32, DestinationBlendIsOneKernelThatKeepsTheAlphaByte) {
  for (uint32_t row : raster_test::kAlphaRows) {
    EXPECT_EQ(g_BltTable32[BLTOP_DESTBLEND | row], g_BltTable32[BLTOP_DESTBLEND]);
  }
  EXPECT_EQ(BlitPixel32(BLTOP_DESTBLEND | BLTALPHA_ADD, 256, 0x00FFFFFF, 0x40000000) >> 24, 0x40u);
}

// Levels above a slot's maximum behave like the maximum, and negative levels behave like 0. For
// example, BLTOP_RULE's maximum is 511, so 512 must match 511.
TEST(Kernels32, LevelsOutsideTheSlotsRangeAreClamped) {
  const uint32_t s = 0x20C08040, d = 0x10406080;
  EXPECT_EQ(BlitPixel32(BLTOP_ADD, 300, s, d), BlitPixel32(BLTOP_ADD, 256, s, d));
  EXPECT_EQ(BlitPixel32(BLTOP_BLEND, 600, s, d), BlitPixel32(BLTOP_BLEND, 512, s, d));
  EXPECT_EQ(BlitPixel32(BLTOP_BRIGHTNESS, -1, s, d), BlitPixel32(BLTOP_BRIGHTNESS, 0, s, d));
  EXPECT_EQ(BlitPixel32(BLTOP_RULE, 512, s, d), BlitPixel32(BLTOP_RULE, 511, s, d));
  EXPECT_EQ(BlitPixel32(BLTOP_DESTBLEND, -300, s, d), BlitPixel32(BLTOP_DESTBLEND, 0, s, d));
}

}  // namespace
