// The standard waits built on the frame function, and the millisecond timer of timed code. Every
// wait turns frames until its condition holds, letting ScriptException and the quit request pass,
// and leaves in g_Input.pressed every press made while it waited.
#pragma once

#include <cstdint>

// Flags of WaitInputFrames and WaitInput.
constexpr uint32_t kWaitOnAdvance = 0x1;    // end on an advance press (pressed & GB_ADVANCE)
constexpr uint32_t kWaitOnSkipHold = 0x2;   // end on a skip hold (held & GB_SKIPHOLD)

// Waits at most `frames` frames (0: no limit). The result is the pressed mask that ended the wait
// on an advance press, the held mask on a skip hold, 0 when the count ran out. Without a limit,
// flags 0 end on an advance press too, and kWaitOnAdvance also waits for the advance buttons to be
// released.
uint32_t WaitInputFrames(uint32_t frames, uint32_t flags);
// Waits at most `ms` milliseconds (0: WaitInputFrames(0, flags)); the result as above, 0 on time-out.
uint32_t WaitInput(uint32_t ms, uint32_t flags);
// Waits for an advance press and its release, then for every button to be up; the pressed mask
// of the advance press.
uint32_t WaitClick();

// Milliseconds since a start, on the wrapping 32-bit clock.
struct MsTimer {
  uint32_t start = 0;

  uint32_t Start();                    // stores and returns the clock
  bool IsElapsed(uint32_t ms) const;   // (now - start) modulo 2^32 >= ms
};
