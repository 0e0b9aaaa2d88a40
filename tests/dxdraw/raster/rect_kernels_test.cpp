// The fills and transparency changes of whole rectangles, plain and faster variants.
#include "dxdraw/raster/rect_kernels.h"

#include <gtest/gtest.h>

#include "test_image.h"

namespace {

using raster_test::ImageLayout;
using raster_test::TestImage;

// Plain rows; 3 pixels of padding per row; bottom-up rows with a negative pitch; and bottom-up
// rows with one padding pixel and a start 2 bytes past alignment.
const ImageLayout kLayouts[] = {{}, {3, false, 0}, {0, true, 0}, {1, true, 2}};

// Every pixel differs from its neighbours, so a write to the wrong place changes a value the test
// reads.
uint16_t Pattern16(int x, int y) { return uint16_t(x * 0x1357 ^ y * 0x8642); }
uint32_t Pattern32(int x, int y) { return uint32_t(x * 0x9E3779B1u ^ y * 0x7F4A7C15u); }

// Runs change on every width from 1 to 9 and every layout; each pixel must become expected(old pixel).
template <class Pixel, class Change, class Expected>
void CheckRectangleKernel(Change change, Expected expected) {
  for (const ImageLayout& layout : kLayouts) {
    // Widths from 1 to 9 cover single pixels as well as odd and even rows.
    for (int width = 1; width <= 9; ++width) {
      TestImage<Pixel> image(width, 3, layout);
      // One generator serves both pixel sizes, choosing the pattern by sizeof(Pixel).
      image.FillWith([](int x, int y) { return sizeof(Pixel) == 2 ? Pixel(Pattern16(x, y)) : Pixel(Pattern32(x, y)); });
      // The untouched copy supplies the old pixel that expected() maps to the new one.
      TestImage<Pixel> before = image;
      change(image.First(), width, image.Pitch(), 3);
      ASSERT_TRUE(image.OnlyPixelsChanged()) << "width " << width;
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < width; ++x) {
          ASSERT_EQ(image.Get(x, y), Pixel(expected(before.Get(x, y)))) << "width " << width;
        }
      }
    }
  }
}

TEST(RectKernels, Fill16StoresTheColourUnchanged) {
  for (auto fill : {Fill16, Fill16Mmx}) {
    CheckRectangleKernel<uint16_t>(
        [fill](void* p, int32_t w, int32_t pitch, int32_t h) { fill(p, w, pitch, 0x8ACE, h); },
        [](uint16_t) { return 0x8ACE; });
  }
}

TEST(RectKernels, TransparencyBitIsSetAndCleared) {
  for (auto set : {SetTransparent16, SetTransparent16Mmx}) {
    // Sets bit 15 of each pixel, so 0x1234 becomes 0x9234. Clearing it below turns 0x9234 back
    // into 0x1234.
    CheckRectangleKernel<uint16_t>(set, [](uint16_t v) { return v | 0x8000; });
  }
  for (auto clear : {ClearTransparent16, ClearTransparent16Mmx}) {
    CheckRectangleKernel<uint16_t>(clear, [](uint16_t v) { return v & 0x7FFF; });
  }
}

TEST(RectKernels, Fill32AndOrAlpha32) {
  CheckRectangleKernel<uint32_t>(
      [](void* p, int32_t w, int32_t pitch, int32_t h) { Fill32(p, w, pitch, 0x80123456, h); },
      [](uint32_t) { return 0x80123456u; });
  // Alpha 0 ORs nothing, so the image must come back unchanged.
  for (uint8_t a : {uint8_t(0), uint8_t(0x41), uint8_t(255)}) {
    CheckRectangleKernel<uint32_t>([a](void* p, int32_t w, int32_t pitch, int32_t h) { OrAlpha32(p, w, pitch, h, a); },
                                   [a](uint32_t v) { return v | uint32_t(a) << 24; });
  }
}

TEST(RectKernels, Fill32MmxFillsPairsOfPixels) {
  for (const ImageLayout& layout : kLayouts) {
    for (int width = 2; width <= 8; width += 2) {
      // Only even widths are passed, and the image is one column wider so the test can see that
      // column keep its pattern.
      TestImage<uint32_t> image(width + 1, 3, layout);  // the odd last column stays the caller's
      image.FillWith(Pattern32);
      Fill32Mmx(image.First(), width, image.Pitch(), 0xFF00FF00, 3);
      ASSERT_TRUE(image.OnlyPixelsChanged());
      for (int y = 0; y < 3; ++y) {
        for (int x = 0; x <= width; ++x) {
          ASSERT_EQ(image.Get(x, y), x < width ? 0xFF00FF00u : Pattern32(x, y)) << "width " << width;
        }
      }
    }
  }
}

TEST(RectKernels, EmptyRectanglesChangeNothing) {
  TestImage<uint32_t> image(4, 2);
  // Zero and negative widths and heights.
  const struct { int width, height; } sizes[] = {{0, 2}, {4, 0}, {-2, 2}, {4, -1}};
  for (auto size : sizes) {
    Fill16(image.First(), size.width, image.Pitch(), 0x1234, size.height);
    SetTransparent16(image.First(), size.width, image.Pitch(), size.height);
    ClearTransparent16(image.First(), size.width, image.Pitch(), size.height);
    Fill32(image.First(), size.width, image.Pitch(), 0x12345678, size.height);
    Fill32Mmx(image.First(), size.width, image.Pitch(), 0x12345678, size.height);
    OrAlpha32(image.First(), size.width, image.Pitch(), size.height, 0xFF);
  }
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) {
      // The image was never filled, so every byte still holds the 0xA5 guard value set at
      // construction.
      EXPECT_EQ(image.Get(x, y), 0xA5A5A5A5u);
    }
  }
}

}  // namespace
