/*
 * Checks the save slot layer over a SQLite "save.dat" in a temporary folder. It covers how system
 * records are created, mended, loaded and stored; how slots are written, summarised, loaded and
 * deleted; how quick saves rotate; and how slot lines are formatted. Each test points the global
 * save database at its own folder and clears the live variables and the page snapshot before and
 * after it runs. The helpers read headers and the COMMON record inside a read scope, which ends
 * before they return. Damage is done through SQL on a separate connection, and raw file bytes are
 * read to check what was written.
 */
#include "script/save/save_slots.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "lib/error.h"
#include "platform/system/text_codec.h"
#include "script/save/save_database.h"
#include "script/save/save_file_sql.h"
#include "temp_folder.h"
#include "textscript/variables.h"
#include "support/test_main.h"

namespace {

// Each test gets a fresh temporary folder, so a missing "save.dat" is the starting state unless a
// test writes one.
class SaveSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Set before any load, so every file the code under test creates or opens lands in the
    // temporary folder.
    g_SaveDatabase.SetFolder(folder.Wide());
    TextScript::g_LiveVariables.Clear();
    TextScript::g_PageSnapshot.Clear();
  }
  void TearDown() override {
    TextScript::g_LiveVariables.Clear();
    TextScript::g_PageSnapshot.Clear();
    TestSupport::ResetProgramState();
  }

  // Loading system data when "save.dat" is missing creates the file with its schema and first
  // rows; the loaded records are thrown away.
  void NewFile() {
    SystemRecords records;
    LoadSystemData(records);
  }

  // A header whose page tells the saves apart.
  static std::unique_ptr<SaveData2> Record(int32_t page, std::u16string_view comment = u"") {
    // The date fields run year, month, day of week, day, hour, minute, second, milliseconds. This
    // record is therefore dated 2025/01/02 09:05:07, which is what FormatSlotLines prints for slot
    // 02 below.
    auto record = std::make_unique<SaveData2>();
    InitSaveRecord(*record, comment, SaveDateTime{2025, 1, 3, 2, 9, 5, 7, 0}, page);
    return record;
  }

  // The scope is released when the function returns, so tests can still expect a nesting level of
  // 0 afterwards.
  static int32_t PageOf(int32_t number) {
    auto record = std::make_unique<SaveData2>();
    SaveDatabaseScope scope(SaveAccess::kRead);
    g_SaveDatabase.ReadHeader(number, *record);
    return record->page;
  }

  // Reads back what is actually stored, independent of the SystemRecords that a load filled in.
  static CommonRecord StoredCommon() {
    SaveDatabaseScope scope(SaveAccess::kRead);
    CommonRecord common;
    g_SaveDatabase.ReadCommon(common);
    return common;
  }

  // Runs SQL on a connection of its own.
  void Exec(const std::string& sql) { SaveTest::ExecOnFile(folder.Path() / "save.dat", sql); }

  // Reads the raw file, so tests can check the SQLite header and that a foreign file was left byte
  // for byte unchanged.
  std::vector<uint8_t> FileBytes() const {
    std::ifstream in(folder.Path() / "save.dat", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  TestSupport::TempFolder folder;
};

// A load with no file must create "save.dat", store a default COMMON record, and give SCENE and
// ALBUM the single byte 0 each.
TEST_F(SaveSlotsTest, NewInstallationGetsEmptySystemRecords) {
  SystemRecords records;
  LoadSystemData(records);
  ASSERT_TRUE(std::filesystem::exists(folder.Path() / "save.dat"));
  EXPECT_EQ(EncodeCommonRecord(StoredCommon()), EncodeCommonRecord(CommonRecord{}));
  SaveDatabaseScope scope(SaveAccess::kRead);
  EXPECT_EQ(g_SaveDatabase.ReadScene(), std::vector<uint8_t>{0});
  EXPECT_EQ(g_SaveDatabase.ReadAlbum(), std::vector<uint8_t>{0});
}

// The schema and the first records are one transaction, so a start cut between them leaves nothing
// half made: the file's change counter (bytes 24 to 27 of its header) shows one commit.
TEST_F(SaveSlotsTest, NewFileIsMadeInOneTransaction) {
  SystemRecords records;
  LoadSystemData(records);
  std::vector<uint8_t> bytes = FileBytes();
  ASSERT_GE(bytes.size(), 28u);
  // SQLite keeps a big-endian file change counter at offset 24. A value of 1 means schema and rows
  // went in with one commit.
  EXPECT_EQ((std::vector<uint8_t>(bytes.begin() + 24, bytes.begin() + 28)), (std::vector<uint8_t>{0, 0, 0, 1}));
}

// A file whose COMMON was never stored (a first start of an earlier version cut short) keeps the
// names the game already holds, those of the configuration, instead of emptying them.
TEST_F(SaveSlotsTest, NullCommonKeepsTheCurrentValues) {
  // Starts from a made file, then nulls only COMMON. SCENE gets a value of its own, so the test
  // isolates the NULL COMMON case.
  NewFile();
  Exec("UPDATE global SET value_bin=NULL WHERE name='COMMON';"
       "UPDATE global SET value_bin=x'0300000041' WHERE name='SCENE';");
  SystemRecords records;
  records.common.first_name[0] = u'佐';
  records.common.second_name[0] = u'花';
  // The names set before the call survive, while last_slot still comes back as "no slot chosen".
  LoadSystemData(records);
  EXPECT_EQ(std::u16string(records.common.first_name), u"佐");
  EXPECT_EQ(std::u16string(records.common.second_name), u"花");
  EXPECT_EQ(records.common.last_slot, kNoSlotChosen);
}

// A damaged "save.dat" is mended inside the load: the game starts and saves.
TEST_F(SaveSlotsTest, MissingTablesAndRowsAreMadeAtTheLoad) {
  // Each case removes one part of the schema or its rows; the load must recreate it and later
  // writes must succeed.
  struct Case {
    const char* what;
    const char* damage;
  };
  const Case cases[] = {
      {"entry table dropped", "DROP TABLE entry;"},
      {"COMMON and SCENE rows deleted", "DELETE FROM global WHERE name IN ('COMMON', 'SCENE');"},
      {"global table dropped", "DROP TABLE global;"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The file is removed so each case starts from a newly made file, not from the previous case's
    // writes.
    std::filesystem::remove(folder.Path() / "save.dat");
    NewFile();
    Exec(c.damage);
    SystemRecords records;
    records.album = {u"CG1"};
    // The album held before the load must survive the mend and be read back by a fresh load after
    // StoreSystemData.
    LoadSystemData(records);
    EXPECT_EQ(records.album, std::vector<std::u16string>{u"CG1"});
    WriteSlotRecord(3, *Record(12), TextScript::g_PageSnapshot);
    StoreSystemData(records);
    EXPECT_EQ(PageOf(3), 12);
    SystemRecords again;
    LoadSystemData(again);
    EXPECT_EQ(again.album, std::vector<std::u16string>{u"CG1"});
  }
}

// A file that is not a save database fails with a message that says so and is never written to.
TEST_F(SaveSlotsTest, FileThatIsNoDatabaseIsLeftAlone) {
  // 4096 bytes of one repeated value do not form an SQLite header, so opening must fail.
  const std::vector<uint8_t> foreign(4096, 0x5A);
  folder.WriteFile("save.dat", foreign);
  SystemRecords records;
  try {
    LoadSystemData(records);
    // Reached only if the load did not throw.
    ADD_FAILURE() << "no error";
  } catch (const ErrorObject& error) {
    EXPECT_EQ(Platform::Utf16ToUtf8(error.Message),
              "「save.dat」がセーブファイルではないか、壊れています。\nfile is not a database");
  }
  // Besides being untouched, the failed open must leave no database scope open.
  EXPECT_EQ(FileBytes(), foreign);
  EXPECT_EQ(g_SaveDatabase.NestingLevel(), 0u);
}

// An empty "save.dat" (a first start cut short before the schema was committed) is made anew.
TEST_F(SaveSlotsTest, EmptyFileIsMadeLikeAMissingOne) {
  // A zero-length file is treated like a missing one: the schema is made and the records held are
  // stored.
  std::ofstream(folder.Path() / "save.dat", std::ios::binary).close();
  SystemRecords records;
  records.album = {u"CG1"};
  LoadSystemData(records);
  EXPECT_EQ(StoredCommon().last_slot, kNoSlotChosen);
  SaveDatabaseScope scope(SaveAccess::kRead);
  const std::vector<uint8_t> album = g_SaveDatabase.ReadAlbum();
  EXPECT_EQ(DecodeNameList(album.data(), album.size()), std::vector<std::u16string>{u"CG1"});
}

// COMMON and the album are taken from the file, but scene names are appended to those already
// held.
TEST_F(SaveSlotsTest, SystemRecordsAreStoredAndAppendedOnLoad) {
  NewFile();
  SystemRecords stored;
  stored.common.last_slot = 3;
  stored.common.first_name[0] = u'佐';
  stored.scene_names = {u"S01", u"S02"};
  stored.album = {u"CG1"};
  StoreSystemData(stored);

  SystemRecords loaded;
  // Seeded so the result {kept, S01, S02} shows an append rather than a replace.
  loaded.scene_names = {u"kept"};
  LoadSystemData(loaded);
  EXPECT_EQ(loaded.common.last_slot, 3u);
  EXPECT_EQ(std::u16string(loaded.common.first_name), u"佐");
  EXPECT_EQ(loaded.scene_names, (std::vector<std::u16string>{u"kept", u"S01", u"S02"}));
  EXPECT_EQ(loaded.album, std::vector<std::u16string>{u"CG1"});
}

TEST_F(SaveSlotsTest, SlotsAreWrittenSummarisedAndDeleted) {
  NewFile();
  EXPECT_FALSE(SlotExists(4));
  auto record = Record(12, u"コメント");
  // A width and one pixel byte are set so the thumbnail read back can be told apart from an empty
  // one.
  record->thumbnail_header.biWidth = kThumbnailWidth;
  record->thumbnail_pixels[1] = 9;
  WriteSlotRecord(4, *record, TextScript::g_PageSnapshot);
  EXPECT_TRUE(SlotExists(4));

  SaveSlotSummary summary;
  // The summary keeps the comment in CP932, so it is converted back to compare.
  EXPECT_EQ(ReadSlotSummary(4, summary), SlotState::kStored);
  EXPECT_EQ(Platform::Cp932ToUtf16(summary.comment), u"コメント");
  EXPECT_EQ(summary.time.year, 2025);
  SaveSlotThumbnail thumbnail;
  EXPECT_TRUE(ReadSlotThumbnail(4, thumbnail));
  EXPECT_EQ(thumbnail.header.biWidth, kThumbnailWidth);
  ASSERT_EQ(thumbnail.pixels.size(), kThumbnailPixelBytes);
  EXPECT_EQ(thumbnail.pixels[1], 9);

  // After deletion the slot reads as empty, has no thumbnail, and no scope is left open.
  DeleteSlot(4);
  EXPECT_FALSE(SlotExists(4));
  EXPECT_EQ(ReadSlotSummary(4, summary), SlotState::kEmpty);
  EXPECT_FALSE(ReadSlotThumbnail(4, thumbnail));
  EXPECT_EQ(g_SaveDatabase.NestingLevel(), 0u);
}

// Loading restores the variables as stored (the snapshot of the last page break), not the live ones.
TEST_F(SaveSlotsTest, LoadingReplacesTheLiveVariablesAndTakesTheSnapshot) {
  NewFile();
  TextScript::g_LiveVariables.Set(u"FLAG", 1);
  // FLAG=1 is copied into g_PageSnapshot; the later FLAG=2 lives only in the live set.
  TextScript::SnapshotVariables();
  TextScript::g_LiveVariables.Set(u"FLAG", 2);  // after the page break: not saved
  WriteSlotRecord(1, *Record(30), TextScript::g_PageSnapshot);

  // The live set is replaced so the test shows the load clears it rather than merging into it.
  TextScript::g_LiveVariables.Clear();
  TextScript::g_LiveVariables.Set(u"OTHER", 5);
  auto loaded = std::make_unique<SaveData2>();
  // The load sets both the live variables and the page snapshot to the stored set: FLAG=1 only,
  // size 1 each.
  LoadSlotRecord(1, *loaded);
  EXPECT_EQ(loaded->page, 30);
  EXPECT_EQ(TextScript::g_LiveVariables.Size(), 1u);
  EXPECT_EQ(TextScript::GetIntValue(u"FLAG", -1), 1);
  EXPECT_EQ(TextScript::GetIntValue(u"OTHER", -1), -1);
  ASSERT_NE(TextScript::g_PageSnapshot.Find(TextScript::kVariableInteger, u"FLAG"), nullptr);
  EXPECT_EQ(TextScript::g_PageSnapshot.Size(), 1u);
}

// A load that fails half-way changes nothing of the game: neither the record nor the variables.
TEST_F(SaveSlotsTest, FailedLoadKeepsTheLiveVariables) {
  // A file holding only an entry table with a zero-filled header and no backlog data: the header
  // can be read but the variables cannot.
  folder.WriteFile("save.dat", {});
  Exec("CREATE TABLE entry (id INTEGER PRIMARY KEY, number INTEGER, header BLOB, backlog BLOB);"
       "INSERT INTO entry(number, header) VALUES(1, zeroblob(65796));");
  TextScript::g_LiveVariables.Set(u"FLAG", 1);
  auto record = std::make_unique<SaveData2>();
  record->page = 77;
  // The throw must come before anything is assigned, so the preset page 77 and the live FLAG=1
  // remain.
  EXPECT_THROW(LoadSlotRecord(1, *record), ErrorObject);  // the variables cannot be read
  EXPECT_EQ(record->page, 77);
  EXPECT_EQ(TextScript::GetIntValue(u"FLAG", -1), 1);
  EXPECT_EQ(TextScript::g_LiveVariables.Size(), 1u);
  EXPECT_EQ(g_SaveDatabase.NestingLevel(), 0u);
}

TEST_F(SaveSlotsTest, TenQuickSavesKeepTheNineNewestNewestFirst) {
  NewFile();
  // No quick save yet gives -1.
  EXPECT_EQ(FindQuickSaveSlot(), -1);
  // Ten quick saves with pages 1 to 10, each reporting 1.
  for (int32_t save = 1; save <= 10; ++save) EXPECT_EQ(QuickSaveRecord(*Record(save), TextScript::g_PageSnapshot), 1);
  // The result, 90, is one less than entry 91, which holds the newest quick save.
  EXPECT_EQ(FindQuickSaveSlot(), 90);
  // Entries 91 to 99 hold pages 10 down to 2 (91 gives 10, 99 gives 2). Page 1, the oldest, is
  // dropped, and the temporary entry is gone afterwards.
  for (int32_t number = 91; number <= 99; ++number) EXPECT_EQ(PageOf(number), 10 - (number - 91)) << number;
  EXPECT_FALSE(SlotExists(kTemporaryEntry));
  EXPECT_EQ(g_SaveDatabase.NestingLevel(), 0u);
}

TEST_F(SaveSlotsTest, CurrentTimeHasTheRecordFieldRanges) {
  SaveDateTime now = CurrentSaveTime();
  EXPECT_GE(now.year, 2020);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12);
  // day_of_week runs 0 to 6.
  EXPECT_LE(now.day_of_week, 6);  // 0 is Sunday
  EXPECT_TRUE(now.day >= 1 && now.day <= 31);
  EXPECT_LE(now.hour, 23);
  EXPECT_LE(now.milliseconds, 999);
}

TEST_F(SaveSlotsTest, SlotLines) {
  // Fields in the same order as Record's date, so {2024, 12, 0, 31, ...} prints as 2024/12/31.
  SaveSlotSummary summary{"memo", SaveDateTime{2024, 12, 0, 31, 23, 59, 58, 0}};
  // Comments are left-aligned in 30 columns, a full-width character taking two.
  SaveSlotSummary short_wide = summary;
  // "全角" takes 2 x 2 columns and "ｶﾅ" takes 1 each: 6 columns, so 24 spaces fill to 30 before the
  // trailing space.
  short_wide.comment = Platform::Utf16ToCp932(u"全角ｶﾅ");
  SaveSlotSummary full_wide = summary;
  // Sixteen full-width characters take 32 columns, past 30; they are shown whole, with no padding
  // before the trailing space.
  full_wide.comment = Platform::Utf16ToCp932(u"あいうえおかきくけこさしすせそた");
  struct Case {
    int32_t number;
    uint32_t last_chosen;
    SlotState state;
    const SaveSlotSummary* summary;
    std::u16string line;
  };
  // A '>' marks the slot whose number is last_chosen + 1 (3 with 2, 5 with 4, 99 with 98). Empty
  // slots show dashes, and damaged ones show asterisks and a message.
  const Case cases[] = {
      {1, kNoSlotChosen, SlotState::kEmpty, nullptr, u" 01 ----/--/-- --:--:-- --------------------------------"},
      {3, 2, SlotState::kEmpty, &summary, u">03 ----/--/-- --:--:-- --------------------------------"},
      {42, 0, SlotState::kStored, &summary, u" 42 2024/12/31 23:59:58 memo                           "},
      {99, 98, SlotState::kStored, &summary, u">99 2024/12/31 23:59:58 memo                           "},
      {5, 4, SlotState::kDamaged, &summary, u">05 ****/**/** **:**:** データが壊れています"},
      {6, 0, SlotState::kStored, &short_wide, u" 06 2024/12/31 23:59:58 全角ｶﾅ" + std::u16string(24, u' ') + u" "},
      {7, 0, SlotState::kStored, &full_wide, u" 07 2024/12/31 23:59:58 あいうえおかきくけこさしすせそた "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::u16string(FormatSlotLine(c.number, c.last_chosen, c.state, c.summary).View()), c.line) << c.number;
  }

  // One damaged slot shows as such; the list still opens.
  NewFile();
  WriteSlotRecord(2, *Record(1, u"x"), TextScript::g_PageSnapshot);
  // A two-byte header is too short to read, so slot 3 counts as damaged while the other slots
  // still list.
  Exec("INSERT INTO entry(number, header) VALUES(3, x'0102');");
  // Four lines with last chosen 1, so slot 02 is marked; slot 2 carries Record's date.
  std::vector<CStringW> lines = FormatSlotLines(4, 1);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(std::u16string(lines[0].View()), u" 01 ----/--/-- --:--:-- --------------------------------");
  EXPECT_EQ(std::u16string(lines[1].View()), u">02 2025/01/02 09:05:07 x                              ");
  EXPECT_EQ(std::u16string(lines[2].View()), u" 03 ****/**/** **:**:** データが壊れています");
  EXPECT_EQ(std::u16string(lines[3].View()), u" 04 ----/--/-- --:--:-- --------------------------------");
  SaveSlotThumbnail thumbnail;
  // A damaged slot yields no thumbnail.
  EXPECT_FALSE(ReadSlotThumbnail(3, thumbnail));
  EXPECT_EQ(g_SaveDatabase.NestingLevel(), 0u);
}

}  // namespace
