// The faster 32-bit kernels: pixel pairs drawn four (SSE2) or eight (AVX2) pixels per step, generated
// from one template over the vector policy, operation slot and alpha row.
//
// Each pixel pair is widened to eight 16-bit lanes (blue, green, red, alpha of each pixel), multiplied
// by 16-bit weights and shifted right by 8; colour products never exceed 16 bits. Blends use one weight
// w(a) from 0 to 256 and one division by 256, with w(0) = 0 and w(a) = a + 1 otherwise:
//   mixW(x, y, a) = (x * w(a) + y * (256 - w(a))) >> 8     x weighted by a
//   mixA(x, y, A) = (x * (256 - w(A)) + y * w(A)) >> 8     x weighted by the opacity of alpha byte A
// so their rounding differs slightly from the plain kernels'. The alpha bytes are formed as in the plain
// kernels. The kernels test only the BLT_TRANSPARENT bit and always AND the source with dwColor (all ones
// unless the dispatcher was given BLT_COLORKEY). They draw width / 2 pairs per row (the pairs short of a
// whole step as one partial step); the dispatcher draws an odd last column with the plain kernel.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "dxdraw/raster/blt.h"
#include "dxdraw/raster/kernel_common.h"
#include "dxdraw/raster/simd_lanes.h"

