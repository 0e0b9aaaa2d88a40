// The faster 16-bit kernel table and rectangle kernels, chosen by the dispatchers when g_bUseMmx is set.
// They hold the plain kernels until the four-pixel variants are written; each entry must store exactly
// the word of the plain kernel in the same cell.
#include "dxdraw/raster/kernels16.h"
#include "dxdraw/raster/rect_kernels.h"

const BltTable g_BltTable16Mmx = {
    TOVI_KERNEL16_ROW(BLTALPHA_SOURCE),
    TOVI_KERNEL16_ROW(BLTALPHA_ADD),
    TOVI_KERNEL16_ROW(BLTALPHA_SUB),
    TOVI_KERNEL16_ROW(BLTALPHA_KEEP),
};

void Fill16Mmx(void* dest, int32_t width, int32_t pitch, uint16_t colour, int32_t height) {
  Fill16(dest, width, pitch, colour, height);
}

void SetTransparent16Mmx(void* dest, int32_t width, int32_t pitch, int32_t height) {
  SetTransparent16(dest, width, pitch, height);
}

void ClearTransparent16Mmx(void* dest, int32_t width, int32_t pitch, int32_t height) {
  ClearTransparent16(dest, width, pitch, height);
}
