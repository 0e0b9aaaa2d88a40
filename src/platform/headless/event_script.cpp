/*
 * Parses a text script of timed input lines into ScriptedEvents and delivers them when the clock
 * reaches their times. ParseEventScript reads each line's time, absolute or "+ms" after the
 * previous line, and hands the verb to its parser in kVerbs, which appends one or more events.
 * ScriptEvents merges the events into a time-ordered queue in the shared ScriptState.
 * DeliverDueEvents pops the events that are due, and Deliver turns each one into input-device
 * state, posted window messages, a menu command, a message box answer, a held dialog action or a
 * shot callback. Events without a window go to the window set by SetEventTarget.
 */
#include "platform/headless/event_script.h"

#include <algorithm>
#include <charconv>
#include <deque>
#include <iterator>

#include "platform/headless/held_dialog_actions.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/virtual_clock.h"
#include "platform/input/input_device.h"
#include "platform/input/key_codes.h"
#include "platform/system/clock.h"
#include "platform/system/text_codec.h"
#include "platform/window/menu.h"

namespace Platform::Headless {
namespace {

// The state shared by every function here: the time-ordered queue, the last scripted mouse point
// (from which relative motion is taken), the window for events that name none, and the shot
// handler.
struct ScriptState {
  std::deque<ScriptedEvent> events;
  win::POINT last_point{};
  // False until the first move, which therefore only places the cursor and reports no relative
  // motion.
  bool has_last_point = false;
  win::HWND target = nullptr;
  std::function<void(const std::string&)> shot;
};

ScriptState& State() {
  static ScriptState state;
  return state;
}

// Whether `at` has come, on the wrapping clock.
bool IsDue(uint32_t at, uint32_t now) { return static_cast<int32_t>(now - at) >= 0; }

// The key state is set before anything else, so a key without a virtual-key code (a raw "0x.."
// scan code) only changes device state and posts no message. The same holds when there is no
// window.
void DeliverKey(const ScriptedEvent& event, win::HWND window) {
  InputSource::SetKey(static_cast<uint8_t>(event.code), event.down);
  if (!event.wparam || !window) return;
  // Alt is read after SetKey has applied this event. Pressing Alt therefore posts WM_SYSKEYDOWN,
  // while releasing Alt posts WM_KEYUP because Alt is already up.
  const bool alt = InputSource::IsKeyDown(Scan::kLeftAlt) || InputSource::IsKeyDown(Scan::kRightAlt);
  uint32_t data = KeyDataForScanCode(static_cast<uint8_t>(event.code));
  // On top of KeyDataForScanCode's bits, bit 29 (context code) is set while Alt is down, and bits
  // 30 and 31 (previous state and transition) are both set on a release, as key messages lay out
  // lParam.
  if (alt) data |= 1u << 29;
  if (!event.down) data |= 3u << 30;
  const uint32_t message =
      alt ? (event.down ? win::WM_SYSKEYDOWN : win::WM_SYSKEYUP) : (event.down ? win::WM_KEYDOWN : win::WM_KEYUP);
  win::PostMessageW(window, message, event.wparam, static_cast<win::LPARAM>(data));
}

void Deliver(const ScriptedEvent& scripted) {
  using Kind = ScriptedEvent::Kind;
  // A copy, so that a missing window can be filled in from the target without touching the
  // caller's event.
  ScriptedEvent event = scripted;
  if (!event.window) event.window = State().target;
  switch (event.kind) {
    case Kind::Key:
      DeliverKey(event, event.window);
      break;
    case Kind::MouseButton: {
      InputSource::SetMouseButton(event.code, event.down);
      // Indexed by button code: 0 left, 1 right, 2 middle. The bounds check below keeps other
      // codes out of the tables, so those codes only change device state.
      static constexpr uint32_t kDown[] = {win::WM_LBUTTONDOWN, win::WM_RBUTTONDOWN, win::WM_MBUTTONDOWN};
      static constexpr uint32_t kUp[] = {win::WM_LBUTTONUP, win::WM_RBUTTONUP, win::WM_MBUTTONUP};
      if (event.window && event.code >= 0 && event.code < 3) {
        win::POINT cursor;
        // The point comes from the cursor, which the last scripted move placed, converted to the
        // window's client coordinates.
        win::GetCursorPos(&cursor);
        win::ScreenToClient(event.window, &cursor);
        win::PostMessageW(event.window, event.down ? kDown[event.code] : kUp[event.code], 0,
                          win::MAKELPARAM(cursor.x, cursor.y));
      }
      break;
    }
    case Kind::MouseMove: {
      ScriptState& state = State();
      // Relative motion is the change from the previous scripted point. For example, going from
      // (10, 20) to (15, 18) moves by (5, -2).
      if (state.has_last_point) {
        InputSource::MoveMouse(event.point.x - state.last_point.x, event.point.y - state.last_point.y, 0);
      }
      state.last_point = event.point;
      state.has_last_point = true;
      win::POINT screen = event.point;
      // Script points are client coordinates: the cursor is placed at the screen point, while
      // WM_MOUSEMOVE carries the client point.
      win::ClientToScreen(event.window, &screen);
      win::SetCursorPos(screen.x, screen.y);
      win::PostMessageW(event.window, win::WM_MOUSEMOVE, 0, win::MAKELPARAM(event.point.x, event.point.y));
      break;
    }
    case Kind::Wheel:
      // The wheel only changes device state; no window message is posted for it.
      InputSource::MoveMouse(0, 0, event.code);
      break;
    case Kind::Message:
      win::PostMessageW(event.window, static_cast<uint32_t>(event.code), event.wparam, event.lparam);
      break;
    case Kind::Char:
      // Each UTF-16 unit becomes its own WM_CHAR, so a character outside the BMP arrives as two
      // surrogate messages. An lParam of 1 is a repeat count of one.
      for (char16_t unit : event.text) win::PostMessageW(event.window, win::WM_CHAR, unit, 1);
      break;
    case Kind::Command:
      ChooseMenuCommand(event.window, static_cast<uint32_t>(event.code));
      break;
    case Kind::Close:
      win::PostMessageW(event.window, win::WM_CLOSE, 0, 0);
      break;
    case Kind::Answer:
      QueueMessageBoxAnswer(event.code);
      break;
    case Kind::Dialog:
      // The dialog id travels in `code`, and the action in `action`.
      HoldDialogAction(event.code, event.action);
      break;
    case Kind::Shot:
      // A shot with no handler set is dropped.
      if (State().shot) State().shot(event.name);
      break;
  }
}

// One line of the script being parsed: its words, taken from the front.
class LineReader {
 public:
  // Holds a view into the caller's line, so the line must outlive the reader.
  explicit LineReader(std::string_view line) : rest_(line) {}
  // Returns an empty word at the end of the line; parsers treat that as a missing argument,
  // because an empty word matches no name and fails ToInt.
  std::string_view Word() {
    SkipBlanks();
    const size_t end = rest_.find_first_of(" \t");
    const std::string_view word = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end);
    return word;
  }
  // The rest of the line without its leading blank (one blank separates it from the verb).
  std::string_view Rest() {
    // Only one blank is removed, so any further leading blanks stay part of the text: "char  a"
    // gives the text " a".
    if (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\t')) rest_.remove_prefix(1);
    return rest_;
  }
  // Skips blanks first, so trailing blanks never count as extra words.
  bool AtEnd() {
    SkipBlanks();
    return rest_.empty();
  }

 private:
  void SkipBlanks() {
    while (!rest_.empty() && (rest_.front() == ' ' || rest_.front() == '\t')) rest_.remove_prefix(1);
  }
  std::string_view rest_;
};

// from_chars must consume the whole word, so "12x" fails, and so does a leading '+', which is why
// relative times strip it first. In base 16 the digits are read without any "0x".
bool ToInt(std::string_view word, int64_t* value, int base = 10) {
  if (word.empty()) return false;
  const char* end = word.data() + word.size();
  const auto [ptr, error] = std::from_chars(word.data(), end, *value, base);
  return error == std::errc() && ptr == end;
}

struct KeyName {
  const char* name;
  uint8_t scan_code;
  uint16_t virtual_key;
};

// Keys by name: their scan code and virtual-key code.
constexpr KeyName kKeyNames[] = {
    {"Escape", Scan::kEscape, win::VK_ESCAPE},
    {"Esc", Scan::kEscape, win::VK_ESCAPE},
    {"Enter", Scan::kEnter, win::VK_RETURN},
    {"Return", Scan::kEnter, win::VK_RETURN},
    {"Space", Scan::kSpace, win::VK_SPACE},
    {"Tab", Scan::kTab, win::VK_TAB},
    {"Backspace", Scan::kBackspace, win::VK_BACK},
    {"Ctrl", Scan::kLeftCtrl, win::VK_CONTROL},
    {"LCtrl", Scan::kLeftCtrl, win::VK_CONTROL},
    {"RCtrl", Scan::kRightCtrl, win::VK_CONTROL},
    {"Shift", Scan::kLeftShift, win::VK_SHIFT},
    {"LShift", Scan::kLeftShift, win::VK_SHIFT},
    {"RShift", Scan::kRightShift, win::VK_SHIFT},
    {"Alt", Scan::kLeftAlt, win::VK_MENU},
    {"LAlt", Scan::kLeftAlt, win::VK_MENU},
    {"RAlt", Scan::kRightAlt, win::VK_MENU},
    {"Up", Scan::kUp, win::VK_UP},
    {"Down", Scan::kDown, win::VK_DOWN},
    {"Left", Scan::kLeft, win::VK_LEFT},
    {"Right", Scan::kRight, win::VK_RIGHT},
    {"PageUp", Scan::kPageUp, win::VK_PRIOR},
    {"PageDown", Scan::kPageDown, win::VK_NEXT},
    {"Home", Scan::kHome, win::VK_HOME},
    {"End", Scan::kEnd, win::VK_END},
    {"Insert", Scan::kInsert, win::VK_INSERT},
    {"Delete", Scan::kDelete, win::VK_DELETE},
    {"F1", Scan::kF1, win::VK_F1},
    {"F2", Scan::kF2, win::VK_F2},
    {"F3", Scan::kF3, win::VK_F3},
    {"F4", Scan::kF4, win::VK_F4},
    {"F5", Scan::kF5, win::VK_F5},
    {"F6", Scan::kF6, win::VK_F6},
    {"F7", Scan::kF7, win::VK_F7},
    {"F8", Scan::kF8, win::VK_F8},
    {"F9", Scan::kF9, win::VK_F9},
    {"F10", Scan::kF10, win::VK_F10},
    {"F11", Scan::kF11, win::VK_F11},
    {"F12", Scan::kF12, win::VK_F12},
};
// Scan codes of the letters A to Z and the digits 0 to 9 of the main block.
constexpr uint8_t kLetterScanCodes[26] = {
    Scan::kA, Scan::kB, Scan::kC, Scan::kD, Scan::kE, Scan::kF, Scan::kG, Scan::kH, Scan::kI,
    Scan::kJ, Scan::kK, Scan::kL, Scan::kM, Scan::kN, Scan::kO, Scan::kP, Scan::kQ, Scan::kR,
    Scan::kS, Scan::kT, Scan::kU, Scan::kV, Scan::kW, Scan::kX, Scan::kY, Scan::kZ};
constexpr uint8_t kDigitScanCodes[10] = {Scan::k0, Scan::k1, Scan::k2, Scan::k3, Scan::k4,
                                         Scan::k5, Scan::k6, Scan::k7, Scan::k8, Scan::k9};

// ASCII-only folding: only A to Z are lowered, so "escape" matches "Escape" while other bytes must
// match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
         });
}

