// Device-independent bitmaps: the 40-byte header, pixel memory and the memory device contexts that
// lend a bitmap's pixels to drawing code. Allocations and loans can be made to fail
// (injected_failure.h), so that the callers' failure paths can be tested.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win {

// The 40-byte bitmap header with its documented field order and sizes.
struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;  // negative for a top-down bitmap
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

}  // namespace win

namespace Platform {

// Zero-filled pixel memory of a bitmap, or null when it cannot be had.
void* AllocateBitmapBits(size_t bytes);
void FreeBitmapBits(void* bits);

// A memory device context with a bitmap selected into it.
struct BitmapDC {
  uint8_t* top_row = nullptr;  // the first byte of the top row of pixels
  int32_t pitch = 0;           // signed step from a row to the one below it
  int32_t width = 0;
  int32_t height = 0;  // rows, always positive
  int32_t bit_count = 0;
};

// Selects a bitmap into a new memory device context; null when that fails.
BitmapDC* CreateBitmapDC(uint8_t* top_row, int32_t pitch, int32_t width, int32_t height, int32_t bit_count);
void DeleteBitmapDC(BitmapDC* dc);
}  // namespace Platform
