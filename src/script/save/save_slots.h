// The save slots and the system records in "save.dat": each operation is one complete
// Begin/End pair of the save database (nesting inside a caller's pair is allowed).
//
// Slot numbers here are entry numbers: the dialog's list index i is entry i + 1; entries 91 to 99
// are also the quick-save ring (91 the newest) and entry 100 the quick save's temporary entry.
//
// What the game's scene supplies (the thumbnail picture, the media records, the current page, the
// backlog) is filled in by the script host; these functions take and give the finished records.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/cstringw.h"
#include "script/save/save_database.h"
#include "script/save/save_records.h"

namespace TextScript {
class VariableTable;
}

// The first line of the box that tells of a slot that could not be read; the error's text follows.
inline constexpr char16_t kSlotReadFailedText[] = u"セーブデータを読み込むことができませんでした。";

// The first 56 bytes of a slot's header: what the slot list shows.
struct SaveSlotSummary {
  std::string comment;  // code page 932
  SaveDateTime time;
};

// The thumbnail part of a slot's header (all zero when the slot has none).
struct SaveSlotThumbnail {
  win::BITMAPINFOHEADER header = {};
  std::vector<uint8_t> pixels;  // kThumbnailPixelBytes
};

bool SlotExists(int32_t number);
// The summary of a stored slot; a missing or damaged slot is told by the result, the summary then
// untouched, so that one damaged slot never keeps the list from opening.
SlotState ReadSlotSummary(int32_t number, SaveSlotSummary& summary);
// True with the thumbnail part of a stored slot; false for a missing or damaged slot.
[[nodiscard]] bool ReadSlotThumbnail(int32_t number, SaveSlotThumbnail& thumbnail);
void DeleteSlot(int32_t number);
// The newest quick save's list index (its entry number minus 1), or -1 when there is none.
int32_t FindQuickSaveSlot();

// The local date and time now, for a new header.
SaveDateTime CurrentSaveTime();

// A new header: first word and comment zeroed, the comment (cut to its field) as code page 932
// text, the time and the page; no thumbnail and empty media records, for the caller to fill.
void InitSaveRecord(SaveData2& record, std::u16string_view comment, const SaveDateTime& time, int32_t page);

// Stores a slot: its header, a NULL backlog and the variable snapshot.
void WriteSlotRecord(int32_t number, const SaveData2& record, const TextScript::VariableTable& snapshot);

// Writes the quick save as entry 100, drops entry 99, moves 98..91 up by one and makes the new one
// entry 91. Returns 1.
int QuickSaveRecord(const SaveData2& record, const TextScript::VariableTable& snapshot);

// Reads a slot's header and its variables as LoadSlotRecord does, keeping nothing: throws what
// loading the slot would throw.
void CheckSlotReadable(int32_t number);

// Reads a slot's header and its variables; only when both were read, the header goes into `record`,
// the slot's variables replace the live ones and the page snapshot is taken from them. Throws for a
// missing or damaged slot, leaving the record and the variables as they were.
void LoadSlotRecord(int32_t number, SaveData2& record);

// The system-wide records: COMMON and the two name lists.
struct SystemRecords {
  CommonRecord common;
  std::vector<std::u16string> scene_names;  // recorded scenes of the scene replay, in order
  std::vector<std::u16string> album;        // unlocked pictures of the CG album, in order
  friend bool operator==(const SystemRecords&, const SystemRecords&) = default;
};

// One transaction: the schema is checked and what is missing of it made. A new file (also a
// missing or empty one, or one whose first start was cut short) gets the records as they stand;
// otherwise the stored COMMON is laid over `records.common` (a short or NULL value keeps the values
// it lacks, such as the names from the configuration) and the stored names are appended to the two
// lists. A file that is not a save database is never written to.
void LoadSystemData(SystemRecords& records);
void StoreSystemData(const SystemRecords& records);

// One line of the slot list for entry `number`, flagged with ">" when it is the last slot chosen
// (`last_chosen` a list index); `summary` is read only for a stored slot.
CStringW FormatSlotLine(int32_t number, uint32_t last_chosen, SlotState state, const SaveSlotSummary* summary);
// The lines of entries 1 to `count`, read from the save file; a damaged slot gets a line that says so.
std::vector<CStringW> FormatSlotLines(int32_t count, uint32_t last_chosen);
