/*
 * Holds the skip mode and media records; ClearMediaRecords empties every record.
 */
#include "script/story/story_state.h"

uint32_t g_nSkipMode = kSkipOff;
MediaRecord g_MediaRecords[kMediaRecordCount];

void ClearMediaRecords() {
  for (MediaRecord& record : g_MediaRecords) record = MediaRecord{};
}
