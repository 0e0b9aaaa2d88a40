/*
 * Binds windows to present targets, paces presents with FramePacer and, headless, keeps presented
 * pixels in one kWidth by kHeight buffer. FramePacer wants Presented after each present and Wait
 * before the next, with its clock and sleep injectable. Each recorded frame holds the clipped
 * rectangles copied into it.
 */
#include "platform/presenter.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <thread>
#include <utility>

namespace Platform {
namespace {

std::map<win::HWND, PresentTarget*>& Bindings() {
  static std::map<win::HWND, PresentTarget*> bindings;
  return bindings;
}

}  // namespace

FramePacer::FramePacer()
    : FramePacer([] { return Clock::now(); }, [](Clock::duration time) { std::this_thread::sleep_for(time); }) {}

FramePacer::FramePacer(std::function<Clock::time_point()> now, std::function<void(Clock::duration)> sleep)
    : now_(std::move(now)), sleep_(std::move(sleep)) {}

void FramePacer::Presented() {
  // Only the first present starts the frame clock; after that Wait moves it.
  if (!started_) frame_start_ = now_();
  started_ = true;
  waiting_ = true;
}

void FramePacer::Wait() {
  // A Wait with no present since the last one returns at once.
  if (!waiting_) return;
  waiting_ = false;
  const Clock::time_point now = now_();
  const Clock::time_point due = frame_start_ + kPeriod;
  if (now < due) sleep_(due - now);
  // A late frame restarts the period from now, so lost time is not made up by shorter frames.
  frame_start_ = std::max(now, due);
}

void BindPresentTarget(win::HWND window, PresentTarget* target) {
  if (target) {
    // A null target unbinds the window.
    Bindings()[window] = target;
  } else {
    Bindings().erase(window);
  }
}

PresentTarget* FindPresentTarget(win::HWND window) {
  auto found = Bindings().find(window);
  return found == Bindings().end() ? nullptr : found->second;
}

namespace Headless {

FramebufferPresenter::FramebufferPresenter() : pixels_(static_cast<size_t>(kWidth) * kHeight, 0) {}

void FramebufferPresenter::BeginPresent() {
  frames_.emplace_back();
  in_frame_ = true;
}

void FramebufferPresenter::EndPresent() { in_frame_ = false; }

bool FramebufferPresenter::CopyRect(const win::RECT& rect, const BitmapDC& source) {
  // Only 32-bit sources are copied; any other depth fails.
  if (source.bit_count != 32) return false;
  // Cut to the target and to the source bitmap alike.
  const int32_t left = std::max({rect.left, 0});
  const int32_t top = std::max({rect.top, 0});
  const int32_t right = std::min({rect.right, kWidth, source.width});
  const int32_t bottom = std::min({rect.bottom, kHeight, source.height});
  // A rectangle empty after clipping is accepted but records no frame.
  if (left >= right || top >= bottom) return true;
  if (!in_frame_) frames_.emplace_back();  // a copy outside a bracket is a frame of its own
  frames_.back().push_back({left, top, right, bottom});
  const size_t bytes = static_cast<size_t>(right - left) * 4;
  for (int32_t y = top; y < bottom; ++y) {
    const uint8_t* row = source.top_row + static_cast<ptrdiff_t>(y) * source.pitch + left * 4;
    std::memcpy(&pixels_[static_cast<size_t>(y) * kWidth + left], row, bytes);
  }
  return true;
}

}  // namespace Headless
}  // namespace Platform
