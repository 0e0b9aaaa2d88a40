// The faster rectangle kernels, generated from templates over the vector policy: fills and
// transparency changes, a whole group of pixels per store and a row's last pixels as one partial group.
#pragma once

#include <cstdint>
#include <cstring>

#include "dxdraw/raster/kernel_common.h"

namespace raster {
inline namespace TOVI_RASTER_ISA {

// Applies change to every pixel of the rectangle, a group of pixels per value (Pixel is uint16_t or
// uint32_t), and to a row's last width % group pixels as one partial group.
template <class L, class Pixel, class Change>
void ForEachGroup(void* dest, int32_t width, int32_t pitch, int32_t height, Change change) {
  if (width <= 0 || height <= 0) {
    return;
  }
  constexpr int32_t kGroup = int32_t(L::kBytes / sizeof(Pixel));
  const int32_t whole = width / kGroup * kGroup;
  const size_t tailBytes = size_t(width - whole) * sizeof(Pixel);
  for (int32_t y = 0; y < height; ++y) {
    auto* row = static_cast<uint8_t*>(RowAt(dest, pitch, y));
    for (int32_t x = 0; x < whole; x += kGroup) {
      uint8_t* at = row + size_t(x) * sizeof(Pixel);
      L::Store(at, change(L::Load(at)));
    }
    if (tailBytes != 0) {
      alignas(32) uint8_t tail[L::kBytes] = {};
      std::memcpy(tail, row + size_t(whole) * sizeof(Pixel), tailBytes);
      L::Store(tail, change(L::Load(tail)));
      std::memcpy(row + size_t(whole) * sizeof(Pixel), tail, tailBytes);
    }
  }
}

// Stores value into every pixel of the rectangle. A row of at least a whole group takes one store at
// its start, stores at the aligned addresses after it (a store that crosses no cache line is cheaper)
// and one store that ends at the row's end; the stores overlap, which a fill may do. Shorter rows, and
// rows whose pixels do not line up with the aligned addresses, are stored through a partial group.
template <class L, class Pixel>
void FillGroups(void* dest, int32_t width, int32_t pitch, typename L::V value, int32_t height) {
  if (width <= 0 || height <= 0) {
    return;
  }
  constexpr int32_t kGroup = int32_t(L::kBytes / sizeof(Pixel));
  const size_t rowBytes = size_t(width) * sizeof(Pixel);
  alignas(32) uint8_t group[L::kBytes];
  L::Store(group, value);
  for (int32_t y = 0; y < height; ++y) {
    auto* row = static_cast<uint8_t*>(RowAt(dest, pitch, y));
    uint8_t* const end = row + rowBytes;
    const uintptr_t address = reinterpret_cast<uintptr_t>(row);
    if (width >= kGroup && address % sizeof(Pixel) == 0) {
      L::Store(row, value);
      uint8_t* at = row + (L::kBytes - address % L::kBytes) % L::kBytes;
      for (; at + L::kBytes <= end; at += L::kBytes) {
        L::Store(at, value);
      }
      L::Store(end - L::kBytes, value);
      continue;
    }
    uint8_t* at = row;
    for (; at + L::kBytes <= end; at += L::kBytes) {
      L::Store(at, value);
    }
    std::memcpy(at, group, size_t(end - at));
  }
}

template <class L>
void Fill16Groups(void* dest, int32_t width, int32_t pitch, uint16_t colour, int32_t height) {
  FillGroups<L, uint16_t>(dest, width, pitch, L::Splat16(colour), height);
}

template <class L>
void SetTransparent16Groups(void* dest, int32_t width, int32_t pitch, int32_t height) {
  const typename L::V bit15 = L::Splat16(0x8000);
  ForEachGroup<L, uint16_t>(dest, width, pitch, height, [bit15](typename L::V v) { return L::Or(v, bit15); });
}

template <class L>
void ClearTransparent16Groups(void* dest, int32_t width, int32_t pitch, int32_t height) {
  const typename L::V colourBits = L::Splat16(0x7FFF);
  ForEachGroup<L, uint16_t>(dest, width, pitch, height,
                            [colourBits](typename L::V v) { return L::And(v, colourBits); });
}

// The even part of the width; an odd last column is left to the caller's Fill32.
template <class L>
void Fill32Groups(void* dest, int32_t width, int32_t pitch, uint32_t colour, int32_t height) {
  FillGroups<L, uint32_t>(dest, width & ~1, pitch, L::Splat32(colour), height);
  EndMmxState();
}

}  // namespace TOVI_RASTER_ISA
}  // namespace raster