bool FindKey(std::string_view word, uint8_t* scan_code, uint16_t* virtual_key) {
  // "0x1D" gives scan code 0x1D with virtual key 0, so DeliverKey posts no key message for it.
  // Zero and values above 0xFF are refused.
  if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
    int64_t value = 0;
    if (!ToInt(word.substr(2), &value, 16) || value <= 0 || value > 0xFF) return false;
    *scan_code = static_cast<uint8_t>(value);
    *virtual_key = 0;
    return true;
  }
  if (word.size() == 1) {
    const char c = word[0];
    // A lower-case letter is retried in upper case, so "a" and "A" both give kA with virtual key
    // 'A'.
    if (c >= 'a' && c <= 'z') return FindKey(std::string(1, static_cast<char>(c - 32)), scan_code, virtual_key);
    if (c >= 'A' && c <= 'Z') {
      *scan_code = kLetterScanCodes[c - 'A'];
      *virtual_key = static_cast<uint16_t>(c);
      return true;
    }
    if (c >= '0' && c <= '9') {
      *scan_code = kDigitScanCodes[c - '0'];
      *virtual_key = static_cast<uint16_t>(c);
      return true;
    }
  }
  // Names are looked up only after the one-character cases. So a single character that is not a
  // letter or a digit, such as "+", is unknown, while "F1" is found here.
  for (const KeyName& key : kKeyNames) {
    if (EqualsIgnoringCase(word, key.name)) {
      *scan_code = key.scan_code;
      *virtual_key = key.virtual_key;
      return true;
    }
  }
  return false;
}

