#include "script/save/save_database.h"

#include <climits>
#include <exception>

#include "lib/error.h"
#include "lib/sqlite/sqlite.h"
#include "textscript/variables.h"

SaveDatabase g_SaveDatabase;

namespace {

constexpr const char16_t* kErrorSource = u"script/scr_gui";
constexpr const char16_t* kCannotOpen = u"セーブファイルを開けません\n";

constexpr const char16_t* kSelectHeader = u"SELECT header FROM entry WHERE number=?;";
constexpr const char16_t* kSelectNumber = u"SELECT number FROM entry WHERE number=?;";
constexpr const char16_t* kUpdateHeader = u"UPDATE entry SET header=? WHERE number=?;";

}  // namespace

// One statement of an operation: prepared on construction (a failure throws the database error),
// released at the end of the operation.
class SaveDatabase::Statement {
 public:
  Statement(SaveDatabase& database, const char16_t* sql) : m_database(database) {
    if (!database.IsOpen()) {
      TOVI_ASSERT(database.IsOpen());
      RaiseError(kErrorSource, __LINE__, 0, kCannotOpen);
    }
    if (database.m_pDB->CreateStatement(&m_pStatement, sql) != SQLITE_OK) database.Fail();
  }
  ~Statement() {
    if (m_pStatement != nullptr) m_pStatement->Release();
  }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  // Bindings are made after a reset, and cleared after each step.
  Statement& Reset() {
    m_pStatement->Reset();
    return *this;
  }
  Statement& BindInt(int index, int32_t value) {
    Check(m_pStatement->BindInt(index, value));
    return *this;
  }
  Statement& BindBlob(int index, const std::vector<uint8_t>& bytes) {
    if (bytes.size() > static_cast<size_t>(INT_MAX)) {  // blobs are bound with an int length
      m_database.m_lastError = u"string or blob too big";
      m_database.RaiseLastError();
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
    m_pStatement->ClearBindings();
    if (result == SQLITE_ROW) return true;
    if (result != SQLITE_DONE) m_database.Fail();
    return false;
  }
  // The step of a change: anything but its completion fails.
  void Change() {
    if (Query()) m_database.Fail();
  }
  // Query, where the row must be there.
  void QueryRow() {
    if (!Query()) m_database.Fail();
  }

  // The blob of the current row's column; null with 0 bytes for NULL.
  const uint8_t* Blob(int column) { return static_cast<const uint8_t*>(m_pStatement->ColumnBlob(column)); }
  size_t BlobSize(int column) { return static_cast<size_t>(m_pStatement->ColumnBytes(column)); }
  std::vector<uint8_t> BlobCopy(int column) {
    const uint8_t* bytes = Blob(column);
    return bytes == nullptr ? std::vector<uint8_t>{} : std::vector<uint8_t>(bytes, bytes + BlobSize(column));
  }

 private:
  void Check(int result) {
    if (result != SQLITE_OK) m_database.Fail();
  }

  SaveDatabase& m_database;
  SQLite3Statement* m_pStatement = nullptr;
};

// ---- File and transaction ----

SaveDatabase::~SaveDatabase() {
  if (m_pDB != nullptr) {
    m_pDB->EndTransaction(false);
    m_pDB->Release();
  }
}

void SaveDatabase::SetFolder(std::u16string_view folder) { m_folder = folder; }

std::u16string SaveDatabase::FilePath() const {
  std::u16string path = m_folder;
  if (!path.empty() && path.back() != u'/') path += u'/';
  return path + kSaveFileName;
}

void SaveDatabase::Begin() {
  if (++m_nNesting != 1) return;
  m_bAbandoned = false;
  auto* db = new SQLite3;
  std::u16string path = FilePath();
  if (db->Open(path.c_str()) != SQLITE_OK) {
    db->Release();
    m_nNesting = 0;  // nothing is open: the next Begin tries again
    RaiseError(kErrorSource, __LINE__, 0, kCannotOpen);
  }
  m_pDB = db;
  if (m_pDB->BeginTransaction(SQLite3::kWrite) != SQLITE_OK) {
    m_lastError = m_pDB->ErrorMessage();
    m_pDB->Release();
    m_pDB = nullptr;
    m_nNesting = 0;
    RaiseLastError();
  }
}

bool SaveDatabase::End(Ending ending) {
  if (m_nNesting == 0) {
    TOVI_ASSERT(m_nNesting != 0);
    return false;
  }
  if (ending == Ending::kAbandon) m_bAbandoned = true;
  if (--m_nNesting != 0) return true;

  bool ok = true;
  if (m_bAbandoned) {
    m_pDB->EndTransaction(false);
  } else if (m_pDB->EndTransaction(true) != SQLITE_OK) {
    m_lastError = m_pDB->ErrorMessage();
    m_pDB->EndTransaction(false);
    ok = false;
  }
  m_pDB->Release();  // closes the file
  m_pDB = nullptr;
  return ok;
}

void SaveDatabase::RaiseLastError() const { RaiseError(kErrorSource, __LINE__, 0, u"%s", m_lastError.c_str()); }

void SaveDatabase::Fail() {
  m_lastError = m_pDB->ErrorMessage();
  RaiseLastError();
}

SaveDatabaseScope::SaveDatabaseScope(SaveDatabase& database)
    : m_database(database), m_exceptionsAtStart(std::uncaught_exceptions()) {
  m_database.Begin();
}

SaveDatabaseScope::~SaveDatabaseScope() {
  if (m_ended) return;
  bool unwinding = std::uncaught_exceptions() > m_exceptionsAtStart;
  m_database.End(unwinding ? SaveDatabase::Ending::kAbandon : SaveDatabase::Ending::kCommit);
}

void SaveDatabaseScope::Commit() {
  m_ended = true;
  if (!m_database.End(SaveDatabase::Ending::kCommit)) m_database.RaiseLastError();
}

// ---- Schema and system records ----

void SaveDatabase::CreateSchema() {
  for (const char16_t* sql : {u"CREATE TABLE global (id INTEGER PRIMARY KEY, name TEXT, value_text TEXT, value_bin BLOB);",
                              u"CREATE TABLE entry (id INTEGER PRIMARY KEY, number INTEGER, header BLOB, backlog BLOB, "
                              u"value_data BLOB);"}) {
    Statement(*this, sql).Change();
  }
  Statement insert(*this, u"INSERT INTO global(name) VALUES(?);");
  for (const char16_t* name : {u"SCENE", u"ALBUM", u"COMMON"}) insert.Reset().BindText(1, name).Change();
}

void SaveDatabase::WriteGlobal(const char16_t* sql, const std::vector<uint8_t>& bytes) {
  Statement(*this, sql).Reset().BindBlob(1, bytes).Change();
}

std::vector<uint8_t> SaveDatabase::ReadGlobal(const char16_t* sql) {
  Statement select(*this, sql);
  select.QueryRow();
  return select.BlobCopy(0);
}

void SaveDatabase::WriteCommon(const CommonRecord& record) {
  WriteGlobal(u"UPDATE global SET value_bin=? WHERE name='COMMON';", EncodeCommonRecord(record));
}

CommonRecord SaveDatabase::ReadCommon() {
  std::vector<uint8_t> bytes = ReadGlobal(u"SELECT value_bin FROM global WHERE name='COMMON';");
  return DecodeCommonRecord(bytes.data(), bytes.size());
}

void SaveDatabase::WriteScene(const std::vector<uint8_t>& bytes) {
  WriteGlobal(u"UPDATE global SET value_bin=? WHERE name='SCENE';", bytes);
}

std::vector<uint8_t> SaveDatabase::ReadScene() {
  std::vector<uint8_t> bytes = ReadGlobal(u"SELECT value_bin FROM global WHERE name='SCENE';");
  return bytes.empty() ? std::vector<uint8_t>{0} : bytes;
}

void SaveDatabase::WriteAlbum(const std::vector<uint8_t>& bytes) {
  WriteGlobal(u"UPDATE global SET value_bin=? WHERE name='ALBUM';", bytes);
}

std::vector<uint8_t> SaveDatabase::ReadAlbum() {
  std::vector<uint8_t> bytes = ReadGlobal(u"SELECT value_bin FROM global WHERE name='ALBUM';");
  return bytes.empty() ? std::vector<uint8_t>{0} : bytes;
}

// ---- Entries ----

bool SaveDatabase::EntryRowExists(const char16_t* sql, int32_t number) {
  return Statement(*this, sql).Reset().BindInt(1, number).Query();
}

bool SaveDatabase::EntryExists(int32_t number) { return EntryRowExists(kSelectNumber, number); }

void SaveDatabase::DeleteEntry(int32_t number) {
  Statement(*this, u"DELETE FROM entry WHERE number=?;").Reset().BindInt(1, number).Change();
}

void SaveDatabase::RenumberEntry(int32_t from, int32_t to) {
  if (!EntryRowExists(kSelectNumber, from)) return;
  Statement(*this, u"UPDATE entry SET number=? WHERE number=?;").Reset().BindInt(1, to).BindInt(2, from).Change();
}

int32_t SaveDatabase::FindQuickSave() {
  Statement select(*this, kSelectHeader);
  for (int32_t number = kFirstQuickSaveEntry; number <= kLastQuickSaveEntry; ++number) {
    if (select.Reset().BindInt(1, number).Query()) return number - 1;
  }
  return -1;
}

void SaveDatabase::WriteHeader(int32_t number, const SaveData2& record) {
  std::vector<uint8_t> bytes = EncodeSaveData2(record);
  if (EntryRowExists(kSelectHeader, number)) {
    Statement(*this, kUpdateHeader).Reset().BindBlob(1, bytes).BindInt(2, number).Change();
  } else {
    Statement(*this, u"INSERT INTO entry(number,header) VALUES(?,?);").Reset().BindInt(1, number).BindBlob(2, bytes).Change();
  }
}

void SaveDatabase::UpdateHeader(int32_t number, std::string_view comment_cp932) {
  SaveData2 record;
  {
    Statement select(*this, kSelectHeader);
    if (!select.Reset().BindInt(1, number).Query()) return;
    size_t size = select.BlobSize(0);
    if (size != kSaveData2Size) {
      AssertFailed("size == sizeof(SAVEDATA2)", SourceFileName(__FILE__), __LINE__);
      return;  // a damaged header is left as it is
    }
    DecodeSaveData2(select.Blob(0), size, record);
  }
  SetSaveComment(record, comment_cp932);
  std::vector<uint8_t> bytes = EncodeSaveData2(record);
  Statement(*this, kUpdateHeader).Reset().BindBlob(1, bytes).BindInt(2, number).Change();
}

void SaveDatabase::ReadHeader(int32_t number, SaveData2& record) {
  Statement select(*this, kSelectHeader);
  select.Reset().BindInt(1, number).QueryRow();
  if (!DecodeSaveData2(select.Blob(0), select.BlobSize(0), record)) Fail();
}

void SaveDatabase::WriteBacklog(int32_t number) {
  Statement(*this, u"UPDATE entry SET backlog=? WHERE number=?;").Reset().BindInt(2, number).Change();
}

void SaveDatabase::WriteVariables(int32_t number, const TextScript::VariableTable& table) {
  std::vector<uint8_t> bytes = EncodeVariables(table);
  Statement(*this, u"UPDATE entry SET value_data=? WHERE number=?;").Reset().BindBlob(1, bytes).BindInt(2, number).Change();
}

void SaveDatabase::ReadVariables(int32_t number, TextScript::VariableTable& table) {
  Statement select(*this, u"SELECT value_data FROM entry WHERE number=?;");
  select.Reset().BindInt(1, number).QueryRow();
  DecodeVariables(select.Blob(0), select.BlobSize(0), table);
}
