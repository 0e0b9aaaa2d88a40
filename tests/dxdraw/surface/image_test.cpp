/*
 * Tests the two bitmap holders. DxImage has a fixed bit depth: the tests cover its row strides,
 * its header and grey palette, pixel addresses in both row orders, creation that fails, and
 * device-context loans that nest. DibSection is covered for its sizes and palette counts.
 * Allocation and device-context failures come from Platform::FailNext, and the tests check that a
 * failed Create leaves the object empty.
 */
#include "dxdraw/surface/image.h"

#include <gtest/gtest.h>

#include "dxdraw/picture/dib_section.h"
#include "platform/system/injected_failure.h"
#include "platform/window/bitmap.h"

namespace {

using DxDraw::DxImage;

TEST(DxImage, StrideRoundsRowsUpToFourBytes) {
  struct Case {
    int32_t width, bits, stride;
  };
  // Each stride is width times bits, rounded up to a whole multiple of four bytes. For example, 33
  // pixels at 1 bit is 5 bytes, which becomes 8. Three pixels at 16 bits is 6 bytes, which becomes
  // 8. Three pixels at 24 bits is 9 bytes, which becomes 12.
  const Case cases[] = {{1, 1, 4}, {33, 1, 8}, {3, 4, 4}, {9, 4, 8}, {5, 8, 8}, {3, 16, 8}, {2, 16, 4},
                        {3, 24, 12}, {1, 32, 4}, {7, 32, 28}};
  for (const Case& c : cases) {
    DxImage image(c.bits);
    // Create returns 1 on success.
    ASSERT_EQ(image.Create(c.width, 2), 1) << c.width << "x" << c.bits;
    EXPECT_EQ(image.GetStride(), c.stride) << c.width << "x" << c.bits;
  }
}

TEST(DxImage, HeaderLayoutAndGreyPalette) {
  DxImage image(4);
  // A negative height asks for top-down rows, and the header keeps the sign as given.
  ASSERT_EQ(image.Create(10, -3), 1);
  const auto* header = image.GetHeader();
  // 40 is the size of a BITMAPINFOHEADER, and a compression of 0 means uncompressed RGB.
  EXPECT_EQ(header->biSize, 40u);
  EXPECT_EQ(header->biWidth, 10);
  EXPECT_EQ(header->biHeight, -3);
  EXPECT_EQ(header->biPlanes, 1);
  EXPECT_EQ(header->biBitCount, 4);
  EXPECT_EQ(header->biCompression, 0u);
  // The palette entries follow the header directly. At 4 bits there are 16 grey steps 255 / 15 =
  // 17 apart, so entry 1 is 17 and entry 15 is 255.
  const auto* palette = reinterpret_cast<const win::RGBQUAD*>(header + 1);
  EXPECT_EQ(palette[15].rgbRed, 255);
  EXPECT_EQ(palette[1].rgbGreen, 17);
  EXPECT_EQ(palette[1].rgbReserved, 0);
}

TEST(DxImage, PixelAddressesCountFromTheTopInBothRowOrders) {
  DxImage top_down(32);
  ASSERT_EQ(top_down.Create(4, -3), 1);
  // In top-down order the pitch is the stride: 4 pixels × 4 bytes = 16.
  EXPECT_EQ(top_down.GetPitch(), 16);
  // Pixel (1, 2) lies 1 × 4 bytes along the row and 2 rows of 16 bytes down.
  EXPECT_EQ(top_down.GetPixelAddress(1, 2), top_down.GetBits() + 4 + 2 * 16);

  DxImage bottom_up(16);
  ASSERT_EQ(bottom_up.Create(3, 3), 1);
  // Three 16-bit pixels take 6 bytes, rounded to a stride of 8. The pitch is negative because the
  // next row down lies earlier in memory.
  EXPECT_EQ(bottom_up.GetPitch(), -8);
  EXPECT_EQ(bottom_up.GetRows(), 3);
  EXPECT_EQ(bottom_up.GetPixelAddress(0, 0), bottom_up.GetBits() + 2 * 8) << "the top row is stored last";
  // Row 2 from the top is stored first, at offset 0, and x = 2 adds 2 × 2 bytes.
  EXPECT_EQ(bottom_up.GetPixelAddress(2, 2), bottom_up.GetBits() + 4);
}

TEST(DxImage, UnusableSizesAndFailedAllocationsLeaveNoHeader) {
  struct Case {
    const char* name;
    int32_t width, height;
    int fail_allocations;
  };
  // The "too large" case asks for 2^20 × 2^20 pixels at 4 bytes, which is 2^42 bytes and more than
  // 32 bits can hold. The allocation count is zero in every case but the last.
  const Case cases[] = {{"zero width", 0, 5, 0},
                        {"negative width", -4, 5, 0},
                        {"zero height", 4, 0, 0},
                        {"too large", 1 << 20, 1 << 20, 0},
                        {"allocation fails", 8, 8, 1}};
  for (const Case& c : cases) {
    DxImage image(32);
    Platform::FailNext(Platform::FailurePoint::BitmapAllocation, win::E_FAIL, c.fail_allocations);
    EXPECT_EQ(image.Create(c.width, c.height), 0) << c.name;
    // Every accessor reads zero, so a refused Create leaves an empty image rather than a partly
    // set one.
    EXPECT_EQ(image.GetWidth(), 0) << c.name;
    EXPECT_EQ(image.GetHeight(), 0) << c.name;
    EXPECT_EQ(image.GetStride(), 0) << c.name;
    EXPECT_EQ(image.GetBitCount(), 0) << c.name;
    EXPECT_EQ(image.GetDC(), nullptr) << c.name;
  }
  // Clearing here keeps any failure that is still armed from reaching later tests.
  Platform::ClearInjectedFailures();
}

TEST(DxImage, DeviceContextLoansNest) {
  DxImage image(32);
  ASSERT_EQ(image.Create(4, 4), 1);
  // ReleaseDC returns the number of loans still open. With nothing lent it returns 0.
  EXPECT_EQ(image.ReleaseDC(), 0u) << "nothing lent";
  Platform::BitmapDC* dc = image.GetDC();
  ASSERT_NE(dc, nullptr);
  // The device context reaches the pixels through the same top row and pitch that the image's own
  // addressing uses.
  EXPECT_EQ(dc->top_row, image.GetPixelAddress(0, 0));
  EXPECT_EQ(dc->pitch, image.GetPitch());
  // A second GetDC hands back the same context and counts a second loan, so the two releases below
  // return 1 and then 0.
  EXPECT_EQ(image.GetDC(), dc);
  EXPECT_EQ(image.Create(8, 8), 0) << "pixels stay while lent";
  EXPECT_EQ(image.ReleaseDC(), 1u);
  EXPECT_EQ(image.ReleaseDC(), 0u);

  // When the device-context step fails, GetDC returns null and records no loan. The next call
  // succeeds.
  Platform::FailNext(Platform::FailurePoint::BitmapDC);
  EXPECT_EQ(image.GetDC(), nullptr);
  EXPECT_EQ(image.GetDCCount(), 0u);
  EXPECT_NE(image.GetDC(), nullptr);
  image.ReleaseDC();
}

}  // namespace