struct AnswerName {
  const char* name;
  int result;
};
// Serves both ParseAnswer (name to result) and MessageBoxAnswerName (result to name).
constexpr AnswerName kAnswers[] = {{"yes", IDYES},     {"no", IDNO},       {"ok", IDOK},        {"cancel", IDCANCEL},
                                   {"abort", IDABORT}, {"retry", IDRETRY}, {"ignore", IDIGNORE}};

// The trackbar codes by name.
bool FindTrackbarCode(std::string_view name, int32_t* code) {
  // The code is the name's index in kTrackbarCodeNames, and ParseDialog compares it with TB_
  // values.
  for (size_t i = 0; i < std::size(kTrackbarCodeNames); ++i) {
    if (name == kTrackbarCodeNames[i]) {
      *code = static_cast<int32_t>(i);
      return true;
    }
  }
  return false;
}

// Reads X Y within the 16-bit range of a message's point.
bool ReadPoint(LineReader& line, win::POINT* where) {
  // Each coordinate must fit 16 bits, because MAKELPARAM keeps only 16 bits of each.
  int64_t x = 0;
  int64_t y = 0;
  if (!ToInt(line.Word(), &x) || !ToInt(line.Word(), &y) || x < -32768 || x > 32767 || y < -32768 || y > 32767) {
    return false;
  }
  *where = {static_cast<int32_t>(x), static_cast<int32_t>(y)};
  return true;
}

