// The 32-bit test images of the kernel sweeps: boundary values of every channel and alpha byte, random
// pixels, and the boundary levels of each slot.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "dxdraw/raster/blt.h"
#include "test_image.h"

namespace raster_test {

inline uint32_t Pixel32(int alpha, int red, int green, int blue) {
  return uint32_t(alpha) << 24 | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}

struct Images32 {
  TestImage<uint32_t> src, dest, rule;
};

// 81 x 81 pixels (an odd width): across the columns every (alpha, blue) pair of boundary values of the
// source, down the rows every pair of the destination, so each pair of channel values meets each pair of
// alpha bytes.
inline Images32 BoundaryImages() {
  static constexpr int kBoundary[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};
  constexpr int kCount = 9;
  auto b = [](int i) { return kBoundary[i % kCount]; };
  Images32 images{TestImage<uint32_t>(81, 81), TestImage<uint32_t>(81, 81), TestImage<uint32_t>(81, 81)};
  images.src.FillWith([b](int x, int) { return Pixel32(b(x / kCount), b(x + x / kCount), b(x + 4), b(x)); });
  images.dest.FillWith([b](int, int y) { return Pixel32(b(y / kCount), b(y + 2), b(y + y / kCount), b(y)); });
  images.rule.FillWith([b](int x, int y) { return Pixel32(0x5A, 0x33, 0x99, b(x + y) ^ ((x * 7 + y) & 0x20)); });
  return images;
}

inline Images32 RandomImages(std::mt19937& random, int width, int height) {
  Images32 images{TestImage<uint32_t>(width, height), TestImage<uint32_t>(width, height),
                  TestImage<uint32_t>(width, height)};
  auto next = [&random](int, int) { return uint32_t(random()); };
  images.src.FillWith(next);
  images.dest.FillWith(next);
  images.rule.FillWith(next);
  return images;
}

// The levels at the ends and the middle of the slot's range.
inline std::vector<int> BoundaryLevels(uint32_t slot) {
  std::vector<int> levels;
  for (int level : {0, 1, 2, 127, 128, 129, 254, 255, 256, 257, 258, 383, 384, 509, 510, 511, 512}) {
    if (level <= MaxBltLevel32(slot)) {
      levels.push_back(level);
    }
  }
  return levels;
}

// The 32-bit slots, and the option bits with 0x30000 (the rule-invert bit left set).
inline constexpr uint32_t kSlots32[] = {BLTOP_COPY, BLTOP_BRIGHTNESS, BLTOP_BLEND, BLTOP_ADD,
                                        BLTOP_SUB,  BLTOP_RULE,       BLTOP_XOR,   BLTOP_DESTBLEND};
inline constexpr uint32_t kOptionBits32[] = {0, BLT_TRANSPARENT, BLT_COLORKEY, BLT_TRANSPARENT | BLT_COLORKEY,
                                             BLT_TRANSPARENT | BLT_RULEINVERT};

}  // namespace raster_test
