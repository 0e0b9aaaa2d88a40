/*
 * Defines the story globals at their off, empty or null values. ClearMediaRecords resets each
 * media record to a default-constructed one.
 */
#include "script/base/story_state.h"

#include "script/save/save_slots.h"

uint32_t g_nSkipMode = kSkipOff;
MediaRecord g_MediaRecords[kMediaRecordCount];

void ClearMediaRecords() {
  for (MediaRecord& record : g_MediaRecords) record = MediaRecord{};
}

// ---- The story run's own state ----

uint32_t g_nAutoMode = kAutoOff;
uint32_t g_bMessageShown = 0;
uint32_t g_dwPictureState = 0;
ScriptStateGroup_App* g_pCurrentGroup = nullptr;
int32_t g_nStartPage = -1;
uint32_t g_bPrologueSkip = 0;
uint32_t g_bReplay = 0;
SystemRecords g_SystemRecords;
// Starts false: no failed store is waiting at process start.
bool g_bSystemRecordsPending = false;

