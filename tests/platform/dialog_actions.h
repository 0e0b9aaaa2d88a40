// Test helpers: the actions of a dialog's scripted user, one maker a kind, for the headless dialog
// loop (Platform::Headless::HoldDialogAction). The fields that a kind does not use keep their
// defaults.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/headless/held_dialog_actions.h"

namespace DialogActions {

using Platform::DialogAction;

inline DialogAction Act(DialogAction::Kind kind, int32_t control) {
  DialogAction action;
  action.kind = kind;
  action.control = control;
  return action;
}
inline DialogAction Press(int32_t control) { return Act(DialogAction::Kind::Press, control); }
inline DialogAction Check(int32_t control) { return Act(DialogAction::Kind::Check, control); }
inline DialogAction Focus(int32_t control) { return Act(DialogAction::Kind::Focus, control); }
inline DialogAction Close() { return Act(DialogAction::Kind::Close, 0); }
inline DialogAction Select(int32_t control, int32_t index) {
  DialogAction action = Act(DialogAction::Kind::Select, control);
  action.index = index;
  return action;
}
inline DialogAction DoubleClick(int32_t control, int32_t index) {
  DialogAction action = Act(DialogAction::Kind::DoubleClick, control);
  action.index = index;
  return action;
}
inline DialogAction Text(int32_t control, std::u16string text) {
  DialogAction action = Act(DialogAction::Kind::Text, control);
  action.text = std::move(text);
  return action;
}
// An input method's commit.
inline DialogAction Ime(int32_t control, std::u16string text) {
  DialogAction action = Act(DialogAction::Kind::Ime, control);
  action.text = std::move(text);
  return action;
}
// A trackbar's TB_ code, with the thumb's position where the code takes one.
inline DialogAction Scroll(int32_t control, int32_t code, int32_t position = -1) {
  DialogAction action = Act(DialogAction::Kind::Scroll, control);
  action.code = code;
  action.index = position;
  return action;
}
// A spin button's arrow: 1 up, -1 down.
inline DialogAction Spin(int32_t control, int32_t direction) {
  DialogAction action = Act(DialogAction::Kind::Spin, control);
  action.code = direction;
  return action;
}
inline DialogAction KeyOn(int32_t control, DialogAction::Key key) {
  DialogAction action = Act(DialogAction::Kind::Key, control);
  action.key = key;
  return action;
}

// Queues the actions, in order, for the next run of the dialog with the given id.
inline void Hold(int32_t dialog, const std::vector<DialogAction>& actions) {
  for (const DialogAction& action : actions) Platform::Headless::HoldDialogAction(dialog, action);
}

}  // namespace DialogActions
