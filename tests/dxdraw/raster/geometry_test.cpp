// Every kernel of the four tables on small rectangles of every width from 1 to 9, with padded, negative and
// misaligned pitches and every start alignment, under guard bytes: the right pixels, and nothing else. The
// faster 32-bit table draws as its dispatcher does, with an odd last column by the plain table.
#include <gtest/gtest.h>

#include <string>

#include "dxdraw/raster/blt.h"
#include "kernel_check.h"
#include "param_name.h"

namespace {

using raster_test::ImageLayout;
using raster_test::KernelMatchesReference;
using raster_test::SplitBlitMatchesReference;
using raster_test::TestImage;

struct TableCase {
  const BltTable* table;
  const char* name;
  int bits;
  bool split = false;  // the faster 32-bit table: even part of the width only
};

const TableCase kTables[] = {
    {&g_BltTable16, "Plain16", 16},
    {&g_BltTable16Mmx, "Mmx16", 16},
    {&g_BltTable32, "Plain32", 32},
    {&g_BltTable32Mmx, "Mmx32", 32, true},
};

// Destination, source and rule layouts of one run; the three images never share a pitch.
struct Layouts {
  ImageLayout dest, src, rule;
};

const Layouts kLayouts[] = {
    {{}, {}, {}},
    {{3, false, 0}, {1, true, 0}, {0, true, 0}},
    {{0, true, 0}, {2, false, 0}, {5, false, 0}},
    {{1, false, 2}, {0, false, 2}, {2, true, 2}},  // rows start 2 bytes off their alignment
    {{2, true, 2}, {3, true, 0}, {1, false, 2}},
    {{0, false, 4}, {1, false, 8}, {2, true, 12}},  // every 4-byte position in a 16-byte line
    {{1, true, 12}, {0, true, 6}, {3, false, 4}},
    {{2, false, 8}, {2, false, 14}, {0, false, 10}},
};

// A level inside every slot's range in both formats, away from the ends.
constexpr int kMidLevel = 21;

uint32_t SourcePixel(int x, int y) { return uint32_t(x * 0x9E3779B1u ^ y * 0x85EBCA6Bu); }
uint32_t DestPixel(int x, int y) { return uint32_t((x + 7) * 0xC2B2AE35u ^ (y + 3) * 0x27D4EB2Fu); }
uint32_t RulePixel(int x, int y) { return uint32_t(x * 0x165667B1u + y * 0x61C88647u); }

template <class Pixel>
void CheckEntry(const TableCase& table, uint32_t index) {
  const uint32_t key = SourcePixel(2, 1);  // a key that one pixel of each image matches
  for (const Layouts& layouts : kLayouts) {
    for (uint32_t options : {0u, BLT_TRANSPARENT | BLT_COLORKEY, BLT_COLORKEY}) {
      for (int width = 1; width <= 9; ++width) {
        TestImage<Pixel> dest(width, 3, layouts.dest), src(width, 3, layouts.src), rule(width, 3, layouts.rule);
        dest.FillWith(DestPixel);
        src.FillWith(SourcePixel);
        rule.FillWith(RulePixel);
        BLTPARAM param;
        param.dwFlags = index | options;
        param.nLevel = kMidLevel;
        param.wColorKey = uint16_t(key);
        param.wDestColorKey = uint16_t(DestPixel(1, 1));
        // As the dispatchers leave it: the 16-bit AND colour with bit 15, the 32-bit mask all ones
        // without the colour key.
        param.dwColor = sizeof(Pixel) == 2 ? 0x8000 | 0x5A5A : (options & BLT_COLORKEY) ? 0xFF0FF0FF : 0xFFFFFFFF;
        if constexpr (sizeof(Pixel) == 4) {
          if (table.split) {
            ASSERT_TRUE(SplitBlitMatchesReference(*table.table, param, dest, src, rule))
                << table.name << " index " << index << " width " << width;
            continue;
          }
        }
        ASSERT_TRUE(KernelMatchesReference((*table.table)[index], param, dest, src, rule))
            << table.name << " index " << index << " width " << width;
      }
    }
  }
}

void PrintTo(const TableCase& c, std::ostream* os) {
  *os << c.name << ", " << c.bits << " bits" << (c.split ? ", even part of the width" : "");
}

class Geometry : public ::testing::TestWithParam<TableCase> {};

TEST_P(Geometry, EveryKernelDrawsExactlyItsRectangle) {
  const TableCase& c = GetParam();
  for (uint32_t index = 0; index < uint32_t(kBltTableSize); ++index) {
    if ((*c.table)[index] == nullptr) {
      continue;
    }
    if (c.bits == 16) {
      CheckEntry<uint16_t>(c, index);
    } else {
      CheckEntry<uint32_t>(c, index);
    }
  }
}

template <class Pixel>
void CheckEmptyRectangles(BltKernel kernel, uint32_t index) {
  const struct { int width, height; } sizes[] = {{0, 2}, {2, 0}, {-1, 2}, {2, -3}, {0, 0}};
  for (auto size : sizes) {
    TestImage<Pixel> dest(2, 2), src(2, 2), rule(2, 2);
    BLTPARAM param;
    param.dwFlags = index;
    param.nLevel = kMidLevel;
    kernel(dest.First(), src.First(), rule.First(), size.width, &param, dest.Pitch(), src.Pitch(), rule.Pitch(),
           size.height);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 2; ++x) {
        EXPECT_EQ(dest.Get(x, y), Pixel(0xA5A5A5A5u))
            << "index " << index << " size " << size.width << " x " << size.height;
      }
    }
  }
}

TEST_P(Geometry, EmptyOrNegativeSizesDrawNothing) {
  const TableCase& c = GetParam();
  for (uint32_t index = 0; index < uint32_t(kBltTableSize); ++index) {
    if (BltKernel kernel = (*c.table)[index]) {
      if (c.bits == 16) {
        CheckEmptyRectangles<uint16_t>(kernel, index);
      } else {
        CheckEmptyRectangles<uint32_t>(kernel, index);
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Tables, Geometry, ::testing::ValuesIn(kTables),
                         TestSupport::NameFrom());

}  // namespace
