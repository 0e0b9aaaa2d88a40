/*
 * Tests the SQLite3 connection and the SQLite3Statement it makes: UTF-16 SQL, binding and reading
 * columns, reference counting and QueryInterface, transactions, misuse checks and waiting on a
 * file another connection holds. The fixture opens a fresh test.db in a temp folder for each test
 * and drops its one reference in TearDown. Each statement holds a reference on its connection
 * until released. Contention comes from a second connection to the same file that takes an
 * exclusive lock through the raw handle, the busy limit setting how long steps and transactions
 * wait before giving SQLITE_BUSY.
 */
#include "lib/sqlite/sqlite.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "lib/error.h"
#include "platform/system/text_codec.h"
#include "temp_folder.h"

namespace {

// Records failed assertions (expression, source, line) while a test runs.
struct AssertRecorder {
  // Static so that Record, passed as a plain function pointer, can store into it; the constructor
  // swaps the handler in and clears the last record, and the destructor restores the previous
  // handler.
  static inline std::string last;
  AssertHandler previous;
  AssertRecorder() : previous(SetAssertHandler(&Record)) { last.clear(); }
  ~AssertRecorder() { SetAssertHandler(previous); }
  static void Record(const char* expression, const char* file, int line) {
    last = std::string(expression) + " " + file + ":" + std::to_string(line);
  }
};

class SQLiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    db = new SQLite3;
    ASSERT_EQ(db->Open(folder.Wide("test.db").c_str()), SQLITE_OK);
  }
  void TearDown() override { db->Release(); }

  // Prepares, steps once and releases a statement; returns the step result.
  int Run(const char16_t* sql) {
    SQLite3Statement* statement = nullptr;
    int result = db->CreateStatement(&statement, sql);
    if (result != SQLITE_OK) return result;
    result = statement->Step();
    statement->Release();
    return result;
  }

  TestSupport::TempFolder folder;
  SQLite3* db = nullptr;
};

TEST_F(SQLiteTest, StatementsBindStepAndReadColumns) {
  ASSERT_EQ(Run(u"CREATE TABLE t (n INTEGER, b BLOB, s TEXT);"), SQLITE_DONE);

  SQLite3Statement* insert = nullptr;
  ASSERT_EQ(db->CreateStatement(&insert, u"INSERT INTO t(n,b,s) VALUES(?,?,?);"), SQLITE_OK);
  const uint8_t blob[3] = {1, 0, 0xFF};
  // Two rows: n = 7 with the 3-byte blob and n = -3 with a zero-length one; Reset comes before
  // each bind and ClearBindings after each step. The blob holds a zero byte, so its length is read
  // from ColumnBytes.
  for (int32_t n : {7, -3}) {
    insert->Reset();
    ASSERT_EQ(insert->BindInt(1, n), SQLITE_OK);
    ASSERT_EQ(insert->BindBlob(2, blob, n > 0 ? 3 : 0), SQLITE_OK);
    ASSERT_EQ(insert->BindText(3, u"名前"), SQLITE_OK);
    EXPECT_EQ(insert->Step(), SQLITE_DONE);
    insert->ClearBindings();
  }
  insert->Release();

  SQLite3Statement* select = nullptr;
  // Descending order brings the 7 row first.
  ASSERT_EQ(db->CreateStatement(&select, u"SELECT n, b, s FROM t ORDER BY n DESC;"), SQLITE_OK);
  ASSERT_EQ(select->Step(), SQLITE_ROW);
  EXPECT_EQ(select->ColumnInt(0), 7);
  ASSERT_EQ(select->ColumnBytes(1), 3);
  EXPECT_EQ(std::memcmp(select->ColumnBlob(1), blob, 3), 0);
  ASSERT_EQ(select->Step(), SQLITE_ROW);
  EXPECT_EQ(select->ColumnInt(0), -3);
  EXPECT_EQ(select->ColumnBytes(1), 0);
  EXPECT_EQ(select->Step(), SQLITE_DONE);
  select->Release();

  SQLite3Statement* text = nullptr;
  // Text bound from UTF-16 compares equal to the same literal in SQL, so both rows count.
  ASSERT_EQ(db->CreateStatement(&text, u"SELECT count(*) FROM t WHERE s='名前';"), SQLITE_OK);
  ASSERT_EQ(text->Step(), SQLITE_ROW);
  EXPECT_EQ(text->ColumnInt(0), 2);
  text->Release();
}

TEST_F(SQLiteTest, FailedPrepareReleasesTheStatementAndReportsSqliteText) {
  // The pointer starts non-null to show that a failed CreateStatement writes null; ErrorMessage
  // gives SQLite's own text as UTF-16.
  SQLite3Statement* statement = reinterpret_cast<SQLite3Statement*>(this);
  EXPECT_EQ(db->CreateStatement(&statement, u"SELECT x FROM missing;"), SQLITE_ERROR);
  EXPECT_EQ(statement, nullptr);
  EXPECT_EQ(std::u16string(db->ErrorMessage()), u"no such table: missing");
  EXPECT_EQ(db->RefCount(), 1u);  // the failed statement gave its reference on the connection back
}

