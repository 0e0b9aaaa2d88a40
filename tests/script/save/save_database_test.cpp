/*
 * Tests a SQLite save file driven through SaveDatabase and SaveDatabaseScope. Nested scopes share
 * one transaction, and only the outermost Commit stores it. The tests also cover the schema and
 * its repair, the global rows and the entry rows, and the error messages thrown for missing,
 * damaged, busy, unwritable or refused files. SetUp points each test at a fresh temporary folder
 * holding "save.dat". Query and Exec open their own sqlite3 connections to that file, so they can
 * inspect or damage it outside the database object. ErrorOf and AssertRecorder turn thrown errors
 * and failed assertions into values that the tests compare.
 */
#include "script/save/save_database.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lib/error.h"
#include "platform/system/text_codec.h"
#include "script/save/save_file_sql.h"
#include "temp_folder.h"
#include "textscript/variables.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Runs `action` and returns the error object it throws; fails the test when it throws none.
ErrorObject ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const ErrorObject& error) {
    // Only ErrorObject is caught here; any other exception leaves ErrorOf and reaches the test
    // body.
    return error;
  }
  // Reached only when action returned normally: the test is marked failed but goes on, and the
  // default object gives the caller's checks something to compare.
  ADD_FAILURE() << "no error thrown";
  return ErrorObject{};
}

// Converts the UTF-16 message to UTF-8 so it can be compared with the UTF-8 literals in the cases.
std::string Message(const ErrorObject& error) { return Platform::Utf16ToUtf8(error.Message); }

// Records failed assertions while it lives.
struct AssertRecorder {
  // Static because the handler lambda captures nothing, so it cannot reach an instance member;
  // only the expression text is kept, and file and line are dropped.
  static inline std::vector<std::string> asserted;
  AssertHandler previous;
  // SetAssertHandler returns the handler it replaces; keeping it lets the destructor put it back,
  // so later tests see the old handler.
  AssertRecorder() : previous(SetAssertHandler([](const char* expression, const char*, int) {
                       asserted.push_back(expression);
                     })) {
    // The static list outlives earlier recorders, so each new recorder empties it and counts only
    // its own assertions.
    asserted.clear();
  }
  ~AssertRecorder() { SetAssertHandler(previous); }
};

// Another program's connection to the same file, holding it as `begin` says until it goes.
class OtherConnection {
 public:
  // The begin text decides the lock held: "BEGIN EXCLUSIVE;" shuts others out, while a BEGIN
  // followed by a SELECT keeps a read lock. The transaction stays open until the destructor closes
  // the connection. EXPECT rather than ASSERT lets construction continue after a failure.
  OtherConnection(const std::filesystem::path& path, const char* begin) {
    EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db_, begin, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
  }
  ~OtherConnection() { sqlite3_close(db_); }  // closing ends its transaction

 private:
  sqlite3* db_ = nullptr;
};

class SaveDatabaseTest : public ::testing::Test {
 public:
  // Every test's "save.dat" lies in this folder, which is the path that Query, Exec and
  // OtherConnection open.
  void SetUp() override { database.SetFolder(folder.Wide()); }

  // A new file with its schema.
  void CreateFile() {
    // Without the Commit the scope would store nothing and report an assertion, as
    // WritingScopeWithoutCommitStoresNothing shows.
    SaveDatabaseScope scope(SaveAccess::kWrite, database);
    database.CreateSchema();
    scope.Commit();
  }

