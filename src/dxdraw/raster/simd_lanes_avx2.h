// The vector operations of simd_lanes.h on 256-bit values: sixteen 16-bit lanes or 32 bytes, for the
// kernel variants that run on processors with AVX2. Only files compiled for AVX2 include it.
//
// AVX2 widens, narrows and shuffles each 128-bit half on its own; the kernels only combine lanes of
// the same pixel, so every result equals the SSE2 policy's for the same pixels.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dxdraw/raster/raster_isa.h"

#if !defined(__AVX2__)
#error "simd_lanes_avx2.h needs a file compiled for AVX2"
#endif

#include <immintrin.h>

namespace raster {
inline namespace TOVI_RASTER_ISA {

struct Avx2Lanes {
  using V = __m256i;
  static constexpr size_t kBytes = 32;

  static V Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
  static void Store(void* p, V v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
  static V Splat16(uint16_t w) { return _mm256_set1_epi16(int16_t(w)); }
  static V Splat32(uint32_t w) { return _mm256_set1_epi32(int32_t(w)); }

  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
  // Every selecting mask is whole bytes of all ones or zeros, so a byte blend picks the same bits.
  static V Select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }

  static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
  static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
  static V AddSat16(V a, V b) { return _mm256_adds_epu16(a, b); }
  static V SubSat16(V a, V b) { return _mm256_subs_epu16(a, b); }
  static V Mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
  template <int N>
  static V Shl16(V v) {
    return _mm256_slli_epi16(v, N);
  }
  template <int N>
  static V Shr16(V v) {
    return _mm256_srli_epi16(v, N);
  }
  template <int N>
  static V Sar16(V v) {
    return _mm256_srai_epi16(v, N);
  }
  static V Equal16(V a, V b) { return _mm256_cmpeq_epi16(a, b); }
  static V Greater16(V a, V b) { return _mm256_cmpgt_epi16(a, b); }
  static V Min16(V a, V b) { return _mm256_min_epi16(a, b); }

  static V WidenLow8(V v) { return _mm256_unpacklo_epi8(v, _mm256_setzero_si256()); }
  static V WidenHigh8(V v) { return _mm256_unpackhi_epi8(v, _mm256_setzero_si256()); }
  static V Narrow16(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
  static V AddSat8(V a, V b) { return _mm256_adds_epu8(a, b); }
  static V SubSat8(V a, V b) { return _mm256_subs_epu8(a, b); }
  template <int I>
  static V Broadcast4(V v) {
    // Bytes 2I and 2I + 1 of each group of eight bytes, in all four word positions.
    constexpr char lo = char(2 * I), hi = char(2 * I + 1);
    const V order = _mm256_setr_epi8(lo, hi, lo, hi, lo, hi, lo, hi, char(lo + 8), char(hi + 8), char(lo + 8),
                                     char(hi + 8), char(lo + 8), char(hi + 8), char(lo + 8), char(hi + 8), lo, hi, lo,
                                     hi, lo, hi, lo, hi, char(lo + 8), char(hi + 8), char(lo + 8), char(hi + 8),
                                     char(lo + 8), char(hi + 8), char(lo + 8), char(hi + 8));
    return _mm256_shuffle_epi8(v, order);
  }
  static bool AllZero(V v) { return _mm256_testz_si256(v, v) != 0; }
  static uint32_t SignBits8(V v) { return uint32_t(_mm256_movemask_epi8(v)); }
  static V AndNot(V a, V b) { return _mm256_andnot_si256(a, b); }
  template <int N>
  static V Shr32(V v) {
    return _mm256_srli_epi32(v, N);
  }
  static V MulHigh16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
  // One byte shuffle each: the alpha byte (byte 3 of each pixel) into the high or the low byte of
  // both of the pixel's 16-bit lanes, the other bytes zero.
  static V OpacityHigh16(V v) {
    constexpr char z = char(0x80);
    const V order = _mm256_setr_epi8(z, 3, z, 3, z, 7, z, 7, z, 11, z, 11, z, 15, z, 15, z, 3, z, 3, z, 7, z, 7, z, 11,
                                     z, 11, z, 15, z, 15);
    return _mm256_xor_si256(_mm256_shuffle_epi8(v, order), Splat16(0xFF00));
  }
  static V AlphaLow16(V v) {
    constexpr char z = char(0x80);
    const V order = _mm256_setr_epi8(3, z, 3, z, 7, z, 7, z, 11, z, 11, z, 15, z, 15, z, 3, z, 3, z, 7, z, 7, z, 11, z,
                                     11, z, 15, z, 15, z);
    return _mm256_shuffle_epi8(v, order);
  }
};

}  // namespace TOVI_RASTER_ISA
}  // namespace raster
