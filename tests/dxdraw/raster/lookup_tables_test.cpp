/*
 * Checks the precomputed lookup tables against the reference model's arithmetic and against end
 * values stated by hand. The 16-bit blend, add and subtract tables are indexed by level and by a
 * 10-bit cell that packs the source and destination channels. The 32-bit product, clamp, alpha and
 * two-pixel weight tables are compared entry by entry with P, Q or closed forms. The 16-bit tables
 * must already be built, which the global test environment does before any test runs.
 */
#include "dxdraw/raster/lookup_tables.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "reference_model.h"

namespace {

// Every entry of a 16-bit blend table against its channel function.
template <size_t Levels>
void ExpectBlend16Table(const ByteTable<Levels, kBlend16BlockSize>& table, int (*function)(int, int, int)) {
  for (int k = 0; k < int(Levels); ++k) {
    for (int x = 0; x < 32; ++x) {
      for (int y = 0; y < 32; ++y) {
        // The cell packs source channel x into the upper five bits and destination y into the
        // lower five, so x 3, y 7 is cell 103. ASSERT leaves this helper at the first mismatch
        // instead of printing thousands of failures.
        ASSERT_EQ(table[size_t(k)][size_t(x << 5 | y)], function(k, x, y)) << "k " << k << " x " << x << " y " << y;
      }
    }
  }
}

TEST(LookupTables16, EveryEntryFollowsItsFormula) {
  ExpectBlend16Table(g_BlendTable16, raster_ref::Blend16);
  ExpectBlend16Table(g_AddTable16, raster_ref::Add16);
  ExpectBlend16Table(g_SubTable16, raster_ref::Sub16);
}

TEST(LookupTables16, EndLevelsAreExact) {
  for (int x = 0; x < 32; ++x) {
    for (int y = 0; y < 32; ++y) {
      size_t i = size_t(x << 5 | y);
      // Level 32 is the pure source and level 0 the pure destination.
      EXPECT_EQ(g_BlendTable16[32][i], x);
      EXPECT_EQ(g_BlendTable16[0][i], y);
      EXPECT_EQ(g_AddTable16[32][i], std::min(31, x + y));
      // Add levels above 32 fade toward white: at 64, Add16 gives x * 0 + 31 * 1 = 31 whatever the
      // channels are.
      EXPECT_EQ(g_AddTable16[64][i], 31);
      EXPECT_EQ(g_AddTable16[0][i], y);
      // At level 32 the whole source is subtracted, floored at 0.
      EXPECT_EQ(g_SubTable16[32][i], std::max(0, y - x));
    }
  }
  for (size_t k = 0; k <= 32; ++k) {
    for (int y = 0; y < 32; ++y) {
      // An index below 32 means x is 0.
      EXPECT_EQ(g_SubTable16[k][size_t(y)], y);  // source channel 0 subtracts nothing
    }
  }
}

TEST(LookupTables16, ExpansionSpreadsTheChannels) {
  for (uint32_t v = 0; v < 32768; ++v) {
    uint32_t e = g_Rgb555Expand[v];
    // Blue lands in bits 0-9, green in 10-19 and red in 20-29, each holding only its 5-bit value.
    ASSERT_EQ(e & 0x3FF, v & 0x1F);
    ASSERT_EQ((e >> 10) & 0x3FF, (v >> 5) & 0x1F);
    ASSERT_EQ(e >> 20, (v >> 10) & 0x1F);
  }
  EXPECT_EQ(g_Rgb555Expand[0x7FFF], 31u << 20 | 31u << 10 | 31u);
}

TEST(LookupTables32, ProductTablesRoundDown) {
  for (int k = 0; k < 256; ++k) {
    for (int x = 0; x < 256; ++x) {
      // P floors x * k / 255 and Q floors x * k / 256. The 256 table has 257 rows because k
      // reaches 256.
      ASSERT_EQ(g_MulDiv255[size_t(k)][size_t(x)], raster_ref::P(x, k));
    }
  }
  for (int k = 0; k <= 256; ++k) {
    for (int x = 0; x < 256; ++x) {
      ASSERT_EQ(g_MulDiv256[size_t(k)][size_t(x)], raster_ref::Q(x, k));
    }
  }
  EXPECT_EQ(g_MulDiv255[255][200], 200);
  EXPECT_EQ(g_MulDiv256[256][200], 200);
  // 255 * 255 / 256 is 254.004, so level 255 of 256 does not reach 255.
  EXPECT_EQ(g_MulDiv256[255][255], 254);
}

TEST(LookupTables32, ClampAndAlphaTables) {
  for (int i = 0; i < 768; ++i) {
    // The index is the value plus 256. Indices 0-255 give 0, 256-511 give i - 256 (index 300 gives
    // 44), and anything above gives 255.
    ASSERT_EQ(g_Clamp255[size_t(i)], i < 256 ? 0 : i > 511 ? 255 : i - 256);
  }
  for (int d = 0; d < 256; ++d) {
    for (int s = 0; s < 256; ++s) {
      // For d 200 and s 100 the add entry is 45, and the sub entry is min(255, 355) = 255. For d
      // 50 and s 100 the sub entry is 205.
      ASSERT_EQ(g_AlphaAddTable32[size_t(d)][size_t(s)], std::max(0, d + s - 255));
      ASSERT_EQ(g_AlphaSubTable32[size_t(d)][size_t(s)], std::min(255, d + 255 - s));
    }
  }
}

TEST(LookupTables32, TwoPixelWeightsAndConstants) {
  auto expectWords = [](size_t index, int value) {
    std::array<uint16_t, 4> expected{uint16_t(value), uint16_t(value), uint16_t(value), 0};
    EXPECT_EQ(g_MmxWeights32[index], expected) << "entry " << index;
  };
  for (int j = 0; j < 256; ++j) {
    // Weight 0 stays 0 and any other j becomes j + 1, so j 255 gives 256. The blocks hold weights,
    // their complements, raw j, and min(256, 257 - j).
    int w = j == 0 ? 0 : j + 1;
    expectWords(size_t(j), w);
    expectWords(size_t(256 + j), 256 - w);
    expectWords(size_t(512 + j), j);
  }
  for (int j = 0; j < 258; ++j) {
    expectWords(size_t(768 + j), std::min(256, 257 - j));
  }
  EXPECT_EQ(g_MmxWeights32[768][0], 256);
  EXPECT_EQ(g_MmxWeights32[770][0], 255);
  // Index 1025 is j 257 in the last block: min(256, 0) = 0.
  EXPECT_EQ(g_MmxWeights32[1025][0], 0);

  EXPECT_EQ(g_MmxMasks32[0], 0x00FFFFFF00FFFFFFull);
  EXPECT_EQ(g_MmxMasks32[1], 0xFF000000FF000000ull);
  EXPECT_EQ(g_MmxMasks32[2], 0x0100010001000100ull);
  EXPECT_EQ(g_MmxMasks32[3], 0x000000FF00FF00FFull);

  const uint16_t words[] = {0x1F, 0xFFFF, 0x20, 1, 0x7FFF, 0x8000, 0x8000, 0x7FFF};
  for (size_t i = 0; i < 8; ++i) {
    // Multiplying by 0x0001000100010001 repeats the word in all four 16-bit lanes, so 0x1F becomes
    // 0x001F001F001F001F.
    EXPECT_EQ(g_MmxConst16[i], uint64_t(words[i]) * 0x0001000100010001ull) << "constant " << i;
  }
}

}  // namespace
