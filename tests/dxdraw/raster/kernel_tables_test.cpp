// Which entries the kernel tables hold, how an index finds them, and the switch between the plain and
// the faster tables.
#include <gtest/gtest.h>

#include "dxdraw/raster/blt.h"
#include "dxdraw/raster/kernels16.h"
#include "dxdraw/raster/kernels32.h"
#include "support/test_main.h"

namespace {

// A 32-bit slot holds a kernel only if it is BLTOP_RULE or below, or is BLTOP_XOR or
// BLTOP_DESTBLEND; every other slot stays null in both 32-bit tables.
bool Filled32(uint32_t slot) { return slot <= BLTOP_RULE || slot == BLTOP_XOR || slot == BLTOP_DESTBLEND; }

// Each of the 4 rows has 16 slots, and the index is row << 4 | slot, so row 2, slot 5 is 0x25. The
// plain and faster table of a format must fill the same indices, because the dispatcher can switch
// between them.
TEST(KernelTables, FilledEntriesByFormat) {
  for (uint32_t row = 0; row < 4; ++row) {
    for (uint32_t slot = 0; slot < 16; ++slot) {
      uint32_t index = row << 4 | slot;
      EXPECT_EQ(g_BltTable16[index] != nullptr, slot <= BLTOP_AND) << "index " << index;
      EXPECT_EQ(g_BltTable16Mmx[index] != nullptr, slot <= BLTOP_AND) << "index " << index;
      EXPECT_EQ(g_BltTable32[index] != nullptr, Filled32(slot)) << "index " << index;
      EXPECT_EQ(g_BltTable32Mmx[index] != nullptr, Filled32(slot)) << "index " << index;
    }
  }
}

TEST(KernelTables, RowZeroCopiesAreTheNamedKernels) {
  EXPECT_EQ(g_BltTable16[BLTOP_COPY], BltCopy16);
  EXPECT_EQ(g_BltTable32[BLTOP_COPY], BltCopy32);
}

// Only the low byte picks the entry, so option bits above it are ignored. 0x3E is row 3, slot 14.
// Rows 4 to 15 can be reached through the low byte but hold nothing, so FindBltKernel must return
// null for them.
TEST(KernelTables, FindUsesTheLowByteAndRejectsMissingRows) {
  EXPECT_EQ(FindBltKernel(g_BltTable16, BLTOP_BLEND | BLTALPHA_KEEP | BLT_TRANSPARENT | BLT_NOSHORTCUT),
            g_BltTable16[BLTOP_BLEND | BLTALPHA_KEEP]);
  EXPECT_EQ(FindBltKernel(g_BltTable32, 0x3E), nullptr);  // empty slot 14
  EXPECT_EQ(FindBltKernel(g_BltTable32, BLTOP_RULEHARD), nullptr);
  for (uint32_t row = 4; row < 16; ++row) {
    EXPECT_EQ(FindBltKernel(g_BltTable16, row << 4), nullptr) << "row " << row;
    EXPECT_EQ(FindBltKernel(g_BltTable32Mmx, row << 4 | BLTOP_BLEND), nullptr) << "row " << row;
  }
}

// A range of 0 marks a slot that takes no level. The sweeps and the clamping tests use these
// maxima as the top of each slot's levels.
TEST(KernelTables, LevelRangesBySlot) {
  //                       slot:  0  1   2   3   4   5   6   7   8   9   10 11  12  13
  const int ranges16[] = {0, 64, 32, 64, 32, 64, 32, 64, 32, 32, 0, 32, 32, 0};
  const int ranges32[] = {0, 512, 512, 256, 256, 511, 0, 0, 0, 0, 256, 256, 0, 0};
  for (uint32_t slot = 0; slot < 14; ++slot) {
    EXPECT_EQ(MaxBltLevel16(slot), ranges16[slot]) << "slot " << slot;
    EXPECT_EQ(MaxBltLevel32(slot), ranges32[slot]) << "slot " << slot;
  }
}

// The tests below change the global MMX flags through an override, so TearDown restores them and
// later tests see the program's starting state.
class PixelMode : public ::testing::Test {
 protected:
  // The processor's own answers again, as the program starts with them.
  void TearDown() override { TestSupport::ResetProgramState(); }
};

// The override must be set before DetectPixelMode, which copies its answer into both g_bMmxPresent
// and g_bUseMmx.
TEST_F(PixelMode, DetectionFollowsTheProcessorTest) {
  SetMmxPresentOverride(1);
  DetectPixelMode();
  EXPECT_EQ(g_bMmxPresent, 1);
  EXPECT_EQ(g_bUseMmx, 1);

  SetMmxPresentOverride(0);
  DetectPixelMode();
  EXPECT_EQ(g_bMmxPresent, 0);
  EXPECT_EQ(g_bUseMmx, 0);
}

// SetUseMmx can turn the faster tables off and back on, but without the feature a request for 1
// leaves g_bUseMmx at 0.
TEST_F(PixelMode, SwitchCanOnlyLowerWithoutTheFeature) {
  SetMmxPresentOverride(1);
  DetectPixelMode();
  SetUseMmx(0);  // the "-M" switch
  EXPECT_EQ(g_bUseMmx, 0);
  SetUseMmx(1);
  EXPECT_EQ(g_bUseMmx, 1);

  SetMmxPresentOverride(0);
  DetectPixelMode();
  SetUseMmx(1);
  EXPECT_EQ(g_bUseMmx, 0);
}

TEST_F(PixelMode, EveryX86_64ProcessorOffersTheFeature) {
  SetMmxPresentOverride(-1);
  EXPECT_EQ(IsMmxPresent(), 1);
}

}  // namespace