  // Runs SQL on a connection of its own and returns the rows, columns joined by "|" (NULL as "-").
  std::vector<std::string> Query(const std::string& sql) {
    sqlite3* db = nullptr;
    // A separate connection sees only committed data, which is how the tests tell a pending
    // transaction from a stored one.
    EXPECT_EQ(sqlite3_open((folder.Path() / "save.dat").c_str(), &db), SQLITE_OK);
    std::vector<std::string> rows;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int columns, char** values, char**) {
          std::string row;
          // A NULL column becomes "-", so it is told apart from empty text, e.g. the row
          // "1|SCENE|-|-".
          for (int i = 0; i < columns; ++i) row += (i ? "|" : "") + std::string(values[i] ? values[i] : "-");
          static_cast<std::vector<std::string>*>(out)->push_back(row);
          return 0;
        },
        &rows, nullptr);
    sqlite3_close(db);
    return rows;
  }

  // Runs SQL on a connection of its own.
  void Exec(const std::string& sql) { SaveTest::ExecOnFile(folder.Path() / "save.dat", sql); }

  // The temporary unique_ptr lives until the end of the full expression, so passing *Header(...)
  // straight into a call is valid.
  static std::unique_ptr<SaveData2> Header(int32_t page, const char* comment = "") {
    auto record = std::make_unique<SaveData2>();
    record->page = page;
    SetSaveComment(*record, comment);
    return record;
  }

  TestSupport::TempFolder folder;
  SaveDatabase database;
};

