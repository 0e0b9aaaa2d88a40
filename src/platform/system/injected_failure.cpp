/*
 * Keeps a queue of failure codes for each failure point, guarded by one mutex, plus an atomic flag
 * that mirrors whether any queue holds a code. FailNext appends codes, TakeInjectedFailure pops
 * the front code of a point's queue, and ClearInjectedFailures empties every queue. Each of them
 * updates the flag while holding the lock, so TakeInjectedFailure can skip the mutex when nothing
 * is pending.
 */
#include "platform/system/injected_failure.h"

#include <atomic>
#include <deque>
#include <map>
#include <mutex>

namespace Platform {
namespace {

struct Injected {
  std::mutex lock;
  std::map<FailurePoint, std::deque<win::HRESULT>> pending;
  // Whether anything is pending: the calls that ask on every frame or sound block (input state,
  // buffer positions) read only this while nothing is injected.
  std::atomic<bool> any{false};
};

Injected& State() {
  static Injected state;
  return state;
}

}  // namespace

win::HRESULT TakeInjectedFailure(FailurePoint point) {
  // This lock-free check is the common path; a code injected concurrently may be seen only on a
  // later call.
  if (!State().any.load(std::memory_order_acquire)) return win::S_OK;
  std::lock_guard<std::mutex> guard(State().lock);
  auto found = State().pending.find(point);
  if (found == State().pending.end()) return win::S_OK;
  const win::HRESULT result = found->second.front();
  found->second.pop_front();
  // An emptied queue is erased, so every map entry holds at least one code and front() above never
  // meets an empty deque; FailNext with times <= 0 creates no entry.
  if (found->second.empty()) State().pending.erase(found);
  State().any.store(!State().pending.empty(), std::memory_order_release);
  return result;
}

void FailNext(FailurePoint point, win::HRESULT result, int times) {
  std::lock_guard<std::mutex> guard(State().lock);
  for (int i = 0; i < times; ++i) State().pending[point].push_back(result);
  State().any.store(!State().pending.empty(), std::memory_order_release);
}

void ClearInjectedFailures() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().pending.clear();
  State().any.store(false, std::memory_order_release);
}

std::vector<StateEntry> InjectedFailureState() {
  return {{"injected_failure.cpp:Platform::State()::state", &ClearInjectedFailures,
           [] { return !State().any.load(std::memory_order_acquire); }}};
}

}  // namespace Platform
