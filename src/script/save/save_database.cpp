/*
 * Keeps the save file's SQLite connection and transaction, and reads and writes its records. Begin
 * opens the file and starts a transaction only on the outermost level, and End closes it;
 * m_nNesting counts the levels in between. Each operation prepares a Statement that reports any
 * failure through Fail or FailWith. These record the message in m_lastError, mark a failed write
 * as abandoning the transaction, and raise the error object. SaveDatabaseScope pairs Begin and
 * End, and only its Commit stores anything. The bytes of each record come from the Encode and
 * Decode functions of the save records.
 */
#include "script/save/save_database.h"

#include <climits>
#include <exception>
#include <utility>

#include "lib/counted_ptr.h"
#include "lib/error.h"
#include "lib/file_util.h"
#include "lib/wide_format.h"
#include "textscript/variables.h"

// The instance a SaveDatabaseScope uses when no database is passed.
SaveDatabase g_SaveDatabase;

namespace {

constexpr const char16_t* kErrorSource = u"script/scr_gui";

// What the player reads: "save.dat" and what failed, then SQLite's text on the next line.
constexpr const char16_t* kCannotOpen = u"セーブファイル「save.dat」を開けませんでした。";
constexpr const char16_t* kFileBusy =
    u"セーブファイル「save.dat」がほかのプログラムに使われているため、読み書きできませんでした。";
constexpr const char16_t* kNotDatabase = u"「save.dat」がセーブファイルではないか、壊れています。";
constexpr const char16_t* kCannotRead = u"セーブファイル「save.dat」を読み込めませんでした。";
constexpr const char16_t* kCannotWrite = u"セーブファイル「save.dat」に書き込めませんでした。";
// FormatToString fills %s with the record's name and %d with the entry number.
constexpr const char16_t* kRecordMissing = u"セーブファイル「save.dat」に %s の記録がありません。";
constexpr const char16_t* kSlotMissing = u"セーブファイル「save.dat」に %d 番のデータがありません。";
constexpr const char16_t* kSlotDamaged = u"セーブファイル「save.dat」の %d 番のデータが壊れています。";
// The check before play says it shorter; the box adds the file's full path.
constexpr const char16_t* kCheckCannotWrite = u"セーブファイルに書き込めません。";
constexpr const char16_t* kCheckDamaged = u"セーブファイルが壊れています。";
constexpr const char16_t* kAbandoned =
    u"セーブファイル「save.dat」への書き込みは、途中で失敗したため取り消されました。";

constexpr const char16_t* kCreateGlobal =
    u"CREATE TABLE global (id INTEGER PRIMARY KEY, name TEXT, value_text TEXT, value_bin BLOB);";
// `number` has no UNIQUE constraint, so every lookup uses the first row that matches; WriteHeader
// checks for a row before it inserts one.
constexpr const char16_t* kCreateEntry =
    u"CREATE TABLE entry (id INTEGER PRIMARY KEY, number INTEGER, header BLOB, backlog BLOB, value_data BLOB);";
// The rows of `global`, each found by its name, that CreateSchema inserts and CheckSchema
// restores.
constexpr const char16_t* kGlobalNames[] = {u"SCENE", u"ALBUM", u"COMMON"};

constexpr const char16_t* kSelectHeader = u"SELECT header FROM entry WHERE number=?;";
constexpr const char16_t* kSelectNumber = u"SELECT number FROM entry WHERE number=?;";
constexpr const char16_t* kUpdateHeader = u"UPDATE entry SET header=? WHERE number=?;";

// Joins the sentence and SQLite's text with a newline; an empty detail gives the sentence alone.
std::u16string Lines(std::u16string_view sentence, std::u16string_view detail) {
  std::u16string text(sentence);
  if (!detail.empty()) text.append(u"\n").append(detail);
  return text;
}

// The sentence for a failed SQLite call: the file busy or no database whatever the work, else
// what the work was.
const char16_t* SentenceFor(int code, bool writing) {
  // Extended result codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT, 517 = 5 | 2
  // << 8, is matched as SQLITE_BUSY, 5.
  switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kFileBusy;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return kNotDatabase;
    default:
      return writing ? kCannotWrite : kCannotRead;
  }
}

}  // namespace