namespace {

// The row size is width × bits / 8, rounded up to four bytes. The header size is 40 plus 4 bytes
// per palette entry: 8 bits needs 256 entries, giving 1064, and 1 bit needs 2, giving 48. At 24
// and 32 bits there is no palette.
TEST(DibSection, SizesPaletteAndFailures) {
  struct Case {
    int32_t width, height, bits;
    bool created;
    int32_t row_size, palette;
    uint32_t header_size;
  };
  const Case cases[] = {{100, 75, 24, true, 300, 0, 40},  {3, 2, 24, true, 12, 0, 40},
                        {10, 4, 8, true, 12, 256, 1064}, {9, 1, 1, true, 4, 2, 48},
                        {5, -5, 32, true, 20, 0, 40},    {0, 5, 24, false, 0, 0, 0},
                        {4, 0, 24, false, 0, 0, 0}};
  for (const Case& c : cases) {
    DxDraw::DibSection dib;
    EXPECT_EQ(dib.Create(c.width, c.height, c.bits), c.created) << c.width << "x" << c.height << "x" << c.bits;
    EXPECT_EQ(dib.GetRowSize(), c.row_size) << c.width << "x" << c.bits;
    EXPECT_EQ(dib.GetPaletteCount(), c.palette) << c.bits;
    EXPECT_EQ(dib.GetHeaderSize(), c.header_size) << c.bits;
    if (c.created) {
      // The image size uses the absolute height, so 5 × −5 at 32 bits gives 20 × 5 = 100 bytes.
      EXPECT_EQ(dib.GetImageSize(), static_cast<uint32_t>(c.row_size * (c.height < 0 ? -c.height : c.height)));
      EXPECT_EQ(dib.GetHeader()->biHeight, c.height);
      ASSERT_NE(dib.GetBits(), nullptr);
      dib.GetBits()[dib.GetImageSize() - 1] = 1;  // the whole image is addressable
    }
  }
  DxDraw::DibSection failing;
  // After a failed allocation there is no header at all.
  Platform::FailNext(Platform::FailurePoint::BitmapAllocation);
  EXPECT_FALSE(failing.Create(4, 4, 24));
  EXPECT_EQ(failing.GetHeader(), nullptr);
}

}  // namespace
