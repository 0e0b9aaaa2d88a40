// The engine base's program-wide state, with one owner: the entries of its modules' variables (the
// assertion handler, the task lists). Each tree above keeps a list of its own; the game's list
// (script/app/global_state.h) takes in every tree's. The random numbers' state (SafeRandState,
// lib/misc_util.h) stands apart: a run seeds it before the program's start, whose reset leaves it.
#pragma once

#include <vector>

#include "platform/system/state_entry.h"

std::vector<StateEntry> LibStateEntries();
