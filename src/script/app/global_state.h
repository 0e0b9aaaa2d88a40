// The program-wide state, with one owner: every global of the game and the state its modules keep
// behind their functions is an entry here, one a variable, with the way back to what a new process
// finds and a test of whether it is so; the trees below the game add their own owners' entries (the
// sound engine, the display and drawing, the script engine, the engine base). The program resets
// it all at its start and at its shutdown, so that a second start in one process (tests do that)
// finds the state fresh; the tests reset it around each test and fail the one that leaves any of it
// changed. Main thread only.
//
// A new variable joins the list of its tree (a test compares the lists with the variables that the
// libraries' symbol tables hold).
#pragma once

#include <span>
#include <string>
#include <vector>

#include "platform/system/state_entry.h"

// Every entry, in the order of the reset: what owns objects of other layers first, the game's
// before the trees below it.
std::span<const StateEntry> GlobalStateEntries();

// The state that a run sets before the program's start and that the start's reset therefore leaves:
// the random numbers' seed (the run environment seeds it). The tests reset and check it with the rest.
std::span<const StateEntry> RunSeededStateEntries();

// Runs every entry's reset (not the run-seeded state's).
void ResetGlobalState();

// The names of the entries that are not fresh, in the list's order.
std::vector<std::string> ChangedGlobalState();
