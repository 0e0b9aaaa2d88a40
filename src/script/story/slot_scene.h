// The save slots and the story's scene: saving takes the page, the page snapshot's variables and
// picture records, the sound records and a thumbnail from the scene; loading gives the next story run its start page,
// media records and variables, with an empty backlog. Main thread only.
#pragma once

#include <cstdint>
#include <string_view>

// Saves entry `number` with the comment: the current page, the page snapshot's variables and
// picture records (as the page began, since a load runs the page from its start), the sound
// records as they stand and a thumbnail of the scene as it stands. The thumbnail is the picture "thumb/" + the picture
// family of a background record (when its ".tif" or ".png" exists; the picture loader may take its
// ".jpg" first), else what the picture sprite shows. Throws the picture loader's or the save file's
// error; the slot is then unchanged.
void WriteSaveSlot(int32_t number, std::u16string_view comment);

// Saves a quick save into the ring of entries 91 to 99 (91 the newest, the tenth dropped). Returns
// 1. Throws as WriteSaveSlot; the ring is then unchanged.
int QuickSave();

// Loads entry `number`. A slot saved before the first page break (page 0) starts from the top.
// Throws the save file's error for a missing or damaged slot; the start page, media records and
// backlog are then left as they were.
void LoadSaveSlot(int32_t number);
