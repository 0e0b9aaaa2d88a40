/*
 * Keeps scripted input events in a queue ordered by due time, held in one function-local static
 * state. DeliverDueEvents reads the virtual clock once and hands out every event due by then. Each
 * kind of event is turned into changes to the shared input source, posted window messages, or
 * both. Mouse moves also record the last point so that relative motion can be derived.
 * ClearEventScript empties the queue and forgets that point.
 */
#include "platform/event_script.h"

#include <algorithm>
#include <deque>

#include "platform/clock.h"
#include "platform/input_device.h"

namespace Platform::Headless {
namespace {

// has_last_point stays false until the first move, so that move only records its point and reports
// no relative motion.
struct ScriptState {
  std::deque<ScriptedEvent> events;
  win::POINT last_point{};
  bool has_last_point = false;
};

ScriptState& State() {
  static ScriptState state;
  return state;
}

// Whether `at` has come, on the wrapping clock.
bool IsDue(uint32_t at, uint32_t now) { return static_cast<int32_t>(now - at) >= 0; }

void Deliver(const ScriptedEvent& event) {
  using Kind = ScriptedEvent::Kind;
  switch (event.kind) {
    case Kind::Key:
      // KeyAt stores a uint8_t scan code, so narrowing it back loses nothing.
      InputSource::SetKey(static_cast<uint8_t>(event.code), event.down);
      break;
    case Kind::MouseButton: {
      InputSource::SetMouseButton(event.code, event.down);
      static constexpr uint32_t kDown[] = {win::WM_LBUTTONDOWN, win::WM_RBUTTONDOWN, win::WM_MBUTTONDOWN};
      static constexpr uint32_t kUp[] = {win::WM_LBUTTONUP, win::WM_RBUTTONUP, win::WM_MBUTTONUP};
      // The input source is updated for any button code, but messages are posted only for codes 0
      // to 2 and a non-null window. The message carries the current cursor position in the
      // window's client coordinates.
      if (event.window && event.code >= 0 && event.code < 3) {
        win::POINT cursor;
        win::GetCursorPos(&cursor);
        win::ScreenToClient(event.window, &cursor);
        win::PostMessageW(event.window, event.down ? kDown[event.code] : kUp[event.code], 0,
                          win::MAKELPARAM(cursor.x, cursor.y));
      }
      break;
    }
    case Kind::MouseMove: {
      ScriptState& state = State();
      if (state.has_last_point) {
        // For example, a previous point of (10, 10) and a new one of (15, 7) give MoveMouse(5, -3,
        // 0).
        InputSource::MoveMouse(event.point.x - state.last_point.x, event.point.y - state.last_point.y, 0);
      }
      state.last_point = event.point;
      state.has_last_point = true;
      win::POINT screen = event.point;
      win::ClientToScreen(event.window, &screen);
      win::SetCursorPos(screen.x, screen.y);
      win::PostMessageW(event.window, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(event.point.x, event.point.y));
      break;
    }
    case Kind::Wheel:
      // Wheel events change only the input source; no message is posted.
      InputSource::MoveMouse(0, 0, event.code);
      break;
    case Kind::Message:
      win::PostMessageW(event.window, static_cast<uint32_t>(event.code), event.wparam, event.lparam);
      break;
  }
}

}  // namespace

ScriptedEvent ScriptedEvent::KeyAt(uint32_t at, uint8_t scan_code, bool down) {
  ScriptedEvent event;
  event.at = at;
  event.kind = Kind::Key;
  event.code = scan_code;
  event.down = down;
  return event;
}

ScriptedEvent ScriptedEvent::ButtonAt(uint32_t at, win::HWND window, int32_t button, bool down) {
  ScriptedEvent event;
  event.at = at;
  event.kind = Kind::MouseButton;
  event.window = window;
  event.code = button;
  event.down = down;
  return event;
}

ScriptedEvent ScriptedEvent::MoveAt(uint32_t at, win::HWND window, win::POINT client_point) {
  ScriptedEvent event;
  event.at = at;
  event.kind = Kind::MouseMove;
  event.window = window;
  event.point = client_point;
  return event;
}

ScriptedEvent ScriptedEvent::WheelAt(uint32_t at, int32_t delta) {
  ScriptedEvent event;
  event.at = at;
  event.kind = Kind::Wheel;
  event.code = delta;
  return event;
}

ScriptedEvent ScriptedEvent::MessageAt(uint32_t at, win::HWND window, uint32_t message, win::WPARAM wparam,
                                       win::LPARAM lparam) {
  ScriptedEvent event;
  event.at = at;
  event.kind = Kind::Message;
  event.window = window;
  event.code = static_cast<int32_t>(message);
  event.wparam = wparam;
  event.lparam = lparam;
  return event;
}

void ScriptEvents(const std::vector<ScriptedEvent>& events) {
  auto& queue = State().events;
  for (const ScriptedEvent& event : events) {
    // After every event due no later, so that equal times keep their order.
    auto place = std::upper_bound(queue.begin(), queue.end(), event.at,
                                  [](uint32_t at, const ScriptedEvent& queued) { return at < queued.at; });
    queue.insert(place, event);
  }
}

int DeliverDueEvents() {
  auto& queue = State().events;
  const uint32_t now = GetMilliseconds();
  int delivered = 0;
  // Due means a wrapping difference of zero or more: with at = 0xFFFFFFF0 and now = 0x10, now - at
  // is 32, so the event is due across the wrap.
  while (!queue.empty() && IsDue(queue.front().at, now)) {
    // The event is copied before pop_front, because a reference to the front would dangle after
    // the pop.
    const ScriptedEvent event = queue.front();
    queue.pop_front();
    Deliver(event);
    ++delivered;
  }
  return delivered;
}

size_t PendingScriptedEvents() { return State().events.size(); }

// Resetting the whole state also forgets the last mouse point, so the next move reports no
// relative motion.
void ClearEventScript() { State() = ScriptState{}; }

}  // namespace Platform::Headless
