// What the game run asks of the screens around the story. The screens fill these in at start-up;
// while a hook is unset the game run goes on without that screen. Main thread only.
#pragma once

#include <cstdint>

struct StoryHooks {
  // The title screen: -1 back to the title (the run ends with result 1), 0 end the program, 1 a new
  // game, n >= 2 load the slot with list index n - 2. Unset: a new game.
  int32_t (*ShowTitle)() = nullptr;
};

inline StoryHooks g_StoryHooks;
