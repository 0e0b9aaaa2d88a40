// Loads that cannot go ahead, played headless on the demo data: a quick save whose header does not
// read (the box, and the page stays), and a slot whose page the story no longer has (the box, and
// the title again). Either way the game plays on and ends by the closing question.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/system/text_codec.h"
#include "program/program_run.h"
#include "script/save/save_database.h"
#include "script/save/save_file_sql.h"
#include "script/save/save_slots.h"
#include "textscript/variables.h"
#include "support/test_main.h"

namespace {

// The save file is prepared and read here through the game's own save database: each test ends with
// it as a new process has it.
class SlotLoads : public testing::Test {
 protected:
  void TearDown() override { TestSupport::ResetProgramState(); }
};

using ProgramTest::DifferentPixels;
using ProgramTest::ProgramFolder;
using ProgramTest::ReadPicture;

// A save file holding entry `entry`, resuming at `page`.
void PrepareSlot(const ProgramFolder& folder, int32_t entry, int32_t page) {
  std::filesystem::create_directories(folder.UserFolder());
  g_SaveDatabase.SetFolder(Platform::Utf8ToUtf16(folder.UserFolder().string()));
  SystemRecords records;
  LoadSystemData(records);
  auto record = std::make_unique<SaveData2>();  // 64 KiB: not on the stack
  InitSaveRecord(*record, u"", CurrentSaveTime(), page);
  WriteSlotRecord(entry, *record, TextScript::VariableTable());
}

std::vector<uint32_t> Shot(const ProgramFolder& folder, const std::string& name) {
  return ReadPicture(folder.Output() / (name + ".png"));
}

constexpr char kClosingQuestion[] = "終了 | 終了してもよろしいですか？ | yes\n";

TEST_F(SlotLoads, QuickSaveThatDoesNotReadIsToldAndThePageStays) {
  ProgramFolder folder;
  PrepareSlot(folder, kFirstQuickSaveEntry, 1);
  SaveTest::ExecOnFile(folder.UserFolder() / "save.dat",
                       "UPDATE entry SET header = substr(header, 2) WHERE number = 91;");
  std::string events =
      "7000 command 40020   # the fastest message speed\n"
      "8200 click 644 316   # はじめから\n";
  for (int at = 8700; at <= 15700; at += 500) events += std::to_string(at) + " click 400 168\n";
  events +=
      "16200 shot before_load\n"
      "16200 click 776 548   # the window's load button\n"
      "17000 shot question\n"
      "17100 click 330 210   # はい\n"
      "18000 shot after_box\n"
      "18100 close\n"
      "18100 answer yes\n";
  const ProgramTest::RunResult run = folder.Run(events);
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(folder.ReadOutput("messageboxes.txt"),
            std::string("エラー | セーブデータを読み込むことができませんでした。\\n"
                        "セーブファイル「save.dat」の 91 番のデータが壊れています。 | ok\n") +
                kClosingQuestion);
  // The question was over the page; after the box the page is as it was (the buttons and the page
  // cursor aside).
  const auto before = Shot(folder, "before_load");
  EXPECT_GT(DifferentPixels(Shot(folder, "question"), before, 108, 148, 692, 230), 10000);
  EXPECT_EQ(DifferentPixels(Shot(folder, "after_box"), before, 0, 0, 740, 600), 0);
  EXPECT_EQ(ProgramTest::IntegrityCheck(folder.UserFolder() / "save.dat"), "ok");
}

TEST_F(SlotLoads, SlotWhosePageIsGoneIsToldAndTheTitleShowsAgain) {
  ProgramFolder folder;
  PrepareSlot(folder, 1, 9999);
  const ProgramTest::RunResult run = folder.Run(
      "8000 shot title\n"
      "8200 dialog 110 select 1021 0\n"
      "8200 dialog 110 press 1\n"
      "8200 click 644 364   # つづきから\n"
      "11000 shot title_again\n"
      "11100 close\n"
      "11100 answer yes\n");
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(folder.ReadOutput("messageboxes.txt"),
            std::string("エラー | 再開できるページが見つかりません | ok\n") + kClosingQuestion);
  const auto title = ReadPicture(folder.Data() / "script/data/title/title.png");
  EXPECT_EQ(DifferentPixels(Shot(folder, "title_again"), title, 0, 0, 480, 600), 0);
  EXPECT_EQ(ProgramTest::IntegrityCheck(folder.UserFolder() / "save.dat"), "ok");
}

}  // namespace
