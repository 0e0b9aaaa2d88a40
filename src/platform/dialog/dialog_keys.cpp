// The keys of a dialog: Enter and Escape, Tab and Shift+Tab through the tab stops (a group of radio
// buttons is one stop) and the arrow keys through a radio button's group, checking as they go.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/dialog/dialog_parts.h"

namespace Platform::DialogParts {
namespace {

using Key = DialogAction::Key;

bool StartsGroup(HWND control) {
  const ControlState* state = FindControl(control);
  return state && (state->source.style & WS_GROUP) != 0;
}

bool IsRadio(HWND control) {
  const ControlState* state = FindControl(control);
  return state && state->source.kind == ControlKind::RadioButton;
}

bool Holds(const std::vector<HWND>& controls, HWND control) {
  return std::find(controls.begin(), controls.end(), control) != controls.end();
}

// The group's radio buttons that take the keys: the enabled ones, and `keep` whatever its state.
std::vector<HWND> LiveRadios(const DialogState& dialog, HWND member, HWND keep) {
  std::vector<HWND> radios;
  for (HWND control : GroupOf(dialog, member)) {
    if (IsRadio(control) && (control == keep || IsWindowEnabled(control))) radios.push_back(control);
  }
  return radios;
}

// Where Tab enters the group of `radio`: its checked button, else its first; null when every
// button is disabled.
HWND GroupEntry(const DialogState& dialog, HWND radio) {
  const std::vector<HWND> radios = LiveRadios(dialog, radio, nullptr);
  for (HWND control : radios) {
    if (FindControl(control)->checked) return control;
  }
  return radios.empty() ? nullptr : radios.front();
}

// The stop Tab (backward: Shift+Tab) moves to from `from` (null: from outside the controls), around
// the dialog: the next enabled control that takes the focus, or the entry of the next radio
// group. Leaving a group skips its other buttons; with no other stop the focus stays.
HWND NextTabStop(const DialogState& dialog, HWND from, bool backward) {
  const std::vector<HWND>& controls = dialog.controls;
  const size_t count = controls.size();
  const auto at = std::find(controls.begin(), controls.end(), from);
  const size_t start = at != controls.end() ? static_cast<size_t>(at - controls.begin()) : (backward ? 0 : count - 1);
  const std::vector<HWND> own_group = IsRadio(from) ? GroupOf(dialog, from) : std::vector<HWND>{};
  for (size_t step = 1; step <= count; ++step) {
    const HWND control = controls[backward ? (start + count - step) % count : (start + step) % count];
    const ControlState* state = FindControl(control);
    if (!state || !TakesFocus(*state) || !IsWindowEnabled(control)) continue;
    if (state->source.kind != ControlKind::RadioButton) return control;
    if (Holds(own_group, control)) continue;
    if (const HWND entry = GroupEntry(dialog, control)) return entry;
  }
  return from;
}

// The radio button an arrow moves to from `from`: the next (backward: previous) enabled one of its
// group, around the group; `from` itself when it is the only one.
HWND NextInGroup(const DialogState& dialog, HWND from, bool backward) {
  const std::vector<HWND> radios = LiveRadios(dialog, from, from);
  const auto at = std::find(radios.begin(), radios.end(), from);
  const size_t index = static_cast<size_t>(at - radios.begin());
  const size_t count = radios.size();
  return radios[backward ? (index + count - 1) % count : (index + 1) % count];
}

// Enter presses a focused push button; otherwise it sends the default button's id and the focus
// stays where it is (a disabled default button sends nothing).
std::string PressEnter(DialogState& dialog, HWND focus) {
  const HWND window = dialog.window;
  const ControlState* focused = FindControl(focus);
  if (focused && focused->source.kind == ControlKind::PushButton) {
    SendCommand(window, focused->source.id, BN_CLICKED, focus);
    return {};
  }
  const HWND default_button = GetDlgItem(window, dialog.default_id);
  if (default_button && !IsWindowEnabled(default_button)) return "ignored (default button disabled)";
  SendCommand(window, dialog.default_id, BN_CLICKED, default_button);
  return {};
}

// An arrow on a radio button checks the next one of its group as a click does.
std::string MoveInGroup(DialogState& dialog, HWND focus, bool backward) {
  if (!IsRadio(focus)) return "ignored (not a radio button)";
  const HWND next = NextInGroup(dialog, focus, backward);
  if (next == focus) return {};
  DialogAction click;
  click.kind = DialogAction::Kind::Press;
  click.control = FindControl(next)->source.id;
  return PressButton(dialog, next, click);
}

}  // namespace

std::vector<HWND> GroupOf(const DialogState& dialog, HWND control) {
  const std::vector<HWND>& controls = dialog.controls;
  const auto at = std::find(controls.begin(), controls.end(), control);
  if (at == controls.end()) return {};
  auto first = at;
  while (first != controls.begin() && !StartsGroup(*first)) --first;
  auto end = at + 1;
  while (end != controls.end() && !StartsGroup(*end)) ++end;
  return {first, end};
}

HWND FocusedControl(const DialogState& dialog) {
  const HWND focus = GetFocus();
  return Holds(dialog.controls, focus) ? focus : nullptr;
}

std::string PressKey(DialogState& dialog, HWND control, const DialogAction& action) {
  if (control && TakesFocus(*FindControl(control))) FocusControl(control);
  const HWND focus = FocusedControl(dialog);
  switch (action.key) {
    case Key::Escape:
      SendCommand(dialog.window, IDCANCEL, BN_CLICKED, GetDlgItem(dialog.window, IDCANCEL));
      return {};
    case Key::Enter: return PressEnter(dialog, focus);
    case Key::Tab:
    case Key::ShiftTab: {
      const HWND next = NextTabStop(dialog, focus, action.key == Key::ShiftTab);
      if (!next) return "ignored (no control takes the focus)";
      FocusControl(next);
      return {};
    }
    case Key::Up:
    case Key::Left: return MoveInGroup(dialog, focus, true);
    case Key::Down:
    case Key::Right: return MoveInGroup(dialog, focus, false);
    case Key::None: break;
  }
  return "ignored (no key)";
}

}  // namespace Platform::DialogParts
