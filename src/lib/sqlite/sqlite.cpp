/*
 * Implements the SQLite wrapper: SQLite3 owns one sqlite3 connection, and each SQLite3Statement
 * owns a prepared statement and holds a reference on its SQLite3, so that object outlives its
 * statements. Steps and transaction starts and ends go through CallWithinLimit, which repeats a
 * call that gives SQLITE_BUSY under the connection's BusyLimit. Misuse, such as opening an open
 * connection or preparing twice, is reported through AssertFailed under one source name. Both
 * classes answer QueryInterface through AnswerInterface.
 */
#include "lib/sqlite/sqlite.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "lib/error.h"

namespace {

// The assertions of this module report under one source name with fixed lines.
constexpr const char* kAssertSource = "lib\\sqlite";

// Identifiers are compared byte for byte over the whole IID.
bool SameIid(const win::IID& a, const win::IID& b) { return std::memcmp(&a, &b, sizeof(win::IID)) == 0; }

// Answers IUnknown and the object's own identifier, adding a reference.
win::HRESULT AnswerInterface(CComBaseT* self, const win::IID& own, const win::IID& iid, void** out) {
  if (out == nullptr) return win::E_POINTER;
  if (SameIid(iid, IID_IUnknown) || SameIid(iid, own)) {
    *out = static_cast<IUnknown*>(self);
    // The reference added here belongs to the caller, as for any interface handed out through
    // QueryInterface.
    self->AddRef();
    return win::S_OK;
  }
  *out = nullptr;
  return win::E_NOINTERFACE;
}

// Runs `call` once and then while it gives SQLITE_BUSY, at most `retries` more times. SQLite's
// busy timeout waits inside each call; the short sleep keeps a call that is refused at once (as
// when waiting could never end) from spinning.
template <typename Call>
int CallWithinLimit(const BusyLimit& limit, Call call) {
  int result = call();
  // With the default limit of 1000 ms and 2 retries, a file that stays busy gets up to three
  // calls, each waiting about 1 s, plus two 10 ms sleeps.
  for (int retry = 0; result == SQLITE_BUSY && retry < limit.retries; ++retry) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    result = call();
  }
  return result;
}

}  // namespace

// ---- SQLite3 ----

SQLite3::SQLite3() : CComBaseT(nullptr, 1) {}

SQLite3::~SQLite3() { Close(); }

win::HRESULT SQLite3::InnerQueryInterface(const win::IID& iid, void** out) {
  return AnswerInterface(this, IID_SQLite3, iid, out);
}

int SQLite3::Open(const char16_t* path) {
  // An open connection fails the assertion but is then closed and opened again on the new path.
  if (m_pDB != nullptr) AssertFailed("m_pDB == NULL", kAssertSource, 52);
  Close();
  sqlite3* db = nullptr;
  int result = sqlite3_open16(path, &db);
  if (result != SQLITE_OK) {
    // SQLite hands out a connection even when opening fails; it must still be closed.
    sqlite3_close(db);
    return result;
  }
  m_pDB = db;
  // A busy limit set before opening takes effect here.
  sqlite3_busy_timeout(m_pDB, m_busyLimit.timeoutMs);
  return result;
}

void SQLite3::SetBusyLimit(BusyLimit limit) {
  m_busyLimit = limit;
  // A closed connection picks the timeout up at its next Open.
  if (m_pDB != nullptr) sqlite3_busy_timeout(m_pDB, limit.timeoutMs);
}

void SQLite3::Close() {
  if (m_pDB == nullptr) return;
  sqlite3_close(m_pDB);
  m_pDB = nullptr;
}

int SQLite3::ExecWithinLimit(const char* sql) {
  // No callback is given, so any rows the SQL returns are dropped.
  return CallWithinLimit(m_busyLimit, [&] { return sqlite3_exec(m_pDB, sql, nullptr, nullptr, nullptr); });
}

int SQLite3::BeginTransaction(Access access) {
  if (m_pDB == nullptr) {
    AssertFailed("m_pDB != NULL", kAssertSource, 80);
    return SQLITE_MISUSE;
  }
  return ExecWithinLimit(access == kWrite ? "BEGIN IMMEDIATE;" : "BEGIN;");
}

