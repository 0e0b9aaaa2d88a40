/*
 * Reads and writes save slots and the system records through the shared save database, each
 * operation inside its own SaveDatabaseScope; write operations call Commit only after every step
 * has run. Slot reads go through TryReadHeader, which reports a missing or damaged slot as a
 * state, or through ReadSlot, which throws. The list, quick-save and load paths build on those
 * with nested scopes. Loading reads into heap temporaries first and touches the caller's record
 * and the live variables only after both reads succeed.
 */
#include "script/save/save_slots.h"

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "lib/utf16.h"
#include "script/save/save_database.h"
#include "textscript/variables.h"

namespace {

// The width of the comment column of a slot line.
constexpr size_t kCommentColumns = 30;

// The header record is 64 KiB: kept off the stack.
SlotState TryReadHeader(int32_t number, std::unique_ptr<SaveData2>& record) {
  // The record is allocated before the read, so the caller always gets a fresh zeroed record, even
  // when the slot is missing or damaged.
  record = std::make_unique<SaveData2>();
  SaveDatabaseScope scope(SaveAccess::kRead);
  return g_SaveDatabase.TryReadHeader(number, *record);
}

// A slot's header and variables, read in one transaction; throws for a missing or damaged slot.
void ReadSlot(int32_t number, SaveData2& header, TextScript::VariableTable& variables) {
  SaveDatabaseScope scope(SaveAccess::kRead);
  g_SaveDatabase.ReadHeader(number, header);
  g_SaveDatabase.ReadVariables(number, variables);
}

// Appends rather than replaces, so names already in `names` stay ahead of the stored ones; empty
// bytes add nothing.
void AppendNames(const std::vector<uint8_t>& bytes, std::vector<std::u16string>& names) {
  for (auto& name : DecodeNameList(bytes.data(), bytes.size())) names.push_back(std::move(name));
}

}  // namespace

bool SlotExists(int32_t number) {
  SaveDatabaseScope scope(SaveAccess::kRead);
  return g_SaveDatabase.EntryExists(number);
}

SlotState ReadSlotSummary(int32_t number, SaveSlotSummary& summary) {
  std::unique_ptr<SaveData2> record;
  SlotState state = TryReadHeader(number, record);
  // The summary is assigned only for a stored slot; any other state leaves the caller's summary as
  // it was.
  if (state == SlotState::kStored) summary = SaveSlotSummary{GetSaveComment(*record), record->time};
  return state;
}

bool ReadSlotThumbnail(int32_t number, SaveSlotThumbnail& thumbnail) {
  std::unique_ptr<SaveData2> record;
  if (TryReadHeader(number, record) != SlotState::kStored) return false;
  thumbnail.header = record->thumbnail_header;
  // All 65536 pixel bytes are copied, including the zero tail past the picture's rows.
  thumbnail.pixels.assign(std::begin(record->thumbnail_pixels), std::end(record->thumbnail_pixels));
  return true;
}

void DeleteSlot(int32_t number) {
  SaveDatabaseScope scope(SaveAccess::kWrite);
  g_SaveDatabase.DeleteEntry(number);
  scope.Commit();
}

int32_t FindQuickSaveSlot() {
  SaveDatabaseScope scope(SaveAccess::kRead);
  return g_SaveDatabase.FindQuickSave();
}

SaveDateTime CurrentSaveTime() {
  using std::chrono::system_clock;
  const system_clock::time_point now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  // The sub-second part of the epoch count: a count ending in 123 ms gives 123.
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::tm* local = std::localtime(&seconds);  // main thread only
  // If localtime fails, the time is all zero.
  if (local == nullptr) return SaveDateTime{};
  // tm_year counts from 1900 and tm_mon from 0, so tm_mon 0 is stored as month 1; tm_wday already
  // counts from 0 for Sunday.
  return SaveDateTime{static_cast<uint16_t>(local->tm_year + 1900), static_cast<uint16_t>(local->tm_mon + 1),
                      static_cast<uint16_t>(local->tm_wday),        static_cast<uint16_t>(local->tm_mday),
                      static_cast<uint16_t>(local->tm_hour),        static_cast<uint16_t>(local->tm_min),
                      static_cast<uint16_t>(local->tm_sec),         static_cast<uint16_t>(milliseconds)};
}

void InitSaveRecord(SaveData2& record, std::u16string_view comment, const SaveDateTime& time, int32_t page) {
  // Resetting first clears the thumbnail and media records left from any earlier use of `record`.
  record = SaveData2{};
  SetSaveComment(record, WideToAnsiString(comment));
  record.time = time;
  record.page = page;
}

// Header, backlog and variables are written in one write scope and committed together.
void WriteSlotRecord(int32_t number, const SaveData2& record, const TextScript::VariableTable& snapshot) {
  SaveDatabaseScope scope(SaveAccess::kWrite);
  g_SaveDatabase.WriteHeader(number, record);
  g_SaveDatabase.WriteBacklog(number);
  g_SaveDatabase.WriteVariables(number, snapshot);
  scope.Commit();
}