TEST_F(SQLiteTest, StatementsHoldTheirConnection) {
  SQLite3Statement* statement = nullptr;
  ASSERT_EQ(db->CreateStatement(&statement, u"SELECT 1;"), SQLITE_OK);
  // 1 for the fixture plus 1 held by the statement; the AddRef and Release pair after it changes
  // nothing.
  EXPECT_EQ(db->RefCount(), 2u);
  db->AddRef();
  db->Release();
  statement->Release();
  EXPECT_EQ(db->RefCount(), 1u);
}

TEST_F(SQLiteTest, QueryInterfaceAnswersIUnknownAndTheOwnIdentifier) {
  void* out = nullptr;
  // Each successful QueryInterface adds a reference, so two bring the count to 3 and two Releases
  // back to 1; a failed one writes null to out.
  EXPECT_EQ(db->QueryInterface(IID_SQLite3, &out), win::S_OK);
  EXPECT_EQ(out, static_cast<IUnknown*>(db));
  EXPECT_EQ(db->QueryInterface(IID_IUnknown, &out), win::S_OK);
  EXPECT_EQ(db->RefCount(), 3u);
  db->Release();
  db->Release();
  out = db;
  EXPECT_EQ(db->QueryInterface(IID_SQLite3Statement, &out), win::E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);

  SQLite3Statement* statement = nullptr;
  ASSERT_EQ(db->CreateStatement(&statement, u"SELECT 1;"), SQLITE_OK);
  // The statement answers its own identifier but not the connection's; the first Release gives
  // back the reference QueryInterface added, the second the statement's own.
  EXPECT_EQ(statement->QueryInterface(IID_SQLite3Statement, &out), win::S_OK);
  statement->Release();
  EXPECT_EQ(statement->QueryInterface(IID_SQLite3, &out), win::E_NOINTERFACE);
  statement->Release();
}

TEST_F(SQLiteTest, MisuseIsAssertedWithTheFixedLines) {
  AssertRecorder recorder;
  // Opening an already open connection fails the check "m_pDB == NULL"; each record carries a
  // fixed "lib\sqlite:line" location.
  EXPECT_NE(db->Open(folder.Wide("other.db").c_str()), SQLITE_MISUSE);
  EXPECT_EQ(AssertRecorder::last, "m_pDB == NULL lib\\sqlite:52");

  SQLite3Statement* statement = nullptr;
  ASSERT_EQ(db->CreateStatement(&statement, u"SELECT 1;"), SQLITE_OK);
  // A statement that is already prepared refuses a second Prepare with SQLITE_MISUSE.
  EXPECT_EQ(statement->Prepare(u"SELECT 2;"), SQLITE_MISUSE);
  EXPECT_EQ(AssertRecorder::last, "m_pStmt == NULL lib\\sqlite:169");
  statement->Release();

  db->Close();
  // After Close, starting or ending a transaction gives SQLITE_MISUSE and fails the "m_pDB !=
  // NULL" check.
  EXPECT_EQ(db->BeginTransaction(SQLite3::kRead), SQLITE_MISUSE);
  EXPECT_EQ(AssertRecorder::last, "m_pDB != NULL lib\\sqlite:80");
  EXPECT_EQ(db->EndTransaction(true), SQLITE_MISUSE);
  EXPECT_EQ(AssertRecorder::last, "m_pDB != NULL lib\\sqlite:86");
}

TEST_F(SQLiteTest, OpenFailureLeavesTheConnectionClosed) {
  db->Close();
  EXPECT_EQ(db->Open(folder.Wide("no/such/folder/x.db").c_str()), SQLITE_CANTOPEN);
  EXPECT_FALSE(db->IsOpen());
}

TEST_F(SQLiteTest, TransactionsCommitOrRollBack) {
  ASSERT_EQ(Run(u"CREATE TABLE t (n INTEGER);"), SQLITE_DONE);
  // The first pass rolls its insert back and the second commits it, so the count below is 1.
  for (bool commit : {false, true}) {
    ASSERT_EQ(db->BeginTransaction(SQLite3::kWrite), SQLITE_OK);
    EXPECT_TRUE(db->InTransaction());
    ASSERT_EQ(Run(u"INSERT INTO t VALUES(1);"), SQLITE_DONE);
    ASSERT_EQ(db->EndTransaction(commit), SQLITE_OK);
    EXPECT_FALSE(db->InTransaction());
  }
  SQLite3Statement* count = nullptr;
  ASSERT_EQ(db->CreateStatement(&count, u"SELECT count(*) FROM t;"), SQLITE_OK);
  ASSERT_EQ(count->Step(), SQLITE_ROW);
  EXPECT_EQ(count->ColumnInt(0), 1);
  count->Release();
}

