// The vector operations of the faster kernels: one 128-bit value seen as eight 16-bit lanes or sixteen
// bytes. SseLanes maps each operation to one SSE2 instruction (baseline on x86-64); PortableLanes does
// the same lane by lane in plain code for other processors. The kernels are templates over either, so
// both give the same results; Avx2Lanes (simd_lanes_avx2.h) does the same on 256-bit values. Pixels
// are little-endian, as everywhere in the kernels.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "dxdraw/raster/raster_isa.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace raster {
inline namespace TOVI_RASTER_ISA {

// Operations of every policy (V is the value of kBytes bytes; 16-bit lane arithmetic wraps unless it
// says saturating; comparisons give all-ones lanes where true):
//   Load, Store (kBytes bytes, any alignment), LoadLow, StoreLow (the low 8 bytes; LoadLow zeroes the rest),
//   Splat16, Splat32, And, Or, Xor, Select(mask, a, b) = a where mask else b,
//   Add16, Sub16, AddSat16 / SubSat16 (unsigned saturating), Mul16 (low 16 bits of the product),
//   Shl16<n>, Shr16<n> (logical), Sar16<n> (arithmetic), Equal16, Greater16 (signed), Min16 (signed),
//   WidenLow8 / WidenHigh8 (bytes 0-7 or 8-15 to 16-bit lanes), Narrow16(lo, hi) (16-bit lanes to bytes
//   with unsigned saturation of the signed values), AddSat8 / SubSat8 (unsigned saturating bytes),
//   Broadcast4<i>(v) (in each group of four 16-bit lanes, lane i copied to all four), AllZero(v) (no bit
//   set), SignBits8(v) (the top bit of byte i as bit i), AndNot(a, b) = ~a & b, Shr32<n> (logical, on
//   32-bit lanes), MulHigh16 (high 16 bits of the unsigned product), OpacityHigh16 / AlphaLow16 (each
//   pixel's opacity 255 - A in the high bytes, or its alpha byte A in the low bytes, of both of its 16-bit
//   lanes; the other bytes zero). A policy wider than 128 bits widens and narrows each 128-bit half on
//   its own; Narrow16 undoes WidenLow8 and WidenHigh8 either way.

#if defined(__SSE2__)
struct SseLanes {
  using V = __m128i;
  static constexpr size_t kBytes = 16;

  static V Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
  static V LoadLow(const void* p) { return _mm_loadl_epi64(static_cast<const __m128i*>(p)); }
  static void Store(void* p, V v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
  static void StoreLow(void* p, V v) { _mm_storel_epi64(static_cast<__m128i*>(p), v); }
  static V Splat16(uint16_t w) { return _mm_set1_epi16(int16_t(w)); }
  static V Splat32(uint32_t w) { return _mm_set1_epi32(int32_t(w)); }

  static V And(V a, V b) { return _mm_and_si128(a, b); }
  static V Or(V a, V b) { return _mm_or_si128(a, b); }
  static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
  static V Select(V mask, V a, V b) { return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b)); }

  static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
  static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
  static V AddSat16(V a, V b) { return _mm_adds_epu16(a, b); }
  static V SubSat16(V a, V b) { return _mm_subs_epu16(a, b); }
  static V Mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
  template <int N>
  static V Shl16(V v) {
    return _mm_slli_epi16(v, N);
  }
  template <int N>
  static V Shr16(V v) {
    return _mm_srli_epi16(v, N);
  }
  template <int N>
  static V Sar16(V v) {
    return _mm_srai_epi16(v, N);
  }
  static V Equal16(V a, V b) { return _mm_cmpeq_epi16(a, b); }
  static V Greater16(V a, V b) { return _mm_cmpgt_epi16(a, b); }
  static V Min16(V a, V b) { return _mm_min_epi16(a, b); }

  static V WidenLow8(V v) { return _mm_unpacklo_epi8(v, _mm_setzero_si128()); }
  static V WidenHigh8(V v) { return _mm_unpackhi_epi8(v, _mm_setzero_si128()); }
  static V Narrow16(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
  static V AddSat8(V a, V b) { return _mm_adds_epu8(a, b); }
  static V SubSat8(V a, V b) { return _mm_subs_epu8(a, b); }
  template <int I>
  static V Broadcast4(V v) {
    constexpr int order = I * 0x55;  // lane I in all four positions
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, order), order);
  }
  static bool AllZero(V v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF; }
  static uint32_t SignBits8(V v) { return uint32_t(_mm_movemask_epi8(v)); }
  static V AndNot(V a, V b) { return _mm_andnot_si128(a, b); }
  template <int N>
  static V Shr32(V v) {
    return _mm_srli_epi32(v, N);
  }
  static V MulHigh16(V a, V b) { return _mm_mulhi_epu16(a, b); }
  static V OpacityHigh16(V v) {
    const V opacity = AndNot(v, Splat32(0xFF000000u));
    return Or(opacity, Shr32<16>(opacity));
  }
  static V AlphaLow16(V v) {
    const V alpha = And(v, Splat32(0xFF000000u));
    return Shr16<8>(Or(alpha, Shr32<16>(alpha)));
  }
};
#endif