// No error when the line has no words left, else `reason`.
std::string Finished(LineReader& line, std::string reason) { return line.AtEnd() ? std::string() : std::move(reason); }

// Each verb's parser reads its arguments from `line` and appends its events at `at`; it returns
// an error's reason, else empty.
using VerbParser = std::string (*)(LineReader& line, uint32_t at, std::vector<ScriptedEvent>* out);

// "press" adds the down event at `at` and the up event one frame (kFrameMs) later. Events can
// already be in `out` when an error returns; ParseEventScript stores parsed events only on
// success.
std::string ParseKey(LineReader& line, uint32_t at, std::vector<ScriptedEvent>* out) {
  uint8_t scan_code = 0;
  uint16_t virtual_key = 0;
  const std::string_view name = line.Word();
  if (!FindKey(name, &scan_code, &virtual_key)) return "unknown key \"" + std::string(name) + "\"";
  const std::string_view how = line.Word();
  if (how == "down" || how == "press") out->push_back(ScriptedEvent::KeyAt(at, scan_code, true, virtual_key));
  if (how == "up") out->push_back(ScriptedEvent::KeyAt(at, scan_code, false, virtual_key));
  if (how == "press") out->push_back(ScriptedEvent::KeyAt(at + kFrameMs, scan_code, false, virtual_key));
  if (how != "down" && how != "up" && how != "press") return "key needs down, up or press";
  return Finished(line, "too many words after key");
}

std::string ParseMove(LineReader& line, uint32_t at, std::vector<ScriptedEvent>* out) {
  win::POINT where;
  if (!ReadPoint(line, &where)) return "move needs X Y";
  // No window is set here; Deliver sends the event to the target window.
  out->push_back(ScriptedEvent::MoveAt(at, nullptr, where));
  return Finished(line, "too many words after move");
}

// A click is a move to the point, a press at the same time and a release one frame later. An
// optional "right" selects button 1 instead of 0.
std::string ParseClick(LineReader& line, uint32_t at, std::vector<ScriptedEvent>* out) {
  win::POINT where;
  if (!ReadPoint(line, &where)) return "click needs X Y";
  int32_t button = 0;
  if (!line.AtEnd()) {
    if (line.Word() != "right") return "click takes only \"right\" after X Y";
    button = 1;
  }
  out->push_back(ScriptedEvent::MoveAt(at, nullptr, where));
  out->push_back(ScriptedEvent::ButtonAt(at, nullptr, button, true));
  out->push_back(ScriptedEvent::ButtonAt(at + kFrameMs, nullptr, button, false));
  return Finished(line, "too many words after click");
}

