// The settings-changed word and the two speed settings of the message window: how fast text is
// revealed and how long automatic advance waits. The menu and the settings dialogs set them by table
// index (the options file stores the index); the game reads the values. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/system/state_entry.h"

// Bits of the settings-changed word, set by the settings dialogs and read and cleared by the parts
// of the game that must follow a change.
constexpr uint32_t kConfigDisplaySpeed = 0x2;  // picture display speed
constexpr uint32_t kConfigTextSkip1 = 0x4;     // skip only pages already read
constexpr uint32_t kConfigTextSkip2 = 0x8;     // a choice ends skipping
constexpr uint32_t kConfigFont = 0x10;         // the message font changed
extern uint32_t g_dwConfigChanged;

constexpr int32_t kMessageSpeedCount = 4;
constexpr int32_t kAutoSpeedCount = 5;
// The message speed: a percentage of the message window's base character interval (0 reveals the
// text at once).
constexpr uint32_t kMessageSpeeds[kMessageSpeedCount] = {0, 50, 200, 400};
// The automatic advance value in milliseconds (the page break waits twice as long).
constexpr uint32_t kAutoSpeeds[kAutoSpeedCount] = {0, 1, 100, 600, 1000};

// Sets the value from the table; an index outside it is ignored and the current speed kept.
void SetMessageSpeed(int32_t index);
// 0 for 0, 1 for 50, 2 for 200, 3 for 400; any other value gives 2.
int32_t GetMessageSpeedIndex();
void SetAutoSpeed(int32_t index);
// 0 for 0, 1 for 1, 2 for 100, 4 for 1000; any other value gives 3.
int32_t GetAutoSpeedIndex();

uint32_t GetMessageSpeed();
uint32_t GetAutoSpeed();
// The delay between two revealed characters at the message speed: base x speed / 100 milliseconds.
uint32_t MessageGlyphDelay(uint32_t base_interval);

// The two speeds' entries of the program-wide state (script/app/global_state.h).
std::vector<StateEntry> SpeedsState();
