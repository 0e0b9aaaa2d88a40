#include "platform/system/injected_failure.h"

#include <deque>
#include <map>
#include <mutex>

namespace Platform {
namespace {

struct Injected {
  std::mutex lock;
  std::map<FailurePoint, std::deque<win::HRESULT>> pending;
};

Injected& State() {
  static Injected state;
  return state;
}

}  // namespace

win::HRESULT TakeInjectedFailure(FailurePoint point) {
  std::lock_guard<std::mutex> guard(State().lock);
  auto found = State().pending.find(point);
  if (found == State().pending.end()) return win::S_OK;
  const win::HRESULT result = found->second.front();
  found->second.pop_front();
  if (found->second.empty()) State().pending.erase(found);
  return result;
}

namespace Headless {

void FailNext(FailurePoint point, win::HRESULT result, int times) {
  std::lock_guard<std::mutex> guard(State().lock);
  for (int i = 0; i < times; ++i) State().pending[point].push_back(result);
}

void ClearInjectedFailures() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().pending.clear();
}

}  // namespace Headless
}  // namespace Platform
