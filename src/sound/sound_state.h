// The sound engine's program-wide state, with one owner: the device and the primary buffer, the
// music player, the channels and the static sounds, the sound and music switches, the stream size,
// the service thread's switch and the next play id. The first entry shuts the sound down. The
// game's list (script/app/global_state.h) takes it in.
#pragma once

#include <vector>

#include "platform/system/state_entry.h"

std::vector<StateEntry> SoundStateEntries();
