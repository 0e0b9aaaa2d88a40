// The faster 16-bit kernels: groups of eight (SSE2) or sixteen (AVX2) pixels in 16-bit lanes, generated
// from one template over the vector policy, operation slot and alpha row. Every stored word equals the
// plain kernel's.
//
// The colours come from integer multiply-and-shift arithmetic on each 5-bit channel (x source, y
// destination) instead of the lookup tables; each form gives the table entry bit for bit:
//   blend     (x * ws + y * wd) >> 5, ws + wd = 32          = blend[ws](x, y)
//   scale     (x * k) >> 5                                  = add[k](x, 0), k <= 32
//   add       (y * 64 * 32 + x * 64 * k) >> 11, saturating  = add[k](x, y), k <= 32 (a saturated sum gives 31)
//   subtract  (y * 64 * 32 - x * 64 * k) >> 11, at least 0  = sub[k](x, y)
// Above level 32 the add table brightens the source toward white and ignores the destination: that is
// the blend form against 31 with weights 64 - k and k - 32. Skipped pixels and per-pixel choices are lane
// masks, so the loops carry no per-pixel branch; a row's last pixels short of a whole group run as one
// partial group.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "dxdraw/raster/blt.h"
#include "dxdraw/raster/kernel_common.h"
#include "dxdraw/raster/kernels16.h"
#include "dxdraw/raster/simd_lanes.h"

