// The game's small free helpers: the error boxes' caption, a rectangle move, the file test (of lib/file_util.h), the two system sounds, stopping the
// four sound channels, the 0..255 volume scale in hundredths of a decibel, and emptying the script
// variables when the last run has ended. Main thread only.
#pragma once

#include <cstdint>

#include "lib/file_util.h"  // FileExists, which the game uses throughout
#include "platform/system/win_types.h"

// The caption of the game's error boxes.
constexpr char16_t kErrorCaption[] = u"エラー";
// The caption of the boxes of an assertion and of system records that could not be stored.
constexpr char16_t kProgramCaption[] = u"TOVI";

// Moves `rect` so that its top-left corner is (x, y), keeping its width and height.
void MoveRectTo(win::RECT* rect, int32_t x, int32_t y);


// The system sounds of the system archive, in static sound slots 0 and 1.
constexpr const char16_t* kSystemSoundNames[] = {u"SUBMIT.WAV", u"CANCEL.WAV"};
// With sound enabled, loads each system sound from the system archive (g_GameData.system) into its
// slot; a missing one is handed to the loader as no bytes. With sound disabled nothing is read.
void LoadSystemSounds();

// Stops sound channels 0 to 3 in turn.
void StopAllSoundChannels();

// 0..255 as hundredths of a decibel: 0 and below give -10000, 255 and above 0, otherwise
// log10(v / 255) x 1000 truncated toward zero.
int32_t VolumeToDecibels(int32_t volume);

// Empty the live variable table and its twin, the page snapshot.
void ClearScriptVariables();
void ClearPageSnapshotVariables();