// One statement of an operation: prepared on construction (a failure throws the database error),
// released at the end of the operation.
class SaveDatabase::Statement {
 public:
  Statement(SaveDatabase& database, const char16_t* sql, Work work) : m_database(database), m_work(work) {
    // A closed database asserts, then FailWith throws, so CreateStatement never runs on a null
    // connection.
    if (!database.IsOpen()) {
      TOVI_ASSERT(database.IsOpen());
      database.FailWith(kCannotOpen);
    }
    // A writing statement inside a reading transaction only asserts; it is still prepared.
    if (work == Work::kWrite) database.RequireWriting();
    // A failed prepare goes through Fail, so under write work it also abandons the transaction;
    // m_pStatement then stays null.
    if (database.m_pDB->CreateStatement(&m_pStatement, sql) != SQLITE_OK) Fail();
  }
  // Operations written on one line use a temporary Statement, which is released at the end of its
  // full expression, before the next statement is prepared.
  ~Statement() {
    if (m_pStatement != nullptr) m_pStatement->Release();
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Bindings are made after a reset, and cleared after each step.
  Statement& Reset() {
    // Bindings are not cleared here: Query and Change clear them after each step, so each Reset
    // must be followed by fresh binds.
    m_pStatement->Reset();
    return *this;
  }
  Statement& BindInt(int index, int32_t value) {
    Check(m_pStatement->BindInt(index, value));
    return *this;
  }
  Statement& BindBlob(int index, const std::vector<uint8_t>& bytes) {
    // The check comes before the int cast, which would wrap for a vector over INT_MAX bytes. Under
    // write work it abandons the transaction and fails with the text of SQLITE_TOOBIG.
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {  // blobs are bound with an int length
      Abandon();
      m_database.FailWith(Lines(kCannotWrite, SQLite3::ResultText(SQLITE_TOOBIG)));
    }
    Check(m_pStatement->BindBlob(index, bytes.data(), static_cast<int>(bytes.size())));
    return *this;
  }
  Statement& BindText(int index, const char16_t* text) {
    Check(m_pStatement->BindText(index, text));
    return *this;
  }

  // One step of a query: true for a row, false at the end; anything else fails.
  bool Query() {
    int result = m_pStatement->Step();
    // Bindings are cleared whether or not a row came back, so a loop must bind again after each
    // Reset, as FindQuickSave does.
    m_pStatement->ClearBindings();
    if (result == SQLITE_ROW) return true;
    if (result != SQLITE_DONE) Fail();
    return false;
  }
  // The step of a change: anything but its completion fails.
  void Change() {
    int result = m_pStatement->Step();
    m_pStatement->ClearBindings();
    // A change that returns SQLITE_ROW also fails here.
    if (result != SQLITE_DONE) Fail();
  }

  // The blob of the current row's column; null with 0 bytes for NULL.
  const uint8_t* Blob(int column) { return static_cast<const uint8_t*>(m_pStatement->ColumnBlob(column)); }
  size_t BlobSize(int column) { return static_cast<size_t>(m_pStatement->ColumnBytes(column)); }
  std::vector<uint8_t> BlobCopy(int column) {
    const uint8_t* bytes = Blob(column);
    // A NULL column and a zero-length blob both give an empty vector.
    return bytes == nullptr ? std::vector<uint8_t>{} : std::vector<uint8_t>(bytes, bytes + BlobSize(column));
  }

 private:
  void Check(int result) {
    if (result != SQLITE_OK) Fail();
  }
  // A change that failed may have done part of its work: the transaction cannot be committed.
  void Abandon() {
    // A failed read leaves the transaction committable; only write work marks it abandoned.
    if (m_work == Work::kWrite) m_database.m_bAbandoned = true;
  }
  [[noreturn]] void Fail() {
    Abandon();
    m_database.Fail(m_work);
  }

  // A Statement must not outlive the database it reports failures to.
  SaveDatabase& m_database;
  Work m_work;
  SQLite3Statement* m_pStatement = nullptr;
};

// ---- File and transaction ----

SaveDatabase::~SaveDatabase() {
  if (m_pDB != nullptr) {
    // A connection still open at destruction has its transaction rolled back, never committed.
    m_pDB->EndTransaction(false);
    m_pDB->Release();
  }
}

void SaveDatabase::Reset() {
  if (m_pDB != nullptr) {
    // Rolls back before closing, so nothing half-written reaches the file.
    if (m_pDB->InTransaction()) m_pDB->EndTransaction(false);
    m_pDB->Release();
    m_pDB = nullptr;
  }
  m_folder.clear();
  m_busyLimit = kDefaultBusyLimit;
  m_lastError.clear();
  m_abandonCause.clear();
  m_nNesting = 0;
  m_access = SaveAccess::kRead;
  m_bAbandoned = false;
}

bool SaveDatabase::IsFresh() const {
  // BusyLimit is compared field by field, timeout and retries.
  return m_pDB == nullptr && m_folder.empty() && m_busyLimit.timeoutMs == kDefaultBusyLimit.timeoutMs &&
         m_busyLimit.retries == kDefaultBusyLimit.retries && m_lastError.empty() && m_abandonCause.empty() &&
         m_nNesting == 0 && m_access == SaveAccess::kRead && !m_bAbandoned;
}

void SaveDatabase::SetFolder(std::u16string_view folder) { m_folder = folder; }

std::u16string SaveDatabase::FilePath() const {
  std::u16string path = m_folder;
  // A folder "saves" gives "saves/save.dat"; an empty folder gives "save.dat" alone, relative to
  // the working directory.
  if (!path.empty() && path.back() != u'/') path += u'/';
  return path + kSaveFileName;
}

std::optional<SaveFileFault> SaveDatabase::CheckFileBeforePlay() const {
  const std::u16string path = FilePath();
  // A missing file returns before any opening, so the check never creates it.
  if (!FileExists(path.c_str())) return std::nullopt;
  // Uses a connection of its own, apart from m_pDB and without the busy limit, and releases it
  // before returning.
  counted_ptr<SQLite3> db(new SQLite3);
  int result = db->Open(path.c_str());
  if (result == SQLITE_OK) {
    result = db->BeginTransaction(SQLite3::kWrite);
    // A file that the process may only read opens read-only: the transaction begins all the same.
    if (result == SQLITE_OK && sqlite3_db_readonly(db->Handle(), "main") == 1) result = SQLITE_READONLY;
    // Rolls back whatever began, so the file is left unchanged.
    if (db->InTransaction()) db->EndTransaction(false);
  }
  // The message is copied while the connection still exists.
  std::u16string reason = result == SQLITE_OK ? std::u16string() : std::u16string(db->ErrorMessage());
  // The begin itself succeeded, so the connection's own message says nothing of read-only; the
  // result's text is used instead.
  if (result == SQLITE_READONLY) reason = SQLite3::ResultText(SQLITE_READONLY);
  db.reset();
  if (result == SQLITE_OK) return std::nullopt;
  // Any other primary code, such as SQLITE_CANTOPEN or SQLITE_READONLY, keeps kCheckCannotWrite.
  const int code = result & 0xFF;
  const char16_t* sentence = kCheckCannotWrite;
  if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
    sentence = kCheckDamaged;
  } else if (code == SQLITE_BUSY || code == SQLITE_LOCKED) {
    sentence = kFileBusy;
  }
  return SaveFileFault{sentence, std::move(reason)};
}

