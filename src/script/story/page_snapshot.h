// The page snapshot: what the story looked like when the page now running began. Taken at the start
// of every story run and at every page break; a save slot stores its variables, and a step back
// puts the whole of it back and runs the page again. Main thread only.
#pragma once

#include <vector>

#include "platform/system/state_entry.h"
#include "script/save/save_records.h"

// Copies the live variables into TextScript::g_PageSnapshot, keeps the media records with the whole
// ground of a right figure and marks the end of the backlog.
void TakePageSnapshot();
// The live variables, the media records and the right figure's ground as the snapshot holds them;
// the backlog entries added since it was taken are dropped.
void RestorePageSnapshot();
// The media records as the snapshot holds them.
const MediaRecord& SnapshotMedia(MediaSlot slot);

// The snapshot's entries of the program-wide state (script/app/global_state.h); the live variables'
// copy is the script engine's.
std::vector<StateEntry> PageSnapshotState();