std::string ParseButton(LineReader& line, uint32_t at, std::vector<ScriptedEvent>* out) {
  const std::string_view which = line.Word();
  const std::string_view how = line.Word();
  if ((which != "left" && which != "right") || (how != "down" && how != "up")) {
    return "button needs left|right down|up";
  }
  // Only left (0) and right (1) can be scripted; the middle button code 2 has no word here.
  out->push_back(ScriptedEvent::ButtonAt(at, nullptr, which == "left" ? 0 : 1, how == "down"));
  return Finished(line, "too many words after button");
}

std::string ParseWheel(LineReader& line, uint32_t at, std::vector<ScriptedEvent>* out) {
  int64_t delta = 0;
  // The delta is stored in `code` and given to MoveMouse as the wheel amount.
  if (!ToInt(line.Word(), &delta) || delta < -32768 || delta > 32767) return "wheel needs a whole number";
  out->push_back(ScriptedEvent::WheelAt(at, static_cast<int32_t>(delta)));
  return Finished(line, "too many words after wheel");
}

// Takes the rest of the line verbatim, inner blanks and '#' included, so there is no check for
// extra words.
std::string ParseChar(LineReader& line, uint32_t at, std::vector<ScriptedEvent>* out) {
  ScriptedEvent event;
  event.at = at;
  event.kind = ScriptedEvent::Kind::Char;
  event.text = Utf8ToUtf16(line.Rest());
  if (event.text.empty()) return "char needs text";
  out->push_back(std::move(event));
  return {};
}

std::string ParseCommand(LineReader& line, uint32_t at, std::vector<ScriptedEvent>* out) {
  int64_t id = 0;
  // The id must fit 16 bits and not be zero; Deliver passes it to ChooseMenuCommand.
  if (!ToInt(line.Word(), &id) || id < 1 || id > 0xFFFF) return "command needs an id from 1 to 65535";
  ScriptedEvent event;
  event.at = at;
  event.kind = ScriptedEvent::Kind::Command;
  event.code = static_cast<int32_t>(id);
  out->push_back(std::move(event));
  return Finished(line, "too many words after command");
}

std::string ParseClose(LineReader& line, uint32_t at, std::vector<ScriptedEvent>* out) {
  ScriptedEvent event;
  event.at = at;
  event.kind = ScriptedEvent::Kind::Close;
  out->push_back(std::move(event));
  return Finished(line, "close takes nothing");
}

std::string ParseAnswer(LineReader& line, uint32_t at, std::vector<ScriptedEvent>* out) {
  const std::string_view word = line.Word();
  for (const AnswerName& answer : kAnswers) {
    // The match is case-sensitive: "Yes" is refused.
    if (word != answer.name) continue;
    ScriptedEvent event;
    event.at = at;
    event.kind = ScriptedEvent::Kind::Answer;
    event.code = answer.result;
    out->push_back(std::move(event));
    return Finished(line, "too many words after answer");
  }
  return "answer needs yes, no, ok, cancel, abort, retry or ignore";
}