void SaveDatabase::Begin(SaveAccess access) {
  // Only the first level opens. Begin(kWrite) then Begin(kRead) reaches level 2 with m_access
  // still kWrite.
  if (++m_nNesting != 1) {
    TOVI_ASSERT(access == SaveAccess::kRead || m_access == SaveAccess::kWrite);
    return;
  }
  m_access = access;
  // The abandonment state is cleared for each new outermost transaction.
  m_bAbandoned = false;
  m_abandonCause.clear();
  counted_ptr<SQLite3> db(new SQLite3);
  // The busy limit is set before Open, so it also covers this opening.
  db->SetBusyLimit(m_busyLimit);
  std::u16string path = FilePath();
  int result = db->Open(path.c_str());
  if (result != SQLITE_OK) {
    // Released before throwing: m_pDB stays null, and no End is owed for a failed Begin.
    db.reset();
    m_nNesting = 0;  // nothing is open: the next Begin tries again
    FailWith(Lines(kCannotOpen, SQLite3::ResultText(result)));
  }
  result = db->BeginTransaction(access == SaveAccess::kWrite ? SQLite3::kWrite : SQLite3::kRead);
  if (result != SQLITE_OK) {
    // Built before the connection is released, since ErrorMessage reads from the connection.
    std::u16string message = Lines(SentenceFor(result, access == SaveAccess::kWrite), db->ErrorMessage());
    db.reset();
    m_nNesting = 0;
    FailWith(std::move(message));
  }
  // m_pDB is set only after both the opening and the begin have succeeded, so IsOpen is true only
  // for a running transaction.
  m_pDB = db.release();
}