int SQLite3::EndTransaction(bool commit) {
  if (m_pDB == nullptr) {
    AssertFailed("m_pDB != NULL", kAssertSource, 86);
    return SQLITE_MISUSE;
  }
  return ExecWithinLimit(commit ? "COMMIT;" : "ROLLBACK;");
}

// Gives 0 for a closed connection without asking SQLite.
int SQLite3::Changes() const { return m_pDB == nullptr ? 0 : sqlite3_changes(m_pDB); }

// Autocommit off means a BEGIN has run and no COMMIT or ROLLBACK has closed it yet.
bool SQLite3::InTransaction() const { return m_pDB != nullptr && sqlite3_get_autocommit(m_pDB) == 0; }

int SQLite3::CreateStatement(SQLite3Statement** out, const char16_t* sql) {
  *out = nullptr;
  // The statement starts with one reference and adds one on this connection.
  auto* statement = new SQLite3Statement(this);
  int result = statement->Prepare(sql);
  if (result != SQLITE_OK) {
    // Releasing the only reference destroys the statement, which gives back its reference on the
    // connection.
    statement->Release();
    return result;
  }
  *out = statement;
  return result;
}

const char16_t* SQLite3::ErrorMessage() const {
  // SQLite's UTF-16 texts are in the machine's byte order, which is little-endian here.
  return static_cast<const char16_t*>(sqlite3_errmsg16(m_pDB));
}

int SQLite3::ErrorCode() const { return sqlite3_errcode(m_pDB); }

std::u16string SQLite3::ResultText(int code) {
  const char* text = sqlite3_errstr(code);  // ASCII
  // Each ASCII byte widens to one UTF-16 unit.
  return std::u16string(text, text + std::strlen(text));
}

// ---- SQLite3Statement ----

SQLite3Statement::SQLite3Statement(SQLite3* owner) : CComBaseT(nullptr, 1), m_pOwner(owner) {
  // Paired with the Release in the destructor.
  m_pOwner->AddRef();
}

SQLite3Statement::~SQLite3Statement() {
  if (m_pStmt != nullptr) {
    sqlite3_clear_bindings(m_pStmt);
    sqlite3_finalize(m_pStmt);
  }
  m_pOwner->Release();
}

win::HRESULT SQLite3Statement::InnerQueryInterface(const win::IID& iid, void** out) {
  return AnswerInterface(this, IID_SQLite3Statement, iid, out);
}

int SQLite3Statement::Prepare(const char16_t* sql) {
  if (m_pStmt != nullptr) {
    AssertFailed("m_pStmt == NULL", kAssertSource, 169);
    return SQLITE_MISUSE;
  }
  // A statement on a closed connection gives SQLITE_MISUSE and stays unprepared.
  if (!m_pOwner->IsOpen()) return SQLITE_MISUSE;
  // Length -1 reads the SQL up to its terminator; with a null tail pointer, any text after the
  // first statement is ignored.
  return sqlite3_prepare16_v2(m_pOwner->Handle(), sql, -1, &m_pStmt, nullptr);
}

int SQLite3Statement::Step() {
  // The busy limit is read from the connection at each call, so SetBusyLimit also reaches
  // statements already made.
  return CallWithinLimit(m_pOwner->m_busyLimit, [this] { return sqlite3_step(m_pStmt); });
}

int SQLite3Statement::Reset() { return sqlite3_reset(m_pStmt); }

int SQLite3Statement::ClearBindings() { return sqlite3_clear_bindings(m_pStmt); }

int SQLite3Statement::BindInt(int index, int32_t value) { return sqlite3_bind_int(m_pStmt, index, value); }

int SQLite3Statement::BindBlob(int index, const void* data, int size) {
  // With SQLITE_STATIC, SQLite keeps the pointer rather than a copy.
  return sqlite3_bind_blob(m_pStmt, index, data, size, SQLITE_STATIC);
}

int SQLite3Statement::BindText(int index, const char16_t* text) {
  // -1 takes the text up to its terminator; like a blob, it is not copied.
  return sqlite3_bind_text16(m_pStmt, index, text, -1, SQLITE_STATIC);
}

int32_t SQLite3Statement::ColumnInt(int column) { return sqlite3_column_int(m_pStmt, column); }

const void* SQLite3Statement::ColumnBlob(int column) { return sqlite3_column_blob(m_pStmt, column); }

int SQLite3Statement::ColumnBytes(int column) { return sqlite3_column_bytes(m_pStmt, column); }
