// The script engine's program-wide state, with one owner: the page running and the scene replay,
// the live variables and the page snapshot, the held run error, the compiler's group, the lists of
// scripts run and pictures shown. The game's list (script/app/global_state.h) takes it in.
#pragma once

#include <vector>

#include "platform/system/state_entry.h"

namespace TextScript {

std::vector<StateEntry> TextScriptStateEntries();

}  // namespace TextScript
