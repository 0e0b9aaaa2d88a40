// The AVX2 variant of the faster kernels stores exactly the bytes of the SSE2 variant: every table
// entry, level and option mode over random rows of odd and even widths at varied alignments (so the
// tails of partial groups are covered), and the rectangle kernels; and the processor test that
// chooses between them.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "dxdraw/raster/blt.h"
#include "dxdraw/raster/faster_kernels.h"
#include "dxdraw/raster/lookup_tables.h"
#include "support/test_main.h"

namespace {

// A few rows of pixels inside a buffer with bytes before and after them, so any stray store shows.
struct Rows {
  std::vector<uint8_t> bytes;
  size_t first = 0;  // byte offset of the first pixel
  int32_t pitch = 0;

  void* First() { return bytes.data() + first; }
  const void* First() const { return bytes.data() + first; }
};

class VariantFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!IsAvx2Present()) {
      GTEST_SKIP() << "the processor has no AVX2";
    }
  }

  // Rows of width pixels of pixelBytes each, starting offsetPixels into the buffer, rows padded by a
  // random number of pixels; every byte random, alpha bytes (32-bit) and bit 15 (16-bit) drawn so that
  // whole runs are fully opaque or fully transparent.
  Rows RandomRows(int width, int height, size_t pixelBytes, int offsetPixels) {
    Rows rows;
    rows.pitch = int32_t((size_t(width) + size_t(random_() % 5)) * pixelBytes);
    rows.first = 64 + size_t(offsetPixels) * pixelBytes;
    rows.bytes.resize(rows.first + size_t(rows.pitch) * size_t(height) + 64);
    for (uint8_t& byte : rows.bytes) byte = uint8_t(random_());
    const uint32_t runKind = random_() % 3;  // 0: mixed, 1: opaque runs, 2: transparent runs
    for (size_t at = rows.first; at + pixelBytes <= rows.bytes.size() - 64; at += pixelBytes) {
      const bool run = runKind != 0 && (at / (pixelBytes * 16)) % 2 == 0;
      uint8_t& top = rows.bytes[at + pixelBytes - 1];
      if (pixelBytes == 4 && run) top = runKind == 1 ? 0x00 : 0xFF;
      if (pixelBytes == 2 && run) top = uint8_t(runKind == 1 ? top & 0x7F : top | 0x80);
    }
    return rows;
  }

  // Runs the kernels of index in both variants on the same rows and expects the same bytes.
  void ExpectSameBlit(bool wide, uint32_t index, BLTPARAM param, const std::string& what) {
    const size_t pixelBytes = wide ? 4 : 2;
    const int width = 1 + int(random_() % 45);
    const int height = 1 + int(random_() % 3);
    const Rows src = RandomRows(width, height, pixelBytes, int(random_() % 8));
    const Rows rule = RandomRows(width, height, pixelBytes, int(random_() % 8));
    const Rows dest = RandomRows(width, height, pixelBytes, int(random_() % 8));
    if (!wide && random_() % 2 == 0) {
      // A key that some source pixels match.
      uint16_t pixel;
      std::memcpy(&pixel, src.bytes.data() + src.first, 2);
      param.wColorKey = pixel;
    }
    Rows bySse2 = dest, byAvx2 = dest;
    const BltKernel sse2 = (*(wide ? g_FasterKernelsSse2.table32 : g_FasterKernelsSse2.table16))[index];
    const BltKernel avx2 = (*(wide ? g_FasterKernelsAvx2.table32 : g_FasterKernelsAvx2.table16))[index];
    ASSERT_NE(sse2, nullptr);
    ASSERT_NE(avx2, nullptr);
    const void* rulePixels = (index & 0xF) == BLTOP_RULE || (index & 0xF) == BLTOP_RULEHARD ? rule.First() : nullptr;
    const int32_t rulePitch = rulePixels ? rule.pitch : 0;
    sse2(bySse2.First(), src.First(), rulePixels, width, &param, bySse2.pitch, src.pitch, rulePitch, height);
    avx2(byAvx2.First(), src.First(), rulePixels, width, &param, byAvx2.pitch, src.pitch, rulePitch, height);
    ExpectSameBytes(bySse2, byAvx2, what + " width " + std::to_string(width));
  }

  static void ExpectSameBytes(const Rows& a, const Rows& b, const std::string& what) {
    ASSERT_EQ(a.bytes.size(), b.bytes.size());
    for (size_t i = 0; i < a.bytes.size(); ++i) {
      if (a.bytes[i] != b.bytes[i]) {
        ADD_FAILURE() << what << ": byte " << (int64_t(i) - int64_t(a.first)) << " from the first pixel: SSE2 "
                      << int(a.bytes[i]) << ", AVX2 " << int(b.bytes[i]);
        return;
      }
    }
  }

  std::mt19937 random_{20240611};
};

