/*
 * Keeps one process-wide random seed behind a mutex, shared by SafeRand, SafeSeed and the reset
 * and check functions of SafeRandState, and adds a block swap and a rectangle search. The seed
 * object is made on first use, so any of these may run first.
 */
#include "lib/misc_util.h"

#include <cstring>
#include <mutex>

namespace {

struct RandomState {
  std::mutex lock;
  uint32_t seed = kSafeRandStartSeed;
};

// Created on first use, race-free, destroyed at exit.
RandomState& Random() {
  static RandomState state;
  return state;
}

}  // namespace

int SafeRand() {
  RandomState& r = Random();
  std::lock_guard<std::mutex> guard(r.lock);
  // The seed wraps modulo 2^32 in uint32_t; bits 16 to 30 of the new seed form the result, so it
  // lies in 0 to 32767.
  r.seed = r.seed * 214013u + 2531011u;
  return static_cast<int>((r.seed >> 16) & 0x7FFF);
}

void SafeSeed(uint32_t seed) {
  RandomState& r = Random();
  std::lock_guard<std::mutex> guard(r.lock);
  r.seed = seed;
}

std::vector<StateEntry> SafeRandState() {
  // The reset puts the seed back to its start; the check holds only while it is still there, so
  // any draw or other seed fails it.
  return {{"misc_util.cpp:Random()::state", [] { SafeSeed(kSafeRandStartSeed); }, [] {
             RandomState& r = Random();
             std::lock_guard<std::mutex> guard(r.lock);
             return r.seed == kSafeRandStartSeed;
           }}};
}

void SwapMemory(void* a, void* b, size_t bytes) {
  auto* pa = static_cast<unsigned char*>(a);
  auto* pb = static_cast<unsigned char*>(b);
  size_t i = 0;
  // Four bytes at a time through memcpy, then the remaining 0 to 3 singly; for example, 10 bytes
  // are two word swaps and two byte swaps.
  for (; i + 4 <= bytes; i += 4) {
    uint32_t x, y;
    std::memcpy(&x, pa + i, 4);
    std::memcpy(&y, pb + i, 4);
    std::memcpy(pa + i, &y, 4);
    std::memcpy(pb + i, &x, 4);
  }
  for (; i < bytes; ++i) {
    unsigned char t = pa[i];
    pa[i] = pb[i];
    pb[i] = t;
  }
}

int FindRectAtPoint(const win::RECT* rects, int count, int x, int y) {
  if (rects == nullptr) return -1;
  for (int i = 0; i < count; ++i) {
    if (RectHoldsPoint(rects[i], x, y)) return i;
  }
  return -1;
}
