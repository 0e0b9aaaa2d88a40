#include "script/save/save_slots.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "lib/error.h"
#include "platform/text_codec.h"
#include "script/save/save_database.h"
#include "temp_folder.h"
#include "textscript/variables.h"

namespace {

class SaveSlotsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_SaveDatabase.SetFolder(folder.Wide());
    TextScript::g_LiveVariables.Clear();
    TextScript::g_PageSnapshot.Clear();
  }
  void TearDown() override {
    TextScript::g_LiveVariables.Clear();
    TextScript::g_PageSnapshot.Clear();
  }

  void NewFile() {
    SystemRecords records;
    LoadSystemData(records);
  }

  // A header whose page tells the saves apart.
  static std::unique_ptr<SaveData2> Record(int32_t page, std::u16string_view comment = u"") {
    auto record = std::make_unique<SaveData2>();
    InitSaveRecord(*record, comment, SaveDateTime{2025, 1, 3, 2, 9, 5, 7, 0}, page);
    return record;
  }

  static int32_t PageOf(int32_t number) {
    auto record = std::make_unique<SaveData2>();
    SaveDatabaseScope scope;
    g_SaveDatabase.ReadHeader(number, *record);
    return record->page;
  }

  TestSupport::TempFolder folder;
};

TEST_F(SaveSlotsTest, NewInstallationGetsEmptySystemRecords) {
  SystemRecords records;
  LoadSystemData(records);
  ASSERT_TRUE(std::filesystem::exists(folder.Path() / "save.dat"));
  SaveDatabaseScope scope;
  EXPECT_EQ(g_SaveDatabase.ReadCommon().last_slot, kNoSlotChosen);
  EXPECT_EQ(EncodeCommonRecord(g_SaveDatabase.ReadCommon()), EncodeCommonRecord(CommonRecord{}));
  EXPECT_EQ(g_SaveDatabase.ReadScene(), std::vector<uint8_t>{0});
  EXPECT_EQ(g_SaveDatabase.ReadAlbum(), std::vector<uint8_t>{0});
}

// An empty "save.dat" (a first start cut short before the schema was committed) is made anew.
TEST_F(SaveSlotsTest, EmptyFileIsMadeLikeAMissingOne) {
  std::ofstream(folder.Path() / "save.dat", std::ios::binary).close();
  SystemRecords records;
  records.album = {u"CG1"};
  LoadSystemData(records);
  SaveDatabaseScope scope;
  EXPECT_EQ(g_SaveDatabase.ReadCommon().last_slot, kNoSlotChosen);
  const std::vector<uint8_t> album = g_SaveDatabase.ReadAlbum();
  EXPECT_EQ(DecodeNameList(album.data(), album.size()), std::vector<std::u16string>{u"CG1"});
}

TEST_F(SaveSlotsTest, SystemRecordsAreStoredAndAppendedOnLoad) {
  NewFile();
  SystemRecords stored;
  stored.common.last_slot = 3;
  stored.common.first_name[0] = u'佐';
  stored.scene_names = {u"S01", u"S02"};
  stored.album = {u"CG1"};
  StoreSystemData(stored);

  SystemRecords loaded;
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
  record->thumbnail_header.biWidth = kThumbnailWidth;
  record->thumbnail_pixels[1] = 9;
  WriteSlotRecord(4, *record, TextScript::g_PageSnapshot);
  EXPECT_TRUE(SlotExists(4));

  SaveSlotSummary summary = ReadSlotSummary(4);
  EXPECT_EQ(Platform::Cp932ToUtf16(summary.comment), u"コメント");
  EXPECT_EQ(summary.time.year, 2025);
  SaveSlotThumbnail thumbnail;
  EXPECT_TRUE(ReadSlotThumbnail(4, thumbnail));
  EXPECT_EQ(thumbnail.header.biWidth, kThumbnailWidth);
  ASSERT_EQ(thumbnail.pixels.size(), kThumbnailPixelBytes);
  EXPECT_EQ(thumbnail.pixels[1], 9);

  DeleteSlot(4);
  EXPECT_FALSE(SlotExists(4));
  EXPECT_THROW(ReadSlotSummary(4), ErrorObject);
  EXPECT_EQ(g_SaveDatabase.NestingLevel(), 0u);
}

