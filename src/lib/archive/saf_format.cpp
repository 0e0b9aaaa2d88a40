/*
 * Implements the three XOR scrambles declared in the header; each is its own inverse, so the same
 * calls both scramble and descramble.
 */
#include "lib/archive/saf_format.h"

namespace Saf {
namespace {

// The format's three seeds. Changing one makes every scrambled archive unreadable.
constexpr uint8_t kTableSeed5 = 0x5C;
constexpr uint8_t kTableSeed6 = 0xA3;
constexpr uint8_t kNamePoolSeed6 = 0x39;

void ScrambleInSteps(uint8_t* data, size_t length, size_t step, uint8_t seed) {
  for (size_t start = 0; start < length; start += step) {
    // The running byte restarts at the seed for each step-sized run and, as a uint8_t, wraps from
    // 0xFF to 0.
    uint8_t running = seed;
    for (size_t i = start; i < length && i < start + step; ++i) data[i] ^= running++;
  }
}

}  // namespace

void ScrambleTable5(uint8_t* table, size_t length) { ScrambleInSteps(table, length, 60, kTableSeed5); }

void ScrambleTable6(uint8_t* table, size_t length) { ScrambleInSteps(table, length, kEntrySize6, kTableSeed6); }

void ScrambleNamePool6(uint8_t* pool, size_t length) {
  uint8_t running = kNamePoolSeed6;
  for (size_t i = 0; i < length; ++i) pool[i] ^= running--;
}

}  // namespace Saf
