// The headless run's dialog user: actions held for the next opening of a dialog (the event
// script's `dialog` lines, from their time on, and tests). The headless back end installs
// TakeHeldDialogAction as the dialogs' action source (dialog.h).
#pragma once

#include <cstdint>

#include "platform/dialog/dialog.h"

namespace Platform::Headless {

// Holds an action for dialog `dialog_id`; an opening takes its dialog's held actions in order.
void HoldDialogAction(int32_t dialog_id, const DialogAction& action);
// The action source: the next held action for the dialog, false when none is left.
bool TakeHeldDialogAction(int32_t dialog_id, DialogAction* action);
void ClearHeldDialogActions();

}  // namespace Platform::Headless
