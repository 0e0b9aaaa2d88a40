// The clocks: a wrapping 32-bit millisecond clock and a high-resolution counter. The headless
// back end (the default) runs both from a virtual time that only tests advance; the desktop back
// end switches them to the system's monotonic clock.
#pragma once

#include <cstdint>

namespace Platform {

// Milliseconds since an arbitrary start, wrapping at 2^32.
uint32_t GetMilliseconds();
// Counter ticks and ticks per second of the high-resolution counter.
int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();

// Selects the system clock (true) or the virtual one (false, the default).
void UseSystemClock(bool use);

namespace Headless {

// Moves the virtual time on; the virtual counter counts microseconds.
void AdvanceClockMicroseconds(int64_t microseconds);
inline void AdvanceClock(uint32_t milliseconds) { AdvanceClockMicroseconds(int64_t{milliseconds} * 1000); }
// Sets the virtual time (microseconds), e.g. just before the millisecond clock wraps.
void SetClockMicroseconds(int64_t microseconds);

}  // namespace Headless
}  // namespace Platform
