/*
 * Keeps the virtual time as one atomic microsecond counter. Only AdvanceClockMicroseconds and
 * SetClockMicroseconds move it, and reading never changes it.
 */
#include "platform/headless/virtual_clock.h"

#include <atomic>

namespace Platform::Headless {
namespace {

std::atomic<int64_t> g_microseconds{0};

}  // namespace

int64_t VirtualClockMicroseconds() { return g_microseconds.load(); }

void AdvanceClockMicroseconds(int64_t microseconds) { g_microseconds += microseconds; }

void SetClockMicroseconds(int64_t microseconds) { g_microseconds = microseconds; }

}  // namespace Platform::Headless