int QuickSaveRecord(const SaveData2& record, const TextScript::VariableTable& snapshot) {
  SaveDatabaseScope scope(SaveAccess::kWrite);
  // The new record goes to the temporary entry before the ring is touched, so a throw from the
  // write leaves the ring unrenumbered.
  WriteSlotRecord(kTemporaryEntry, record, snapshot);
  g_SaveDatabase.DeleteEntry(kLastQuickSaveEntry);
  // Descending order frees each target first: 99 was just deleted, so 98 moves to 99, then 97 to
  // 98, down to 91 to 92. Ascending order would move 91 onto a 92 that is still occupied.
  for (int32_t number = kLastQuickSaveEntry - 1; number >= kFirstQuickSaveEntry; --number) {
    g_SaveDatabase.RenumberEntry(number, number + 1);
  }
  g_SaveDatabase.RenumberEntry(kTemporaryEntry, kFirstQuickSaveEntry);
  scope.Commit();
  return 1;
}

void CheckSlotReadable(int32_t number) {
  // The 64 KiB header goes on the heap, as in TryReadHeader.
  auto header = std::make_unique<SaveData2>();
  TextScript::VariableTable variables;
  ReadSlot(number, *header, variables);
}

void LoadSlotRecord(int32_t number, SaveData2& record) {
  auto header = std::make_unique<SaveData2>();
  TextScript::VariableTable variables;
  ReadSlot(number, *header, variables);
  // Reached only if ReadSlot did not throw, so a failed load changes neither `record` nor the live
  // variables.
  record = *header;
  TextScript::g_LiveVariables.CopyFrom(variables);
  // The snapshot is taken after the copy, so it holds the loaded values.
  TextScript::SnapshotVariables();
}

void LoadSystemData(SystemRecords& records) {
  // Checking the schema takes the file for writing, so a file that is not a save database fails
  // before anything is written to it.
  SaveDatabaseScope scope(SaveAccess::kWrite);
  if (g_SaveDatabase.CheckSchema() == SaveDatabase::FileState::kNew) {
    // The call nests its own write scope inside this one.
    StoreSystemData(records);  // a new game's records, in the transaction that made the schema
  } else {
    g_SaveDatabase.ReadCommon(records.common);
    AppendNames(g_SaveDatabase.ReadScene(), records.scene_names);
    AppendNames(g_SaveDatabase.ReadAlbum(), records.album);
  }
  scope.Commit();
}

void StoreSystemData(const SystemRecords& records) {
  SaveDatabaseScope scope(SaveAccess::kWrite);
  g_SaveDatabase.WriteCommon(records.common);
  g_SaveDatabase.WriteScene(EncodeNameList(records.scene_names));
  g_SaveDatabase.WriteAlbum(EncodeNameList(records.album));
  scope.Commit();
}

CStringW FormatSlotLine(int32_t number, uint32_t last_chosen, SlotState state, const SaveSlotSummary* summary) {
  // The entry number is mapped back to a list index: entry 3 is index 2, so a last_chosen of 2
  // gets ">". Numbers start at 1, so kNoSlotChosen never matches.
  int lead = static_cast<uint32_t>(number - 1) == last_chosen ? u'>' : u' ';
  CStringW line;
  // A stored state without a summary also shows the empty line.
  if (state == SlotState::kEmpty || summary == nullptr) {
    line.Format(u"%c%02d ----/--/-- --:--:-- --------------------------------", lead, number);
  } else if (state == SlotState::kDamaged) {
    line.Format(u"%c%02d ****/**/** **:**:** データが壊れています", lead, number);
  } else {
    const SaveDateTime& t = summary->time;
    // The comment is left-aligned in 30 columns. A code page 932 byte is one column of the list's
    // fixed-pitch font (a double-byte character two), so the padding counts bytes, not characters:
    // a full-width comment padded by characters would reach past the list.
    std::string comment = summary->comment.substr(0, summary->comment.find('\0'));
    // A 12-byte comment gets 18 spaces. A comment of 30 bytes or more is not padded or cut.
    if (comment.size() < kCommentColumns) comment.append(kCommentColumns - comment.size(), ' ');
    line.Format(u"%c%02d %04d/%02d/%02d %02d:%02d:%02d %hs ", lead, number, t.year, t.month, t.day, t.hour,
                t.minute, t.second, comment.c_str());
  }
  return line;
}

std::vector<CStringW> FormatSlotLines(int32_t count, uint32_t last_chosen) {
  std::vector<CStringW> lines;
  SaveDatabaseScope scope(SaveAccess::kRead);  // one opening of the file for the whole list
  for (int32_t number = 1; number <= count; ++number) {
    SaveSlotSummary summary;
    SlotState state = ReadSlotSummary(number, summary);
    lines.push_back(FormatSlotLine(number, last_chosen, state, &summary));
  }
  return lines;
}
