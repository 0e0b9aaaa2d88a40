// The headless back end's clock: a virtual time in microseconds that moves only when the tests or
// the headless run move it, so that runs repeat themselves.
#pragma once

#include <cstdint>

namespace Platform::Headless {

// One frame of the headless run: the virtual clock moves on this much after each frame's drawing,
// and the event script's `press` and `click` hold their key or button this long.
constexpr uint32_t kFrameMs = 17;

int64_t VirtualClockMicroseconds();
// Moves the virtual time on.
void AdvanceClockMicroseconds(int64_t microseconds);
inline void AdvanceClock(uint32_t milliseconds) { AdvanceClockMicroseconds(int64_t{milliseconds} * 1000); }
// Sets the virtual time (microseconds), e.g. just before the millisecond clock wraps.
void SetClockMicroseconds(int64_t microseconds);

}  // namespace Platform::Headless
