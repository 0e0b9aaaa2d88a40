// The display and drawing's program-wide state, with one owner: the processor's kernel choice, the
// current matrix and the matrix stack, the primary surface's format and the display devices, the
// input devices, the application instance, the picture size limit and the system cursor. The
// process-wide set-up that the start-up makes once (the stack's storage, the lookup tables) is no
// part of it. The game's list (script/app/global_state.h) takes it in.
#pragma once

#include <vector>

#include "platform/system/state_entry.h"

std::vector<StateEntry> DxDrawStateEntries();
