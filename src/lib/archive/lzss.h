// The LZSS packing of version 6 archive members: a 4096-byte ring that starts zeroed with its write
// position at 0xFEE; each flag byte (least significant bit first) announces eight items, 1 a literal
// byte, 0 a two-byte match b0 b1 with ring position b0 | (b1 & 0xF0) << 4 and length (b1 & 0x0F) + 3.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Lzss {

constexpr size_t kRingSize = 4096;
constexpr size_t kRingStart = 0xFEE;
constexpr size_t kMinMatch = 3;
constexpr size_t kMaxMatch = 18;

}  // namespace Lzss

// Decodes into `output`, never writing more than `output_size` bytes; returns the bytes produced.
// The decode ends when the input is used up (also in the middle of an item) or the output is full.
// Each decode starts from a zeroed ring of its own, so decodes may run on any thread.
size_t LzssDecode(uint8_t* output, size_t output_size, const uint8_t* input, size_t input_size);
