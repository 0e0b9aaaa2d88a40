// The main of every test binary. Before each test it resets what an earlier test in the same
// process may have left behind, so that a binary passes run whole and in any order
// (--gtest_shuffle) as well as one test a process under CTest.
//
// One library per kind of binary, each with its own main; tovi_test() picks one from the
// binary's DEPS, so a binary links only what it already uses:
//   tovi_test_main           no reset (script engine, pixel kernels, archives, XML, SQLite: their
//                            tests keep what they change to themselves)
//   tovi_test_main_platform  the headless platform's reset (headless_reset.h)
//                            (platform, engine base, drawing and sound tests)
//   tovi_test_main_game      ResetGameState(), then the headless platform's reset (the game's tests);
//                            after each test the game's program-wide state must be fresh again:
//                            a test that leaves any of it changed fails, naming what it left
// Each main passes its reset to RunAllTests, which runs it from a test event listener before a
// test's fixture is made and after it is gone. Fixtures keep only the set-up that is their own.
#pragma once

#include <string>
#include <vector>

namespace TestSupport {

struct TestReset {
  void (*reset)() = nullptr;  // before and after each test; null: none
  // After each test, before the reset: the names of the state the test left changed (and at the
  // start of the process: what a new process finds changed). Null: no check.
  std::vector<std::string> (*changed)() = nullptr;
};

// Initialises GoogleTest and GoogleMock, installs the reset and runs the tests; the exit code of
// RUN_ALL_TESTS.
int RunAllTests(int argc, char** argv, const TestReset& reset);

// The game's program-wide state as a new process finds it (script/app/global_state.h). Call before
// the platform's reset (it releases what it holds through the platform).
void ResetGameState();

}  // namespace TestSupport
