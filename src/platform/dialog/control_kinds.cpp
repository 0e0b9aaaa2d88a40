// What each kind of control does: whether it takes the focus, which of the user's actions it takes
// and how it carries them out, and its own messages. The control models (dialog_controls.cpp) and
// the user's actions (dialog_script.cpp) look the kind up here instead of switching on it.
#include "platform/dialog/dialog_parts.h"

namespace Platform::DialogParts {
namespace {

using Action = DialogAction::Kind;

constexpr uint32_t kButtonActions = ActionBit(Action::Press) | ActionBit(Action::Check);

constexpr ControlKindRow kControlKinds[] = {
    // kind, takes focus, actions, applier, own messages
    {ControlKind::Static, false, 0, nullptr, nullptr},
    {ControlKind::Picture, false, 0, nullptr, nullptr},
    {ControlKind::GroupBox, false, 0, nullptr, nullptr},
    {ControlKind::PushButton, true, ActionBit(Action::Press), PressButton, nullptr},
    {ControlKind::CheckBox, true, kButtonActions, PressButton, nullptr},
    {ControlKind::RadioButton, true, kButtonActions, PressButton, nullptr},
    {ControlKind::Edit, true, ActionBit(Action::Text) | ActionBit(Action::Ime), TypeText, nullptr},
    {ControlKind::ListBox, true, ActionBit(Action::Select) | ActionBit(Action::DoubleClick), SelectItem, ListMessage},
    // Only lists take a double click.
    {ControlKind::DropDownList, true, ActionBit(Action::Select), SelectItem, ListMessage},
    {ControlKind::Trackbar, true, ActionBit(Action::Scroll), ScrollTrackbar, TrackbarMessage},
    {ControlKind::UpDown, false, ActionBit(Action::Spin), SpinUpDown, UpDownMessage},
};
static_assert(OneRowPerKind(kControlKinds), "one row per control kind, in the enum's order");

}  // namespace

const ControlKindRow& KindRow(ControlKind kind) {
  const auto index = static_cast<size_t>(kind);
  return index < kControlKindCount ? kControlKinds[index] : kControlKinds[0];  // no kind: static text
}

}  // namespace Platform::DialogParts
