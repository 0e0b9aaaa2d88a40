// The story state of the script host: process-wide, main thread only. Kept across the nodes of a
// story run; the story run clears what a new run must not inherit.
#pragma once

#include <cstdint>

#include "script/save/save_records.h"

// Skip mode: text is shown at once, voices are not started and page breaks do not wait.
enum SkipMode : uint32_t {
  kSkipOff = 0,
  kSkipFromMenu = 1,  // started from the message window's menu
  kSkipHeld = 2,      // held by a Shift key
};
extern uint32_t g_nSkipMode;

// The scene's media as a save slot keeps them (background or right figure, left figure, music and
// the two effect channels, in MediaSlot order): written as the story runs, restored when a run
// starts.
extern MediaRecord g_MediaRecords[kMediaRecordCount];
void ClearMediaRecords();
