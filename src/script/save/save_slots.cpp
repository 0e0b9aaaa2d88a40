#include "script/save/save_slots.h"

#include <chrono>
#include <ctime>
#include <cstring>
#include <filesystem>
#include <memory>

#include "lib/utf16.h"
#include "platform/text_codec.h"
#include "script/save/save_database.h"
#include "textscript/variables.h"

namespace {

// The header record is 64 KiB: kept off the stack.
std::unique_ptr<SaveData2> ReadHeader(int32_t number) {
  auto record = std::make_unique<SaveData2>();
  SaveDatabaseScope scope;
  g_SaveDatabase.ReadHeader(number, *record);
  scope.Commit();
  return record;
}

void AppendNames(const std::vector<uint8_t>& bytes, std::vector<std::u16string>& names) {
  for (auto& name : DecodeNameList(bytes.data(), bytes.size())) names.push_back(std::move(name));
}

}  // namespace

bool SlotExists(int32_t number) {
  SaveDatabaseScope scope;
  bool exists = g_SaveDatabase.EntryExists(number);
  scope.Commit();
  return exists;
}

SaveSlotSummary ReadSlotSummary(int32_t number) {
  std::unique_ptr<SaveData2> record = ReadHeader(number);
  return SaveSlotSummary{GetSaveComment(*record), record->time};
}

bool ReadSlotThumbnail(int32_t number, SaveSlotThumbnail& thumbnail) {
  std::unique_ptr<SaveData2> record = ReadHeader(number);
  thumbnail.header = record->thumbnail_header;
  thumbnail.pixels.assign(std::begin(record->thumbnail_pixels), std::end(record->thumbnail_pixels));
  return true;
}

void DeleteSlot(int32_t number) {
  SaveDatabaseScope scope;
  g_SaveDatabase.DeleteEntry(number);
  scope.Commit();
}

int32_t FindQuickSaveSlot() {
  SaveDatabaseScope scope;
  int32_t slot = g_SaveDatabase.FindQuickSave();
  scope.Commit();
  return slot;
}

SaveDateTime CurrentSaveTime() {
  using std::chrono::system_clock;
  const system_clock::time_point now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::tm* local = std::localtime(&seconds);  // main thread only
  if (local == nullptr) return SaveDateTime{};
  return SaveDateTime{static_cast<uint16_t>(local->tm_year + 1900), static_cast<uint16_t>(local->tm_mon + 1),
                      static_cast<uint16_t>(local->tm_wday),        static_cast<uint16_t>(local->tm_mday),
                      static_cast<uint16_t>(local->tm_hour),        static_cast<uint16_t>(local->tm_min),
                      static_cast<uint16_t>(local->tm_sec),         static_cast<uint16_t>(milliseconds)};
}

void InitSaveRecord(SaveData2& record, std::u16string_view comment, const SaveDateTime& time, int32_t page) {
  record = SaveData2{};
  SetSaveComment(record, WideToAnsiString(comment));
  record.time = time;
  record.page = page;
}

void WriteSlotRecord(int32_t number, const SaveData2& record, const TextScript::VariableTable& snapshot) {
  SaveDatabaseScope scope;
  g_SaveDatabase.WriteHeader(number, record);
  g_SaveDatabase.WriteBacklog(number);
  g_SaveDatabase.WriteVariables(number, snapshot);
  scope.Commit();
}

int QuickSaveRecord(const SaveData2& record, const TextScript::VariableTable& snapshot) {
  SaveDatabaseScope scope;
  WriteSlotRecord(kTemporaryEntry, record, snapshot);
  g_SaveDatabase.DeleteEntry(kLastQuickSaveEntry);
  for (int32_t number = kLastQuickSaveEntry - 1; number >= kFirstQuickSaveEntry; --number) {
    g_SaveDatabase.RenumberEntry(number, number + 1);
  }
  g_SaveDatabase.RenumberEntry(kTemporaryEntry, kFirstQuickSaveEntry);
  scope.Commit();
  return 1;
}

void LoadSlotRecord(int32_t number, SaveData2& record) {
  SaveDatabaseScope scope;
  g_SaveDatabase.ReadHeader(number, record);
  TextScript::g_LiveVariables.Clear();
  g_SaveDatabase.ReadVariables(number, TextScript::g_LiveVariables);
  TextScript::SnapshotVariables();
  scope.Commit();
}

void LoadSystemData(SystemRecords& records) {
  // An empty file is a database without tables (left when the first start was cut short before
  // its schema was committed): it is made like a missing one, as it could never be read.
  std::error_code error;
  const std::filesystem::path path = Platform::Utf16ToUtf8(g_SaveDatabase.FilePath());
  if (!std::filesystem::exists(path, error) || std::filesystem::file_size(path, error) == 0) {
    SaveDatabaseScope scope;
    g_SaveDatabase.CreateSchema();
    scope.Commit();
    StoreSystemData(records);
    return;
  }
  SaveDatabaseScope scope;
  records.common = g_SaveDatabase.ReadCommon();
  AppendNames(g_SaveDatabase.ReadScene(), records.scene_names);
  AppendNames(g_SaveDatabase.ReadAlbum(), records.album);
  scope.Commit();
}

void StoreSystemData(const SystemRecords& records) {
  SaveDatabaseScope scope;
  g_SaveDatabase.WriteCommon(records.common);
  g_SaveDatabase.WriteScene(EncodeNameList(records.scene_names));
  g_SaveDatabase.WriteAlbum(EncodeNameList(records.album));
  scope.Commit();
}

CStringW FormatSlotLine(int32_t number, uint32_t last_chosen, const SaveSlotSummary* summary) {
  int lead = static_cast<uint32_t>(number - 1) == last_chosen ? u'>' : u' ';
  CStringW line;
  if (summary == nullptr) {
    line.Format(u"%c%02d ----/--/-- --:--:-- --------------------------------", lead, number);
  } else {
    const SaveDateTime& t = summary->time;
    line.Format(u"%c%02d %04d/%02d/%02d %02d:%02d:%02d %-30hs ", lead, number, t.year, t.month, t.day, t.hour,
                t.minute, t.second, summary->comment.c_str());
  }
  return line;
}

std::vector<CStringW> FormatSlotLines(int32_t count, uint32_t last_chosen) {
  std::vector<CStringW> lines;
  SaveDatabaseScope scope;  // one opening of the file for the whole list
  for (int32_t number = 1; number <= count; ++number) {
    if (SlotExists(number)) {
      SaveSlotSummary summary = ReadSlotSummary(number);
      lines.push_back(FormatSlotLine(number, last_chosen, &summary));
    } else {
      lines.push_back(FormatSlotLine(number, last_chosen, nullptr));
    }
  }
  scope.Commit();
  return lines;
}
