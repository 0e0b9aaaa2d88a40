// The faster 16-bit kernel table and rectangle kernels, chosen by the dispatchers when g_bUseMmx is set.
// Each stores exactly the word of its plain twin.
#include "dxdraw/raster/mmx_kernels16.h"

#include <array>
#include <cstring>

#include "dxdraw/raster/rect_kernels.h"
#include "dxdraw/raster/simd_lanes.h"

const BltTable g_BltTable16Mmx = {
    TOVI_MMX_KERNEL16_ROW(raster::NativeLanes, BLTALPHA_SOURCE),
    TOVI_MMX_KERNEL16_ROW(raster::NativeLanes, BLTALPHA_ADD),
    TOVI_MMX_KERNEL16_ROW(raster::NativeLanes, BLTALPHA_SUB),
    TOVI_MMX_KERNEL16_ROW(raster::NativeLanes, BLTALPHA_KEEP),
};

namespace {

using L = raster::NativeLanes;

// Applies change to every pixel of the rectangle, eight at a time, and to a row's last width % 8 pixels
// as one partial group.
template <class Change>
void ForEachGroup16(void* dest, int32_t width, int32_t pitch, int32_t height, Change change) {
  if (width <= 0 || height <= 0) {
    return;
  }
  const int32_t whole = width / 8 * 8;
  const size_t tailBytes = size_t(width - whole) * 2;
  for (int32_t y = 0; y < height; ++y) {
    auto* row = static_cast<uint8_t*>(raster::RowAt(dest, pitch, y));
    for (int32_t x = 0; x < whole; x += 8) {
      L::Store(row + size_t(x) * 2, change(L::Load(row + size_t(x) * 2)));
    }
    if (tailBytes != 0) {
      std::array<uint8_t, 16> tail{};
      std::memcpy(tail.data(), row + size_t(whole) * 2, tailBytes);
      L::Store(tail.data(), change(L::Load(tail.data())));
      std::memcpy(row + size_t(whole) * 2, tail.data(), tailBytes);
    }
  }
}

}  // namespace

void Fill16Mmx(void* dest, int32_t width, int32_t pitch, uint16_t colour, int32_t height) {
  const L::V pixels = L::Splat16(colour);
  ForEachGroup16(dest, width, pitch, height, [pixels](L::V) { return pixels; });
}

void SetTransparent16Mmx(void* dest, int32_t width, int32_t pitch, int32_t height) {
  const L::V bit15 = L::Splat16(0x8000);
  ForEachGroup16(dest, width, pitch, height, [bit15](L::V pixels) { return L::Or(pixels, bit15); });
}

void ClearTransparent16Mmx(void* dest, int32_t width, int32_t pitch, int32_t height) {
  const L::V colourBits = L::Splat16(0x7FFF);
  ForEachGroup16(dest, width, pitch, height, [colourBits](L::V pixels) { return L::And(pixels, colourBits); });
}
