/*
 * Keeps a program-wide map from window handle to its presentation target, and times frames for
 * FramePacer. The map lives in a function-local static, and PresentTargetState exposes clearing it
 * and testing whether it is empty. Presented arms one wait, and Wait uses it up.
 */
#include "platform/display/presenter.h"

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
  // Only the first presentation anchors the rhythm; after that, frame_start_ is moved only by
  // Wait.
  if (!started_) frame_start_ = now_();
  started_ = true;
  waiting_ = true;
}

void FramePacer::Wait() {
  if (!waiting_) return;
  waiting_ = false;
  const Clock::time_point now = now_();
  const Clock::time_point due = frame_start_ + kPeriod;
  if (now < due) sleep_(due - now);
  // With a frame started at 0 ms, a Wait at 10 ms sleeps 6.667 ms and the next start is 16.667 ms.
  // A Wait at 20 ms does not sleep, and the next start is 20 ms, so lost time is never made up.
  frame_start_ = std::max(now, due);
}

void BindPresentTarget(win::HWND window, PresentTarget* target) {
  if (target) {
    Bindings()[window] = target;
  } else {
    Bindings().erase(window);
  }
}

std::vector<StateEntry> PresentTargetState() {
  return {{"presenter.cpp:Platform::Bindings()::bindings", [] { Bindings().clear(); },
           [] { return Bindings().empty(); }}};
}

PresentTarget* FindPresentTarget(win::HWND window) {
  auto found = Bindings().find(window);
  return found == Bindings().end() ? nullptr : found->second;
}

}  // namespace Platform
