// The story state of the script host: process-wide, main thread only. Kept across the nodes of a
// story run; the story run clears what a new run must not inherit.
#pragma once

#include <cstdint>

#include "script/save/save_records.h"
#include "script/save/save_slots.h"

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

// ---- The story run's own state ----

class ScriptStateGroup_App;
namespace TextScript {
struct PlayerNames;
}

// Automatic advance: the page break goes on by itself once the voice has ended.
enum AutoMode : uint32_t { kAutoOff = 0, kAutoOn = 1 };
extern uint32_t g_nAutoMode;
// 1 once a MESSAGE node has put text into the window; the page break waits only then, and clears it.
extern uint32_t g_bMessageShown;

// Picture state bits.
constexpr uint32_t kPicturePlainColour = 0x1;  // the screen shows black or white
constexpr uint32_t kPicturePending = 0x2;      // a composed picture waits to be shown
extern uint32_t g_dwPictureState;

// The running game's script group; null outside RunGame.
extern ScriptStateGroup_App* g_pCurrentGroup;
// Where the story run starts: -1 the top, else a page number (set by the game run or a slot load).
extern int32_t g_nStartPage;
// Set by the title screen when the prologue is to be skipped; cleared before the title and after use.
extern uint32_t g_bPrologueSkip;
// 1 only while the scene replay runs the story.
extern uint32_t g_bReplay;

// The system-wide records of "save.dat" (read pages, the two names, scene and album lists), loaded
// at the start of each game run and stored at its end. The COMMON names are what "#1" and "#2" in
// message text stand for. While a store has failed, the next run keeps them instead of reloading,
// and stores them at its end.
extern SystemRecords g_SystemRecords;
extern bool g_bSystemRecordsPending;
