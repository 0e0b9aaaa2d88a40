// The main of every test binary. Before each test it resets what an earlier test in the same
// process may have left behind, so that a binary passes run whole and in any order
// (--gtest_shuffle) as well as one test a process under CTest; after each test it checks that the
// program-wide state is fresh again: a test that leaves any of it changed fails, naming what it
// left. Each tree's state comes from the tree's own owner (platform/backend/platform_state.h,
// lib/lib_state.h, textscript/textscript_state.h, dxdraw/window/dxdraw_state.h, sound/sound_state.h;
// the game's script/app/global_state.h takes in every tree's but the platform's, which the program's
// start does not reset). The platform core's entries come last, so that the trees above let go of
// what they hold through it first; the installed back end is no entry: the platform's reset
// (support/headless_reset.h) installs the headless one.
//
// One library per kind of binary, each with its own main; tovi_test() picks one by the highest tree
// in the binary's DEPS, so a binary links only what it already uses:
//   tovi_test_main             no reset (binaries of none of the trees)
//   tovi_test_main_platform    the platform core's state, then the headless platform's reset
//                              (headless_reset.h)
//   tovi_test_main_raster      the pixel kernels' processor state
//   tovi_test_main_lib         the engine base's state and the core's, then the platform's reset
//   tovi_test_main_textscript  the script engine's, the engine base's and the core's, then the
//                              platform's reset
//   tovi_test_main_dxdraw      the drawing's (with the kernels'), the engine base's and the core's,
//                              then the platform's reset
//   tovi_test_main_sound       the sound engine's, the engine base's and the core's, then the
//                              platform's reset
//   tovi_test_main_game        ResetGameState() (every tree's), then the headless platform's reset
// Each main passes its reset to RunAllTests, which runs it from a test event listener before a
// test's fixture is made and after it is gone. Fixtures keep only the set-up that is their own; a
// fixture that stands for a running program ends as the program's shutdown does.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

struct TestReset {
  void (*reset)() = nullptr;  // before and after each test; null: none
  // After each test, before the reset: the names of the state the test left changed (and at the
  // start of the process: what a new process finds changed). Null: no check.
  std::vector<std::string> (*changed)() = nullptr;
  // The program-wide state's reset alone, leaving the installed back end; null: none.
  void (*state)() = nullptr;
};

// Initialises GoogleTest and GoogleMock, installs the reset and runs the tests; the exit code of
// RUN_ALL_TESTS.
int RunAllTests(int argc, char** argv, const TestReset& reset);

// The reset of the program-wide state that the binary's main runs around each test, the platform
// core's with it, leaving the installed back end: a fixture that stands for a running program ends
// with it, as the program's shutdown does. Nothing in a binary without one.
void ResetProgramState();

// The program-wide state as a new process finds it, every tree's (script/app/global_state.h) and
// the platform core's last (it releases what it holds through the platform first).
void ResetGameState();
// The names of the entries of that state that are not fresh.
std::vector<std::string> ChangedGameState();

}  // namespace TestSupport