struct PortableLanes {
  struct V {
    std::array<uint16_t, 8> lane;
  };
  static constexpr size_t kBytes = 16;

  static V Load(const void* p) {
    V v;
    std::memcpy(v.lane.data(), p, 16);
    return v;
  }
  static V LoadLow(const void* p) {
    V v{};
    std::memcpy(v.lane.data(), p, 8);
    return v;
  }
  static void Store(void* p, V v) { std::memcpy(p, v.lane.data(), 16); }
  static void StoreLow(void* p, V v) { std::memcpy(p, v.lane.data(), 8); }
  static V Splat16(uint16_t w) {
    V v;
    v.lane.fill(w);
    return v;
  }
  static V Splat32(uint32_t w) {
    V v;
    for (size_t i = 0; i < 8; i += 2) {
      v.lane[i] = uint16_t(w);
      v.lane[i + 1] = uint16_t(w >> 16);
    }
    return v;
  }

  static V And(V a, V b) {
    return Map(a, b, [](int x, int y) { return x & y; });
  }
  static V Or(V a, V b) {
    return Map(a, b, [](int x, int y) { return x | y; });
  }
  static V Xor(V a, V b) {
    return Map(a, b, [](int x, int y) { return x ^ y; });
  }
  static V Select(V mask, V a, V b) { return Or(And(mask, a), Map(mask, b, [](int m, int y) { return ~m & y; })); }

  static V Add16(V a, V b) {
    return Map(a, b, [](int x, int y) { return x + y; });
  }
  static V Sub16(V a, V b) {
    return Map(a, b, [](int x, int y) { return x - y; });
  }
  static V AddSat16(V a, V b) {
    return Map(a, b, [](int x, int y) { return std::min(x + y, 0xFFFF); });
  }
  static V SubSat16(V a, V b) {
    return Map(a, b, [](int x, int y) { return std::max(x - y, 0); });
  }
  static V Mul16(V a, V b) {
    return Map(a, b, [](int x, int y) { return int(uint32_t(x) * uint32_t(y)); });
  }
  template <int N>
  static V Shl16(V v) {
    return Map(v, v, [](int x, int) { return x << N; });
  }
  template <int N>
  static V Shr16(V v) {
    return Map(v, v, [](int x, int) { return x >> N; });
  }
  template <int N>
  static V Sar16(V v) {
    return Map(v, v, [](int x, int) { return int(int16_t(x)) >> N; });
  }
  static V Equal16(V a, V b) {
    return Map(a, b, [](int x, int y) { return x == y ? 0xFFFF : 0; });
  }
  static V Greater16(V a, V b) {
    return Map(a, b, [](int x, int y) { return int16_t(x) > int16_t(y) ? 0xFFFF : 0; });
  }
  static V Min16(V a, V b) {
    return Map(a, b, [](int x, int y) { return std::min(int16_t(x), int16_t(y)); });
  }

