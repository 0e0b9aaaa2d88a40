#include "script/save/slot_scene.h"

#include <algorithm>
#include <iterator>
#include <memory>

#include "script/save/save_slots.h"
#include "script/story/backlog.h"
#include "script/story/story_state.h"

void LoadSaveSlot(int32_t number) {
  auto record = std::make_unique<SaveData2>();  // 64 KiB: not on the stack
  LoadSlotRecord(number, *record);
  // Page 0 is the part before the first page break, which has no page break to resume after.
  g_nStartPage = record->page == 0 ? -1 : record->page;
  std::copy(std::begin(record->media), std::end(record->media), std::begin(g_MediaRecords));
  g_Backlog.Clear();
}
