// Lookup tables of the pixel kernels.
//
// The 16-bit tables are built once by BuildBlendTables16 at start-up (zero before); each blend table is a
// run of 1 KiB blocks, one per level k, indexed by (x << 5) | y with x the source channel and y the
// destination channel (both 0-31). The other tables are constant data computed at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

template <size_t Rows, size_t Columns>
using ByteTable = std::array<std::array<uint8_t, Columns>, Rows>;

inline constexpr size_t kBlend16BlockSize = 1024;

extern std::array<uint32_t, 32768> g_Rgb555Expand;       // red to bits 20-24, green to 10-14, blue to 0-4
extern ByteTable<33, kBlend16BlockSize> g_BlendTable16;  // floor((y * (32 - k) + x * k) / 32)
extern ByteTable<65, kBlend16BlockSize> g_AddTable16;    // k <= 32: min(31, y + x*k/32); above: toward white
extern ByteTable<33, kBlend16BlockSize> g_SubTable16;    // max(0, y - x*k/32)

// Fills the four 16-bit tables; called once at start-up before any 16-bit kernel runs.
void BuildBlendTables16();

extern const ByteTable<256, 256> g_MulDiv255;        // [k][x] = floor(x * k / 255)
extern const ByteTable<257, 256> g_MulDiv256;        // [k][x] = floor(x * k / 256)
extern const std::array<uint8_t, 768> g_Clamp255;    // [i] = clamp(i - 256, 0, 255)
extern const ByteTable<256, 256> g_AlphaAddTable32;  // [A_d][A_s] = max(0, A_d + A_s - 255)
extern const ByteTable<256, 256> g_AlphaSubTable32;  // [A_d][A_s] = min(255, A_d + 255 - A_s)
// Four sections of 16-bit words (blue, green, red, alpha) for the two-pixel 32-bit kernels:
// [0, 256) weights w(j), [256, 512) 256 - w(j), [512, 768) j, [768, 1026) min(256, 257 - j),
// with w(0) = 0 and w(j) = j + 1 otherwise.
extern const std::array<std::array<uint16_t, 4>, 1026> g_MmxWeights32;
// Colour mask of two pixels, alpha mask of two pixels, four words of 256, the words (255, 255, 255, 0).
extern const std::array<uint64_t, 4> g_MmxMasks32;
// Four 16-bit words each of 0x1F, 0xFFFF, 0x20, 1, 0x7FFF, 0x8000, 0x8000 and 0x7FFF.
extern const std::array<uint64_t, 8> g_MmxConst16;
