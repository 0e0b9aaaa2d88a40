#include "script/base/waits.h"

#include "platform/system/clock.h"
#include "script/base/frame.h"
#include "script/base/input_map.h"

namespace {

// The presses of every frame of a wait, handed to the caller in g_Input.pressed on the way out.
class PressAccumulator {
 public:
  void Frame() {
    YieldFrame();
    pressed_ |= g_Input.pressed;
  }
  void Publish() const { g_Input.pressed = pressed_; }

 private:
  uint32_t pressed_ = 0;
};

// The mask that ends a wait with these flags after this frame, or 0.
uint32_t EndingMask(uint32_t flags) {
  if ((flags & kWaitOnAdvance) && (g_Input.pressed & GB_ADVANCE)) return g_Input.pressed;
  if ((flags & kWaitOnSkipHold) && (g_Input.held & GB_SKIPHOLD)) return g_Input.held;
  return 0;
}

void RunFramesWhileHeld(PressAccumulator& presses, uint32_t mask) {
  while (g_Input.held & mask) presses.Frame();
}

}  // namespace

uint32_t WaitInputFrames(uint32_t frames, uint32_t flags) {
  PressAccumulator presses;
  uint32_t result = 0;
  if (frames == 0) {
    // Without a limit, flags 0 still end on an advance press (without waiting for the release).
    const uint32_t ending_flags = flags == 0 ? kWaitOnAdvance : flags;
    do {
      presses.Frame();
      result = EndingMask(ending_flags);
    } while (result == 0);
    if (flags & kWaitOnAdvance) RunFramesWhileHeld(presses, GB_ADVANCE);
  } else {
    for (uint32_t frame = 0; frame < frames && result == 0; ++frame) {
      presses.Frame();
      result = EndingMask(flags);
    }
  }
  presses.Publish();
  return result;
}

uint32_t WaitInput(uint32_t ms, uint32_t flags) {
  if (ms == 0) return WaitInputFrames(0, flags);
  PressAccumulator presses;
  MsTimer timer;
  timer.Start();
  uint32_t result = 0;
  do {
    presses.Frame();
    result = EndingMask(flags);
  } while (result == 0 && !timer.IsElapsed(ms));
  presses.Publish();
  return result;
}

uint32_t WaitClick() {
  PressAccumulator presses;
  do {
    presses.Frame();
  } while ((g_Input.pressed & GB_ADVANCE) == 0);
  const uint32_t result = g_Input.pressed;
  RunFramesWhileHeld(presses, GB_ADVANCE);
  // Every other button is let go before the wait ends; the presses made meanwhile count as well.
  RunFramesWhileHeld(presses, ~0u);
  presses.Publish();
  return result;
}

uint32_t MsTimer::Start() {
  start = Platform::GetMilliseconds();
  return start;
}

bool MsTimer::IsElapsed(uint32_t ms) const { return Platform::GetMilliseconds() - start >= ms; }
