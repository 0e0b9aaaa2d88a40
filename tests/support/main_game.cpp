/*
 * Starts the game's test binary, handing the runner a full reset of game and headless platform
 * state, a report of changed game state, and a game-only reset.
 */
#include "script/app/global_state.h"
#include "support/headless_reset.h"
#include "support/test_main.h"

namespace {

void ResetAll() {
  TestSupport::ResetGameState();
  TestSupport::ResetHeadlessPlatform();
}

}  // namespace

int main(int argc, char** argv) { return TestSupport::RunAllTests(argc, argv, {&ResetAll, &TestSupport::ChangedGameState, &TestSupport::ResetGameState}); }
