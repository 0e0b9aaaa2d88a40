// The clocks: a wrapping 32-bit millisecond clock and a high-resolution counter, both read from the
// installed back end's clock source (the headless back end's virtual time that only tests and the
// headless run advance), or without one from the system's monotonic clock.
#pragma once

#include <cstdint>

#include "platform/system/seam_key.h"

namespace Platform {

// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t GetMilliseconds();
// Counter ticks and ticks per second of the high-resolution counter.
int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();

// A clock: microseconds since an arbitrary start. Any thread may read it.
using ClockSource = int64_t (*)();
// Null selects the system's monotonic clock. Only InstallBackend sets it.
void SetClockSource(ClockSource source, SeamKey);
int64_t SystemClockMicroseconds();

}  // namespace Platform