// Loading restores the variables as stored (the snapshot of the last page break), not the live ones.
TEST_F(SaveSlotsTest, LoadingReplacesTheLiveVariablesAndTakesTheSnapshot) {
  NewFile();
  TextScript::g_LiveVariables.Set(u"FLAG", 1);
  TextScript::SnapshotVariables();
  TextScript::g_LiveVariables.Set(u"FLAG", 2);  // after the page break: not saved
  WriteSlotRecord(1, *Record(30), TextScript::g_PageSnapshot);

  TextScript::g_LiveVariables.Clear();
  TextScript::g_LiveVariables.Set(u"OTHER", 5);
  auto loaded = std::make_unique<SaveData2>();
  LoadSlotRecord(1, *loaded);
  EXPECT_EQ(loaded->page, 30);
  EXPECT_EQ(TextScript::g_LiveVariables.Size(), 1u);
  EXPECT_EQ(TextScript::GetIntValue(u"FLAG", -1), 1);
  EXPECT_EQ(TextScript::GetIntValue(u"OTHER", -1), -1);
  ASSERT_NE(TextScript::g_PageSnapshot.Find(TextScript::kVariableInteger, u"FLAG"), nullptr);
  EXPECT_EQ(TextScript::g_PageSnapshot.Size(), 1u);
}

TEST_F(SaveSlotsTest, TenQuickSavesKeepTheNineNewestNewestFirst) {
  NewFile();
  EXPECT_EQ(FindQuickSaveSlot(), -1);
  for (int32_t save = 1; save <= 10; ++save) EXPECT_EQ(QuickSaveRecord(*Record(save), TextScript::g_PageSnapshot), 1);
  EXPECT_EQ(FindQuickSaveSlot(), 90);
  for (int32_t number = 91; number <= 99; ++number) EXPECT_EQ(PageOf(number), 10 - (number - 91)) << number;
  EXPECT_FALSE(SlotExists(kTemporaryEntry));
  EXPECT_EQ(g_SaveDatabase.NestingLevel(), 0u);
}

TEST_F(SaveSlotsTest, CurrentTimeHasTheRecordFieldRanges) {
  SaveDateTime now = CurrentSaveTime();
  EXPECT_GE(now.year, 2020);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12);
  EXPECT_LE(now.day_of_week, 6);  // 0 is Sunday
  EXPECT_TRUE(now.day >= 1 && now.day <= 31);
  EXPECT_LE(now.hour, 23);
  EXPECT_LE(now.milliseconds, 999);
}

TEST_F(SaveSlotsTest, SlotLines) {
  SaveSlotSummary summary{"memo", SaveDateTime{2024, 12, 0, 31, 23, 59, 58, 0}};
  struct Case {
    int32_t number;
    uint32_t last_chosen;
    const SaveSlotSummary* summary;
    std::u16string line;
  };
  const Case cases[] = {
      {1, kNoSlotChosen, nullptr, u" 01 ----/--/-- --:--:-- --------------------------------"},
      {3, 2, nullptr, u">03 ----/--/-- --:--:-- --------------------------------"},
      {42, 0, &summary, u" 42 2024/12/31 23:59:58 memo                           "},
      {99, 98, &summary, u">99 2024/12/31 23:59:58 memo                           "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::u16string(FormatSlotLine(c.number, c.last_chosen, c.summary).View()), c.line) << c.number;
  }

  NewFile();
  WriteSlotRecord(2, *Record(1, u"x"), TextScript::g_PageSnapshot);
  std::vector<CStringW> lines = FormatSlotLines(3, 1);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(std::u16string(lines[0].View()), u" 01 ----/--/-- --:--:-- --------------------------------");
  EXPECT_EQ(std::u16string(lines[1].View()), u">02 2025/01/02 09:05:07 x                              ");
}

}  // namespace
