// The ".saf" file format, shared by the readers and the archive writer.
//
// Header: byte 0 flags, byte 1 version (5 or 6), u16 entry count N; version 6 adds a u32 name-pool
// size P. Then N entries (32 bytes in version 5, 16 in version 6), for version 6 the P-byte pool of
// NUL-terminated Shift-JIS names, and the members' bytes in sectors of 2048 bytes counted from the
// archive's start. Entry 0 is the root folder; a folder's children are the consecutive entries from
// its first child index. All numbers are little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Saf {

constexpr uint32_t kSectorSize = 2048;

constexpr uint8_t kFlagScrambled = 0x01;  // entry table (and version 6 name pool) scrambled
constexpr uint8_t kFlagLzss = 0x02;       // version 6: packed members are LZSS, else zlib

constexpr size_t kHeaderSize5 = 4;
constexpr size_t kHeaderSize6 = 8;
constexpr size_t kEntrySize5 = 32;
constexpr size_t kEntrySize6 = 16;
constexpr size_t kNameBytes5 = 20;        // version 5 names: blank-padded, bit 7 of byte 0 = folder
constexpr uint8_t kFolderBit5 = 0x80;
constexpr uint32_t kFolderBit6 = 0x80000000u;  // version 6: bit 31 of the name field = folder

// Entry field offsets (the name field first; then first sector or first child, stored size,
// unpacked size or child count).
constexpr size_t kEntryNumbers5 = 20;
constexpr size_t kEntryNumbers6 = 4;

// Scrambling is an XOR with a running byte; applying it twice restores the data.
// Version 5 table: restarts at the seed every 60 bytes, rising by 1 after each byte.
void ScrambleTable5(uint8_t* table, size_t length);
// Version 6 table: restarts at the seed every 16 bytes (one entry), rising by 1 after each byte.
void ScrambleTable6(uint8_t* table, size_t length);
// Version 6 name pool: one run from the seed, falling by 1 after each byte.
void ScrambleNamePool6(uint8_t* pool, size_t length);

inline uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}
inline void StoreU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace Saf