// The words are read in the order id, action word, control, then the action's own arguments. So
// "dialog 110 select 1021 3" has control 1021 and item index 3.
std::string ParseDialog(LineReader& line, uint32_t at, std::vector<ScriptedEvent>* out) {
  int64_t dialog_id = 0;
  if (!ToInt(line.Word(), &dialog_id) || dialog_id < 1 || dialog_id > 0xFFFF) return "dialog needs an id";
  const std::string_view what = line.Word();
  int64_t control = 0;
  // -1 is accepted as a control id along with 0 to 65535.
  if (!ToInt(line.Word(), &control) || control < -1 || control > 0xFFFF) return "dialog needs a control id";
  DialogAction action;
  action.control = static_cast<int32_t>(control);
  using ActionKind = DialogAction::Kind;
  if (what == "select" || what == "dblclick") {
    int64_t index = 0;
    if (!ToInt(line.Word(), &index) || index < 0 || index > 0x7FFFFFFF) return std::string(what) + " needs an item index";
    action.kind = what == "select" ? ActionKind::Select : ActionKind::DoubleClick;
    action.index = static_cast<int32_t>(index);
  } else if (what == "text") {
    action.kind = ActionKind::Text;
    // Text may be empty, unlike ime text.
    action.text = Utf8ToUtf16(line.Rest());
  } else if (what == "ime") {
    action.kind = ActionKind::Ime;
    action.text = Utf8ToUtf16(line.Rest());
    if (action.text.empty()) return "dialog ime needs text";
  } else if (what == "press" || what == "focus" || what == "check") {
    action.kind = what == "press" ? ActionKind::Press : what == "focus" ? ActionKind::Focus : ActionKind::Check;
  } else if (what == "scroll") {
    const std::string_view code = line.Word();
    if (!FindTrackbarCode(code, &action.code)) return "dialog scroll needs a TB_ code, not \"" + std::string(code) + "\"";
    // Only thumb position and thumb track take a position, stored in `index`; the other codes take
    // none.
    if (action.code == win::TB_THUMBPOSITION || action.code == win::TB_THUMBTRACK) {
      int64_t position = 0;
      if (!ToInt(line.Word(), &position) || position < -32768 || position > 32767) {
        return "dialog scroll " + std::string(code) + " needs a position";
      }
      action.index = static_cast<int32_t>(position);
    }
    action.kind = ActionKind::Scroll;
  } else if (what == "spin") {
    const std::string_view direction = line.Word();
    if (direction != "up" && direction != "down") return "dialog spin needs up or down";
    action.kind = ActionKind::Spin;
    // The direction is kept in `code`: +1 for up, -1 for down.
    action.code = direction == "up" ? 1 : -1;
  } else if (what == "key") {
    const std::string_view key = line.Word();
    // The search starts after the table's first entry, so that entry cannot be written in a
    // script. The Key value is the name's index in the table.
    const auto* named = std::find(std::begin(kDialogKeyNames) + 1, std::end(kDialogKeyNames), key);
    if (named == std::end(kDialogKeyNames)) return "dialog key needs enter, escape, tab, shift+tab, up, down, left or right";
    action.kind = ActionKind::Key;
    action.key = static_cast<DialogAction::Key>(named - std::begin(kDialogKeyNames));
  } else {
    return "dialog needs select, text, ime, press, check, scroll, spin, dblclick, focus or key";
  }
  // Text and ime consumed the rest of the line, so only the other actions are checked for leftover
  // words.
  if (action.kind != ActionKind::Text && action.kind != ActionKind::Ime && !line.AtEnd()) return "too many words after dialog " + std::string(what);
  ScriptedEvent event;
  event.at = at;
  event.kind = ScriptedEvent::Kind::Dialog;
  event.code = static_cast<int32_t>(dialog_id);
  event.action = std::move(action);
  out->push_back(std::move(event));
  return {};
}

std::string ParseShot(LineReader& line, uint32_t at, std::vector<ScriptedEvent>* out) {
  const std::string_view name = line.Word();
  if (name.empty()) return "shot needs a name";
  // Refuses any '/' and the names "." and "..", so the name cannot step into or out of a
  // directory.
  if (name.find('/') != std::string_view::npos || name == "." || name == "..") return "a shot name is a plain file name";
  ScriptedEvent event;
  event.at = at;
  event.kind = ScriptedEvent::Kind::Shot;
  event.name = std::string(name);
  out->push_back(std::move(event));
  return Finished(line, "too many words after shot");
}

struct Verb {
  std::string_view name;
  VerbParser parse;
};
// Verbs are matched case-sensitively against this table, in its order.
constexpr Verb kVerbs[] = {
    {"key", ParseKey},
    {"move", ParseMove},
    {"click", ParseClick},
    {"button", ParseButton},
    {"wheel", ParseWheel},
    {"char", ParseChar},
    {"command", ParseCommand},
    {"close", ParseClose},
    {"answer", ParseAnswer},
    {"dialog", ParseDialog},
    {"shot", ParseShot},
};

// Parses the verb and its arguments into events at `at`; an error's reason, else empty.
std::string ParseVerb(LineReader& line, uint32_t at, std::vector<ScriptedEvent>* out) {
  const std::string_view verb = line.Word();
  for (const Verb& entry : kVerbs) {
    if (entry.name == verb) return entry.parse(line, at, out);
  }
  // A line holding only a time reaches here with an empty verb and fails as an unknown verb "".
  return "unknown verb \"" + std::string(verb) + "\"";
}

}  // namespace

ScriptedEvent ScriptedEvent::KeyAt(uint32_t at, uint8_t scan_code, bool down, uint16_t virtual_key) {
  ScriptedEvent event;
  event.at = at;
  event.kind = Kind::Key;
  event.code = scan_code;
  event.down = down;
  // The virtual key rides in `wparam`; DeliverKey posts it as the key message's wParam, and 0
  // means no message.
  event.wparam = virtual_key;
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
  // The message number is kept in `code`; Deliver casts it back for PostMessageW.
  event.code = static_cast<int32_t>(message);
  event.wparam = wparam;
  event.lparam = lparam;
  return event;
}

