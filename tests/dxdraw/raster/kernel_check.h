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

// draw(dest, src, rule) changes dest; each result must equal reference(s, d, rule, x), the pixel that
// the model gives for the source, old destination and rule pixels in column x, and nothing outside the
// destination's pixels may change.
template <class Pixel, class Draw, class Reference>
::testing::AssertionResult DrawingMatches(Draw draw, const BLTPARAM& param, TestImage<Pixel>& dest,
                                          const TestImage<Pixel>& src, const TestImage<Pixel>& rule,
                                          Reference reference) {
  std::vector<Pixel> before;
  for (int y = 0; y < dest.Height(); ++y) {
    for (int x = 0; x < dest.Width(); ++x) {
      before.push_back(dest.Get(x, y));
    }
  }
  draw(dest, src, rule);
  if (!dest.OnlyPixelsChanged()) {
    return ::testing::AssertionFailure() << "bytes outside the destination changed";
  }
  for (int y = 0; y < dest.Height(); ++y) {
    for (int x = 0; x < dest.Width(); ++x) {
      Pixel s = src.Get(x, y);
      Pixel d = before[size_t(y * dest.Width() + x)];
      Pixel expected = reference(s, d, rule.Get(x, y), x);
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

// The kernel runs on the whole of dest; every pixel must equal the plain kernels' reference.
template <class Pixel>
::testing::AssertionResult KernelMatchesReference(BltKernel kernel, const BLTPARAM& param, TestImage<Pixel>& dest,
                                                  const TestImage<Pixel>& src, const TestImage<Pixel>& rule) {
  auto draw = [&](TestImage<Pixel>& d, const TestImage<Pixel>& s, const TestImage<Pixel>& r) {
    kernel(d.First(), s.First(), r.First(), d.Width(), &param, d.Pitch(), s.Pitch(), r.Pitch(), d.Height());
  };
  auto reference = [&](Pixel s, Pixel d, Pixel rule, int) { return ReferencePixel<Pixel>(param, s, d, rule); };
  return DrawingMatches(draw, param, dest, src, rule, reference);
}

// A 32-bit blit as the dispatcher draws it with the faster table: the even part of the width by the
// faster kernel, an odd last column by the plain one. Columns of the even part must equal the faster
// kernels' model, the last column of an odd width the plain one.
inline ::testing::AssertionResult SplitBlitMatchesReference(const BltTable& fastTable, const BLTPARAM& param,
                                                            TestImage<uint32_t>& dest, const TestImage<uint32_t>& src,
                                                            const TestImage<uint32_t>& rule) {
  const int even = dest.Width() & ~1;
  auto draw = [&](TestImage<uint32_t>& d, const TestImage<uint32_t>& s, const TestImage<uint32_t>& r) {
    if (even > 0) {
      FindBltKernel(fastTable, param.dwFlags)(d.First(), s.First(), r.First(), even, &param, d.Pitch(), s.Pitch(),
                                              r.Pitch(), d.Height());
    }
    if (d.Width() != even) {
      const size_t offset = size_t(even) * 4;
      FindBltKernel(g_BltTable32, param.dwFlags)(static_cast<uint8_t*>(d.First()) + offset,
                                                 static_cast<const uint8_t*>(s.First()) + offset,
                                                 static_cast<const uint8_t*>(r.First()) + offset, 1, &param,
                                                 d.Pitch(), s.Pitch(), r.Pitch(), d.Height());
    }
  };
  auto reference = [&](uint32_t s, uint32_t d, uint32_t rule, int x) {
    return x < even ? raster_ref::BlitMmx32(param, s, d, rule) : raster_ref::Blit32(param, s, d, rule);
  };
  return DrawingMatches(draw, param, dest, src, rule, reference);
}

// The four option modes a kernel distinguishes, and 0x30000 which matches none of them.
inline constexpr uint32_t kOptionModes[] = {0, BLT_TRANSPARENT, BLT_COLORKEY, BLT_TRANSPARENT | BLT_COLORKEY};
inline constexpr uint32_t kAlphaRows[] = {BLTALPHA_SOURCE, BLTALPHA_ADD, BLTALPHA_SUB, BLTALPHA_KEEP};

}  // namespace raster_test
