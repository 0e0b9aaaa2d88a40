// The game's control-flow request: thrown by value from the frame function and the game's nodes to
// leave the story, caught by the script interpreter's run (which turns codes 0 and 1 into its run
// result) and by the screens that run their own loops.
#pragma once

#include <cstdint>

struct ScriptException {
  uint32_t code;
};

constexpr uint32_t kScriptExceptionTitle = 0;      // back to the title
constexpr uint32_t kScriptExceptionLoadSlot = 1;   // load the pending save slot
constexpr uint32_t kScriptExceptionStepBack = 2;   // step back
constexpr uint32_t kScriptExceptionRedisplay = 3;  // show the current message again (font changed)
