/*
 * Builds the lookup tables of the pixel kernels. The 32-bit byte tables, the MMX weight words and
 * the masks are filled at compile time by small generators, so they need no start-up work. The
 * 16-bit blend, add and subtract tables and the RGB555 expansion are mutable globals filled at run
 * time by BuildBlendTables16.
 */
#include "dxdraw/raster/lookup_tables.h"

#include <algorithm>

namespace {

// Calls entry(row, column) once for every cell and truncates each result to a byte; being
// constexpr, it can initialise the constinit tables below.
template <size_t Rows, size_t Columns, class Entry>
constexpr ByteTable<Rows, Columns> MakeByteTable(Entry entry) {
  ByteTable<Rows, Columns> table{};
  for (size_t row = 0; row < Rows; ++row) {
    for (size_t column = 0; column < Columns; ++column) {
      table[row][column] = static_cast<uint8_t>(entry(int(row), int(column)));
    }
  }
  return table;
}

// The two-pixel weight: 0, 2, 3, ..., 256 for j = 0, 1, ..., 255.
constexpr int Weight(int j) { return j == 0 ? 0 : j + 1; }

constexpr std::array<std::array<uint16_t, 4>, 1026> MakeMmxWeights() {
  std::array<std::array<uint16_t, 4>, 1026> table{};
  auto set = [&table](int index, int value) {
    auto word = static_cast<uint16_t>(value);
    // Blue, green and red get the value and the fourth (alpha) word stays 0.
    table[size_t(index)] = {word, word, word, 0};
  };
  for (int j = 0; j < 256; ++j) {
    set(j, Weight(j));
    set(256 + j, 256 - Weight(j));
    set(512 + j, j);
  }
  // 258 entries run from 256 (j = 0 and 1) down to 0 (j = 257).
  for (int j = 0; j < 258; ++j) {
    set(768 + j, std::min(256, 257 - j));
  }
  return table;
}

// Repeats the word into all four 16-bit words without carries, e.g. 256 gives 0x0100010001000100.
constexpr uint64_t FourWords(uint16_t word) { return uint64_t(word) * 0x0001000100010001ull; }

// Channel values of the 16-bit tables, for source channel x and destination channel y (0-31).
int Blend16(int k, int x, int y) { return (y * (32 - k) + x * k) / 32; }

int Add16(int k, int x, int y) {
  if (k <= 32) {
    return std::min(31, y + x * k / 32);
  }
  // Above 32 the destination is ignored and j weights white: x = 10, k = 48 gives (160 + 496) / 32
  // = 20, and k = 64 gives 31.
  int j = k - 32;
  return std::min(31, (x * (32 - j) + 31 * j) / 32);
}

// Division truncates a negative numerator toward zero, so max clamps it: y = 2, x = 31, k = 32
// gives -29, stored as 0.
int Sub16(int k, int x, int y) { return std::max(0, (32 * y - x * k) / 32); }

template <size_t Levels, class Entry>
void FillBlend16(ByteTable<Levels, kBlend16BlockSize>& table, Entry entry) {
  for (int k = 0; k < int(Levels); ++k) {
    for (int x = 0; x < 32; ++x) {
      for (int y = 0; y < 32; ++y) {
        // x = 3, y = 7 lands at 3 * 32 + 7 = 103 in block k.
        table[size_t(k)][size_t(x << 5 | y)] = static_cast<uint8_t>(entry(k, x, y));
      }
    }
  }
}

}  // namespace

std::array<uint32_t, 32768> g_Rgb555Expand;
ByteTable<33, kBlend16BlockSize> g_BlendTable16;
ByteTable<65, kBlend16BlockSize> g_AddTable16;
ByteTable<33, kBlend16BlockSize> g_SubTable16;

void BuildBlendTables16() {
  // Every intermediate value is a multiple of 1/32, so integer division gives the exact entries.
  FillBlend16(g_BlendTable16, Blend16);
  FillBlend16(g_AddTable16, Add16);
  FillBlend16(g_SubTable16, Sub16);
  for (uint32_t v = 0; v < g_Rgb555Expand.size(); ++v) {
    // Bit 15 is dropped and the channels move 10 bits apart: 0x7FFF expands to 0x01F07C1F.
    g_Rgb555Expand[v] = (v & 0x7C00) << 10 | (v & 0x3E0) << 5 | (v & 0x1F);
  }
}

constinit const ByteTable<256, 256> g_MulDiv255 = MakeByteTable<256, 256>([](int k, int x) { return x * k / 255; });
constinit const ByteTable<257, 256> g_MulDiv256 = MakeByteTable<257, 256>([](int k, int x) { return x * k / 256; });
constinit const std::array<uint8_t, 768> g_Clamp255 =
    MakeByteTable<1, 768>([](int, int i) { return std::clamp(i - 256, 0, 255); })[0];
constinit const ByteTable<256, 256> g_AlphaAddTable32 =
    MakeByteTable<256, 256>([](int destAlpha, int srcAlpha) { return std::max(0, destAlpha + srcAlpha - 255); });
constinit const ByteTable<256, 256> g_AlphaSubTable32 =
    MakeByteTable<256, 256>([](int destAlpha, int srcAlpha) { return std::min(255, destAlpha + 255 - srcAlpha); });
constinit const std::array<std::array<uint16_t, 4>, 1026> g_MmxWeights32 = MakeMmxWeights();
constinit const std::array<uint64_t, 4> g_MmxMasks32 = {
    0x00FFFFFF00FFFFFFull,
    0xFF000000FF000000ull,
    FourWords(256),
    0x000000FF00FF00FFull,
};
constinit const std::array<uint64_t, 8> g_MmxConst16 = {
    FourWords(0x1F),   FourWords(0xFFFF), FourWords(0x20),   FourWords(1),
    FourWords(0x7FFF), FourWords(0x8000), FourWords(0x8000), FourWords(0x7FFF),
};