bool SaveDatabase::End(Ending ending) {
  // An End without a Begin changes nothing.
  if (m_nNesting == 0) {
    TOVI_ASSERT(m_nNesting != 0);
    return false;
  }
  if (ending == Ending::kAbandon) m_bAbandoned = true;
  // An abandonment at any level loses the whole transaction. For example, an inner End(kAbandon)
  // then an outer End(kCommit) rolls back and returns false.
  bool kept = !m_bAbandoned;
  if (--m_nNesting == 0) {
    // Only the outermost level commits; an inner kCommit just lowers the count and returns whether
    // the transaction is still kept.
    if (ending == Ending::kCommit && kept) {
      int result = m_pDB->EndTransaction(true);
      if (result != SQLITE_OK) {
        m_lastError = Lines(SentenceFor(result, true), m_pDB->ErrorMessage());
        kept = false;
      }
    }
    if (m_pDB->InTransaction()) m_pDB->EndTransaction(false);  // left, abandoned, or the commit failed
    m_pDB->Release();  // closes the file
    m_pDB = nullptr;
  }
  // m_bAbandoned stays set until the next outermost Begin, so each End after an abandonment, at
  // any level, rewrites m_lastError.
  if (m_bAbandoned) m_lastError = Lines(kAbandoned, m_abandonCause);
  return kept;
}

// The message goes in as a %s argument, so a '%' in SQLite's text is not read as a format.
void SaveDatabase::RaiseLastError() const { RaiseError(kErrorSource, __LINE__, 0, u"%s", m_lastError.c_str()); }

// Only asserts; nothing is thrown when a reading transaction writes.
void SaveDatabase::RequireWriting() const { TOVI_ASSERT(m_access == SaveAccess::kWrite); }

void SaveDatabase::Fail(Work work) {
  // Uses the connection's last error. Only the first failed write of the transaction is kept as
  // m_abandonCause.
  std::u16string message = Lines(SentenceFor(m_pDB->ErrorCode(), work == Work::kWrite), m_pDB->ErrorMessage());
  if (work == Work::kWrite && m_abandonCause.empty()) m_abandonCause = message;
  FailWith(std::move(message));
}

void SaveDatabase::FailWith(std::u16string message) {
  // Stored before raising, so that End and a later RaiseLastError report the same text.
  m_lastError = std::move(message);
  RaiseLastError();
}

SaveDatabaseScope::SaveDatabaseScope(SaveAccess access, SaveDatabase& database)
    : m_database(database), m_access(access), m_exceptionsAtStart(std::uncaught_exceptions()) {
  m_database.Begin(access);
}

SaveDatabaseScope::~SaveDatabaseScope() {
  if (m_ended) return;
  if (m_access == SaveAccess::kRead) {
    m_database.End(SaveDatabase::Ending::kLeave);
    return;
  }
  // A writing scope commits explicitly; one that did not was left by an error (or is a fault).
  bool left_by_error = std::uncaught_exceptions() > m_exceptionsAtStart;
  TOVI_ASSERT(left_by_error);
  m_database.End(SaveDatabase::Ending::kAbandon);
}

void SaveDatabaseScope::Commit() {
  TOVI_ASSERT(!m_ended);
  if (m_ended) return;
  // Marked ended before End, so the destructor does nothing even when RaiseLastError throws out of
  // Commit.
  m_ended = true;
  if (!m_database.End(SaveDatabase::Ending::kCommit)) m_database.RaiseLastError();
}

// ---- Schema and system records ----

void SaveDatabase::CreateSchema() {
  // Both CREATE statements run, then one prepared INSERT is reused for every name, bound again
  // after each Reset.
  for (const char16_t* sql : {kCreateGlobal, kCreateEntry}) Statement(*this, sql, Work::kWrite).Change();
  Statement insert(*this, u"INSERT INTO global(name) VALUES(?);", Work::kWrite);
  for (const char16_t* name : kGlobalNames) insert.Reset().BindText(1, name).Change();
}

