// The save file "save.dat": one SQLite database in the per-user folder holding the system records
// (table `global`: SCENE, ALBUM, COMMON) and one row per save slot (table `entry`).
//
// The file is open, and one transaction runs, from the outermost Begin to the matching End; nested
// pairs share them. The outermost Begin says whether the transaction reads or writes; one that
// writes takes the file for writing at once, so it never waits half-way. Every operation runs
// between Begin and End, and those that write need a writing transaction.
//
// A file that another program holds is waited for within the busy limit. Failures throw the error
// object (source "script/scr_gui") whose message names "save.dat" and says in a sentence what
// failed, followed by SQLite's own text where SQLite gave one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/sqlite/sqlite.h"
#include "script/save/save_records.h"

namespace TextScript {
class VariableTable;
}

inline constexpr char16_t kSaveFileName[] = u"save.dat";

// Entry numbers: slots 1 to 99 (91 to 99 also the quick-save ring), 100 the quick save's temporary.
constexpr int32_t kFirstQuickSaveEntry = 91;
constexpr int32_t kLastQuickSaveEntry = 99;
constexpr int32_t kTemporaryEntry = 100;

enum class SaveAccess { kRead, kWrite };

// Why the save file cannot be used: the sentence for the player and SQLite's text.
struct SaveFileFault {
  const char16_t* sentence;
  std::u16string reason;
};

// What an entry holds: nothing, a header that is not a whole record, or a header.
enum class SlotState { kEmpty, kDamaged, kStored };

class SaveDatabase {
 public:
  SaveDatabase() = default;
  ~SaveDatabase();
  SaveDatabase(const SaveDatabase&) = delete;
  SaveDatabase& operator=(const SaveDatabase&) = delete;

  // The folder of "save.dat" (the per-user folder, set at start-up).
  void SetFolder(std::u16string_view folder);
  std::u16string FilePath() const;
  // How long a busy file is waited for (kDefaultBusyLimit unless set), from the next opening on.
  void SetBusyLimit(BusyLimit limit) { m_busyLimit = limit; }

  // The check before play: an existing file is opened and a writing transaction is begun and rolled
  // back, so the file is never changed. Nothing when it can be written or is missing (the first run
  // makes it); otherwise why not: damaged, busy, or not writable.
  std::optional<SaveFileFault> CheckFileBeforePlay() const;

  // On the outermost level, opens the file (creating it when missing) and begins the transaction;
  // throws when either fails, with nothing left open. An inner level that writes inside a reading
  // transaction is a fault (asserted).
  void Begin(SaveAccess access);

  // How a level ends:
  // - kCommit: the outermost level commits;
  // - kLeave: the level wrote nothing (reading levels); the outermost level rolls back;
  // - kAbandon: the level failed while writing; the transaction is abandoned and the outermost
  //   level rolls back everything it did.
  enum class Ending { kCommit, kLeave, kAbandon };
  // Never throws. False when the transaction is lost: abandoned (by this or another level, or by a
  // failed change) or its commit failed; nothing of it is stored then, and RaiseLastError tells why.
  bool End(Ending ending);
  // Throws the error object with the text of the last failure.
  [[noreturn]] void RaiseLastError() const;

  uint32_t NestingLevel() const { return m_nNesting; }
  bool IsOpen() const { return m_pDB != nullptr; }

  // Back to what a new process finds: a transaction left open is rolled back and the file closed,
  // the folder, the busy limit and the last failure are forgotten. IsFresh tells whether it is so.
  void Reset();
  bool IsFresh() const;

  // The two tables and the three rows of `global`, for a new file.
  void CreateSchema();
  // Reads the schema and makes what is missing of it: the tables, the three rows of `global`.
  // kNew when the file had neither table (a new file, or a first start that was cut short).
  enum class FileState { kNew, kRepaired, kIntact };
  FileState CheckSchema();

  // The system records. A row that is missing is added by a write; reading one fails. COMMON is laid
  // over the caller's record, so a short or NULL value keeps the values it lacks.
  void WriteCommon(const CommonRecord& record);
  void ReadCommon(CommonRecord& record);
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
  // Replaces the comment of a stored header; nothing when the entry is missing or damaged.
  void UpdateHeader(int32_t number, std::string_view comment_cp932);
  // The entry's header into `record`, which a missing or damaged header leaves untouched.
  SlotState TryReadHeader(int32_t number, SaveData2& record);
  void ReadHeader(int32_t number, SaveData2& record);  // throws for a missing entry or a damaged header
  // Writes only NULL into the entry's backlog column: the backlog is not saved (a loaded slot starts
  // with an empty backlog) and nothing reads the column, which stays so that the file keeps its schema.
  void WriteBacklog(int32_t number);
  void WriteVariables(int32_t number, const TextScript::VariableTable& table);
  void ReadVariables(int32_t number, TextScript::VariableTable& table);

 private:
  class Statement;
  enum class Work { kRead, kWrite };

  void WriteGlobal(const char16_t* update_sql, const char16_t* name, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> ReadGlobal(const char16_t* select_sql, const char16_t* name);
  // Runs one statement with an integer or a text in parameter 1; true when it gave a row.
  bool EntryRowExists(const char16_t* sql, int32_t number);
  bool NamedRowExists(const char16_t* sql, const char16_t* name);
  void RequireWriting() const;
  // Records and throws a failure: the sentence for what failed, then SQLite's text.
  [[noreturn]] void Fail(Work work);
  [[noreturn]] void FailWith(std::u16string message);

  std::u16string m_folder;
  BusyLimit m_busyLimit = kDefaultBusyLimit;
  std::u16string m_lastError;
  std::u16string m_abandonCause;  // the failed change that abandoned the transaction, if one did
  uint32_t m_nNesting = 0;
  SaveAccess m_access = SaveAccess::kRead;
  bool m_bAbandoned = false;
  SQLite3* m_pDB = nullptr;
};

// The process-wide save file.
extern SaveDatabase g_SaveDatabase;

// Begin on construction, End on destruction. Only Commit commits, and it throws when the
// transaction is lost (see SaveDatabase::End). A writing scope left without Commit abandons the
// transaction (left by an error; otherwise also a fault, asserted); a reading scope just ends.
class SaveDatabaseScope {
 public:
  explicit SaveDatabaseScope(SaveAccess access, SaveDatabase& database = g_SaveDatabase);
  ~SaveDatabaseScope();
  SaveDatabaseScope(const SaveDatabaseScope&) = delete;
  SaveDatabaseScope& operator=(const SaveDatabaseScope&) = delete;

  void Commit();

 private:
  SaveDatabase& m_database;
  SaveAccess m_access;
  int m_exceptionsAtStart;
  bool m_ended = false;
};
