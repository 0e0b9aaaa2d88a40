// The plain 32-bit kernels, one pixel per step, generated from one template over operation slot and
// alpha row.
//
// Every product goes through g_MulDiv255 (P) or g_MulDiv256 (Q), so each result is rounded down exactly
// once per product. The 32-bit option bits change the arithmetic, never whether a pixel is written.
#pragma once

#include <algorithm>
#include <cstdint>

#include "dxdraw/raster/blt.h"
#include "dxdraw/raster/kernel_common.h"
#include "dxdraw/raster/lookup_tables.h"

namespace raster {
inline namespace TOVI_RASTER_ISA {

// P(x, k) = floor(x * k / 255) and Q(x, k) = floor(x * k / 256).
inline int MulDiv255(int x, int k) { return g_MulDiv255[size_t(k)][size_t(x)]; }
inline int MulDiv256(int x, int k) { return g_MulDiv256[size_t(k)][size_t(x)]; }

// c over d at opacity a; the sum never exceeds 255.
inline int AlphaBlend32(int c, int d, int a) { return MulDiv255(c, a) + MulDiv255(d, 255 - a); }

// The per-call values of a 32-bit kernel.
struct Params32 {
  int level;              // clamped into the slot's range
  uint32_t colourMask;    // dwColor with the alpha byte kept
  const uint8_t* scaled;  // Q(x, level) for level <= 256
  // Brightness: Q(x, L) for L <= 256, Q(x, 512 - L) + Q(255, L - 256) above.
  const uint8_t* brightnessScale;
  int brightnessLift;
};

template <uint32_t Slot>
inline Params32 MakeParams32(const BLTPARAM& param) {
  int level = std::clamp<int>(param.nLevel, 0, MaxBltLevel32(Slot));
  bool brighten = level > 256;
  return Params32{level, param.dwColor | 0xFF000000u, g_MulDiv256[size_t(std::min(level, 256))].data(),
                  g_MulDiv256[size_t(brighten ? 512 - level : level)].data(),
                  brighten ? MulDiv256(255, level - 256) : 0};
}

// The values of one pixel that every channel of it shares.
struct Pixel32 {
  int srcOpacity;
  int destOpacity;
  int ruleFactor;  // t of the rule slot
};

// One colour channel of the written pixel; s is already masked when the colour key is in force.
template <uint32_t Slot, bool Transparent>
inline int Channel32(int s, int d, const Pixel32& px, const Params32& p) {
  const int os = px.srcOpacity;
  if constexpr (Slot == BLTOP_COPY) {
    return Transparent ? AlphaBlend32(s, d, os) : s;
  } else if constexpr (Slot == BLTOP_BRIGHTNESS) {
    int b = p.brightnessScale[s] + p.brightnessLift;
    return Transparent ? AlphaBlend32(b, d, os) : b;
  } else if constexpr (Slot == BLTOP_BLEND) {
    // Levels above 256 run the brightness slot instead (see Kernel32).
    return Transparent ? AlphaBlend32(s, d, MulDiv256(os, p.level)) : p.scaled[s] + MulDiv256(d, 256 - p.level);
  } else if constexpr (Slot == BLTOP_ADD) {
    int v = Transparent ? MulDiv255(p.scaled[s], os) : p.scaled[s];
    return std::min(255, d + v);
  } else if constexpr (Slot == BLTOP_SUB) {
    int v = Transparent ? MulDiv255(p.scaled[s], os) : p.scaled[s];
    return std::max(0, d - v);
  } else if constexpr (Slot == BLTOP_RULE) {
    return AlphaBlend32(s, d, Transparent ? MulDiv255(os, px.ruleFactor) : px.ruleFactor);
  } else if constexpr (Slot == BLTOP_XOR) {
    int v = Transparent ? MulDiv255(p.scaled[s], os) : p.scaled[s];
    return d ^ v;
  } else {
    static_assert(Slot == BLTOP_DESTBLEND);
    int weight = Transparent ? MulDiv255(os, px.destOpacity) : px.destOpacity;
    return AlphaBlend32(s, d, MulDiv256(weight, p.level));
  }
}

// The alpha byte of the written pixel from the row (stored inverted: 0 opaque, 255 transparent).
template <uint32_t Row>
inline uint32_t RowAlpha32(int srcAlpha, int destAlpha) {
  if constexpr (Row == BLTALPHA_SOURCE) {
    return uint32_t(srcAlpha);
  } else if constexpr (Row == BLTALPHA_ADD) {
    return uint32_t(255 - std::min(255, (255 - srcAlpha) + (255 - destAlpha)));
  } else if constexpr (Row == BLTALPHA_SUB) {
    return uint32_t(255 - std::max(0, (255 - destAlpha) - (255 - srcAlpha)));
  } else {
    static_assert(Row == BLTALPHA_KEEP);
    return uint32_t(destAlpha);
  }
}

template <uint32_t Slot, uint32_t Row, bool Transparent, bool ColourKey>
void RunPixels32(const BlitRects& r, const Params32& p) {
  // Rows lie whole pixels apart.
  const int32_t destPitch = r.destPitch / 4 * 4;
  const int32_t srcPitch = r.srcPitch / 4 * 4;
  for (int32_t y = 0; y < r.height; ++y) {
    void* destRow = RowAt(r.dest, destPitch, y);
    const void* srcRow = RowAt(r.src, srcPitch, y);
    const void* ruleRow = Slot == BLTOP_RULE ? RowAt(r.rule, r.rulePitch, y) : nullptr;
    if constexpr (Slot == BLTOP_COPY && Row == BLTALPHA_SOURCE && !Transparent && !ColourKey) {
      std::memcpy(destRow, srcRow, size_t(r.width) * 4);
      continue;
    }
    for (int32_t x = 0; x < r.width; ++x) {
      auto s = LoadPixel<uint32_t>(srcRow, x);
      auto d = LoadPixel<uint32_t>(destRow, x);
      if constexpr (ColourKey) {
        s &= p.colourMask;
      }
      const int srcAlpha = int(s >> 24);
      const int destAlpha = int(d >> 24);
      Pixel32 px{255 - srcAlpha, 255 - destAlpha, 0};
      if constexpr (Slot == BLTOP_RULE) {
        int ruleBlue = LoadPixel<uint32_t>(ruleRow, x) & 0xFF;
        px.ruleFactor = std::clamp(ruleBlue + p.level - 256, 0, 255);
      }
      uint32_t out = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        int c = Channel32<Slot, Transparent>(int(s >> shift) & 0xFF, int(d >> shift) & 0xFF, px, p);
        out |= uint32_t(c) << shift;
      }
      // The destination blend never writes the alpha byte.
      constexpr uint32_t row = Slot == BLTOP_DESTBLEND ? BLTALPHA_KEEP : Row;
      StorePixel(destRow, x, out | RowAlpha32<row>(srcAlpha, destAlpha) << 24);
    }
  }
}

template <uint32_t Slot, uint32_t Row>
void RunSlot32(const BlitRects& r, const BLTPARAM& param) {
  const Params32 p = MakeParams32<Slot>(param);
  if constexpr (Slot == BLTOP_BLEND) {
    // Above 256 the blend brightens the source and ignores the destination, as the brightness slot.
    if (p.level > 256) {
      return RunSlot32<BLTOP_BRIGHTNESS, Row>(r, param);
    }
  }
  if constexpr (Slot == BLTOP_RULE) {
    // The rule slot tests the transparency bit by itself and always applies the colour mask (which
    // is all ones unless the colour key was given).
    if ((param.dwFlags & BLT_TRANSPARENT) != 0) {
      return RunPixels32<Slot, Row, true, true>(r, p);
    }
    return RunPixels32<Slot, Row, false, true>(r, p);
  } else {
    switch (OptionModeOf(param.dwFlags)) {
      case OptionMode::TransparentAndKey:
        return RunPixels32<Slot, Row, true, true>(r, p);
      case OptionMode::ColourKey:
        return RunPixels32<Slot, Row, false, true>(r, p);
      case OptionMode::Transparent:
        return RunPixels32<Slot, Row, true, false>(r, p);
      case OptionMode::None:
        return RunPixels32<Slot, Row, false, false>(r, p);
    }
  }
}

template <uint32_t Slot, uint32_t Row>
void Kernel32(void* dest, const void* src, const void* rule, int32_t width, const BLTPARAM* param, int32_t destPitch,
              int32_t srcPitch, int32_t rulePitch, int32_t height) {
  if (width <= 0 || height <= 0) {
    return;
  }
  RunSlot32<Slot, Row>(BlitRects{dest, src, rule, width, height, destPitch, srcPitch, rulePitch}, *param);
}

}  // namespace TOVI_RASTER_ISA
}  // namespace raster

// One row of a 32-bit kernel table: slots 0-5, 10 and 11; the destination blend is one kernel for all rows.
#define TOVI_KERNEL32_ROW(row)                                                                                         \
  raster::Kernel32<BLTOP_COPY, row>, raster::Kernel32<BLTOP_BRIGHTNESS, row>, raster::Kernel32<BLTOP_BLEND, row>,      \
      raster::Kernel32<BLTOP_ADD, row>, raster::Kernel32<BLTOP_SUB, row>, raster::Kernel32<BLTOP_RULE, row>, nullptr,  \
      nullptr, nullptr, nullptr, raster::Kernel32<BLTOP_XOR, row>, raster::Kernel32<BLTOP_DESTBLEND, BLTALPHA_SOURCE>, \
      nullptr, nullptr, nullptr, nullptr

// The copy kernel of row 0.
inline constexpr BltKernel BltCopy32 = raster::Kernel32<BLTOP_COPY, BLTALPHA_SOURCE>;
