// Small process-wide helpers: random numbers, memory swapping and a rectangle hit test.
#pragma once

#include <cstddef>
#include <cstdint>

#include <vector>

#include "platform/system/state_entry.h"
#include "platform/system/win_types.h"

// Thread-safe linear congruential random numbers, 0 to 32767; the seed starts at 1, so the first
// result of an unseeded process is 41.
constexpr uint32_t kSafeRandStartSeed = 1;
int SafeRand();
// Sets the seed: once at the game's start (run_environment.h), and by tests that need a fixed sequence.
void SafeSeed(uint32_t seed);
// The random state's entry of the program-wide state: apart from the engine base's list
// (lib/lib_state.h), as a run seeds it before the program's start.
std::vector<StateEntry> SafeRandState();

// Exchanges two non-overlapping blocks of `bytes` bytes.
void SwapMemory(void* a, void* b, size_t bytes);

// Whether the rectangle holds the point (right and bottom edges excluded).
inline bool RectHoldsPoint(const win::RECT& r, int x, int y) {
  return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}
// Index of the first rectangle holding the point, or -1.
int FindRectAtPoint(const win::RECT* rects, int count, int x, int y);
