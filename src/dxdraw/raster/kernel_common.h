// What every kernel shares: pixel loads and stores, row addressing, the rectangles of one call and its
// option mode.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dxdraw/raster/blt.h"
#include "dxdraw/raster/raster_isa.h"

namespace raster {
inline namespace TOVI_RASTER_ISA {

// Every pixel access goes through memcpy, which compiles to a plain move and is safe at any alignment (two
// 16-bit pixels read as one 32-bit word may start at any even address).
template <class T>
inline T LoadPixel(const void* row, int32_t index) {
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(row) + size_t(index) * sizeof(T), sizeof(T));
  return value;
}

template <class T>
inline void StorePixel(void* row, int32_t index, T value) {
  std::memcpy(static_cast<uint8_t*>(row) + size_t(index) * sizeof(T), &value, sizeof(T));
}

// The start of row n of an image whose rows lie pitch bytes apart (pitch may be negative). Only rows that
// exist are ever formed, so no pointer leaves the image.
inline void* RowAt(void* first, int32_t pitch, int32_t row) {
  return static_cast<uint8_t*>(first) + ptrdiff_t(pitch) * row;
}

inline const void* RowAt(const void* first, int32_t pitch, int32_t row) {
  return static_cast<const uint8_t*>(first) + ptrdiff_t(pitch) * row;
}

// The rectangles of one kernel call, as the kernel received them.
struct BlitRects {
  void* dest;
  const void* src;
  const void* rule;
  int32_t width;
  int32_t height;
  int32_t destPitch;
  int32_t srcPitch;
  int32_t rulePitch;
};

// The option modes a kernel distinguishes by comparing the option bits with exact values.
enum class OptionMode { None, Transparent, ColourKey, TransparentAndKey };

inline OptionMode OptionModeOf(uint32_t flags) {
  switch (flags & BLT_OPTION_MASK) {
    case BLT_TRANSPARENT | BLT_COLORKEY:
      return OptionMode::TransparentAndKey;
    case BLT_COLORKEY:
      return OptionMode::ColourKey;
    case BLT_TRANSPARENT:
      return OptionMode::Transparent;
    default:
      return OptionMode::None;
  }
}

}  // namespace TOVI_RASTER_ISA
}  // namespace raster
