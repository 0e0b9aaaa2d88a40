// Runs one kernel over test images and compares every destination pixel with the reference model.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "dxdraw/raster/blt.h"
#include "reference_model.h"
#include "test_image.h"

namespace raster_test {

template <class Pixel>
Pixel ReferencePixel(const BLTPARAM& param, Pixel s, Pixel d, Pixel rule) {
  if constexpr (sizeof(Pixel) == 2) {
    return raster_ref::Blit16(param, s, d, rule);
  } else {
    return raster_ref::Blit32(param, s, d, rule);
  }
}

// The kernel runs on dest with the source and rule images (same size as dest); each result must equal
// the reference, and nothing outside the destination's pixels may change.
template <class Pixel>
::testing::AssertionResult KernelMatchesReference(BltKernel kernel, const BLTPARAM& param, TestImage<Pixel>& dest,
                                                  const TestImage<Pixel>& src, const TestImage<Pixel>& rule) {
  std::vector<Pixel> before;
  for (int y = 0; y < dest.Height(); ++y) {
    for (int x = 0; x < dest.Width(); ++x) {
      before.push_back(dest.Get(x, y));
    }
  }
  kernel(dest.First(), src.First(), rule.First(), dest.Width(), &param, dest.Pitch(), src.Pitch(), rule.Pitch(),
         dest.Height());
  if (!dest.OnlyPixelsChanged()) {
    return ::testing::AssertionFailure() << "bytes outside the destination changed";
  }
  for (int y = 0; y < dest.Height(); ++y) {
    for (int x = 0; x < dest.Width(); ++x) {
      Pixel s = src.Get(x, y);
      Pixel d = before[size_t(y * dest.Width() + x)];
      Pixel expected = ReferencePixel<Pixel>(param, s, d, rule.Get(x, y));
      Pixel actual = dest.Get(x, y);
      if (actual != expected) {
        std::ostringstream message;
        message << std::hex << "flags 0x" << param.dwFlags << std::dec << " level " << param.nLevel << " at (" << x
                << ", " << y << ")" << std::hex << " s 0x" << uint32_t(s) << " d 0x" << uint32_t(d) << " rule 0x"
                << uint32_t(rule.Get(x, y)) << ": got 0x" << uint32_t(actual) << ", expected 0x" << uint32_t(expected);
        return ::testing::AssertionFailure() << message.str();
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The four option modes a kernel distinguishes, and 0x30000 which matches none of them.
inline constexpr uint32_t kOptionModes[] = {0, BLT_TRANSPARENT, BLT_COLORKEY, BLT_TRANSPARENT | BLT_COLORKEY};
inline constexpr uint32_t kAlphaRows[] = {BLTALPHA_SOURCE, BLTALPHA_ADD, BLTALPHA_SUB, BLTALPHA_KEEP};

}  // namespace raster_test
