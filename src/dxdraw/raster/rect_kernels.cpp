/*
 * Plain rectangle kernels. The 16-bit ones share ForEachPixelPair16, which walks rows by pitch and
 * changes two pixels per 32-bit access. Fill32 and OrAlpha32 go pixel by pixel.
 */
#include "dxdraw/raster/rect_kernels.h"

#include "dxdraw/raster/kernel_common.h"

namespace {

using raster::LoadPixel;
using raster::RowAt;
using raster::StorePixel;

// Applies change to every 16-bit pixel of the rectangle, two pixels per 32-bit access and then an odd
// last pixel. change works on both widths: its masks hold the 16-bit value in both halves.
template <class Change>
void ForEachPixelPair16(void* dest, int32_t width, int32_t pitch, int32_t height, Change change) {
  if (width <= 0 || height <= 0) {
    return;
  }
  for (int32_t y = 0; y < height; ++y) {
    void* row = RowAt(dest, pitch, y);
    // A width of 5 takes two pair accesses here, then pixel 4 alone below.
    for (int32_t i = 0; i < width / 2; ++i) {
      StorePixel(row, i, change(LoadPixel<uint32_t>(row, i)));
    }
    if (width % 2 != 0) {
      // The cast keeps the low half of change's 32-bit result. Both mask halves are equal, so this
      // matches the 16-bit operation: 0x1234 | 0x80008000 gives 0x80009234, kept as 0x9234.
      StorePixel(row, width - 1, uint16_t(change(LoadPixel<uint16_t>(row, width - 1))));
    }
  }
}

}  // namespace

void Fill16(void* dest, int32_t width, int32_t pitch, uint16_t colour, int32_t height) {
  // Colour 0x1234 becomes pair 0x12341234, so each half of a 32-bit store is the colour.
  const uint32_t pair = uint32_t(colour) << 16 | colour;
  ForEachPixelPair16(dest, width, pitch, height, [pair](uint32_t) { return pair; });
}

void SetTransparent16(void* dest, int32_t width, int32_t pitch, int32_t height) {
  ForEachPixelPair16(dest, width, pitch, height, [](uint32_t pixels) { return pixels | 0x80008000u; });
}

void ClearTransparent16(void* dest, int32_t width, int32_t pitch, int32_t height) {
  ForEachPixelPair16(dest, width, pitch, height, [](uint32_t pixels) { return pixels & 0x7FFF7FFFu; });
}

void Fill32(void* dest, int32_t width, int32_t pitch, uint32_t colour, int32_t height) {
  // A height of 0 or less needs no test here because the row loop never runs.
  if (width <= 0) {
    return;
  }
  for (int32_t y = 0; y < height; ++y) {
    void* row = RowAt(dest, pitch, y);
    for (int32_t x = 0; x < width; ++x) {
      StorePixel(row, x, colour);
    }
  }
}

void OrAlpha32(void* dest, int32_t width, int32_t pitch, int32_t height, uint8_t a) {
  if (width <= 0) {
    return;
  }
  // The alpha value moves into the top byte. For example, a = 0x40 ORs 0x40000000 and leaves the
  // three colour bytes untouched.
  const uint32_t alphaBits = uint32_t(a) << 24;
  for (int32_t y = 0; y < height; ++y) {
    void* row = RowAt(dest, pitch, y);
    for (int32_t x = 0; x < width; ++x) {
      StorePixel(row, x, LoadPixel<uint32_t>(row, x) | alphaBits);
    }
  }
}
