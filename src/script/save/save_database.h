// The save file "save.dat": one SQLite database in the per-user folder holding the system records
// (table `global`: SCENE, ALBUM, COMMON) and one row per save slot (table `entry`).
//
// The file is open, and one transaction runs, from the outermost Begin to the matching End; nested
// pairs share them. Every operation runs between Begin and End. Failures throw the error object
// with SQLite's own text (source "script/scr_gui").
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "script/save/save_records.h"

class SQLite3;
class SQLite3Statement;

namespace TextScript {
class VariableTable;
}

inline constexpr char16_t kSaveFileName[] = u"save.dat";

// Entry numbers: slots 1 to 99 (91 to 99 also the quick-save ring), 100 the quick save's temporary.
constexpr int32_t kFirstQuickSaveEntry = 91;
constexpr int32_t kLastQuickSaveEntry = 99;
constexpr int32_t kTemporaryEntry = 100;

class SaveDatabase {
 public:
  SaveDatabase() = default;
  ~SaveDatabase();
  SaveDatabase(const SaveDatabase&) = delete;
  SaveDatabase& operator=(const SaveDatabase&) = delete;

  // The folder of "save.dat" (the per-user folder, set at start-up).
  void SetFolder(std::u16string_view folder);
  std::u16string FilePath() const;

  // On the outermost level, opens the file (creating it when missing) and begins the transaction;
  // throws "セーブファイルを開けません\n" when the file cannot be opened, with nothing left open.
  void Begin();
  // On the outermost level ends the transaction and closes the file. It commits unless this or an
  // inner level was abandoned (left by an error), in which case nothing of the transaction is kept.
  // Never throws: false only when the commit itself failed (RaiseLastError tells why).
  enum class Ending { kCommit, kAbandon };
  bool End(Ending ending = Ending::kCommit);
  // Throws the error object with the text of the last failure.
  [[noreturn]] void RaiseLastError() const;

  uint32_t NestingLevel() const { return m_nNesting; }
  bool IsOpen() const { return m_pDB != nullptr; }

  // The two tables and the three rows of `global`, for a new file.
  void CreateSchema();

  void WriteCommon(const CommonRecord& record);
  CommonRecord ReadCommon();
  void WriteScene(const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> ReadScene();  // a NULL value reads as an empty list's byte
  void WriteAlbum(const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> ReadAlbum();

  bool EntryExists(int32_t number);
  void DeleteEntry(int32_t number);
  // Gives the entry `from`, when it exists, the number `to` (an existing `to` is not checked).
  void RenumberEntry(int32_t from, int32_t to);
  // The first of the entries 91 to 99 that exists, minus 1; -1 when none does.
  int32_t FindQuickSave();

  void WriteHeader(int32_t number, const SaveData2& record);
  // Replaces the comment of a stored header; nothing when the entry is missing.
  void UpdateHeader(int32_t number, std::string_view comment_cp932);
  void ReadHeader(int32_t number, SaveData2& record);  // throws for a missing entry or a damaged header
  void WriteBacklog(int32_t number);                   // the backlog column becomes NULL
  void WriteVariables(int32_t number, const TextScript::VariableTable& table);
  void ReadVariables(int32_t number, TextScript::VariableTable& table);

 private:
  class Statement;

  void WriteGlobal(const char16_t* sql, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> ReadGlobal(const char16_t* sql);
  // Runs one statement with an integer in parameter 1; true when it gave a row.
  bool EntryRowExists(const char16_t* sql, int32_t number);
  [[noreturn]] void Fail();  // records and throws the connection's error text

  std::u16string m_folder;
  std::u16string m_lastError;
  uint32_t m_nNesting = 0;
  bool m_bAbandoned = false;
  SQLite3* m_pDB = nullptr;
};

// The process-wide save file.
extern SaveDatabase g_SaveDatabase;

// Begin on construction, End on destruction: a scope left by an exception abandons the
// transaction, any other commits it. Commit ends the scope early and throws when the commit fails.
class SaveDatabaseScope {
 public:
  explicit SaveDatabaseScope(SaveDatabase& database = g_SaveDatabase);
  ~SaveDatabaseScope();
  SaveDatabaseScope(const SaveDatabaseScope&) = delete;
  SaveDatabaseScope& operator=(const SaveDatabaseScope&) = delete;

  void Commit();

 private:
  SaveDatabase& m_database;
  int m_exceptionsAtStart;
  bool m_ended = false;
};