// The option bits each format distinguishes (BLT_RULEINVERT is cleared by the dispatchers).
constexpr uint32_t kOptionModes[] = {0, BLT_TRANSPARENT, BLT_COLORKEY, BLT_TRANSPARENT | BLT_COLORKEY};

TEST_F(VariantFixture, Every16BitEntryLevelAndModeStoresTheSameWords) {
  BuildBlendTables16();
  for (uint32_t row = 0; row < 4; ++row) {
    for (uint32_t slot = BLTOP_COPY; slot <= BLTOP_AND; ++slot) {
      for (uint32_t options : kOptionModes) {
        for (int level = 0; level <= MaxBltLevel16(slot); ++level) {
          BLTPARAM param;
          param.dwFlags = row << 4 | slot | options;
          param.nLevel = int16_t(level);
          param.wColorKey = uint16_t(random_());
          param.wDestColorKey = uint16_t(random_());
          param.dwColor = (random_() & 0xFFFF) | 0x8000;
          param.dwRuleXor = random_() % 2 ? ~uint64_t{0} : 0;
          ExpectSameBlit(false, row << 4 | slot, param,
                         "16-bit row " + std::to_string(row) + " slot " + std::to_string(slot) + " options " +
                             std::to_string(options >> 16) + " level " + std::to_string(level));
          if (HasFailure()) return;
        }
      }
    }
  }
}

TEST_F(VariantFixture, Every32BitEntryLevelAndModeStoresTheSameBytes) {
  for (uint32_t row = 0; row < 4; ++row) {
    for (uint32_t slot = BLTOP_COPY; slot <= BLTOP_DESTBLEND; ++slot) {
      if ((*g_FasterKernelsSse2.table32)[row << 4 | slot] == nullptr) continue;
      for (uint32_t options : kOptionModes) {
        for (int level = 0; level <= MaxBltLevel32(slot); ++level) {
          BLTPARAM param;
          param.dwFlags = row << 4 | slot | options;
          param.nLevel = int16_t(level);
          // As the dispatcher leaves it: the alpha byte kept, all ones without the colour key.
          param.dwColor = options & BLT_COLORKEY ? random_() | 0xFF000000u : 0xFFFFFFFFu;
          ExpectSameBlit(true, row << 4 | slot, param,
                         "32-bit row " + std::to_string(row) + " slot " + std::to_string(slot) + " options " +
                             std::to_string(options >> 16) + " level " + std::to_string(level));
          if (HasFailure()) return;
        }
      }
    }
  }
}

TEST_F(VariantFixture, RectangleKernelsStoreTheSameBytes) {
  for (int width = 1; width <= 40; ++width) {
    for (int offset = 0; offset < 4; ++offset) {
      const std::string at = "width " + std::to_string(width) + " offset " + std::to_string(offset);
      const Rows rows16 = RandomRows(width, 3, 2, offset);
      const Rows rows32 = RandomRows(width, 3, 4, offset);
      auto compare16 = [&](auto run, const std::string& what) {
        Rows a = rows16, b = rows16;
        run(g_FasterKernelsSse2, a);
        run(g_FasterKernelsAvx2, b);
        ExpectSameBytes(a, b, what + " " + at);
      };
      compare16([](const FasterKernels& k, Rows& r) { k.fill16(r.First(), r.pitch / 2, r.pitch, 0x8123, 3); },
                "Fill16 to the pitch");
      compare16([width](const FasterKernels& k, Rows& r) { k.fill16(r.First(), width, r.pitch, 0x7ABC, 3); },
                "Fill16");
      compare16([width](const FasterKernels& k, Rows& r) { k.setTransparent16(r.First(), width, r.pitch, 3); },
                "SetTransparent16");
      compare16([width](const FasterKernels& k, Rows& r) { k.clearTransparent16(r.First(), width, r.pitch, 3); },
                "ClearTransparent16");
      Rows a = rows32, b = rows32;
      g_FasterKernelsSse2.fill32(a.First(), width, a.pitch, 0x80336699, 3);
      g_FasterKernelsAvx2.fill32(b.First(), width, b.pitch, 0x80336699, 3);
      ExpectSameBytes(a, b, "Fill32 " + at);
      if (HasFailure()) return;
    }
  }
}

