// The faster 32-bit kernels against the model of their own rounding: boundary values of every channel
// and alpha byte at the boundary levels of each slot, and random pixels at random levels, in every row
// and option mode, drawn as the dispatcher draws (odd last column by the plain table). The same kernels
// on the portable vector policy, which other processors use, give the same words.
#include "dxdraw/raster/mmx_kernels32.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "dxdraw/raster/blt.h"
#include "dxdraw/raster/simd_lanes.h"
#include "param_name.h"
#include "images32.h"
#include "kernel_check.h"
#include "reference_model.h"

namespace {

using raster_test::BoundaryImages;
using raster_test::BoundaryLevels;
using raster_test::Images32;
using raster_test::kOptionBits32;
using raster_test::kSlots32;
using raster_test::RandomImages;
using raster_test::SplitBlitMatchesReference;
using raster_test::TestImage;

// Instantiates the same kernels on the portable lane policy, in the same four alpha rows as the
// native table, so each test can run both tables.
const BltTable kPortableTable32Mmx = {
    TOVI_MMX_KERNEL32_ROW(raster::PortableLanes, BLTALPHA_SOURCE),
    TOVI_MMX_KERNEL32_ROW(raster::PortableLanes, BLTALPHA_ADD),
    TOVI_MMX_KERNEL32_ROW(raster::PortableLanes, BLTALPHA_SUB),
    TOVI_MMX_KERNEL32_ROW(raster::PortableLanes, BLTALPHA_KEEP),
};

// dwColor as the dispatcher leaves it: all ones without the colour key.
BLTPARAM Param32(uint32_t flags, int level) {
  // Only the flags, level and dwColor are set here.
  BLTPARAM param;
  param.dwFlags = flags;
  param.nLevel = int16_t(level);
  // With the colour key, the model masks the source by dwColor with its alpha byte kept. A value
  // other than all ones therefore shows up in the results, while all ones leaves the source as it
  // is.
  param.dwColor = (flags & BLT_COLORKEY) != 0 ? 0xFFF0FF0F : 0xFFFFFFFF;
  return param;
}

struct MmxCase {
  const BltTable* table;
  const char* name;
  // One test instance per table and slot. The slot is the low four flag bits that pick the
  // operation.
  uint32_t slot;
};

void PrintTo(const MmxCase& c, std::ostream* os) { *os << c.name << " slot " << c.slot; }

class MmxSweep32 : public ::testing::TestWithParam<MmxCase> {};

TEST_P(MmxSweep32, BoundaryValuesMatchTheModel) {
  const MmxCase& c = GetParam();
  const Images32 images = BoundaryImages();
  // Every alpha row is crossed with every option mode and every boundary level. The destination is
  // copied fresh each time, so every blit starts from the same pixels.
  for (uint32_t row : raster_test::kAlphaRows) {
    for (uint32_t options : kOptionBits32) {
      for (int level : BoundaryLevels(c.slot)) {
        BLTPARAM param = Param32(c.slot | row | options, level);
        TestImage<uint32_t> dest = images.dest;
        ASSERT_TRUE(SplitBlitMatchesReference(*c.table, param, dest, images.src, images.rule));
      }
    }
  }
}

TEST_P(MmxSweep32, RandomPixelsMatchTheModel) {
  const MmxCase& c = GetParam();
  // Seeding by slot gives each slot its own pixels, reproducible from run to run.
  std::mt19937 random(c.slot + 7);
  for (uint32_t row : raster_test::kAlphaRows) {
    for (uint32_t options : kOptionBits32) {
      for (int i = 0; i < 4; ++i) {
        // Widths 33 to 36 alternate odd and even, so the column left to the plain table occurs in
        // half the draws.
        const Images32 images = RandomImages(random, 33 + i, 9);
        // The level is drawn uniformly from 0 to MaxBltLevel32(slot) inclusive, hence the + 1
        // before the modulo.
        int level = int(random() % uint32_t(MaxBltLevel32(c.slot) + 1));
        BLTPARAM param = Param32(c.slot | row | options, level);
        TestImage<uint32_t> dest = images.dest;
        ASSERT_TRUE(SplitBlitMatchesReference(*c.table, param, dest, images.src, images.rule));
      }
    }
  }
}

std::vector<MmxCase> AllSlots32() {
  std::vector<MmxCase> cases;
  for (uint32_t slot : kSlots32) {
    cases.push_back({&g_BltTable32Mmx, "Native", slot});
    cases.push_back({&kPortableTable32Mmx, "Portable", slot});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Slots, MmxSweep32, ::testing::ValuesIn(AllSlots32()),
                         [](const ::testing::TestParamInfo<MmxCase>& info) {
                           // Produces names such as NativeSlot3; parameterised test names must be
                           // unique, so both the table and the slot go in.
                           return std::string(info.param.name) + "Slot" + std::to_string(info.param.slot);
                         });

// Two pixels through the faster table; the second pixel is given separately where a case needs it.
struct PairCase {
  const char* what;
  uint32_t flags;
  int level;
  uint32_t source, dest, expected;
  // Cases that do not use the rule take 0.
  uint32_t rule = 0;
};

// Traced through BlitMmx32: alpha 128 gives mixA(255, 0, 128) = 255 * (256 - 129) / 256 = 126.
// Blend 128 of 255 over 0 gives 255 * 128 / 256 = 127. Sub at 1 gives (2560 - 255) / 256 = 9. Rule
// 0 at level 511 makes t 255, whose weight 256 selects the source. Rule 0xFF at level 0 makes t
// clamp(-1) = 0. Brightness 257 gives (128 * 255 + 255) / 256 = 128, where the plain model's two
// floors give 127.
const PairCase kPairCases[] = {
    {"transparent copy of an opaque source is exact", BLTOP_COPY | BLT_TRANSPARENT, 0, 0x00123456, 0x00ABCDEF,
     0x00123456},
    {"transparent copy of a clear source keeps the colour", BLTOP_COPY | BLT_TRANSPARENT, 0, 0xFF123456, 0x00ABCDEF,
     0xFFABCDEF},
    {"transparent copy at alpha 128 of 255 over 0 gives 126", BLTOP_COPY | BLT_TRANSPARENT, 0, 0x80FFFFFF,
     0x00000000, 0x807E7E7E},
    {"blend at 128 of 255 over 0", BLTOP_BLEND, 128, 0x00FFFFFF, 0x00000000, 0x007F7F7F},
    {"blend at 128 of 1 over 0", BLTOP_BLEND, 128, 0x00010101, 0x00000000, 0x00000000},
    {"blend at 128 of 255 over 255", BLTOP_BLEND, 128, 0x00FFFFFF, 0x00FFFFFF, 0x00FFFFFF},
    {"sub at 1 of 255 from 10 gives 9", BLTOP_SUB, 1, 0x00FFFFFF, 0x000A0A0A, 0x00090909},
    {"rule at 511 is the source", BLTOP_RULE, 511, 0x00112233, 0x00445566, 0x00112233, 0x00},
    {"rule at 0 is the destination", BLTOP_RULE, 0, 0x00112233, 0x00445566, 0x00445566, 0xFF},
    {"brightness above 256 rounds the sum once", BLTOP_BRIGHTNESS, 257, 0x00808080, 0x00000000, 0x00808080},
};

void PrintTo(const PairCase& c, std::ostream* os) {
  *os << c.what << std::hex << " (flags 0x" << c.flags << ", level " << std::dec << c.level << std::hex
      << ", source 0x" << c.source << ", destination 0x" << c.dest << ", rule 0x" << c.rule << " -> 0x" << c.expected
      << ")" << std::dec;
}

class MmxPairs32 : public ::testing::TestWithParam<PairCase> {};

TEST_P(MmxPairs32, GiveTheStatedWord) {
  const PairCase& c = GetParam();
  BLTPARAM param = Param32(c.flags, c.level);
  // Both pixels carry the same values, so each half of the two-pixel group is checked. The pitch
  // of 8 bytes is one row of two 32-bit pixels, and the height is 1.
  uint32_t s[2] = {c.source, c.source}, d[2] = {c.dest, c.dest}, rule[2] = {c.rule, c.rule};
  FindBltKernel(g_BltTable32Mmx, c.flags)(d, s, rule, 2, &param, 8, 8, 8, 1);
  EXPECT_EQ(d[0], c.expected);
  EXPECT_EQ(d[1], c.expected);
}

INSTANTIATE_TEST_SUITE_P(Kernels, MmxPairs32, ::testing::ValuesIn(kPairCases),
                         TestSupport::NameFrom<&PairCase::what>());

TEST(MmxKernels32, EachPixelOfAPairMeetsItsOwnDestination) {
  BLTPARAM param = Param32(BLTOP_ADD, 256);
  // At level 256, Q(sv, 256) is sv, so add is a plain per-channel sum. 0x40 + 0x30 in the second
  // pixel gives 0x70 only if that pixel reads its own destination.
  uint32_t s[2] = {0x00010203, 0x00102030}, d[2] = {0x00400000, 0x00000040};
  FindBltKernel(g_BltTable32Mmx, BLTOP_ADD)(d, s, nullptr, 2, &param, 8, 8, 0, 1);
  EXPECT_EQ(d[0], 0x00410203u);
  EXPECT_EQ(d[1], 0x00102070u);
}

TEST(MmxKernels32, AnOddWidthLeavesTheLastColumnToThePlainKernel) {
  for (uint32_t index : {BLTOP_COPY, BLTOP_BLEND | BLTALPHA_ADD, BLTOP_RULE | BLTALPHA_KEEP}) {
    BLTPARAM param = Param32(index, 200);
    const uint32_t s[5] = {0x10, 0x20, 0x30, 0x40, 0x50}, rule[5] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint32_t d[5] = {};
    // Width 5 with a pitch of 20 bytes: the fast kernel takes columns 0-3, and column 4 must keep
    // its 0.
    FindBltKernel(g_BltTable32Mmx, index)(d, s, rule, 5, &param, 20, 20, 20, 1);
    for (int x = 0; x < 4; ++x) {
      // The destination starts at 0, so the model is given 0 as the destination.
      EXPECT_EQ(d[x], raster_ref::BlitMmx32(param, s[x], 0, rule[x])) << "index " << index << " column " << x;
    }
    EXPECT_EQ(d[4], 0u) << "index " << index;
    uint32_t single = 0;
    // A width of 1 leaves no whole pair, so the single pixel stays 0.
    FindBltKernel(g_BltTable32Mmx, index)(&single, s, rule, 1, &param, 4, 4, 4, 1);
    EXPECT_EQ(single, 0u) << "index " << index;
  }
}

TEST(MmxKernels32, LevelsOutsideTheSlotsRangeAreClamped) {
  auto pair = [](uint32_t flags, int level) {
    BLTPARAM param = Param32(flags, level);
    // The two pixels differ in every byte and rule value, so a clamp that applied to only one half
    // would show.
    uint32_t s[2] = {0x20C08040, 0x9020F0A0}, d[2] = {0x10406080, 0xFF00FF00}, rule[2] = {0x80, 0x7F};
    FindBltKernel(g_BltTable32Mmx, flags)(d, s, rule, 2, &param, 8, 8, 8, 1);
    // Both results are packed into one 64-bit value, so a single comparison covers the pair.
    return uint64_t(d[1]) << 32 | d[0];
  };
  // Each pair compares an out-of-range level with the slot's end level: 256 for add, 512 for
  // transparent blend, 511 for rule, and 0 at the low end.
  EXPECT_EQ(pair(BLTOP_ADD, 300), pair(BLTOP_ADD, 256));
  EXPECT_EQ(pair(BLTOP_BLEND | BLT_TRANSPARENT, 600), pair(BLTOP_BLEND | BLT_TRANSPARENT, 512));
  EXPECT_EQ(pair(BLTOP_BRIGHTNESS, -1), pair(BLTOP_BRIGHTNESS, 0));
  EXPECT_EQ(pair(BLTOP_RULE, 512), pair(BLTOP_RULE, 511));
  EXPECT_EQ(pair(BLTOP_RULE, -5), pair(BLTOP_RULE, 0));
  EXPECT_EQ(pair(BLTOP_DESTBLEND, -300), pair(BLTOP_DESTBLEND, 0));
}

}  // namespace