SaveDatabase::FileState SaveDatabase::CheckSchema() {
  // May create tables and rows, so it needs a writing transaction.
  RequireWriting();
  constexpr const char16_t* kSelectTable = u"SELECT name FROM sqlite_master WHERE type='table' AND name=?;";
  bool has_global = NamedRowExists(kSelectTable, u"global");
  bool has_entry = NamedRowExists(kSelectTable, u"entry");
  // With neither table, the full schema with its rows is made. With one table missing, only that
  // table is made, and a recreated `global` gets its rows from the loop below.
  if (!has_global && !has_entry) {
    CreateSchema();
    return FileState::kNew;
  }
  FileState state = FileState::kIntact;
  if (!has_global) {
    Statement(*this, kCreateGlobal, Work::kWrite).Change();
    state = FileState::kRepaired;
  }
  if (!has_entry) {
    Statement(*this, kCreateEntry, Work::kWrite).Change();
    state = FileState::kRepaired;
  }
  for (const char16_t* name : kGlobalNames) {
    if (NamedRowExists(u"SELECT id FROM global WHERE name=?;", name)) continue;
    Statement(*this, u"INSERT INTO global(name) VALUES(?);", Work::kWrite).Reset().BindText(1, name).Change();
    state = FileState::kRepaired;
  }
  return state;
}

void SaveDatabase::WriteGlobal(const char16_t* update_sql, const char16_t* name, const std::vector<uint8_t>& bytes) {
  Statement(*this, update_sql, Work::kWrite).Reset().BindBlob(1, bytes).Change();
  // Changes counts the rows of the last finished statement, the UPDATE just run, so 0 means no row
  // has that name.
  if (m_pDB->Changes() != 0) return;
  // The row is missing: an UPDATE alone would store nothing.
  Statement(*this, u"INSERT INTO global(name,value_bin) VALUES(?,?);", Work::kWrite)
      .Reset()
      .BindText(1, name)
      .BindBlob(2, bytes)
      .Change();
}

std::vector<uint8_t> SaveDatabase::ReadGlobal(const char16_t* select_sql, const char16_t* name) {
  Statement select(*this, select_sql, Work::kRead);
  // No row fails with kRecordMissing naming the record; a row whose value is NULL reads as an
  // empty vector.
  if (!select.Query()) FailWith(FormatToString(kRecordMissing, name));
  return select.BlobCopy(0);
}

void SaveDatabase::WriteCommon(const CommonRecord& record) {
  WriteGlobal(u"UPDATE global SET value_bin=? WHERE name='COMMON';", u"COMMON", EncodeCommonRecord(record));
}

void SaveDatabase::ReadCommon(CommonRecord& record) {
  std::vector<uint8_t> bytes = ReadGlobal(u"SELECT value_bin FROM global WHERE name='COMMON';", u"COMMON");
  // An empty vector may give a null data pointer; DecodeCommonRecord then keeps the whole caller's
  // record.
  DecodeCommonRecord(bytes.data(), bytes.size(), record);
}

void SaveDatabase::WriteScene(const std::vector<uint8_t>& bytes) {
  WriteGlobal(u"UPDATE global SET value_bin=? WHERE name='SCENE';", u"SCENE", bytes);
}

std::vector<uint8_t> SaveDatabase::ReadScene() {
  std::vector<uint8_t> bytes = ReadGlobal(u"SELECT value_bin FROM global WHERE name='SCENE';", u"SCENE");
  // {0} is EncodeNameList's encoding of an empty list: only the closing zero.
  return bytes.empty() ? std::vector<uint8_t>{0} : bytes;
}

void SaveDatabase::WriteAlbum(const std::vector<uint8_t>& bytes) {
  WriteGlobal(u"UPDATE global SET value_bin=? WHERE name='ALBUM';", u"ALBUM", bytes);
}

std::vector<uint8_t> SaveDatabase::ReadAlbum() {
  std::vector<uint8_t> bytes = ReadGlobal(u"SELECT value_bin FROM global WHERE name='ALBUM';", u"ALBUM");
  return bytes.empty() ? std::vector<uint8_t>{0} : bytes;
}

// ---- Entries ----

bool SaveDatabase::EntryRowExists(const char16_t* sql, int32_t number) {
  // True when the first step yields a row.
  return Statement(*this, sql, Work::kRead).Reset().BindInt(1, number).Query();
}

bool SaveDatabase::NamedRowExists(const char16_t* sql, const char16_t* name) {
  return Statement(*this, sql, Work::kRead).Reset().BindText(1, name).Query();
}

bool SaveDatabase::EntryExists(int32_t number) { return EntryRowExists(kSelectNumber, number); }

void SaveDatabase::DeleteEntry(int32_t number) {
  Statement(*this, u"DELETE FROM entry WHERE number=?;", Work::kWrite).Reset().BindInt(1, number).Change();
}

