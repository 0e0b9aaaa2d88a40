// The faster 16-bit kernels store the plain kernels' words: random words (with keys, destination keys and
// both values of bit 15 mixed in) at every level of every cell and every option value, on rows of whole
// groups followed by every partial group, at misaligned starts. The same kernels on the portable vector
// policy, which other processors use, store the same words.
#include "dxdraw/raster/mmx_kernels16.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "dxdraw/raster/blt.h"
#include "dxdraw/raster/simd_lanes.h"
#include "param_name.h"
#include "test_image.h"

namespace {

using raster_test::ImageLayout;
using raster_test::TestImage;

const BltTable kPortableTable16Mmx = {
    TOVI_MMX_KERNEL16_ROW(raster::PortableLanes, BLTALPHA_SOURCE),
    TOVI_MMX_KERNEL16_ROW(raster::PortableLanes, BLTALPHA_ADD),
    TOVI_MMX_KERNEL16_ROW(raster::PortableLanes, BLTALPHA_SUB),
    TOVI_MMX_KERNEL16_ROW(raster::PortableLanes, BLTALPHA_KEEP),
};

// The option modes, and 0x30000 (the rule-invert bit left set), which matches none of them.
constexpr uint32_t kOptionBits16[] = {0, BLT_TRANSPARENT, BLT_COLORKEY, BLT_TRANSPARENT | BLT_COLORKEY,
                                      BLT_TRANSPARENT | BLT_RULEINVERT};

constexpr uint16_t kKey = 0x2D4B;
constexpr uint16_t kDestKey = 0x5A3C;

struct Images16 {
  TestImage<uint16_t> src, dest, rule;
};

// 8 x 3 + 7 pixels a row: three whole groups, then a partial group of 1 to 7 pixels as the width shrinks.
Images16 RandomImages(std::mt19937& random, int width) {
  const ImageLayout misaligned{1, false, 2}, bottomUp{3, true, 6};
  Images16 images{TestImage<uint16_t>(width, 3, misaligned), TestImage<uint16_t>(width, 3, bottomUp),
                  TestImage<uint16_t>(width, 3, {})};
  auto word = [&random](uint16_t special) {
    uint32_t bits = random();
    uint16_t value = (bits & 3) == 0 ? special : uint16_t(bits >> 8);
    return uint16_t(value ^ (bits & 4 ? 0x8000 : 0));
  };
  images.src.FillWith([&](int, int) { return word(kKey); });
  images.dest.FillWith([&](int, int) { return word(kDestKey); });
  images.rule.FillWith([&](int, int) { return uint16_t(random()); });
  return images;
}

struct TableCase {
  const BltTable* table;
  const char* name;
};

void PrintTo(const TableCase& c, std::ostream* os) { *os << c.name; }

class MmxEqualsPlain16 : public ::testing::TestWithParam<TableCase> {};

TEST_P(MmxEqualsPlain16, EveryCellLevelOptionAndTailStoresThePlainWords) {
  const BltTable& table = *GetParam().table;
  std::mt19937 random(16);
  for (uint32_t index = 0; index < uint32_t(kBltTableSize); ++index) {
    if (g_BltTable16[index] == nullptr) {
      continue;
    }
    for (int width = 31; width >= 24; --width) {
      const Images16 images = RandomImages(random, width);
      const uint32_t options = kOptionBits16[size_t(width) % std::size(kOptionBits16)];
      for (int level = 0; level <= MaxBltLevel16(index & BLTOP_SLOT_MASK); ++level) {
        BLTPARAM param;
        param.dwFlags = index | options;
        param.nLevel = int16_t(level);
        param.wColorKey = kKey | 0x8000;
        param.wDestColorKey = kDestKey;
        param.dwColor = 0x8000 | 0x3CA5;
        param.dwRuleXor = level % 2 == 0 ? 0 : ~0ull;
        TestImage<uint16_t> plain = images.dest, fast = images.dest;
        for (auto [kernel, dest] : {std::pair{g_BltTable16[index], &plain}, std::pair{table[index], &fast}}) {
          kernel(dest->First(), images.src.First(), images.rule.First(), width, &param, dest->Pitch(),
                 images.src.Pitch(), images.rule.Pitch(), 3);
        }
        ASSERT_TRUE(fast.OnlyPixelsChanged());
        for (int y = 0; y < 3; ++y) {
          for (int x = 0; x < width; ++x) {
            ASSERT_EQ(fast.Get(x, y), plain.Get(x, y))
                << std::hex << "flags 0x" << param.dwFlags << std::dec << " level " << level << " width " << width
                << " at (" << x << ", " << y << ")";
          }
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, MmxEqualsPlain16,
                         ::testing::Values(TableCase{&g_BltTable16Mmx, "Native"},
                                           TableCase{&kPortableTable16Mmx, "Portable"}),
                         TestSupport::NameFrom());

}  // namespace
