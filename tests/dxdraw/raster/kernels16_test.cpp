// The 16-bit kernels against the reference model: every channel pair at every level of every slot, in
// every alpha row and option mode, for the plain table and its faster twin.
#include <gtest/gtest.h>

#include <string>

#include "dxdraw/raster/blt.h"
#include "kernel_check.h"

namespace {

using raster_test::KernelMatchesReference;
using raster_test::TestImage;

// 32 x 32 pixels: column x holds source channel values and row y destination channel values such that
// each channel meets every (source, destination) pair once. Bit 15 and the rule vary over the image.
uint16_t Rgb(int r, int g, int b) { return uint16_t((r & 31) << 10 | (g & 31) << 5 | (b & 31)); }

uint16_t SweepSource(int x, int y) { return uint16_t(Rgb(31 - x, x + 11, x) | ((x + y) % 3 == 0 ? 0x8000 : 0)); }
uint16_t SweepDest(int x, int y) { return uint16_t(Rgb(y + 5, y * 7, y) | ((x * 5 + y) % 4 == 0 ? 0x8000 : 0)); }
uint16_t SweepRule(int x, int y) { return uint16_t(((x * 3 + y) & 31) | (x * 977 + y * 131) << 5); }

struct Sweep16Case {
  const BltTable* table;
  const char* tableName;
  uint32_t slot;
};

void PrintTo(const Sweep16Case& c, std::ostream* os) { *os << c.tableName << " slot " << c.slot; }

class Sweep16 : public ::testing::TestWithParam<Sweep16Case> {};

TEST_P(Sweep16, EveryLevelRowAndOptionModeMatchesTheReference) {
  const Sweep16Case& c = GetParam();
  TestImage<uint16_t> src(32, 32), rule(32, 32);
  src.FillWith(SweepSource);
  rule.FillWith(SweepRule);
  // A key that some source pixels match, with and without bit 15.
  const uint16_t key = uint16_t(SweepSource(7, 2) | 0x8000);
  for (uint32_t row : raster_test::kAlphaRows) {
    for (uint32_t options : raster_test::kOptionModes) {
      for (int level = 0; level <= MaxBltLevel16(c.slot); ++level) {
        for (uint64_t ruleXor : {0ull, ~0ull}) {
          BLTPARAM param;
          param.dwFlags = c.slot | row | options;
          param.nLevel = int16_t(level);
          param.wColorKey = key;
          param.wDestColorKey = SweepDest(0, 9);
          param.dwColor = 0x8000 | Rgb(0x15, 0x0F, 0x1A);
          param.dwRuleXor = ruleXor;
          TestImage<uint16_t> dest(32, 32);
          dest.FillWith(SweepDest);
          BltKernel kernel = FindBltKernel(*c.table, param.dwFlags);
          ASSERT_NE(kernel, nullptr);
          ASSERT_TRUE(KernelMatchesReference(kernel, param, dest, src, rule));
        }
      }
    }
  }
}

std::vector<Sweep16Case> AllSlots16() {
  std::vector<Sweep16Case> cases;
  for (uint32_t slot = 0; slot <= BLTOP_AND; ++slot) {
    cases.push_back({&g_BltTable16, "Plain", slot});
    cases.push_back({&g_BltTable16Mmx, "Mmx", slot});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Slots, Sweep16, ::testing::ValuesIn(AllSlots16()),
                         [](const ::testing::TestParamInfo<Sweep16Case>& info) {
                           return std::string(info.param.tableName) + "Slot" + std::to_string(info.param.slot);
                         });

// One 16-bit pixel through the plain table.
uint16_t BlitPixel16(uint32_t flags, int level, uint16_t s, uint16_t d, uint16_t key = 0) {
  BLTPARAM param;
  param.dwFlags = flags;
  param.nLevel = int16_t(level);
  param.wColorKey = key;
  param.dwColor = 0xFFFF;
  uint16_t rule = 0;
  FindBltKernel(g_BltTable16, flags)(&d, &s, &rule, 1, &param, 2, 2, 2, 1);
  return d;
}

TEST(Kernels16, KeepRowTwiceRestoresTheDestinationBit) {
  for (uint16_t d : {uint16_t(0x1234), uint16_t(0x9234)}) {
    uint16_t once = BlitPixel16(BLTOP_COPY | BLTALPHA_KEEP, 0, 0x0555, d);
    uint16_t twice = BlitPixel16(BLTOP_COPY | BLTALPHA_KEEP, 0, 0x0555, once);
    EXPECT_EQ(once & 0x8000, ~d & 0x8000);
    EXPECT_EQ(twice & 0x8000, d & 0x8000);
  }
}

TEST(Kernels16, LevelsOutsideTheSlotsRangeAreClamped) {
  const uint16_t s = Rgb(20, 10, 5), d = Rgb(1, 2, 30);
  EXPECT_EQ(BlitPixel16(BLTOP_BLEND, 1000, s, d), BlitPixel16(BLTOP_BLEND, 32, s, d));
  EXPECT_EQ(BlitPixel16(BLTOP_BLEND, -7, s, d), BlitPixel16(BLTOP_BLEND, 0, s, d));
  EXPECT_EQ(BlitPixel16(BLTOP_ADD, 65, s, d), BlitPixel16(BLTOP_ADD, 64, s, d));
  EXPECT_EQ(BlitPixel16(BLTOP_EFFECTSUB, 40, s | 0x8000, d), BlitPixel16(BLTOP_EFFECTSUB, 32, s | 0x8000, d));
  EXPECT_EQ(BlitPixel16(BLTOP_RULE, -32768, s, d), BlitPixel16(BLTOP_RULE, 0, s, d));
}

}  // namespace