// A step on a file that another connection holds locked waits until the lock is let go.
TEST_F(SQLiteTest, StepWaitsWhileAnotherConnectionHoldsTheFile) {
  ASSERT_EQ(Run(u"CREATE TABLE t (n INTEGER);"), SQLITE_DONE);
  auto* other = new SQLite3;
  ASSERT_EQ(other->Open(folder.Wide("test.db").c_str()), SQLITE_OK);
  // other holds the file exclusively until the thread commits about 50 ms later; the insert below
  // waits for that and ends with SQLITE_DONE.
  ASSERT_EQ(sqlite3_exec(other->Handle(), "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread holder([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    other->EndTransaction(true);
  });
  EXPECT_EQ(Run(u"INSERT INTO t VALUES(1);"), SQLITE_DONE);
  holder.join();
  other->Release();
}

// A file held by another connection for longer than the limit gives SQLITE_BUSY to every step,
// transaction start and end, instead of waiting for ever.
TEST_F(SQLiteTest, BusyFileFailsAfterTheLimit) {
  ASSERT_EQ(Run(u"CREATE TABLE t (n INTEGER);"), SQLITE_DONE);
  ASSERT_EQ(Run(u"INSERT INTO t VALUES(1);"), SQLITE_DONE);
  // With the limit set low, each attempt below fails while other keeps its lock.
  db->SetBusyLimit({20, 2});
  auto* other = new SQLite3;
  ASSERT_EQ(other->Open(folder.Wide("test.db").c_str()), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other->Handle(), "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(Run(u"SELECT n FROM t;"), SQLITE_BUSY);
  EXPECT_EQ(Run(u"INSERT INTO t VALUES(2);"), SQLITE_BUSY);
  EXPECT_EQ(db->BeginTransaction(SQLite3::kWrite), SQLITE_BUSY);
  // The select inside the read transaction is still busy, and ending the transaction with rollback
  // succeeds; once other ends, the same select returns a row.
  EXPECT_EQ(db->BeginTransaction(SQLite3::kRead), SQLITE_OK);  // deferred: takes no lock yet
  EXPECT_EQ(Run(u"SELECT n FROM t;"), SQLITE_BUSY);
  EXPECT_EQ(db->EndTransaction(false), SQLITE_OK);
  other->EndTransaction(true);
  other->Release();
  EXPECT_EQ(Run(u"SELECT n FROM t;"), SQLITE_ROW);
}

// A write transaction takes the file for writing at its start; a read transaction lets another
// connection write until it reads itself.
TEST_F(SQLiteTest, WriteTransactionsTakeTheFileAtTheirStart) {
  ASSERT_EQ(Run(u"CREATE TABLE t (n INTEGER);"), SQLITE_DONE);
  auto* other = new SQLite3;
  ASSERT_EQ(other->Open(folder.Wide("test.db").c_str()), SQLITE_OK);
  other->SetBusyLimit({10, 1});
  // db's write transaction locks the file at once, so other, with a short limit, cannot start one.
  ASSERT_EQ(db->BeginTransaction(SQLite3::kWrite), SQLITE_OK);
  EXPECT_EQ(other->BeginTransaction(SQLite3::kWrite), SQLITE_BUSY);
  ASSERT_EQ(db->EndTransaction(true), SQLITE_OK);

  // A read transaction takes no lock before it reads, so other can start and end a write
  // transaction meanwhile.
  ASSERT_EQ(db->BeginTransaction(SQLite3::kRead), SQLITE_OK);
  ASSERT_EQ(other->BeginTransaction(SQLite3::kWrite), SQLITE_OK);
  ASSERT_EQ(other->EndTransaction(false), SQLITE_OK);
  ASSERT_EQ(db->EndTransaction(true), SQLITE_OK);
  other->Release();
}

TEST_F(SQLiteTest, ChangesCountsTheRowsOfTheLastChange) {
  ASSERT_EQ(Run(u"CREATE TABLE t (n INTEGER);"), SQLITE_DONE);
  ASSERT_EQ(Run(u"INSERT INTO t VALUES(1), (1), (2);"), SQLITE_DONE);
  ASSERT_EQ(Run(u"UPDATE t SET n=3 WHERE n=1;"), SQLITE_DONE);
  // Two rows matched n=1; an update matching nothing gives 0, not the earlier 2.
  EXPECT_EQ(db->Changes(), 2);
  ASSERT_EQ(Run(u"UPDATE t SET n=3 WHERE n=9;"), SQLITE_DONE);
  EXPECT_EQ(db->Changes(), 0);
}

}  // namespace
