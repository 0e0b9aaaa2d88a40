/*
 * Checks SetSaveThumbnail, which shrinks a whole 32-bit surface into the record's thumbnail: a 140
 * x 105 header with 32 bits per pixel, and pixel bytes in blue, green, red order. The bytes past
 * the used part are zeroed. Without a source, or when the bitmap allocation is made to fail, the
 * function returns false and leaves header and pixels cleared. SetUp plants a nonzero last byte so
 * each test can see it reset.
 */
#include "script/save/save_thumbnail.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "dxdraw/surface/surface.h"
#include "platform/system/injected_failure.h"
#include "platform/window/bitmap.h"

namespace {

class SaveThumbnailTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DxDraw::InitSurfaceLibrary();
    record->thumbnail_pixels[kThumbnailPixelBytes - 1] = 0xEE;  // left over from an earlier use
  }

  // A 32-bit surface of one colour.
  static DxDraw::DxSurface* Picture(int32_t width, int32_t height, uint32_t colour) {
    DxDraw::DxSurface* surface = DxDraw::NewSurface(32);
    // Create returns 1 on success.
    EXPECT_EQ(surface->Create(width, height), 1);
    surface->FillRect(nullptr, colour, 255);
    return surface;
  }

  std::unique_ptr<SaveData2> record = std::make_unique<SaveData2>();
};

TEST_F(SaveThumbnailTest, TheWholePictureShrinksInto140By105BottomUpRows) {
  DxDraw::DxSurface* picture = Picture(800, 600, 0x123456);
  ASSERT_TRUE(SetSaveThumbnail(*record, picture));
  picture->Release();

  const win::BITMAPINFOHEADER& header = record->thumbnail_header;
  EXPECT_EQ(header.biSize, 40u);
  EXPECT_EQ(header.biWidth, 140);
  EXPECT_EQ(header.biHeight, 105);
  EXPECT_EQ(header.biBitCount, 32);
  // 140 pixels x 4 bytes x 105 rows = 58800 bytes; every byte after them must be 0.
  const size_t used = 140 * 4 * 105;
  EXPECT_EQ(record->thumbnail_pixels[0], 0x56);  // blue, green, red
  EXPECT_EQ(record->thumbnail_pixels[1], 0x34);
  EXPECT_EQ(record->thumbnail_pixels[2], 0x12);
  // The red byte of the last pixel in the used area.
  EXPECT_EQ(record->thumbnail_pixels[used - 2], 0x12);
  EXPECT_TRUE(std::all_of(record->thumbnail_pixels + used, record->thumbnail_pixels + kThumbnailPixelBytes,
                          [](uint8_t b) { return b == 0; }));
}

TEST_F(SaveThumbnailTest, NoSourceOrNoMemoryLeavesNoThumbnail) {
  // A stale width, to show the failed call clears the header.
  record->thumbnail_header.biWidth = 7;
  EXPECT_FALSE(SetSaveThumbnail(*record, nullptr));
  EXPECT_EQ(record->thumbnail_header.biWidth, 0);
  EXPECT_EQ(record->thumbnail_pixels[kThumbnailPixelBytes - 1], 0);

  DxDraw::DxSurface* picture = Picture(16, 16, 0xFFFFFF);
  // Only the next bitmap allocation fails; clearing afterwards keeps later tests unaffected.
  Platform::FailNext(Platform::FailurePoint::BitmapAllocation);
  EXPECT_FALSE(SetSaveThumbnail(*record, picture));
  Platform::ClearInjectedFailures();
  picture->Release();
  EXPECT_EQ(record->thumbnail_header.biSize, 0u);
  EXPECT_EQ(record->thumbnail_pixels[0], 0);
}

}  // namespace
