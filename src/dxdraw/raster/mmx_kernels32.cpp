// The faster 32-bit kernel table and fill, chosen by the dispatchers when g_bUseMmx is set; the
// dispatcher gives them the even part of the width and draws an odd last column with the plain table.
// The table holds the plain kernels until the two-pixel variants are written.
#include "dxdraw/raster/kernels32.h"
#include "dxdraw/raster/rect_kernels.h"

const BltTable g_BltTable32Mmx = {
    TOVI_KERNEL32_ROW(BLTALPHA_SOURCE),
    TOVI_KERNEL32_ROW(BLTALPHA_ADD),
    TOVI_KERNEL32_ROW(BLTALPHA_SUB),
    TOVI_KERNEL32_ROW(BLTALPHA_KEEP),
};

void Fill32Mmx(void* dest, int32_t width, int32_t pitch, uint32_t colour, int32_t height) {
  if (width <= 0 || height <= 0) {
    return;
  }
  // Two pixels per 64-bit store; an odd width leaves its last column to the caller's Fill32.
  const uint64_t pair = uint64_t(colour) << 32 | colour;
  for (int32_t y = 0; y < height; ++y) {
    void* row = raster::RowAt(dest, pitch, y);
    for (int32_t i = 0; i < width / 2; ++i) {
      raster::StorePixel(row, i, pair);
    }
  }
}