void SaveDatabase::RenumberEntry(int32_t from, int32_t to) {
  RequireWriting();
  if (!EntryRowExists(kSelectNumber, from)) return;
  Statement(*this, u"UPDATE entry SET number=? WHERE number=?;", Work::kWrite)
      .Reset()
      .BindInt(1, to)
      .BindInt(2, from)
      .Change();
}

int32_t SaveDatabase::FindQuickSave() {
  // One statement, prepared once, is reset and bound for each number. With only entries 93 and 95
  // present, this returns 92.
  Statement select(*this, kSelectHeader, Work::kRead);
  for (int32_t number = kFirstQuickSaveEntry; number <= kLastQuickSaveEntry; ++number) {
    if (select.Reset().BindInt(1, number).Query()) return number - 1;
  }
  return -1;
}

void SaveDatabase::WriteHeader(int32_t number, const SaveData2& record) {
  std::vector<uint8_t> bytes = EncodeSaveData2(record);
  // A new row gets only its number and header; backlog and value_data stay NULL until written.
  if (EntryRowExists(kSelectHeader, number)) {
    Statement(*this, kUpdateHeader, Work::kWrite).Reset().BindBlob(1, bytes).BindInt(2, number).Change();
  } else {
    Statement(*this, u"INSERT INTO entry(number,header) VALUES(?,?);", Work::kWrite)
        .Reset()
        .BindInt(1, number)
        .BindBlob(2, bytes)
        .Change();
  }
}

void SaveDatabase::UpdateHeader(int32_t number, std::string_view comment_cp932) {
  RequireWriting();
  SaveData2 record;
  SlotState state = TryReadHeader(number, record);
  // A damaged header reports an assertion failure and is left as it is.
  if (state == SlotState::kDamaged) AssertFailed("size == sizeof(SAVEDATA2)", SourceFileName(__FILE__), __LINE__);
  if (state != SlotState::kStored) return;  // a damaged header is left as it is
  // SetSaveComment cuts the comment to the field without splitting a two-byte character.
  SetSaveComment(record, comment_cp932);
  std::vector<uint8_t> bytes = EncodeSaveData2(record);
  Statement(*this, kUpdateHeader, Work::kWrite).Reset().BindBlob(1, bytes).BindInt(2, number).Change();
}

SlotState SaveDatabase::TryReadHeader(int32_t number, SaveData2& record) {
  Statement select(*this, kSelectHeader, Work::kRead);
  if (!select.Reset().BindInt(1, number).Query()) return SlotState::kEmpty;
  // DecodeSaveData2 needs exactly kSaveData2Size bytes and writes nothing into `record` otherwise;
  // a NULL header counts as damaged.
  return DecodeSaveData2(select.Blob(0), select.BlobSize(0), record) ? SlotState::kStored : SlotState::kDamaged;
}

void SaveDatabase::ReadHeader(int32_t number, SaveData2& record) {
  // FailWith never returns, so neither failing case falls through.
  switch (TryReadHeader(number, record)) {
    case SlotState::kEmpty:
      FailWith(FormatToString(kSlotMissing, number));
    case SlotState::kDamaged:
      FailWith(FormatToString(kSlotDamaged, number));
    case SlotState::kStored:
      break;
  }
}

void SaveDatabase::WriteBacklog(int32_t number) {
  // Parameter 1, the backlog, is left unbound: NULL.
  Statement(*this, u"UPDATE entry SET backlog=? WHERE number=?;", Work::kWrite).Reset().BindInt(2, number).Change();
}

void SaveDatabase::WriteVariables(int32_t number, const TextScript::VariableTable& table) {
  std::vector<uint8_t> bytes = EncodeVariables(table);
  // With no row of that number the UPDATE changes nothing and raises no error, so WriteHeader must
  // first create the row.
  Statement(*this, u"UPDATE entry SET value_data=? WHERE number=?;", Work::kWrite)
      .Reset()
      .BindBlob(1, bytes)
      .BindInt(2, number)
      .Change();
}

void SaveDatabase::ReadVariables(int32_t number, TextScript::VariableTable& table) {
  Statement select(*this, u"SELECT value_data FROM entry WHERE number=?;", Work::kRead);
  // A NULL value_data gives a null pointer and 0 bytes, which DecodeVariables reads as no
  // variables.
  if (!select.Reset().BindInt(1, number).Query()) FailWith(FormatToString(kSlotMissing, number));
  DecodeVariables(select.Blob(0), select.BlobSize(0), table);
}
