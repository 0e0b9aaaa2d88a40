// The faster 32-bit kernel table and fill, chosen by the dispatchers when g_bUseMmx is set; the
// dispatcher gives them the even part of the width and draws an odd last column with the plain table.
#include "dxdraw/raster/mmx_kernels32.h"

#include "dxdraw/raster/rect_kernels.h"
#include "dxdraw/raster/simd_lanes.h"

const BltTable g_BltTable32Mmx = {
    TOVI_MMX_KERNEL32_ROW(raster::NativeLanes, BLTALPHA_SOURCE),
    TOVI_MMX_KERNEL32_ROW(raster::NativeLanes, BLTALPHA_ADD),
    TOVI_MMX_KERNEL32_ROW(raster::NativeLanes, BLTALPHA_SUB),
    TOVI_MMX_KERNEL32_ROW(raster::NativeLanes, BLTALPHA_KEEP),
};

void Fill32Mmx(void* dest, int32_t width, int32_t pitch, uint32_t colour, int32_t height) {
  using L = raster::NativeLanes;
  if (width <= 0 || height <= 0) {
    return;
  }
  // Four pixels per store, then a last pair; an odd width leaves its last column to the caller's Fill32.
  const L::V pixels = L::Splat32(colour);
  const int32_t even = width & ~1;
  for (int32_t y = 0; y < height; ++y) {
    auto* row = static_cast<uint8_t*>(raster::RowAt(dest, pitch, y));
    int32_t x = 0;
    for (; x + 4 <= even; x += 4) {
      L::Store(row + size_t(x) * 4, pixels);
    }
    if (x < even) {
      L::StoreLow(row + size_t(x) * 4, pixels);
    }
  }
  EndMmxState();
}