// The check before play passes a missing or a good file and leaves both as they were; a file that is
// no database gets the sentence for a damaged file, one that cannot be written the sentence for that.
TEST_F(SaveDatabaseTest, CheckBeforePlayNamesWhatIsWrongAndChangesNothing) {
  const std::filesystem::path path = folder.Path() / "save.dat";
  // An empty optional means no fault; a missing file passes, and the next check shows the check
  // does not create it.
  EXPECT_FALSE(database.CheckFileBeforePlay());
  EXPECT_FALSE(std::filesystem::exists(path));  // the first run makes it, not the check

  CreateFile();
  // Time and size are taken so the check can be shown to leave a good file unwritten.
  const auto before = std::filesystem::last_write_time(path);
  const auto size = std::filesystem::file_size(path);
  EXPECT_FALSE(database.CheckFileBeforePlay());
  EXPECT_EQ(std::filesystem::last_write_time(path), before);
  EXPECT_EQ(std::filesystem::file_size(path), size);

  // The superuser writes read-only files: the file is made immutable instead.
  const bool superuser = geteuid() == 0;
  // The superuser is not stopped by permission bits, so the immutable flag is used instead. If
  // chattr fails, the block is skipped. For other users the comma expression drops write
  // permission and always yields true.
  if (superuser ? std::system(("chattr +i '" + path.string() + "' 2>/dev/null").c_str()) == 0
                : (std::filesystem::permissions(path, std::filesystem::perms::owner_read), true)) {
    const std::optional<SaveFileFault> fault = database.CheckFileBeforePlay();
    if (superuser) {
      // Both the flag and the write bit are restored before ASSERT_TRUE, because a failing ASSERT
      // returns from the test and would skip them.
      EXPECT_EQ(std::system(("chattr -i '" + path.string() + "'").c_str()), 0);
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ASSERT_TRUE(fault);
    EXPECT_EQ(Platform::Utf16ToUtf8(fault->sentence), "セーブファイルに書き込めません。");
    EXPECT_EQ(Platform::Utf16ToUtf8(fault->reason), "attempt to write a readonly database");
  }

  // Bytes that do not begin with a SQLite header make SQLite answer "file is not a database".
  folder.WriteFile("save.dat", Bytes(4096, 0x5A));
  const std::optional<SaveFileFault> damaged = database.CheckFileBeforePlay();
  ASSERT_TRUE(damaged);
  EXPECT_EQ(Platform::Utf16ToUtf8(damaged->sentence), "セーブファイルが壊れています。");
  EXPECT_EQ(Platform::Utf16ToUtf8(damaged->reason), "file is not a database");
}

TEST_F(SaveDatabaseTest, SchemaHasBothTablesAndTheThreeGlobalRows) {
  CreateFile();
  // sqlite_master ordered by name lists entry before global.
  EXPECT_EQ(Query("SELECT sql FROM sqlite_master ORDER BY name;"),
            (std::vector<std::string>{
                "CREATE TABLE entry (id INTEGER PRIMARY KEY, number INTEGER, header BLOB, backlog BLOB, value_data BLOB)",
                "CREATE TABLE global (id INTEGER PRIMARY KEY, name TEXT, value_text TEXT, value_bin BLOB)"}));
  // The three global rows get ids 1 to 3 and start with both values NULL.
  EXPECT_EQ(Query("SELECT id, name, value_text, value_bin FROM global;"),
            (std::vector<std::string>{"1|SCENE|-|-", "2|ALBUM|-|-", "3|COMMON|-|-"}));
}

TEST_F(SaveDatabaseTest, NestedPairsOpenAndCommitOnce) {
  CreateFile();
  {
    SaveDatabaseScope outer(SaveAccess::kWrite, database);
    {
      SaveDatabaseScope inner(SaveAccess::kWrite, database);
      database.WriteScene(Bytes{'A', 0, 0});
      // Each open scope adds one level; the inner Commit only closes its level and stores nothing
      // yet.
      EXPECT_EQ(database.NestingLevel(), 2u);
      inner.Commit();
    }
    {
      // A reading scope nested in a writing one shares its transaction, so it already reads the
      // uncommitted bytes.
      SaveDatabaseScope reading(SaveAccess::kRead, database);  // ends without a commit of its own
      EXPECT_EQ(database.ReadScene(), (Bytes{'A', 0, 0}));
    }
    EXPECT_TRUE(database.IsOpen());
    EXPECT_EQ(database.NestingLevel(), 1u);
    // Still NULL on the separate connection: only the outer Commit stores the transaction.
    EXPECT_EQ(Query("SELECT quote(value_bin) FROM global WHERE name='SCENE';"), std::vector<std::string>{"NULL"});
    outer.Commit();
  }
  EXPECT_FALSE(database.IsOpen());
  // quote prints the stored blob as X'410000', the three bytes 'A', 0, 0.
  EXPECT_EQ(Query("SELECT quote(value_bin) FROM global WHERE name='SCENE';"), std::vector<std::string>{"X'410000'"});
}

TEST_F(SaveDatabaseTest, SystemRecordsRoundTrip) {
  CreateFile();
  SaveDatabaseScope scope(SaveAccess::kWrite, database);
  // A value never stored reads back as a single zero byte.
  EXPECT_EQ(database.ReadScene(), Bytes{0});  // never stored: an empty list
  EXPECT_EQ(database.ReadAlbum(), Bytes{0});
  CommonRecord common;
  common.last_slot = 12;
  common.second_name[0] = u'花';
  MarkPageRead(common, 4000);
  database.WriteCommon(common);
  database.WriteScene(Bytes{'S', 0, 0});
  database.WriteAlbum(Bytes{'C', 'G', 0, 0});
  CommonRecord back;
  // Read back inside the same uncommitted transaction, so the writes above are seen before the
  // Commit.
  database.ReadCommon(back);
  EXPECT_EQ(back.last_slot, 12u);
  EXPECT_EQ(std::u16string(back.second_name), u"花");
  EXPECT_TRUE(IsPageRead(back, 4000));
  EXPECT_EQ(database.ReadScene(), (Bytes{'S', 0, 0}));
  EXPECT_EQ(database.ReadAlbum(), (Bytes{'C', 'G', 0, 0}));
  scope.Commit();
}

// An UPDATE of a row that is not there would store nothing: the row is added.
TEST_F(SaveDatabaseTest, WritingAMissingGlobalRowAddsIt) {
  CreateFile();
  // The rows are deleted outside the database object, so the writes below must insert them.
  Exec("DELETE FROM global WHERE name IN ('COMMON', 'ALBUM');");
  SaveDatabaseScope scope(SaveAccess::kWrite, database);
  database.WriteCommon(CommonRecord{});
  database.WriteAlbum(Bytes{'C', 0, 0});
  // The first WriteAlbum inserted the row, so this one updates it, and only one ALBUM row remains.
  database.WriteAlbum(Bytes{'D', 0, 0});  // now an update of the added row
  scope.Commit();
  EXPECT_EQ(Query("SELECT name, length(value_bin) FROM global ORDER BY name;"),
            (std::vector<std::string>{"ALBUM|3", "COMMON|2308", "SCENE|-"}));
  EXPECT_EQ(Query("SELECT hex(value_bin) FROM global WHERE name='ALBUM';"), std::vector<std::string>{"440000"});
}

// The schema is read and what is missing of it made; a file with neither table is new.
TEST_F(SaveDatabaseTest, CheckSchemaMakesWhatIsMissing) {
  struct Case {
    const char* what;
    // An empty string makes a file with its schema and changes nothing, as opposed to null.
    const char* damage;  // SQL run on a new file; null: no file
    SaveDatabase::FileState state;
  };
  const Case cases[] = {
      {"no file", nullptr, SaveDatabase::FileState::kNew},
      {"schema cut short", "DROP TABLE global; DROP TABLE entry;", SaveDatabase::FileState::kNew},
      {"intact", "", SaveDatabase::FileState::kIntact},
      {"no entry table", "DROP TABLE entry;", SaveDatabase::FileState::kRepaired},
      {"no global table", "DROP TABLE global;", SaveDatabase::FileState::kRepaired},
      {"no COMMON or SCENE row", "DELETE FROM global WHERE name<>'ALBUM';", SaveDatabase::FileState::kRepaired},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Removed on every pass so no case inherits the file of the one before.
    std::filesystem::remove(folder.Path() / "save.dat");
    if (c.damage != nullptr) {
      CreateFile();
      Exec(c.damage);
    }
    SaveDatabaseScope scope(SaveAccess::kWrite, database);
    // Dropping both tables reads as new; losing one table or some rows reads as repaired.
    EXPECT_EQ(database.CheckSchema(), c.state);
    scope.Commit();
    // Whatever the state, both tables and all three global rows exist afterwards.
    EXPECT_EQ(Query("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;"),
              (std::vector<std::string>{"entry", "global"}));
    EXPECT_EQ(Query("SELECT name FROM global ORDER BY name;"), (std::vector<std::string>{"ALBUM", "COMMON", "SCENE"}));
  }
}

TEST_F(SaveDatabaseTest, HeadersAreInsertedThenUpdatedAndReadBack) {
  CreateFile();
  SaveDatabaseScope scope(SaveAccess::kWrite, database);
  EXPECT_FALSE(database.EntryExists(5));
  // A second WriteHeader to the same number replaces the first and adds no row.
  database.WriteHeader(5, *Header(10, "first"));
  database.WriteHeader(5, *Header(20, "second"));
  EXPECT_TRUE(database.EntryExists(5));
  auto record = std::make_unique<SaveData2>();
  database.ReadHeader(5, *record);
  EXPECT_EQ(record->page, 20);
  EXPECT_EQ(GetSaveComment(*record), "second");

  // UpdateHeader changes only the comment, so the page stays 20; an unknown number is passed over.
  database.UpdateHeader(5, "renamed");
  database.UpdateHeader(6, "missing");  // nothing
  database.ReadHeader(5, *record);
  EXPECT_EQ(GetSaveComment(*record), "renamed");
  EXPECT_EQ(record->page, 20);
  scope.Commit();
  // One row for number 5, holding a header 65796 bytes long.
  EXPECT_EQ(Query("SELECT number, length(header) FROM entry;"), std::vector<std::string>{"5|65796"});
}

// The player reads which slot it is and what is wrong, not SQLite's text of a step that went well.
TEST_F(SaveDatabaseTest, ReadingAMissingOrDamagedHeaderFails) {
  CreateFile();
  // Number 7 holds a zero blob one byte short of the 65796 stored by a full header, and number 8
  // holds a NULL header; both count as damaged.
  Exec("INSERT INTO entry(number, header) VALUES(7, zeroblob(65795));"
       "INSERT INTO entry(number, header) VALUES(8, NULL);");
  SaveDatabaseScope scope(SaveAccess::kRead, database);
  auto record = std::make_unique<SaveData2>();
  // A marker value, so the test can show that a failed read leaves the record as it was.
  record->page = 77;
  struct Case {
    int32_t number;
    SlotState state;
    std::string message;
  };
  const Case cases[] = {
      {3, SlotState::kEmpty, "セーブファイル「save.dat」に 3 番のデータがありません。"},
      {7, SlotState::kDamaged, "セーブファイル「save.dat」の 7 番のデータが壊れています。"},
      {8, SlotState::kDamaged, "セーブファイル「save.dat」の 8 番のデータが壊れています。"},
  };
  for (const Case& c : cases) {
    // TryReadHeader reports the slot's state without throwing; ReadHeader throws a message naming
    // the slot.
    EXPECT_EQ(database.TryReadHeader(c.number, *record), c.state) << c.number;
    ErrorObject error = ErrorOf([&] { database.ReadHeader(c.number, *record); });
    EXPECT_EQ(Message(error), c.message);
    EXPECT_EQ(std::u16string(error.Source), u"script/scr_gui");
    EXPECT_EQ(error.Type, kErrorTypeError);
    EXPECT_EQ(record->page, 77);  // untouched
  }
  TextScript::VariableTable table;
  // ReadVariables reports a missing slot with the same sentence as ReadHeader.
  EXPECT_EQ(Message(ErrorOf([&] { database.ReadVariables(3, table); })),
            "セーブファイル「save.dat」に 3 番のデータがありません。");
}

TEST_F(SaveDatabaseTest, UpdateHeaderLeavesADamagedHeaderAlone) {
  CreateFile();
  Exec("INSERT INTO entry(number, header) VALUES(7, x'0102');");
  // Static so the captureless handler lambda can write to it; the previous handler is restored
  // before the checks.
  static std::string asserted;
  AssertHandler previous = SetAssertHandler([](const char* expression, const char*, int) { asserted = expression; });
  {
    SaveDatabaseScope scope(SaveAccess::kWrite, database);
    // The two-byte header fails the size assertion, and UpdateHeader then leaves the row unchanged
    // while the commit still succeeds.
    database.UpdateHeader(7, "x");
    scope.Commit();
  }
  SetAssertHandler(previous);
  EXPECT_EQ(asserted, "size == sizeof(SAVEDATA2)");
  EXPECT_EQ(Query("SELECT hex(header) FROM entry;"), std::vector<std::string>{"0102"});
}

TEST_F(SaveDatabaseTest, QuickSaveSearchRenumberAndDelete) {
  CreateFile();
  SaveDatabaseScope scope(SaveAccess::kWrite, database);
  EXPECT_EQ(database.FindQuickSave(), -1);
  database.WriteHeader(95, *Header(95));
  database.WriteHeader(93, *Header(93));
  // With entries 93 and 95 the search gives 92, and with none it gives -1.
  EXPECT_EQ(database.FindQuickSave(), 92);

  database.RenumberEntry(50, 51);  // missing source: nothing
  // The schema puts no uniqueness on number, so renumbering 93 onto 95 leaves two rows numbered
  // 95.
  database.RenumberEntry(93, 95);  // onto an existing number: both rows stay
  EXPECT_FALSE(database.EntryExists(93));
  // 93 no longer exists, so this delete removes nothing and both 95 rows remain.
  database.DeleteEntry(93);
  scope.Commit();
  EXPECT_EQ(Query("SELECT number FROM entry ORDER BY number;"), (std::vector<std::string>{"95", "95"}));
}

TEST_F(SaveDatabaseTest, BacklogIsNullAndVariablesRoundTrip) {
  CreateFile();
  // The backlog starts non-NULL so the test can show that WriteBacklog sets it to NULL.
  Exec("INSERT INTO entry(number, header, backlog) VALUES(4, x'00', x'01');");
  TextScript::VariableTable saved;
  saved.Set(u"FLAG", 3);
  saved.Set(u"好感度", -40);
  TextScript::VariableTable loaded;
  {
    SaveDatabaseScope scope(SaveAccess::kWrite, database);
    database.WriteBacklog(4);
    database.WriteVariables(4, saved);
    database.ReadVariables(4, loaded);
    scope.Commit();
  }
  EXPECT_EQ(Query("SELECT backlog, hex(value_data) FROM entry;"),
            std::vector<std::string>{"-|8D448AB4937800D8FFFFFF464C4147000300000000"});
  ASSERT_NE(loaded.Find(TextScript::kVariableInteger, u"好感度"), nullptr);
  EXPECT_EQ(loaded.Find(TextScript::kVariableInteger, u"好感度")->value.number, -40);
  // Exactly the two variables saved come back, so none are doubled or added.
  EXPECT_EQ(loaded.Size(), 2u);
}

TEST_F(SaveDatabaseTest, AFileThatCannotBeOpenedFailsAndLeavesNothingOpen) {
  // A folder that does not exist makes the open fail.
  database.SetFolder(folder.Wide("missing/folder"));
  ErrorObject error = ErrorOf([&] { database.Begin(SaveAccess::kRead); });
  // The message joins the player's sentence and SQLite's text with a newline.
  EXPECT_EQ(Message(error), "セーブファイル「save.dat」を開けませんでした。\nunable to open database file");
  EXPECT_EQ(std::u16string(error.Source), u"script/scr_gui");
  EXPECT_EQ(database.NestingLevel(), 0u);
  EXPECT_FALSE(database.IsOpen());

  // A failed Begin leaves nothing open, so the next scope opens the file afresh and creates it.
  database.SetFolder(folder.Wide());  // the next Begin opens afresh
  CreateFile();
  EXPECT_EQ(database.NestingLevel(), 0u);
  EXPECT_TRUE(std::filesystem::exists(folder.Path() / "save.dat"));
}

// An error inside a pair drops every change of the transaction, so a save is never half written.
TEST_F(SaveDatabaseTest, AnErrorAbandonsTheWholeTransaction) {
  CreateFile();
  // ReadHeader throws inside both scopes, and unwinding destroys them. The write of entry 1 is
  // dropped and the file closed.
  EXPECT_THROW(
      {
        SaveDatabaseScope outer(SaveAccess::kWrite, database);
        database.WriteHeader(1, *Header(1));
        SaveDatabaseScope inner(SaveAccess::kWrite, database);
        database.ReadHeader(2, *Header(0));  // missing: throws
      },
      ErrorObject);
  EXPECT_FALSE(database.IsOpen());
  EXPECT_EQ(database.NestingLevel(), 0u);
  EXPECT_TRUE(Query("SELECT number FROM entry;").empty());
}

// A transaction abandoned by a level whose error was caught is never reported as stored.
TEST_F(SaveDatabaseTest, CommitReportsAnAbandonedTransaction) {
  constexpr const char* kAbandoned = "セーブファイル「save.dat」への書き込みは、途中で失敗したため取り消されました。";
  CreateFile();
  // The trigger aborts only inserts of number 3, so WriteHeader(3) fails inside SQLite itself.
  Exec("CREATE TRIGGER refuse BEFORE INSERT ON entry WHEN NEW.number = 3 BEGIN SELECT RAISE(ABORT, 'disk refused'); END;");
  struct Case {
    const char* what;
    std::function<void(SaveDatabase&)> inner;  // fails; its error is caught
    std::string message;
  };
  const Case cases[] = {
      {"a writing level left by an error",
       [](SaveDatabase& d) {
         SaveDatabaseScope inner(SaveAccess::kWrite, d);
         d.WriteHeader(2, *Header(2));
         d.ReadHeader(9, *Header(0));
       },
       kAbandoned},
      {"a failed change in the same level",
       [](SaveDatabase& d) { d.WriteHeader(3, *Header(3)); },
       std::string(kAbandoned) + "\nセーブファイル「save.dat」に書き込めませんでした。\ndisk refused"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SaveDatabaseScope outer(SaveAccess::kWrite, database);
    database.WriteHeader(1, *Header(1));
    // The inner failure is caught, but it has already abandoned the shared transaction.
    EXPECT_THROW(c.inner(database), ErrorObject);
    // Commit then throws instead of storing entry 1; a refused change in the outer level itself
    // adds that write's message after the first sentence.
    EXPECT_EQ(Message(ErrorOf([&] { outer.Commit(); })), c.message);
    EXPECT_FALSE(database.IsOpen());
    EXPECT_TRUE(Query("SELECT number FROM entry;").empty());
  }
  // A reading level that fails abandons nothing.
  SaveDatabaseScope outer(SaveAccess::kWrite, database);
  database.WriteHeader(1, *Header(1));
  EXPECT_THROW(
      {
        SaveDatabaseScope inner(SaveAccess::kRead, database);
        database.ReadHeader(9, *Header(0));
      },
      ErrorObject);
  // A failed read in its own reading level did not abandon the transaction, so this Commit stores
  // entry 1.
  outer.Commit();
  EXPECT_EQ(Query("SELECT number FROM entry;"), std::vector<std::string>{"1"});
}

// Only Commit commits: a writing scope left without it stores nothing and is reported.
TEST_F(SaveDatabaseTest, WritingScopeWithoutCommitStoresNothing) {
  CreateFile();
  AssertRecorder recorder;
  {
    SaveDatabaseScope scope(SaveAccess::kWrite, database);
    database.WriteHeader(1, *Header(1));
  }
  // Leaving a writing scope without Commit reports "left_by_error" and rolls the write back.
  EXPECT_EQ(AssertRecorder::asserted, std::vector<std::string>{"left_by_error"});
  EXPECT_FALSE(database.IsOpen());
  EXPECT_TRUE(Query("SELECT number FROM entry;").empty());
  // Writing inside a reading transaction is a fault too.
  {
    SaveDatabaseScope reading(SaveAccess::kRead, database);
    SaveDatabaseScope writing(SaveAccess::kWrite, database);
    // A writing scope inside a reading transaction reports a second assertion even though Commit
    // is called.
    writing.Commit();
  }
  EXPECT_EQ(AssertRecorder::asserted.size(), 2u);
}

// A write that SQLite refuses is an error, not a silent success.
TEST_F(SaveDatabaseTest, RefusedWritesFailWithSqliteText) {
  CreateFile();
  // Every UPDATE on global is refused, so each write of a global row throws SQLite's text.
  Exec("CREATE TRIGGER refuse BEFORE UPDATE ON global BEGIN SELECT RAISE(ABORT, 'disk refused'); END;");
  SaveDatabaseScope scope(SaveAccess::kWrite, database);
  const std::string message = "セーブファイル「save.dat」に書き込めませんでした。\ndisk refused";
  EXPECT_EQ(Message(ErrorOf([&] { database.WriteCommon(CommonRecord{}); })), message);
  EXPECT_EQ(Message(ErrorOf([&] { database.WriteScene(Bytes{0}); })), message);
  // The refused writes abandoned the transaction, so Commit throws too.
  EXPECT_THROW(scope.Commit(), ErrorObject);
}

// A file that another program holds is waited for within the limit, then each way in fails with a
// message that says so: the start of a writing transaction, a read, and the commit.
TEST_F(SaveDatabaseTest, BusyFileFailsWithinTheLimit) {
  const std::string busy =
      "セーブファイル「save.dat」がほかのプログラムに使われているため、読み書きできませんでした。\ndatabase is locked";
  CreateFile();
  // Sets the busy limit within which the blocked calls below give up with the busy message.
  database.SetBusyLimit({20, 1});
  const std::filesystem::path path = folder.Path() / "save.dat";
  {
    // An exclusive lock held elsewhere stops both the start of a writing transaction and a read.
    OtherConnection other(path, "BEGIN EXCLUSIVE;");
    EXPECT_EQ(Message(ErrorOf([&] { database.Begin(SaveAccess::kWrite); })), busy);
    EXPECT_FALSE(database.IsOpen());
    EXPECT_EQ(database.NestingLevel(), 0u);
    EXPECT_EQ(Message(ErrorOf([&] {
                SaveDatabaseScope scope(SaveAccess::kRead, database);
                database.ReadScene();
              })),
              busy);
  }
  {
    // Only a read lock is held here, so the writes proceed and the failure comes at Commit.
    OtherConnection other(path, "BEGIN; SELECT count(*) FROM global;");  // a reader: the commit must wait
    SaveDatabaseScope scope(SaveAccess::kWrite, database);
    database.WriteScene(Bytes{'A', 0, 0});
    EXPECT_EQ(Message(ErrorOf([&] { scope.Commit(); })), busy);
    EXPECT_FALSE(database.IsOpen());
  }
  // The failed Commit stored nothing, so SCENE is still NULL.
  EXPECT_EQ(Query("SELECT quote(value_bin) FROM global WHERE name='SCENE';"), std::vector<std::string>{"NULL"});
}

// A damaged or foreign "save.dat" ends each operation with SQLite's error, and closes the file.
TEST_F(SaveDatabaseTest, MalformedDatabaseFiles) {
  struct Case {
    const char* what;
    std::function<void(SaveDatabaseTest&)> make;
    std::string message;
  };
  const Case cases[] = {
      {"not a database",
       [](SaveDatabaseTest& t) { t.folder.WriteFile("save.dat", Bytes(4096, 0x5A)); },
       "「save.dat」がセーブファイルではないか、壊れています。\nfile is not a database"},
      {"empty database", [](SaveDatabaseTest&) {},
       "セーブファイル「save.dat」を読み込めませんでした。\nno such table: global"},
      {"cut database",
       [](SaveDatabaseTest& t) {
         t.CreateFile();
         // Truncating the valid file to 1000 bytes makes SQLite report the image as malformed.
         std::filesystem::resize_file(t.folder.Path() / "save.dat", 1000);
       },
       "「save.dat」がセーブファイルではないか、壊れています。\ndatabase disk image is malformed"},
      {"missing COMMON row",
       [](SaveDatabaseTest& t) {
         t.CreateFile();
         t.Exec("DELETE FROM global WHERE name='COMMON';");
       },
       "セーブファイル「save.dat」に COMMON の記録がありません。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(folder.Path() / "save.dat");
    c.make(*this);
    ErrorObject error = ErrorOf([&] {
      SaveDatabaseScope scope(SaveAccess::kRead, database);
      CommonRecord common;
      database.ReadCommon(common);
    });
    EXPECT_EQ(Message(error), c.message);
    // Every case ends with the file closed as well as an error thrown.
    EXPECT_FALSE(database.IsOpen());
  }
}

TEST_F(SaveDatabaseTest, MalformedStoredValuesReadInsideTheirBlobs) {
  CreateFile();
  // Each stored value is shorter than a full record: a one-byte SCENE, an empty ALBUM, a five-byte
  // COMMON, and for the entries a NULL and a four-byte value_data.
  Exec("UPDATE global SET value_bin=x'41' WHERE name='SCENE';"
       "UPDATE global SET value_bin=x'' WHERE name='ALBUM';"
       "UPDATE global SET value_bin=x'0500000041' WHERE name='COMMON';"
       "INSERT INTO entry(number, value_data) VALUES(1, NULL);"
       "INSERT INTO entry(number, value_data) VALUES(2, x'58000100');");
  SaveDatabaseScope scope(SaveAccess::kRead, database);
  EXPECT_EQ(database.ReadScene(), Bytes{'A'});  // decoded as an empty list (name cut by the end)
  // An empty blob reads like a value never stored, as a single zero byte.
  EXPECT_EQ(database.ReadAlbum(), Bytes{0});
  CommonRecord common;
  database.ReadCommon(common);
  // The test expects last_slot 5 and the first name "A" from the five-byte COMMON blob.
  EXPECT_EQ(common.last_slot, 5u);
  EXPECT_EQ(std::u16string(common.first_name), u"A");
  TextScript::VariableTable table;
  database.ReadVariables(1, table);
  database.ReadVariables(2, table);
  // Neither the NULL nor the short value_data adds a variable, and neither read throws.
  EXPECT_EQ(table.Size(), 0u);
}

}  // namespace
