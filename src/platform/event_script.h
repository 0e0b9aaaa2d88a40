// Scripted input for the headless back end: events that become due on the virtual millisecond
// clock and are delivered, in order, the next time the message queue is looked at — the way a
// desktop back end delivers its toolkit's events. Keys and buttons change the shared input source;
// mouse moves also move the cursor; messages are posted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/window.h"

namespace Platform::Headless {

struct ScriptedEvent {
  enum class Kind { Key, MouseButton, MouseMove, Wheel, Message };

  uint32_t at = 0;  // virtual milliseconds (GetMilliseconds) from which the event is due
  Kind kind = Kind::Message;
  win::HWND window = nullptr;
  int32_t code = 0;    // Key: scan code; MouseButton: 0 left, 1 right, 2 middle; Wheel: delta; Message: the message
  bool down = false;   // Key, MouseButton
  win::POINT point{};  // MouseMove: client coordinates of `window`
  win::WPARAM wparam = 0;  // Message
  win::LPARAM lparam = 0;  // Message

  static ScriptedEvent KeyAt(uint32_t at, uint8_t scan_code, bool down);
  static ScriptedEvent ButtonAt(uint32_t at, win::HWND window, int32_t button, bool down);
  static ScriptedEvent MoveAt(uint32_t at, win::HWND window, win::POINT client_point);
  static ScriptedEvent WheelAt(uint32_t at, int32_t delta);
  static ScriptedEvent MessageAt(uint32_t at, win::HWND window, uint32_t message, win::WPARAM wparam, win::LPARAM lparam);
};

// Adds events to the script (kept in order of `at`, equal times in the order given).
void ScriptEvents(const std::vector<ScriptedEvent>& events);
// Delivers every event due at the current virtual time; the number delivered.
int DeliverDueEvents();
size_t PendingScriptedEvents();
void ClearEventScript();

}  // namespace Platform::Headless
