/*
 * Decodes LZSS data into a fixed-size output, copying each byte it writes into a ring window that
 * back-references read from. It stops at the output size or when the input runs out, and returns
 * the bytes written.
 */
#include "lib/archive/lzss.h"

#include <array>

using namespace Lzss;

size_t LzssDecode(uint8_t* output, size_t output_size, const uint8_t* input, size_t input_size) {
  std::array<uint8_t, kRingSize> ring{};
  size_t r = kRingStart;
  size_t in = 0;
  size_t out = 0;
  unsigned flags = 0;
  while (out < output_size) {
    flags >>= 1;
    if ((flags & 0x100) == 0) {
      if (in >= input_size) break;
      // The 0xFF00 marker keeps bit 8 set through eight shifts, so a new flag byte is read after
      // every eight items; a set bit means a literal.
      flags = input[in++] | 0xFF00u;
    }
    if (flags & 1) {
      if (in >= input_size) break;
      uint8_t c = input[in++];
      output[out++] = c;
      ring[r] = c;
      r = (r + 1) & (kRingSize - 1);
      continue;
    }
    if (input_size - in < 2) break;
    uint8_t b0 = input[in++];
    uint8_t b1 = input[in++];
    // A reference gives a 12-bit ring position (b0 plus the high nibble of b1) and, in the low
    // nibble, the length less kMinMatch.
    size_t position = b0 | ((b1 & 0xF0u) << 4);
    size_t length = (b1 & 0x0Fu) + kMinMatch;
    for (size_t k = 0; k < length && out < output_size; ++k) {
      uint8_t c = ring[(position + k) & (kRingSize - 1)];
      output[out++] = c;
      ring[r] = c;
      r = (r + 1) & (kRingSize - 1);
    }
  }
  return out;
}