namespace raster {
inline namespace TOVI_RASTER_ISA {

// The per-call values of a faster 32-bit kernel, each repeated into every lane.
template <class L>
struct MmxParams32 {
  using V = typename L::V;
  int level;          // clamped into the slot's range
  V colourMask;       // dwColor with the alpha byte kept
  V alphaBytes;       // 0xFF000000 in each pixel
  V levelWeight;      // L, at most 256
  V brightWeight;     // brightness b = (s * brightWeight + brightLift) >> 8: L and 0 up to 256,
  V brightLift;       // 256 - j and 255 * j above, with j = L - 256
  V ruleOffset;       // L - 256, added to the rule's blue byte
};

template <class L, uint32_t Slot>
MmxParams32<L> MakeMmxParams32(const BLTPARAM& param) {
  const int level = std::clamp<int>(param.nLevel, 0, MaxBltLevel32(Slot));
  const int capped = std::min(level, 256);
  const int lift = std::max(level - 256, 0);
  return MmxParams32<L>{level,
                        L::Splat32(param.dwColor | 0xFF000000u),
                        L::Splat32(0xFF000000u),
                        L::Splat16(uint16_t(capped)),
                        L::Splat16(uint16_t(std::min(level, 512 - level))),
                        L::Splat16(uint16_t(255 * lift)),
                        L::Splat16(uint16_t(level - 256))};
}

// Lane arithmetic on widened pixel pairs (every value 0-255, weights 0-256).
template <class L>
struct MmxMath32 {
  using V = typename L::V;

  // floor(x * k / 256)
  static V Scale(V x, V k) { return L::template Shr16<8>(L::Mul16(x, k)); }

  // (x * wx + y * (256 - wx)) >> 8, formed as ((y << 8) + (x - y) * wx) >> 8 with one product: the
  // sum lies in 0-65280, so the 16-bit lanes give it exactly even where the terms wrap.
  static V Mix(V x, V y, V wx) {
    return L::template Shr16<8>(L::Add16(L::template Shl16<8>(y), L::Mul16(L::Sub16(x, y), wx)));
  }

  // w(a): 0 for 0, a + 1 otherwise (the compare gives -1 where a > 0).
  static V Weight(V a) { return L::Sub16(a, L::Greater16(a, L::Splat16(0))); }

  // Mix on the unwidened pixels with one weight per pixel in both of its 16-bit lanes: blue and red
  // in the low bytes of the lanes, green and alpha in the high bytes, each mixed where it stands
  // ((y << 8) of a high byte is the byte in place); the sums are Mix's own.
  static V MixBytes(V x, V y, V wx) {
    const V lowBytes = L::Splat16(0x00FF);
    const V highBytes = L::Splat16(0xFF00);
    const V low = Mix(L::And(x, lowBytes), L::And(y, lowBytes), wx);
    const V high = L::Add16(L::And(y, highBytes),
                            L::Mul16(L::Sub16(L::template Shr16<8>(x), L::template Shr16<8>(y)), wx));
    return L::Or(low, L::And(high, highBytes));
  }

  // The alpha byte of each pixel in all four of its lanes, and the opacity 255 - A.
  static V Alpha(V pixels) { return L::template Broadcast4<3>(pixels); }
  static V Opacity(V pixels) { return L::Xor(Alpha(pixels), L::Splat16(0xFF)); }
};

// The colour lanes of one widened pixel pair; the alpha lanes are ignored by the caller. s is already
// masked; rule holds the widened rule pixels (rule slot only). The copy and the blend over the
// destination with source transparency mix in place instead (Colour32).
template <class L, uint32_t Slot, bool Transparent>
typename L::V PairColour32(typename L::V s, typename L::V d, typename L::V rule, const MmxParams32<L>& p) {
  static_assert(Slot != BLTOP_COPY && !(Transparent && Slot == BLTOP_BLEND), "mixed in place by Colour32");
  using M = MmxMath32<L>;
  using V = typename L::V;
  // w(Q(o_s, L)): the source's opacity scaled by the level, as a weight.
  auto scaledOpacityWeight = [&] { return M::Weight(M::Scale(M::Opacity(s), p.levelWeight)); };
  // The brightness value b, and its blend over d by the source's own opacity.
  auto brightness = [&] { return L::template Shr16<8>(L::Add16(L::Mul16(s, p.brightWeight), p.brightLift)); };
  auto overDest = [&](V c) { return M::Mix(d, c, M::Weight(M::Alpha(s))); };

  if constexpr (Slot == BLTOP_BRIGHTNESS) {
    return Transparent ? overDest(brightness()) : brightness();
  } else if constexpr (Slot == BLTOP_BLEND) {
    // Levels above 256 run the brightness slot instead (see RunMmxSlot32).
    return M::Mix(s, d, p.levelWeight);
  } else if constexpr (Slot == BLTOP_ADD || Slot == BLTOP_SUB || Slot == BLTOP_XOR) {
    const V weight = Transparent ? scaledOpacityWeight() : p.levelWeight;
    if constexpr (Slot == BLTOP_ADD) {
      return L::Add16(d, M::Scale(s, weight));  // saturated at 255 when narrowed
    } else if constexpr (Slot == BLTOP_SUB) {
      return L::template Shr16<8>(L::SubSat16(L::template Shl16<8>(d), L::Mul16(s, weight)));
    } else {
      return L::Xor(d, M::Scale(s, weight));
    }
  } else if constexpr (Slot == BLTOP_RULE) {
    // t = clamp(blue + L - 256, 0, 255), per pixel.
    V t = L::Add16(L::template Broadcast4<0>(rule), p.ruleOffset);
    t = L::Min16(L::And(t, L::Greater16(t, L::Splat16(0))), L::Splat16(255));
    if constexpr (Transparent) {
      t = M::Scale(t, M::Weight(M::Opacity(s)));
    }
    return M::Mix(s, d, M::Weight(t));
  } else {
    static_assert(Slot == BLTOP_DESTBLEND);
    V a;
    if constexpr (Transparent) {
      a = M::Scale(M::Scale(M::Opacity(s), p.levelWeight), L::Sub16(L::Splat16(256), M::Weight(M::Alpha(d))));
    } else {
      a = M::Scale(M::Opacity(d), p.levelWeight);
    }
    return M::Mix(s, d, M::Weight(a));
  }
}

// Slots whose opaque form needs no widening: the copy, and add, subtract and XOR at the full level,
// where Q(s, 256) = s makes them saturating byte sums, differences and a plain XOR.
template <uint32_t Slot>
constexpr bool IsByteForm32(bool fullLevel) {
  return Slot == BLTOP_COPY || (fullLevel && (Slot == BLTOP_ADD || Slot == BLTOP_SUB || Slot == BLTOP_XOR));
}

// The colour bytes of four pixels (alpha bytes ignored by the caller).
template <class L, uint32_t Slot, bool Transparent, bool ByteForm>
typename L::V Colour32(typename L::V s, typename L::V d, typename L::V rule, const MmxParams32<L>& p) {
  if constexpr (ByteForm) {
    if constexpr (Slot == BLTOP_COPY) {
      return s;
    } else if constexpr (Slot == BLTOP_ADD) {
      return L::AddSat8(d, s);
    } else if constexpr (Slot == BLTOP_SUB) {
      return L::SubSat8(d, s);
    } else {
      static_assert(Slot == BLTOP_XOR);
      return L::Xor(d, s);
    }
  } else if constexpr (Transparent && (Slot == BLTOP_BLEND || Slot == BLTOP_COPY)) {
    // The blend and the copy over the destination, w(Q(o_s, L)) and w(A) as the other slots form their
    // weights, but with each pixel's weight formed once, in both of its 16-bit lanes, and the bytes
    // mixed in place (MixBytes). The blend's w(Q(o_s, L)) takes the
    // opacity o_s = 255 - A in the high byte of each lane, where the high half of its product with L
    // is (o_s * L) >> 8 exactly; the copy's w(A) takes A itself. The same weights and sums, so the
    // same bytes.
    using M = MmxMath32<L>;
    if constexpr (Slot == BLTOP_BLEND) {
      return M::MixBytes(s, d, M::Weight(L::MulHigh16(L::OpacityHigh16(s), p.levelWeight)));
    } else {
      return M::MixBytes(d, s, M::Weight(L::AlphaLow16(s)));
    }
  } else {
    auto pair = [&](auto widen) {
      return PairColour32<L, Slot, Transparent>(widen(s), widen(d), Slot == BLTOP_RULE ? widen(rule) : rule, p);
    };
    return L::Narrow16(pair([](auto v) { return L::WidenLow8(v); }), pair([](auto v) { return L::WidenHigh8(v); }));
  }
}

// The alpha bytes of the written pixels by row: the source's, the opacities added (255 - min(255,
// o_s + o_d)), the source's taken from the destination's (255 - max(0, o_d - o_s)), or the destination's.
template <class L, uint32_t Row>
typename L::V RowAlpha32(typename L::V s, typename L::V d) {
  const auto ones = L::Splat32(0xFFFFFFFFu);
  if constexpr (Row == BLTALPHA_SOURCE) {
    return s;
  } else if constexpr (Row == BLTALPHA_ADD) {
    return L::Xor(L::AddSat8(L::Xor(s, ones), L::Xor(d, ones)), ones);
  } else if constexpr (Row == BLTALPHA_SUB) {
    return L::Xor(L::SubSat8(L::Xor(d, ones), L::Xor(s, ones)), ones);
  } else {
    static_assert(Row == BLTALPHA_KEEP);
    return d;
  }
}

// The colour of a group of pixels weighed by each source pixel's own opacity (BLT_TRANSPARENT). A group
// of fully transparent sources (A = 255, weight 0 in every slot) keeps the destination's colour, and
// a copy of fully opaque sources (A = 0) takes the source's; such groups, common in pictures with a
// transparent surround and an opaque inside, need no arithmetic and give the same bytes. The top bits
// of the alpha bytes pick the candidates with one mask, so groups of mixed opacities pay one test. Only
// groups of eight pixels take the test: with four, the mispredicted tests on pictures of mixed
// opacities cost more than the groups they save.
template <class L, uint32_t Slot>
typename L::V TransparentColour32(typename L::V s, typename L::V d, typename L::V rule, const MmxParams32<L>& p) {
  if constexpr (L::kBytes < 32) {
    return Colour32<L, Slot, true, false>(s, d, rule, p);
  }
  constexpr uint32_t kAlphaTops = uint32_t((uint64_t{1} << L::kBytes) - 1) & 0x88888888u;
  const uint32_t tops = L::SignBits8(s) & kAlphaTops;
  if (tops == kAlphaTops) {
    if (L::AllZero(L::Xor(L::And(s, p.alphaBytes), p.alphaBytes))) {
      return d;
    }
  } else if constexpr (Slot == BLTOP_COPY) {
    if (tops == 0 && L::AllZero(L::And(s, p.alphaBytes))) {
      return s;
    }
  }
  return Colour32<L, Slot, true, false>(s, d, rule, p);
}

// One group of pixels (L::kBytes / 4 of them) at dest, src and rule.
template <class L, uint32_t Slot, uint32_t Row, bool Transparent, bool ByteForm>
inline void DrawPixels32(void* dest, const void* src, const void* rule, const MmxParams32<L>& p) {
  using V = typename L::V;
  const V s = L::And(L::Load(src), p.colourMask);
  const V d = L::Load(dest);
  const V r = Slot == BLTOP_RULE ? L::Load(rule) : s;
  if constexpr (ByteForm && Row == BLTALPHA_SOURCE && Slot != BLTOP_SUB) {
    // With the destination's alpha bytes cleared, the copy, the saturating sum and the XOR leave the
    // source's alpha bytes, which row 0 writes.
    L::Store(dest, Colour32<L, Slot, Transparent, ByteForm>(s, L::Select(p.alphaBytes, L::Splat32(0), d), r, p));
  } else {
    V colour;
    if constexpr (Transparent) {
      colour = TransparentColour32<L, Slot>(s, d, r, p);
    } else {
      colour = Colour32<L, Slot, Transparent, ByteForm>(s, d, r, p);
    }
    // The destination blend never writes the alpha byte.
    constexpr uint32_t row = Slot == BLTOP_DESTBLEND ? BLTALPHA_KEEP : Row;
    L::Store(dest, L::Select(p.alphaBytes, RowAlpha32<L, row>(s, d), colour));
  }
}

// p is taken by value: a local copy stays in registers, where the destination stores cannot alias it.
template <class L, uint32_t Slot, uint32_t Row, bool Transparent, bool ByteForm>
void RunMmxPixels32(const BlitRects& r, const MmxParams32<L> p) {
  constexpr int32_t kGroup = int32_t(L::kBytes / 4);
  // Rows lie whole pixels apart, as in the plain kernels that draw the odd last column.
  const int32_t destPitch = r.destPitch / 4 * 4;
  const int32_t srcPitch = r.srcPitch / 4 * 4;
  const int32_t even = r.width / 2 * 2;
  const int32_t whole = even / kGroup * kGroup;
  const size_t tailBytes = size_t(even - whole) * 4;
  for (int32_t y = 0; y < r.height; ++y) {
    auto* destRow = static_cast<uint8_t*>(RowAt(r.dest, destPitch, y));
    const auto* srcRow = static_cast<const uint8_t*>(RowAt(r.src, srcPitch, y));
    // Only the rule slot reads the rule row; the others get the source row in its place.
    const auto* ruleRow = Slot == BLTOP_RULE ? static_cast<const uint8_t*>(RowAt(r.rule, r.rulePitch, y)) : srcRow;
    for (int32_t x = 0; x < whole; x += kGroup) {
      const size_t at = size_t(x) * 4;
      DrawPixels32<L, Slot, Row, Transparent, ByteForm>(destRow + at, srcRow + at, ruleRow + at, p);
    }
    if (tailBytes != 0) {
      // The last pairs as a partial group; the unused pixels are never stored.
      const size_t at = size_t(whole) * 4;
      alignas(32) uint8_t s[L::kBytes] = {}, d[L::kBytes] = {}, rule[L::kBytes] = {};
      std::memcpy(s, srcRow + at, tailBytes);
      std::memcpy(d, destRow + at, tailBytes);
      if constexpr (Slot == BLTOP_RULE) {
        std::memcpy(rule, ruleRow + at, tailBytes);
      }
      DrawPixels32<L, Slot, Row, Transparent, ByteForm>(d, s, rule, p);
      std::memcpy(destRow + at, d, tailBytes);
    }
  }
}

// The copy of row 0 without a colour mask moves whole rows of the even width.
inline void CopyPairs32(const BlitRects& r) {
  const size_t bytes = size_t(r.width / 2) * 8;
  for (int32_t y = 0; y < r.height; ++y) {
    std::memcpy(RowAt(r.dest, r.destPitch / 4 * 4, y), RowAt(r.src, r.srcPitch / 4 * 4, y), bytes);
  }
}

template <class L, uint32_t Slot, uint32_t Row>
void RunMmxSlot32(const BlitRects& r, const BLTPARAM& param) {
  const MmxParams32<L> p = MakeMmxParams32<L, Slot>(param);
  if constexpr (Slot == BLTOP_BLEND) {
    // Above 256 the blend brightens the source and ignores the destination, as the brightness slot.
    if (p.level > 256) {
      return RunMmxSlot32<L, BLTOP_BRIGHTNESS, Row>(r, param);
    }
  }
  if ((param.dwFlags & BLT_TRANSPARENT) != 0) {
    return RunMmxPixels32<L, Slot, Row, true, false>(r, p);
  }
  if constexpr (Slot == BLTOP_COPY) {
    if (Row == BLTALPHA_SOURCE && (param.dwColor | 0xFF000000u) == 0xFFFFFFFFu) {
      return CopyPairs32(r);
    }
    return RunMmxPixels32<L, Slot, Row, false, true>(r, p);
  } else {
    if constexpr (IsByteForm32<Slot>(true)) {
      if (p.level == 256) {
        return RunMmxPixels32<L, Slot, Row, false, true>(r, p);
      }
    }
    return RunMmxPixels32<L, Slot, Row, false, false>(r, p);
  }
}

template <class L, uint32_t Slot, uint32_t Row>
void MmxKernel32(void* dest, const void* src, const void* rule, int32_t width, const BLTPARAM* param,
                 int32_t destPitch, int32_t srcPitch, int32_t rulePitch, int32_t height) {
  if (width >= 2 && height > 0) {
    RunMmxSlot32<L, Slot, Row>(BlitRects{dest, src, rule, width, height, destPitch, srcPitch, rulePitch}, *param);
  }
  EndMmxState();
}

}  // namespace TOVI_RASTER_ISA
}  // namespace raster

// One row of a faster 32-bit kernel table for vector policy L: slots 0-5, 10 and 11; the destination
// blend is one kernel for all rows.
#define TOVI_MMX_KERNEL32_ROW(L, row)                                                                              \
  raster::MmxKernel32<L, BLTOP_COPY, row>, raster::MmxKernel32<L, BLTOP_BRIGHTNESS, row>,                          \
      raster::MmxKernel32<L, BLTOP_BLEND, row>, raster::MmxKernel32<L, BLTOP_ADD, row>,                            \
      raster::MmxKernel32<L, BLTOP_SUB, row>, raster::MmxKernel32<L, BLTOP_RULE, row>, nullptr, nullptr, nullptr, \
      nullptr, raster::MmxKernel32<L, BLTOP_XOR, row>, raster::MmxKernel32<L, BLTOP_DESTBLEND, BLTALPHA_SOURCE>,   \
      nullptr, nullptr, nullptr, nullptr
