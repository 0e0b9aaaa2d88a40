// The game's program-wide state, with one owner: every global of the game and the state its modules
// keep behind setters is an entry here, with the way back to what a new process finds and a test of
// whether it is so. The program resets it all at its start and at its shutdown, so that a second
// start in one process (tests do that) finds the state fresh; the tests reset it around each test
// and fail the one that leaves any of it changed. Main thread only.
//
// A new global of the game joins this list (a test compares the list with the globals that the
// game's headers declare and with the variables that its source files keep at namespace scope or as
// a function's static).
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

struct GlobalStateEntry {
  std::string name;               // the global's name, or what a module keeps behind its setters
  std::function<void()> reset;    // back to what a new process finds, releasing what it owns
  std::function<bool()> isFresh;  // true while it is as a new process finds it
};

// Every entry, in the order of the reset: what owns objects of other layers first.
std::span<const GlobalStateEntry> GlobalStateEntries();

// Runs every entry's reset.
void ResetGlobalState();

// The names of the entries that are not fresh, in the list's order.
std::vector<std::string> ChangedGlobalState();
