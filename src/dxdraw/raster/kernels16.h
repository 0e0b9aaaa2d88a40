// The plain 16-bit kernels, generated from one template over operation slot and alpha row.
//
// Each pixel: the option mode's skip test, the slot's 15-bit colour (through the 16-bit lookup tables),
// then bit 15 from the alpha row. The option mode is chosen once per call; each mode has its own loops.
#pragma once

#include <algorithm>
#include <cstdint>

#include "dxdraw/raster/blt.h"
#include "dxdraw/raster/kernel_common.h"
#include "dxdraw/raster/lookup_tables.h"

namespace raster {
inline namespace TOVI_RASTER_ISA {

// Slots 7 and 8 know only the exact key mode (their bit 15 marks effect pixels); slot 9 has no option modes.
template <uint32_t Slot>
constexpr OptionMode EffectiveOptionMode16(OptionMode mode) {
  if constexpr (Slot == BLTOP_EFFECTADD || Slot == BLTOP_EFFECTSUB) {
    return mode == OptionMode::ColourKey ? mode : OptionMode::None;
  } else if constexpr (Slot == BLTOP_EFFECTCOPY) {
    return OptionMode::None;
  } else {
    return mode;
  }
}

template <OptionMode Mode>
inline bool SkipSource16(uint16_t s, uint16_t key) {
  bool transparent = (s & 0x8000) != 0;
  bool keyed = (s & 0x7FFF) == key;
  switch (Mode) {
    case OptionMode::TransparentAndKey:
      return transparent || keyed;
    case OptionMode::ColourKey:
      return keyed;
    case OptionMode::Transparent:
      return transparent;
    case OptionMode::None:
      break;
  }
  return false;
}

// The per-call values of a 16-bit kernel.
struct Params16 {
  int level;             // clamped into the slot's range
  uint16_t key;          // wColorKey & 0x7FFF
  uint16_t destKey;      // wDestColorKey & 0x7FFF
  uint32_t andColour;    // dwColor, low 16 bits
  uint16_t ruleXor;      // low 16 bits of dwRuleXor
  const uint8_t* blend;  // the level's block of each table (add up to 64, the others up to 32)
  const uint8_t* add;
  const uint8_t* sub;
};

template <uint32_t Slot>
inline Params16 MakeParams16(const BLTPARAM& param) {
  int level = std::clamp<int>(param.nLevel, 0, MaxBltLevel16(Slot));
  size_t level32 = size_t(std::min(level, 32));
  return Params16{level,
                  uint16_t(param.wColorKey & 0x7FFF),
                  uint16_t(param.wDestColorKey & 0x7FFF),
                  param.dwColor & 0xFFFF,
                  uint16_t(param.dwRuleXor & 0xFFFF),
                  g_BlendTable16[level32].data(),
                  g_AddTable16[size_t(level)].data(),
                  g_SubTable16[level32].data()};
}

// The three channels of colour pair (source << 5 | destination) looked up in one 1 KiB block.
inline uint16_t LookupChannels16(const uint8_t* block, uint32_t expanded) {
  return uint16_t(block[expanded & 0x3FF] | block[(expanded >> 10) & 0x3FF] << 5 |
                  block[(expanded >> 20) & 0x3FF] << 10);
}

inline uint16_t Mix16(const uint8_t* block, uint16_t s, uint16_t d) {
  return LookupChannels16(block, g_Rgb555Expand[s & 0x7FFF] << 5 | g_Rgb555Expand[d & 0x7FFF]);
}

// A lookup that ignores the destination (destination channels 0).
inline uint16_t Scale16(const uint8_t* block, uint16_t s) {
  return LookupChannels16(block, g_Rgb555Expand[s & 0x7FFF] << 5);
}

// The bitwise slots, for one pixel (T = uint16_t) or two at a time (T = uint32_t).
template <uint32_t Slot, class T>
inline T BitwiseColour16(T s, T d, T andMask) {
  constexpr T colourBits = T(0x7FFF7FFFu);
  if constexpr (Slot == BLTOP_COPY) {
    return s & colourBits;
  } else if constexpr (Slot == BLTOP_XOR) {
    return (s ^ d) & colourBits;
  } else {
    static_assert(Slot == BLTOP_AND);
    return s & andMask & colourBits;
  }
}

constexpr bool IsBitwiseSlot16(uint32_t slot) { return slot == BLTOP_COPY || slot == BLTOP_XOR || slot == BLTOP_AND; }

constexpr bool IsRuleSlot16(uint32_t slot) { return slot == BLTOP_RULE || slot == BLTOP_RULEHARD; }

// The slot's 15-bit colour, or -1 when the slot's own rule skips the pixel (slot 9's key).
template <uint32_t Slot>
inline int Colour16(uint16_t s, uint16_t d, uint16_t rule, const Params16& p) {
  const bool effect = (s & 0x8000) != 0;
  if constexpr (IsBitwiseSlot16(Slot)) {
    return BitwiseColour16<Slot, uint16_t>(s, d, uint16_t(p.andColour));
  } else if constexpr (Slot == BLTOP_BRIGHTNESS) {
    return Scale16(p.add, s);
  } else if constexpr (Slot == BLTOP_BLEND) {
    return Mix16(p.blend, s, d);
  } else if constexpr (Slot == BLTOP_ADD) {
    return Mix16(p.add, s, d);
  } else if constexpr (Slot == BLTOP_SUB) {
    return Mix16(p.sub, s, d);
  } else if constexpr (Slot == BLTOP_RULE) {
    int m = (rule ^ p.ruleXor) & 0x1F;
    int weight = m == 0 ? 0 : m + 1;
    int factor = std::clamp(weight + p.level - 32, 0, 32);
    return Mix16(g_BlendTable16[size_t(factor)].data(), s, d);
  } else if constexpr (Slot == BLTOP_RULEHARD) {
    int m = (rule ^ p.ruleXor) & 0x1F;
    return m < p.level ? s & 0x7FFF : d & 0x7FFF;
  } else if constexpr (Slot == BLTOP_EFFECTADD) {
    return effect ? Mix16(p.add, s, d) : Scale16(p.add, s);
  } else if constexpr (Slot == BLTOP_EFFECTSUB) {
    return effect ? Mix16(p.sub, s, d) : Scale16(p.add, s);
  } else if constexpr (Slot == BLTOP_EFFECTCOPY) {
    if (effect) {
      return Mix16(p.blend, s, d);
    }
    return (s & 0x7FFF) == p.key ? -1 : s & 0x7FFF;
  } else if constexpr (Slot == BLTOP_DESTBLEND) {
    return (d & 0x8000) != 0 ? s & 0x7FFF : Mix16(p.blend, s, d);
  } else {
    static_assert(Slot == BLTOP_DESTKEYBLEND);
    return (d & 0x7FFF) == p.destKey ? Mix16(p.blend, s, d) : s & 0x7FFF;
  }
}

// Bit 15 of a written pixel from the alpha row, for one pixel or two at a time.
template <uint32_t Row, class T>
inline T WithRowBit16(T colour, T s, T d) {
  constexpr T transparentBits = T(0x80008000u);
  if constexpr (Row == BLTALPHA_SOURCE) {
    return colour | (s & transparentBits);
  } else if constexpr (Row == BLTALPHA_ADD) {
    return colour;
  } else if constexpr (Row == BLTALPHA_SUB) {
    return colour | transparentBits;
  } else {
    static_assert(Row == BLTALPHA_KEEP);
    return colour | (~d & transparentBits);
  }
}

template <uint32_t Slot, uint32_t Row, OptionMode Mode>
void RunPixels16(const BlitRects& r, const Params16& p) {
  for (int32_t y = 0; y < r.height; ++y) {
    void* destRow = RowAt(r.dest, r.destPitch, y);
    const void* srcRow = RowAt(r.src, r.srcPitch, y);
    const void* ruleRow = IsRuleSlot16(Slot) ? RowAt(r.rule, r.rulePitch, y) : nullptr;
    for (int32_t x = 0; x < r.width; ++x) {
      auto s = LoadPixel<uint16_t>(srcRow, x);
      if (SkipSource16<Mode>(s, p.key)) {
        continue;
      }
      auto d = LoadPixel<uint16_t>(destRow, x);
      uint16_t rule = IsRuleSlot16(Slot) ? LoadPixel<uint16_t>(ruleRow, x) : 0;
      int colour = Colour16<Slot>(s, d, rule, p);
      if (colour >= 0) {
        StorePixel(destRow, x, WithRowBit16<Row, uint16_t>(uint16_t(colour), s, d));
      }
    }
  }
}

// The bitwise slots without options: two pixels per 32-bit access, then an odd last pixel.
template <uint32_t Slot, uint32_t Row>
void RunPairs16(const BlitRects& r, const Params16& p) {
  const uint32_t andPair = p.andColour << 16 | p.andColour;
  for (int32_t y = 0; y < r.height; ++y) {
    void* destRow = RowAt(r.dest, r.destPitch, y);
    const void* srcRow = RowAt(r.src, r.srcPitch, y);
    if constexpr (Slot == BLTOP_COPY && Row == BLTALPHA_SOURCE) {
      std::memcpy(destRow, srcRow, size_t(r.width) * 2);
      continue;
    }
    int32_t pairs = r.width / 2;
    for (int32_t i = 0; i < pairs; ++i) {
      auto s = LoadPixel<uint32_t>(srcRow, i);
      auto d = LoadPixel<uint32_t>(destRow, i);
      StorePixel(destRow, i, WithRowBit16<Row, uint32_t>(BitwiseColour16<Slot, uint32_t>(s, d, andPair), s, d));
    }
    if (r.width % 2 != 0) {
      int32_t last = r.width - 1;
      auto s = LoadPixel<uint16_t>(srcRow, last);
      auto d = LoadPixel<uint16_t>(destRow, last);
      auto colour = BitwiseColour16<Slot, uint16_t>(s, d, uint16_t(p.andColour));
      StorePixel(destRow, last, WithRowBit16<Row, uint16_t>(colour, s, d));
    }
  }
}

template <uint32_t Slot, uint32_t Row>
void Kernel16(void* dest, const void* src, const void* rule, int32_t width, const BLTPARAM* param, int32_t destPitch,
              int32_t srcPitch, int32_t rulePitch, int32_t height) {
  if (width <= 0 || height <= 0) {
    return;
  }
  const BlitRects rects{dest, src, rule, width, height, destPitch, srcPitch, rulePitch};
  const Params16 p = MakeParams16<Slot>(*param);
  switch (EffectiveOptionMode16<Slot>(OptionModeOf(param->dwFlags))) {
    case OptionMode::TransparentAndKey:
      return RunPixels16<Slot, Row, OptionMode::TransparentAndKey>(rects, p);
    case OptionMode::ColourKey:
      return RunPixels16<Slot, Row, OptionMode::ColourKey>(rects, p);
    case OptionMode::Transparent:
      return RunPixels16<Slot, Row, OptionMode::Transparent>(rects, p);
    case OptionMode::None:
      if constexpr (IsBitwiseSlot16(Slot)) {
        return RunPairs16<Slot, Row>(rects, p);
      } else {
        return RunPixels16<Slot, Row, OptionMode::None>(rects, p);
      }
  }
}

}  // namespace TOVI_RASTER_ISA
}  // namespace raster

// One row of a 16-bit kernel table: slots 0-13, then the two empty slots.
#define TOVI_KERNEL16_ROW(row)                                                                                    \
  raster::Kernel16<BLTOP_COPY, row>, raster::Kernel16<BLTOP_BRIGHTNESS, row>, raster::Kernel16<BLTOP_BLEND, row>, \
      raster::Kernel16<BLTOP_ADD, row>, raster::Kernel16<BLTOP_SUB, row>, raster::Kernel16<BLTOP_RULE, row>,      \
      raster::Kernel16<BLTOP_RULEHARD, row>, raster::Kernel16<BLTOP_EFFECTADD, row>,                              \
      raster::Kernel16<BLTOP_EFFECTSUB, row>, raster::Kernel16<BLTOP_EFFECTCOPY, row>,                            \
      raster::Kernel16<BLTOP_XOR, row>, raster::Kernel16<BLTOP_DESTBLEND, row>,                                   \
      raster::Kernel16<BLTOP_DESTKEYBLEND, row>, raster::Kernel16<BLTOP_AND, row>, nullptr, nullptr

// The copy kernel of row 0.
inline constexpr BltKernel BltCopy16 = raster::Kernel16<BLTOP_COPY, BLTALPHA_SOURCE>;
