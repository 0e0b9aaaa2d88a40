// Scripted input for the headless back end: events that become due on the virtual millisecond
// clock and are delivered, in order, the next time the message queue is looked at — the way a
// desktop back end delivers its toolkit's events. Keys and buttons change the shared input source
// (keys with a virtual-key code also post WM_KEYDOWN / WM_KEYUP, or the WM_SYS forms while Alt is
// held, for the accelerators); mouse moves also move the cursor; messages are posted. Events
// without a window go to the event target (SetEventTarget).
//
// The event script is text, UTF-8, one event a line: `<ms> <verb> <args>`, where <ms> is the
// virtual time since the start of the script, or `+<ms>` after the previous line; `#` starts a
// comment; blank lines are skipped. Verbs:
//   key NAME|0xSC down|up|press      a key by name (Enter, Escape, F10, Z, Ctrl, ...) or scan code;
//                                    press holds it one frame (17 ms)
//   move X Y                         the cursor to client coordinates
//   click X Y [right]                move there, press and release one frame later
//   button left|right down|up
//   wheel N
//   char TEXT                        WM_CHAR for each UTF-16 unit of the rest of the line
//   command ID                       choose the menu item (Platform::ChooseMenuCommand)
//   close                            the window's close box (WM_CLOSE)
//   answer yes|no|ok|cancel|abort|retry|ignore
//                                    the answer of the next message box
//   dialog ID select|text|ime|press|check|scroll|spin|dblclick|focus|key CONTROL [VALUE...]
//                                    an action for the next opening of dialog ID: select and
//                                    dblclick take an item index, text and ime (an input method's
//                                    commit) the rest of the line, scroll a TB_ code (TB_LINEUP,
//                                    TB_PAGEDOWN, TB_TOP, ...) with a position after TB_THUMBTRACK
//                                    and TB_THUMBPOSITION, spin up or down, key enter, escape,
//                                    tab, shift+tab, up, down, left or right (CONTROL 0: where
//                                    the focus is)
//   shot NAME                        hands NAME to the shot handler
// `answer` and `dialog` lines are held from their time on until a box or the dialog takes them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/window/window.h"

namespace Platform::Headless {

struct ScriptedEvent {
  enum class Kind { Key, MouseButton, MouseMove, Wheel, Message, Char, Command, Close, Answer, Dialog, Shot };

  uint32_t at = 0;  // virtual milliseconds (GetMilliseconds) from which the event is due
  Kind kind = Kind::Message;
  win::HWND window = nullptr;
  // Key: scan code; MouseButton: 0 left, 1 right, 2 middle; Wheel: delta; Message: the message;
  // Command: the id; Answer: the button result (IDYES ...); Dialog: the dialog's id
  int32_t code = 0;
  bool down = false;   // Key, MouseButton
  win::POINT point{};  // MouseMove: client coordinates of `window`
  win::WPARAM wparam = 0;  // Message; Key: the virtual-key code (0: none)
  win::LPARAM lparam = 0;  // Message
  std::u16string text;     // Char
  std::string name;        // Shot
  Platform::DialogAction action;  // Dialog

  static ScriptedEvent KeyAt(uint32_t at, uint8_t scan_code, bool down, uint16_t virtual_key = 0);
  static ScriptedEvent ButtonAt(uint32_t at, win::HWND window, int32_t button, bool down);
  static ScriptedEvent MoveAt(uint32_t at, win::HWND window, win::POINT client_point);
  static ScriptedEvent WheelAt(uint32_t at, int32_t delta);
  static ScriptedEvent MessageAt(uint32_t at, win::HWND window, uint32_t message, win::WPARAM wparam, win::LPARAM lparam);
};

// The window that events without one go to (the game's main window).
void SetEventTarget(win::HWND window);
// Receives the names of `shot` lines when they are due (none set: they are dropped).
void SetShotHandler(std::function<void(const std::string& name)> handler);

// Parses an event script into events whose times count from `start` (the virtual time at which
// the script begins). False on the first bad line, with `error` "events:LINE: reason".
bool ParseEventScript(std::string_view text, uint32_t start, std::vector<ScriptedEvent>* events, std::string* error);

// The word of `answer` lines for a message box result (IDYES: "yes", IDNO: "no", IDOK: "ok", ...);
// the number itself for any other result.
std::string MessageBoxAnswerName(int result);

// Adds events to the script (kept in order of `at`, equal times in the order given).
void ScriptEvents(const std::vector<ScriptedEvent>& events);
// Delivers every event due at the current virtual time; the number delivered.
int DeliverDueEvents();
size_t PendingScriptedEvents();
void ClearEventScript();

}  // namespace Platform::Headless
