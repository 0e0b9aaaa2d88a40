#include "platform/system/clock.h"

#include <atomic>
#include <chrono>

namespace Platform {
namespace {

std::atomic<bool> g_system_clock{false};
std::atomic<int64_t> g_virtual_microseconds{0};

int64_t SystemMicroseconds() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t NowMicroseconds() { return g_system_clock ? SystemMicroseconds() : g_virtual_microseconds.load(); }

}  // namespace

uint32_t GetMilliseconds() { return static_cast<uint32_t>(static_cast<uint64_t>(NowMicroseconds() / 1000)); }

int64_t QueryPerformanceCounter() { return NowMicroseconds(); }

int64_t QueryPerformanceFrequency() { return 1000000; }

void UseSystemClock(bool use) { g_system_clock = use; }

namespace Headless {

void AdvanceClockMicroseconds(int64_t microseconds) { g_virtual_microseconds += microseconds; }

void SetClockMicroseconds(int64_t microseconds) { g_virtual_microseconds = microseconds; }

}  // namespace Headless
}  // namespace Platform
