/*
 * Tests DxImage, which holds a DIB-style header followed by pixel rows. It checks row stride
 * padding, the header and grey palette written by Create, and top-relative pixel addresses in both
 * row orders. It also checks the all-zero state left by a failed Create and counted device-context
 * loans. The headless platform's failure switches make bitmap and DC allocations fail on demand.
 */
#include "dxdraw/image.h"

#include <gtest/gtest.h>

#include "platform/bitmap.h"

namespace {

using DxDraw::DxImage;

TEST(DxImage, StrideRoundsRowsUpToFourBytes) {
  struct Case {
    int32_t width, bits, stride;
  };
  // Each case is width, bits and expected stride. For example, 33 one-bit pixels need 33 bits,
  // which is five bytes, rounded up to 8. Three 24-bit pixels need 9 bytes, rounded up to 12.
  const Case cases[] = {{1, 1, 4}, {33, 1, 8}, {3, 4, 4}, {9, 4, 8}, {5, 8, 8}, {3, 16, 8}, {2, 16, 4},
                        {3, 24, 12}, {1, 32, 4}, {7, 32, 28}};
  for (const Case& c : cases) {
    DxImage image(c.bits);
    ASSERT_EQ(image.Create(c.width, 2), 1) << c.width << "x" << c.bits;
    EXPECT_EQ(image.GetStride(), c.stride) << c.width << "x" << c.bits;
  }
}

TEST(DxImage, HeaderLayoutAndGreyPalette) {
  DxImage image(4);
  // A negative height asks for top-down rows, and the header keeps the sign as given.
  ASSERT_EQ(image.Create(10, -3), 1);
  const auto* header = image.GetHeader();
  EXPECT_EQ(header->biSize, 40u);
  EXPECT_EQ(header->biWidth, 10);
  EXPECT_EQ(header->biHeight, -3);
  EXPECT_EQ(header->biPlanes, 1);
  EXPECT_EQ(header->biBitCount, 4);
  EXPECT_EQ(header->biCompression, 0u);
  const auto* palette = reinterpret_cast<const win::RGBQUAD*>(header + 1);
  // The 4-bit grey ramp steps by 17 an entry, so entry 1 is 17 and entry 15 reaches 255.
  EXPECT_EQ(palette[15].rgbRed, 255);
  EXPECT_EQ(palette[1].rgbGreen, 17);
  EXPECT_EQ(palette[1].rgbReserved, 0);
}

TEST(DxImage, PixelAddressesCountFromTheTopInBothRowOrders) {
  DxImage top_down(32);
  ASSERT_EQ(top_down.Create(4, -3), 1);
  EXPECT_EQ(top_down.GetPitch(), 16);
  EXPECT_EQ(top_down.GetPixelAddress(1, 2), top_down.GetBits() + 4 + 2 * 16);

  DxImage bottom_up(16);
  ASSERT_EQ(bottom_up.Create(3, 3), 1);
  // Bottom-up rows give a negative pitch. Three 16-bit pixels take 6 bytes, padded to 8, so the
  // pitch is -8 and the top row begins 2 x 8 bytes in.
  EXPECT_EQ(bottom_up.GetPitch(), -8);
  EXPECT_EQ(bottom_up.GetRows(), 3);
  EXPECT_EQ(bottom_up.GetPixelAddress(0, 0), bottom_up.GetBits() + 2 * 8) << "the top row is stored last";
  // (2, 2) lies on the bottom row, which is stored first, so only the x offset of 2 x 2 bytes
  // remains.
  EXPECT_EQ(bottom_up.GetPixelAddress(2, 2), bottom_up.GetBits() + 4);
}

TEST(DxImage, UnusableSizesAndFailedAllocationsLeaveNoHeader) {
  struct Case {
    const char* name;
    int32_t width, height;
    int fail_allocations;
  };
  const Case cases[] = {{"zero width", 0, 5, 0},
                        {"negative width", -4, 5, 0},
                        {"zero height", 4, 0, 0},
                        {"too large", 1 << 20, 1 << 20, 0},
                        {"allocation fails", 8, 8, 1}};
  for (const Case& c : cases) {
    DxImage image(32);
    Platform::Headless::FailBitmapAllocations(c.fail_allocations);
    // Every failure must leave each getter at zero and no DC, as if Create had never succeeded.
    EXPECT_EQ(image.Create(c.width, c.height), 0) << c.name;
    EXPECT_EQ(image.GetWidth(), 0) << c.name;
    EXPECT_EQ(image.GetHeight(), 0) << c.name;
    EXPECT_EQ(image.GetStride(), 0) << c.name;
    EXPECT_EQ(image.GetBitCount(), 0) << c.name;
    EXPECT_EQ(image.GetDC(), nullptr) << c.name;
  }
  // Turns the injected failures off so that later tests allocate normally.
  Platform::Headless::FailBitmapAllocations(0);
}

TEST(DxImage, DeviceContextLoansNest) {
  DxImage image(32);
  ASSERT_EQ(image.Create(4, 4), 1);
  EXPECT_EQ(image.ReleaseDC(), 0u) << "nothing lent";
  Platform::BitmapDC* dc = image.GetDC();
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->top_row, image.GetPixelAddress(0, 0));
  EXPECT_EQ(dc->pitch, image.GetPitch());
  EXPECT_EQ(image.GetDC(), dc);
  // Create is refused while a DC is lent out, so the pixels the DC points at stay where they are.
  EXPECT_EQ(image.Create(8, 8), 0) << "pixels stay while lent";
  // ReleaseDC returns the number of loans still open: after two GetDC calls it gives 1 and then 0.
  EXPECT_EQ(image.ReleaseDC(), 1u);
  EXPECT_EQ(image.ReleaseDC(), 0u);

  Platform::Headless::FailBitmapDCs(1);
  // A failed GetDC adds no loan, and the next call succeeds once the single injected failure is
  // used up.
  EXPECT_EQ(image.GetDC(), nullptr);
  EXPECT_EQ(image.GetDCCount(), 0u);
  EXPECT_NE(image.GetDC(), nullptr);
  image.ReleaseDC();
}

}  // namespace
