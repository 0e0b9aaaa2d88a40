// What the game run and the story ask of the screens around them. The screens fill these in at
// start-up; while a hook is unset the story goes on without that screen. Main thread only.
#pragma once

#include <cstdint>

struct StoryHooks {
  // The title screen: -1 back to the title (the run ends with result 1), 0 end the program, 1 a new
  // game, n >= 2 load the slot with list index n - 2. Unset: a new game.
  int32_t (*ShowTitle)() = nullptr;
  // The backlog screen, opened from the message window's menu. Unset: nothing.
  void (*ShowBacklog)() = nullptr;
  // The ending pictures after the END and END2 nodes. Unset: nothing.
  void (*ShowEnding)() = nullptr;
  // A yes/no question; true for yes. Unset: no.
  bool (*AskYesNo)(const char16_t* question) = nullptr;
  // A short message shown for `ms` milliseconds. Unset: nothing.
  void (*ShowTimedMessage)(const char16_t* text, uint32_t ms) = nullptr;
  friend bool operator==(const StoryHooks&, const StoryHooks&) = default;
};

inline StoryHooks g_StoryHooks;
