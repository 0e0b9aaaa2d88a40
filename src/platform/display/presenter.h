// The presentation target: where rectangles of the 32-bit back surface are copied to reach the
// window. The desktop back end draws them into the window; the headless back end keeps a
// framebuffer (headless/framebuffer_presenter.h).
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/system/state_entry.h"
#include "platform/system/win_types.h"
#include "platform/window/bitmap.h"

namespace Platform {

class PresentTarget {
 public:
  virtual ~PresentTarget() = default;

  // Brackets one presentation of a frame.
  virtual void BeginPresent() = 0;
  virtual void EndPresent() = 0;
  // Copies `rect` of a 32-bit bitmap to the same place of the target; parts outside the target are
  // dropped. Returns false (and copies nothing) for other pixel formats.
  virtual bool CopyRect(const win::RECT& rect, const BitmapDC& source) = 0;
};

// Paces presented frames to a period (about 60 a second): after a presentation, the next frame
// waits for its turn before it starts, in the message pump (Wait), and never inside the drawing
// that presents, so that the time a frame spends drawing is its own. Frames that present nothing
// do not wait. The clock and the sleep can be replaced for tests.
class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr Clock::duration kPeriod = std::chrono::microseconds(16667);

  FramePacer();
  FramePacer(std::function<Clock::time_point()> now, std::function<void(Clock::duration)> sleep);

  // A frame has been presented: the next one waits. The rhythm starts at the first presentation.
  void Presented();
  // After a presentation, sleeps until one period after the start of the frame that waited last;
  // a frame that comes too late starts at once and begins a new rhythm.
  void Wait();

 private:
  std::function<Clock::time_point()> now_;
  std::function<void(Clock::duration)> sleep_;
  Clock::time_point frame_start_{};
  bool started_ = false;
  bool waiting_ = false;
};

// The window device context stand-in: the target that presents a window's pixels.
void BindPresentTarget(win::HWND window, PresentTarget* target);  // null target unbinds
// The bindings, as a program-wide state entry: fresh while no window has a target.
std::vector<StateEntry> PresentTargetState();
PresentTarget* FindPresentTarget(win::HWND window);

}  // namespace Platform