class Avx2Mode : public ::testing::Test {
 protected:
  // The processor's own answers again, as the program starts with them.
  void TearDown() override { TestSupport::ResetProgramState(); }
};

TEST_F(Avx2Mode, DetectionChoosesTheWiderVariantOnlyWhenPresent) {
  SetMmxPresentOverride(1);
  SetAvx2PresentOverride(1);
  DetectPixelMode();
  EXPECT_EQ(g_bUseAvx2, 1);
  EXPECT_STREQ(ActiveFasterKernels().name, "AVX2");

  SetAvx2PresentOverride(0);
  DetectPixelMode();
  EXPECT_EQ(g_bUseAvx2, 0);
  EXPECT_STREQ(ActiveFasterKernels().name, "SSE2");
  SetUseAvx2(1);  // cannot be switched on without the feature
  EXPECT_EQ(g_bUseAvx2, 0);

  // Without the faster kernels at all there is no wider variant either.
  SetMmxPresentOverride(0);
  SetAvx2PresentOverride(1);
  DetectPixelMode();
  EXPECT_EQ(g_bUseMmx, 0);
  EXPECT_EQ(g_bUseAvx2, 0);
}

TEST_F(Avx2Mode, ForcingThePlainTablesOrSse2KeepsWorking) {
  SetMmxPresentOverride(1);
  SetAvx2PresentOverride(1);
  DetectPixelMode();
  SetUseAvx2(0);
  EXPECT_STREQ(ActiveFasterKernels().name, "SSE2");
  SetUseAvx2(1);
  EXPECT_STREQ(ActiveFasterKernels().name, "AVX2");
  SetUseMmx(0);  // the "-M" switch: the dispatchers take the plain tables whatever the variant
  EXPECT_EQ(g_bUseMmx, 0);
}

TEST(FasterTables, EntriesMatchTheVariantsAndRunTheActiveOne) {
  for (uint32_t index = 0; index < uint32_t(kBltTableSize); ++index) {
    EXPECT_EQ(g_BltTable16Mmx[index] != nullptr, (*g_FasterKernelsSse2.table16)[index] != nullptr) << index;
    EXPECT_EQ(g_BltTable32Mmx[index] != nullptr, (*g_FasterKernelsSse2.table32)[index] != nullptr) << index;
    EXPECT_EQ((*g_FasterKernelsAvx2.table16)[index] != nullptr, (*g_FasterKernelsSse2.table16)[index] != nullptr);
    EXPECT_EQ((*g_FasterKernelsAvx2.table32)[index] != nullptr, (*g_FasterKernelsSse2.table32)[index] != nullptr);
  }
  // The chosen entry draws as the SSE2 variant does (which is always safe to run).
  SetUseAvx2(0);
  uint32_t src[4] = {0x00112233, 0xFF445566, 0x80778899, 0x10AABBCC};
  uint32_t dest[4] = {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10};
  uint32_t expected[4];
  std::memcpy(expected, dest, sizeof(dest));
  BLTPARAM param;
  param.dwFlags = BLTOP_COPY | BLT_TRANSPARENT;
  param.dwColor = 0xFFFFFFFF;
  (*g_FasterKernelsSse2.table32)[BLTOP_COPY](expected, src, nullptr, 4, &param, 16, 16, 0, 1);
  g_BltTable32Mmx[BLTOP_COPY](dest, src, nullptr, 4, &param, 16, 16, 0, 1);
  EXPECT_EQ(std::memcmp(dest, expected, sizeof(dest)), 0);
  SetUseAvx2(g_bAvx2Present);
}

}  // namespace