namespace raster {
inline namespace TOVI_RASTER_ISA {

// The per-call values of a faster 16-bit kernel, each repeated into every lane.
template <class L>
struct MmxParams16 {
  using V = typename L::V;
  int level;       // clamped into the slot's range
  V key;           // wColorKey & 0x7FFF
  V destKey;       // wDestColorKey & 0x7FFF
  V levelWeight;   // k (up to 64 in the rule slot)
  V levelRest;     // 32 - k, for levels up to 32
  V brightSource;  // above 32: 64 - k, the source's weight against white
  V brightWhite;   // and k - 32
  V andColour;     // low 16 bits of dwColor
  V ruleXor;       // low 16 bits of dwRuleXor
};

template <class L, uint32_t Slot>
MmxParams16<L> MakeMmxParams16(const BLTPARAM& param) {
  const int level = std::clamp<int>(param.nLevel, 0, MaxBltLevel16(Slot));
  const int capped = std::min(level, 32);
  const int above = std::max(level - 32, 0);
  return MmxParams16<L>{level,
                        L::Splat16(param.wColorKey & 0x7FFF),
                        L::Splat16(param.wDestColorKey & 0x7FFF),
                        L::Splat16(uint16_t(level)),
                        L::Splat16(uint16_t(32 - capped)),
                        L::Splat16(uint16_t(32 - above)),
                        L::Splat16(uint16_t(above)),
                        L::Splat16(uint16_t(param.dwColor)),
                        L::Splat16(uint16_t(param.dwRuleXor))};
}

// The colour arithmetic of 5-bit channels in 16-bit lanes.
template <class L>
struct MmxMath16 {
  using V = typename L::V;

  static V Blend(V x, V y, V ws, V wd) { return L::template Shr16<5>(L::Add16(L::Mul16(x, ws), L::Mul16(y, wd))); }
  static V Scale(V x, V k) { return L::template Shr16<5>(L::Mul16(x, k)); }
  static V Add(V x, V y, V k) {
    return L::template Shr16<11>(L::AddSat16(L::template Shl16<11>(y), L::Mul16(L::template Shl16<6>(x), k)));
  }
  static V Sub(V x, V y, V k) {
    return L::template Shr16<11>(L::SubSat16(L::template Shl16<11>(y), L::Mul16(L::template Shl16<6>(x), k)));
  }

  // f(x, y) on the blue, green and red channels of s and d, put back into their fields.
  template <class F>
  static V PerChannel(V s, V d, F f) {
    const V mask = L::Splat16(0x1F);
    auto channel = [&](auto shift) {
      constexpr int n = decltype(shift)::value;
      const V x = L::And(L::template Shr16<n>(s), mask);
      const V y = L::And(L::template Shr16<n>(d), mask);
      return L::template Shl16<n>(f(x, y));
    };
    return L::Or(L::Or(channel(std::integral_constant<int, 0>{}), channel(std::integral_constant<int, 5>{})),
                 channel(std::integral_constant<int, 10>{}));
  }

  // The blend form with per-lane weights ws and 32 - ws.
  static V BlendBy(V s, V d, V ws) {
    const V wd = L::Sub16(L::Splat16(32), ws);
    return PerChannel(s, d, [&](V x, V y) { return Blend(x, y, ws, wd); });
  }

  // All ones in lanes whose bit 15 is set.
  static V Bit15(V v) { return L::template Sar16<15>(v); }
  static V ColourBits(V v) { return L::And(v, L::Splat16(0x7FFF)); }
};

// Slots whose levels above 32 brighten the source toward white.
constexpr bool HasBrighteningForm16(uint32_t slot) {
  return slot == BLTOP_BRIGHTNESS || slot == BLTOP_ADD || slot == BLTOP_EFFECTADD;
}

// The 15-bit colours of a group of pixels (rule holds the rule pixels in the rule slots).
template <class L, uint32_t Slot, bool AboveHalf>
typename L::V GroupColour16(typename L::V s, typename L::V d, typename L::V rule, const MmxParams16<L>& p) {
  using M = MmxMath16<L>;
  using V = typename L::V;
  const V k = p.levelWeight;
  const V white = L::Splat16(31);
  auto perChannel = [&](auto f) { return M::PerChannel(s, d, f); };

  if constexpr (IsBitwiseSlot16(Slot)) {
    if constexpr (Slot == BLTOP_COPY) {
      return M::ColourBits(s);
    } else if constexpr (Slot == BLTOP_XOR) {
      return M::ColourBits(L::Xor(s, d));
    } else {
      return M::ColourBits(L::And(s, p.andColour));
    }
  } else if constexpr (AboveHalf) {
    static_assert(HasBrighteningForm16(Slot));
    return perChannel([&](V x, V) { return M::Blend(x, white, p.brightSource, p.brightWhite); });
  } else if constexpr (Slot == BLTOP_BRIGHTNESS) {
    return perChannel([&](V x, V) { return M::Scale(x, k); });
  } else if constexpr (Slot == BLTOP_BLEND) {
    return perChannel([&](V x, V y) { return M::Blend(x, y, k, p.levelRest); });
  } else if constexpr (Slot == BLTOP_ADD) {
    return perChannel([&](V x, V y) { return M::Add(x, y, k); });
  } else if constexpr (Slot == BLTOP_SUB) {
    return perChannel([&](V x, V y) { return M::Sub(x, y, k); });
  } else if constexpr (Slot == BLTOP_RULE || Slot == BLTOP_RULEHARD) {
    const V zero = L::Splat16(0);
    const V m = L::And(L::Xor(rule, p.ruleXor), L::Splat16(0x1F));
    V factor;
    if constexpr (Slot == BLTOP_RULE) {
      // f = clamp(m' + k - 32, 0, 32), with m' = m + 1 where m > 0 (the compare gives -1 there).
      const V weight = L::Sub16(m, L::Greater16(m, zero));
      factor = L::Min16(L::SubSat16(L::Add16(weight, k), L::Splat16(32)), L::Splat16(32));
    } else {
      // 32 where m < k, else 0: the source or the destination exactly.
      factor = L::And(L::Greater16(k, m), L::Splat16(32));
    }
    return M::BlendBy(s, d, factor);
  } else if constexpr (Slot == BLTOP_EFFECTADD) {
    // The destination counts for effect pixels only.
    const V effect = M::Bit15(s);
    return perChannel([&](V x, V y) { return M::Add(x, L::And(y, effect), k); });
  } else if constexpr (Slot == BLTOP_EFFECTSUB) {
    const V effect = M::Bit15(s);
    return perChannel([&](V x, V y) { return L::Select(effect, M::Sub(x, y, k), M::Scale(x, k)); });
  } else if constexpr (Slot == BLTOP_EFFECTCOPY) {
    // Plain pixels are copied (weight 32), effect pixels blended at the level; keyed plain pixels are
    // skipped by the caller.
    return M::BlendBy(s, d, L::Select(M::Bit15(s), k, L::Splat16(32)));
  } else if constexpr (Slot == BLTOP_DESTBLEND) {
    // A transparent destination takes the source colour.
    return M::BlendBy(s, d, L::Select(M::Bit15(d), L::Splat16(32), k));
  } else {
    static_assert(Slot == BLTOP_DESTKEYBLEND);
    return M::BlendBy(s, d, L::Select(L::Equal16(M::ColourBits(d), p.destKey), k, L::Splat16(32)));
  }
}

// Bit 15 of the written words from the alpha row.
template <class L, uint32_t Row>
typename L::V WithRowBit16(typename L::V colour, typename L::V s, typename L::V d) {
  const auto bit15 = L::Splat16(0x8000);
  if constexpr (Row == BLTALPHA_SOURCE) {
    return L::Or(colour, L::And(s, bit15));
  } else if constexpr (Row == BLTALPHA_ADD) {
    return colour;
  } else if constexpr (Row == BLTALPHA_SUB) {
    return L::Or(colour, bit15);
  } else {
    static_assert(Row == BLTALPHA_KEEP);
    return L::Or(colour, L::Xor(L::And(d, bit15), bit15));
  }
}

// All ones in the lanes whose source pixel the option mode (or slot 9's own key rule) skips.
template <class L, uint32_t Slot, OptionMode Mode>
typename L::V SkippedLanes16(typename L::V s, const MmxParams16<L>& p) {
  using M = MmxMath16<L>;
  if constexpr (Slot == BLTOP_EFFECTCOPY) {
    // The key has bit 15 clear, so only plain pixels can equal it.
    return L::Equal16(s, p.key);
  } else {
    const auto keyed = L::Equal16(M::ColourBits(s), p.key);
    if constexpr (Mode == OptionMode::TransparentAndKey) {
      return L::Or(M::Bit15(s), keyed);
    } else if constexpr (Mode == OptionMode::ColourKey) {
      return keyed;
    } else {
      static_assert(Mode == OptionMode::Transparent);
      return M::Bit15(s);
    }
  }
}

template <class L, uint32_t Slot, uint32_t Row, OptionMode Mode, bool AboveHalf>
typename L::V DrawGroup16(typename L::V s, typename L::V d, typename L::V rule, const MmxParams16<L>& p) {
  const auto word = WithRowBit16<L, Row>(GroupColour16<L, Slot, AboveHalf>(s, d, rule, p), s, d);
  if constexpr (Mode == OptionMode::None && Slot != BLTOP_EFFECTCOPY) {
    return word;
  } else {
    return L::Select(SkippedLanes16<L, Slot, Mode>(s, p), d, word);
  }
}

// p is taken by value: a local copy stays in registers, where the destination stores cannot alias it.
template <class L, uint32_t Slot, uint32_t Row, OptionMode Mode, bool AboveHalf>
void RunMmxGroups16(const BlitRects& r, const MmxParams16<L> p) {
  constexpr int32_t kGroup = int32_t(L::kBytes / 2);
  const int32_t whole = r.width / kGroup * kGroup;
  const size_t tailBytes = size_t(r.width - whole) * 2;
  for (int32_t y = 0; y < r.height; ++y) {
    auto* destRow = static_cast<uint8_t*>(RowAt(r.dest, r.destPitch, y));
    const auto* srcRow = static_cast<const uint8_t*>(RowAt(r.src, r.srcPitch, y));
    // Only the rule slots read the rule row; the others get the source row in its place.
    const auto* ruleRow = IsRuleSlot16(Slot) ? static_cast<const uint8_t*>(RowAt(r.rule, r.rulePitch, y)) : srcRow;
    for (int32_t x = 0; x < whole; x += kGroup) {
      const size_t at = size_t(x) * 2;
      L::Store(destRow + at, DrawGroup16<L, Slot, Row, Mode, AboveHalf>(L::Load(srcRow + at), L::Load(destRow + at),
                                                                         L::Load(ruleRow + at), p));
    }
    if (tailBytes != 0) {
      // The last pixels as a partial group; the unused lanes are never stored.
      const size_t at = size_t(whole) * 2;
      alignas(32) uint8_t s[L::kBytes] = {}, d[L::kBytes] = {}, rule[L::kBytes] = {};
      std::memcpy(s, srcRow + at, tailBytes);
      std::memcpy(d, destRow + at, tailBytes);
      if constexpr (IsRuleSlot16(Slot)) {
        std::memcpy(rule, ruleRow + at, tailBytes);
      }
      L::Store(d, DrawGroup16<L, Slot, Row, Mode, AboveHalf>(L::Load(s), L::Load(d), L::Load(rule), p));
      std::memcpy(destRow + at, d, tailBytes);
    }
  }
}

// The copy of row 0 without options stores each source word unchanged: whole rows are moved.
inline void CopyRows16(const BlitRects& r) {
  for (int32_t y = 0; y < r.height; ++y) {
    std::memcpy(RowAt(r.dest, r.destPitch, y), RowAt(r.src, r.srcPitch, y), size_t(r.width) * 2);
  }
}

template <class L, uint32_t Slot, uint32_t Row, OptionMode Mode>
void RunMmxMode16(const BlitRects& r, const MmxParams16<L>& p) {
  if constexpr (Slot == BLTOP_COPY && Row == BLTALPHA_SOURCE && Mode == OptionMode::None) {
    return CopyRows16(r);
  }
  if constexpr (HasBrighteningForm16(Slot)) {
    if (p.level > 32) {
      return RunMmxGroups16<L, Slot, Row, Mode, true>(r, p);
    }
  }
  RunMmxGroups16<L, Slot, Row, Mode, false>(r, p);
}

template <class L, uint32_t Slot, uint32_t Row>
void MmxKernel16(void* dest, const void* src, const void* rule, int32_t width, const BLTPARAM* param,
                 int32_t destPitch, int32_t srcPitch, int32_t rulePitch, int32_t height) {
  if (width <= 0 || height <= 0) {
    return;
  }
  const BlitRects rects{dest, src, rule, width, height, destPitch, srcPitch, rulePitch};
  const MmxParams16<L> p = MakeMmxParams16<L, Slot>(*param);
  switch (EffectiveOptionMode16<Slot>(OptionModeOf(param->dwFlags))) {
    case OptionMode::TransparentAndKey:
      return RunMmxMode16<L, Slot, Row, OptionMode::TransparentAndKey>(rects, p);
    case OptionMode::ColourKey:
      return RunMmxMode16<L, Slot, Row, OptionMode::ColourKey>(rects, p);
    case OptionMode::Transparent:
      return RunMmxMode16<L, Slot, Row, OptionMode::Transparent>(rects, p);
    case OptionMode::None:
      return RunMmxMode16<L, Slot, Row, OptionMode::None>(rects, p);
  }
}

}  // namespace TOVI_RASTER_ISA
}  // namespace raster

// One row of a faster 16-bit kernel table for vector policy L: slots 0-13, then the two empty slots.
#define TOVI_MMX_KERNEL16_ROW(L, row)                                                                        \
  raster::MmxKernel16<L, BLTOP_COPY, row>, raster::MmxKernel16<L, BLTOP_BRIGHTNESS, row>,                    \
      raster::MmxKernel16<L, BLTOP_BLEND, row>, raster::MmxKernel16<L, BLTOP_ADD, row>,                      \
      raster::MmxKernel16<L, BLTOP_SUB, row>, raster::MmxKernel16<L, BLTOP_RULE, row>,                       \
      raster::MmxKernel16<L, BLTOP_RULEHARD, row>, raster::MmxKernel16<L, BLTOP_EFFECTADD, row>,             \
      raster::MmxKernel16<L, BLTOP_EFFECTSUB, row>, raster::MmxKernel16<L, BLTOP_EFFECTCOPY, row>,           \
      raster::MmxKernel16<L, BLTOP_XOR, row>, raster::MmxKernel16<L, BLTOP_DESTBLEND, row>,                  \
      raster::MmxKernel16<L, BLTOP_DESTKEYBLEND, row>, raster::MmxKernel16<L, BLTOP_AND, row>, nullptr, nullptr