void SetEventTarget(win::HWND window) { State().target = window; }

void SetShotHandler(std::function<void(const std::string& name)> handler) { State().shot = std::move(handler); }

// A result that is not in kAnswers comes back as its number, e.g. 42 gives "42".
std::string MessageBoxAnswerName(int result) {
  for (const AnswerName& answer : kAnswers) {
    if (answer.result == result) return answer.name;
  }
  return std::to_string(result);
}

// On failure it returns false with "events:N: reason" in `error` and leaves `events` untouched. On
// success `events` is replaced, not appended to.
bool ParseEventScript(std::string_view text, uint32_t start, std::vector<ScriptedEvent>* events, std::string* error) {
  std::vector<ScriptedEvent> parsed;
  // Starts at 0, so "+50" on the first line means 50.
  uint32_t previous = 0;  // script time of the previous line
  int line_number = 0;
  auto fail = [&](const std::string& reason) {
    if (error) *error = "events:" + std::to_string(line_number) + ": " + reason;
    return false;
  };
  if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // `line_number == 0` makes an empty text run the loop once, so an empty script parses to no
  // events. Lines are counted from 1.
  while (!text.empty() || line_number == 0) {
    ++line_number;
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // A line is accepted only if converting it to UTF-16 and back gives the same bytes, and only
    // if a non-empty line does not convert to nothing.
    if (Utf8ToUtf16(line).empty() != line.empty() || Utf16ToUtf8(Utf8ToUtf16(line)) != line) return fail("not UTF-8");
    const size_t comment = line.find('#');
    // A '#' inside the text of `char` and `dialog ... text|ime` is text, not a comment.
    LineReader probe(line);
    probe.Word();
    const std::string_view verb = probe.Word();
    // The probe skips the time and reads the verb; for dialog it also skips the id and reads the
    // action. So in "100 dialog 110 text 1021 a#b" the '#' stays part of the text.
    const bool text_line = verb == "char" || (verb == "dialog" && [&] {
                             probe.Word();
                             const std::string_view what = probe.Word();
                             return what == "text" || what == "ime";
                           }());
    if (!text_line && comment != std::string_view::npos) line = line.substr(0, comment);
    LineReader reader(line);
    // Blank and comment-only lines are skipped; they neither set a time nor change `previous`.
    if (reader.AtEnd()) {
      if (text.empty()) break;
      continue;
    }
    const std::string_view time = reader.Word();
    int64_t value = 0;
    // The word is not empty, since AtEnd just returned false.
    const bool relative = time.front() == '+';
    if (!ToInt(relative ? time.substr(1) : time, &value) || value < 0 || value > 0x7FFFFFFF) {
      return fail("a line starts with its time in milliseconds (or +ms)");
    }
    // A relative time counts from the previous line: "100 ..." followed by "+20 ..." gives 120.
    // The sum is computed in 64 bits, so it is range-checked before it could wrap.
    const int64_t at = relative ? int64_t{previous} + value : value;
    if (at > 0x7FFFFFFF) return fail("time out of range");
    // Times may repeat but never decrease.
    if (at < previous) return fail("time goes back");
    previous = static_cast<uint32_t>(at);
    // Script times are offsets from `start`. The 32-bit sum may wrap, which IsDue's signed
    // difference tolerates.
    const std::string reason = ParseVerb(reader, start + previous, &parsed);
    if (!reason.empty()) return fail(reason);
    if (text.empty()) break;
  }
  if (events) *events = std::move(parsed);
  return true;
}

// Can be called more than once: new events merge into a queue that may still hold earlier scripts'
// events.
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
  // The clock is read once, so a call delivers exactly the events due at that instant, front
  // first, and returns how many there were.
  const uint32_t now = GetMilliseconds();
  int delivered = 0;
  while (!queue.empty() && IsDue(queue.front().at, now)) {
    // Copied before pop_front, which destroys the front element.
    const ScriptedEvent event = queue.front();
    queue.pop_front();
    Deliver(event);
    ++delivered;
  }
  return delivered;
}

size_t PendingScriptedEvents() { return State().events.size(); }

// Resets the queue, the target, the last mouse point and the shot handler together, so the first
// move after clearing again reports no relative motion.
void ClearEventScript() { State() = ScriptState{}; }

}  // namespace Platform::Headless
