/*
 * Every reading goes through NowMicroseconds, which takes the installed source when one is set and
 * the steady clock otherwise, so the counter's ticks are microseconds.
 */
#include "platform/system/clock.h"

#include <atomic>
#include <chrono>

namespace Platform {
namespace {

std::atomic<ClockSource> g_source{nullptr};

int64_t NowMicroseconds() {
  const ClockSource source = g_source.load(std::memory_order_acquire);
  return source ? source() : SystemClockMicroseconds();
}

}  // namespace

int64_t SystemClockMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// Milliseconds are cut to 32 bits, so 2^32 ms wraps to 0.
uint32_t GetMilliseconds() { return static_cast<uint32_t>(static_cast<uint64_t>(NowMicroseconds() / 1000)); }

int64_t QueryPerformanceCounter() { return NowMicroseconds(); }

int64_t QueryPerformanceFrequency() { return 1000000; }

void SetClockSource(ClockSource source, SeamKey) { g_source.store(source, std::memory_order_release); }

}  // namespace Platform
