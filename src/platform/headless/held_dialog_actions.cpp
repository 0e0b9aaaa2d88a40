/*
 * Holds dialog actions in a first-in, first-out queue per dialog id, inside one function-local map
 * that holding, taking and clearing share.
 */
#include "platform/headless/held_dialog_actions.h"

#include <deque>
#include <map>

namespace Platform::Headless {
namespace {

std::map<int32_t, std::deque<DialogAction>>& Held() {
  static std::map<int32_t, std::deque<DialogAction>> held;
  return held;
}

}  // namespace

void HoldDialogAction(int32_t dialog_id, const DialogAction& action) { Held()[dialog_id].push_back(action); }

bool TakeHeldDialogAction(int32_t dialog_id, DialogAction* action) {
  auto found = Held().find(dialog_id);
  // An unknown id and an emptied queue both report no action and leave *action untouched.
  if (found == Held().end() || found->second.empty()) return false;
  *action = found->second.front();
  found->second.pop_front();
  return true;
}

void ClearHeldDialogActions() { Held().clear(); }

}  // namespace Platform::Headless