  static V WidenLow8(V v) { return Widen(v, 0); }
  static V WidenHigh8(V v) { return Widen(v, 8); }
  static V Narrow16(V lo, V hi) {
    std::array<uint8_t, 16> bytes;
    for (size_t i = 0; i < 8; ++i) {
      bytes[i] = uint8_t(std::clamp<int>(int16_t(lo.lane[i]), 0, 255));
      bytes[i + 8] = uint8_t(std::clamp<int>(int16_t(hi.lane[i]), 0, 255));
    }
    return Load(bytes.data());
  }
  static V AddSat8(V a, V b) {
    return MapBytes(a, b, [](int x, int y) { return std::min(x + y, 255); });
  }
  static V SubSat8(V a, V b) {
    return MapBytes(a, b, [](int x, int y) { return std::max(x - y, 0); });
  }
  template <int I>
  static V Broadcast4(V v) {
    for (size_t group = 0; group < 8; group += 4) {
      const uint16_t word = v.lane[group + I];
      std::fill_n(v.lane.begin() + ptrdiff_t(group), 4, word);
    }
    return v;
  }
  static bool AllZero(V v) {
    return std::all_of(v.lane.begin(), v.lane.end(), [](uint16_t lane) { return lane == 0; });
  }
  static uint32_t SignBits8(V v) {
    uint32_t bits = 0;
    for (size_t i = 0; i < 16; ++i) {
      bits |= uint32_t(v.lane[i / 2] >> (i % 2 * 8 + 7) & 1) << i;
    }
    return bits;
  }
  static V AndNot(V a, V b) {
    return Map(a, b, [](int x, int y) { return ~x & y; });
  }
  template <int N>
  static V Shr32(V v) {
    for (size_t i = 0; i < 8; i += 2) {
      const uint32_t word = (uint32_t(v.lane[i + 1]) << 16 | v.lane[i]) >> N;
      v.lane[i] = uint16_t(word);
      v.lane[i + 1] = uint16_t(word >> 16);
    }
    return v;
  }
  static V MulHigh16(V a, V b) {
    return Map(a, b, [](int x, int y) { return int(uint32_t(x) * uint32_t(y) >> 16); });
  }
  static V OpacityHigh16(V v) {
    for (size_t i = 0; i < 8; i += 2) {
      v.lane[i] = v.lane[i + 1] = uint16_t((255 - (v.lane[i + 1] >> 8)) << 8);
    }
    return v;
  }
  static V AlphaLow16(V v) {
    for (size_t i = 0; i < 8; i += 2) {
      v.lane[i] = v.lane[i + 1] = uint16_t(v.lane[i + 1] >> 8);
    }
    return v;
  }

 private:
  template <class F>
  static V Map(V a, V b, F f) {
    V v;
    for (size_t i = 0; i < 8; ++i) {
      v.lane[i] = uint16_t(f(int(a.lane[i]), int(b.lane[i])));
    }
    return v;
  }

  template <class F>
  static V MapBytes(V a, V b, F f) {
    std::array<uint8_t, 16> x, y;
    Store(x.data(), a);
    Store(y.data(), b);
    for (size_t i = 0; i < 16; ++i) {
      x[i] = uint8_t(f(x[i], y[i]));
    }
    return Load(x.data());
  }

  static V Widen(V v, size_t firstByte) {
    std::array<uint8_t, 16> bytes;
    Store(bytes.data(), v);
    V wide;
    for (size_t i = 0; i < 8; ++i) {
      wide.lane[i] = bytes[firstByte + i];
    }
    return wide;
  }
};

// The policy the tables use on this processor.
#if defined(__SSE2__)
using NativeLanes = SseLanes;
#else
using NativeLanes = PortableLanes;
#endif

}  // namespace TOVI_RASTER_ISA
}  // namespace raster
