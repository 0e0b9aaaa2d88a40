// Loading a save slot into the story: the slot's page becomes the start page of the next story run,
// its media records the scene's, its variables the live ones (with the page snapshot taken from
// them), and the backlog starts empty. Main thread only.
#pragma once

#include <cstdint>

// Loads entry `number`. A slot saved before the first page break (page 0) starts from the top.
// Throws the save file's error for a missing or damaged slot; the start page, media records and
// backlog are then left as they were.
void LoadSaveSlot(int32_t number);
