// The program played headless through the demo story: the choice menus, the selection screen, an
// ending, a save in the save dialog and a quick save, a load from the title and the closing
// question; then what the save file holds. And a picture missing mid-story.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lib/sqlite/sqlite.h"
#include "program/program_run.h"
#include "script/save/save_database.h"
#include "script/save/save_records.h"
#include "textscript/variables.h"

namespace {

using ProgramTest::DifferentPixels;
using ProgramTest::kJpegTolerance;
using ProgramTest::ProgramFolder;
using ProgramTest::ReadPicture;

// The story is clicked through on the top line of the choice menus (every menu takes its first
// line; elsewhere a click advances the page), every 500 ms from just after "はじめから"; at some
// clicks something else is done instead. The virtual clock makes the times the same on every run.
constexpr int kFirstClickMs = 8700;
constexpr int kClickStepMs = 500;
constexpr int kLastClickMs = 50700;

std::string SessionEvents() {
  const std::map<int, std::vector<std::string>> instead = {
      // Mina's page "ねえ、おぼえてる？": the window's quick save button.
      {16200, {"shot quick_saved_page", "click 776 524"}},
      // The first menu, one line.
      {19200, {"shot menu_one_line", "click 400 168"}},
      // The page after it ("その夜", background BGA1000 alone): saved as slot 1 through the dialog.
      {19700,
       {"shot saved_page", "dialog 110 select 1021 0", "dialog 110 text 1023 浜辺の約束", "dialog 110 press 1",
        "command 40010"}},
      {21700, {"shot menu_two_lines", "click 400 168"}},
      {24200, {"shot menu_three_lines", "click 400 168"}},
      // The selection screen's four routes: route A ("海辺").
      {32700, {"shot selection", "click 121 347"}},
      {43700, {"shot ending"}},
  };
  std::ostringstream events;
  events << "7000 command 40020   # the fastest message speed: pages are whole at once\n"
            "8000 shot title\n"
            "8200 click 644 316   # はじめから\n";
  for (int at = kFirstClickMs; at <= kLastClickMs; at += kClickStepMs) {
    const auto found = instead.find(at);
    for (const std::string& event : found == instead.end() ? std::vector<std::string>{"click 400 168"} : found->second)
      events << at << " " << event << "\n";
  }
  // Back at the title after the ending: load slot 1 through the title's load button, then quit.
  events << "51500 shot title_again\n"
            "51700 dialog 110 select 1021 0\n"
            "51700 dialog 110 press 1\n"
            "51700 click 644 364   # つづきから\n"
            "55000 shot loaded\n"
            "55500 close\n"
            "55500 answer yes\n";
  return events.str();
}

// One entry of the save file: its header and its variables.
struct StoredEntry {
  std::vector<uint8_t> header;
  std::vector<uint8_t> variables;
};

std::vector<uint8_t> ColumnBytes(sqlite3_stmt* statement, int column) {
  const auto* bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement, column));
  return std::vector<uint8_t>(bytes, bytes + sqlite3_column_bytes(statement, column));
}

std::map<int, StoredEntry> ReadEntries(const std::filesystem::path& path, std::vector<uint8_t>* common) {
  std::map<int, StoredEntry> entries;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT number, header, value_data FROM entry;", -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW)
        entries[sqlite3_column_int(statement, 0)] = {ColumnBytes(statement, 1), ColumnBytes(statement, 2)};
    }
    sqlite3_finalize(statement);
    if (sqlite3_prepare_v2(db, "SELECT value_bin FROM global WHERE name = 'COMMON';", -1, &statement, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW) {
      *common = ColumnBytes(statement, 0);
    }
    sqlite3_finalize(statement);
  }
  sqlite3_close(db);
  return entries;
}

int32_t VariableValue(const std::vector<uint8_t>& stored, const char16_t* name) {
  TextScript::VariableTable table;
  DecodeVariables(stored.data(), stored.size(), table);
  const TextScript::ScriptVariable* variable = table.Find(TextScript::kVariableInteger, name);
  return variable ? variable->value.number : -1;
}

// The screen above the message window.
constexpr int kAboveWindow = 400;

TEST(StorySession, ChoicesSelectionEndingSaveQuickSaveLoadAndQuit) {
  ProgramFolder folder;
  const auto data_before = ProgramTest::Snapshot(folder.Data());
  const ProgramTest::RunResult run = folder.Run(SessionEvents());
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_NE(folder.ReadOutput("run.txt").find("exit 0\n"), std::string::npos);

  // No box but the closing question; the dialog saved to slot 1 and loaded it.
  EXPECT_EQ(folder.ReadOutput("messageboxes.txt"), "終了 | 終了してもよろしいですか？ | yes\n");
  EXPECT_EQ(folder.ReadOutput("dialogs.txt"),
            "110 open \"セーブ\"\n110 select 1021 0\n110 text 1023 \"浜辺の約束\"\n110 press 1\n110 end 0\n"
            "110 open \"ロード\"\n110 select 1021 0\n110 press 1\n110 end 0\n");

  // The shots: the pictures where nothing stands over them, the menus and the route buttons over them.
  const std::filesystem::path pictures = folder.Data() / "script/data";
  const auto title = ReadPicture(pictures / "title/title.png");
  EXPECT_EQ(DifferentPixels(ReadPicture(folder.Output() / "title.png"), title, 0, 0, 480, 600), 0);
  EXPECT_EQ(DifferentPixels(ReadPicture(folder.Output() / "title_again.png"), title, 0, 0, 480, 600), 0);
  const auto morning = ReadPicture(pictures / "BGA0000.jpg");
  const auto two_lines = ReadPicture(folder.Output() / "menu_two_lines.png");
  EXPECT_EQ(DifferentPixels(two_lines, morning, 0, 0, 800, 140, kJpegTolerance), 0);       // above the menu
  EXPECT_GT(DifferentPixels(two_lines, morning, 192, 148, 608, 232, kJpegTolerance), 5000);  // its two lines
  EXPECT_EQ(DifferentPixels(two_lines, morning, 0, 240, 800, kAboveWindow, kJpegTolerance), 0);
  for (const char* menu : {"menu_one_line", "menu_three_lines"}) {
    SCOPED_TRACE(menu);
    EXPECT_GT(DifferentPixels(ReadPicture(folder.Output() / (std::string(menu) + ".png")), morning, 192, 148, 608,
                              188, kJpegTolerance),
              5000);
  }
  const auto selection = ReadPicture(folder.Output() / "selection.png");
  const auto selection_background = ReadPicture(pictures / "select/selbg.jpg");
  EXPECT_EQ(DifferentPixels(selection, selection_background, 0, 0, 800, 190, kJpegTolerance), 0);
  EXPECT_GT(DifferentPixels(selection, selection_background, 36, 197, 206, 497, kJpegTolerance), 10000);
  const auto ending = ReadPicture(folder.Output() / "ending.png");
  EXPECT_EQ(DifferentPixels(ending, ReadPicture(pictures / "ed02.jpg"), 0, 0, 800, 600, kJpegTolerance), 0);
  // The load goes back to slot 1's page and composes its background again.
  const auto saved_page = ReadPicture(folder.Output() / "saved_page.png");
  EXPECT_EQ(DifferentPixels(ReadPicture(folder.Output() / "loaded.png"), saved_page, 0, 0, 800, kAboveWindow), 0);
  EXPECT_GT(DifferentPixels(saved_page, morning, 0, 0, 800, kAboveWindow, kJpegTolerance), 100000);

  // The save file: sound, slot 1 from the dialog, the quick save in the ring's first entry.
  const std::filesystem::path save = folder.UserFolder() / "save.dat";
  EXPECT_EQ(ProgramTest::IntegrityCheck(save), "ok");
  std::vector<uint8_t> common_bytes;
  const auto entries = ReadEntries(save, &common_bytes);
  ASSERT_EQ(entries.count(1), 1u);
  ASSERT_EQ(entries.count(kFirstQuickSaveEntry), 1u);
  SaveData2 slot;
  ASSERT_EQ(entries.at(1).header.size(), kSaveData2Size);
  ASSERT_TRUE(DecodeSaveData2(entries.at(1).header.data(), entries.at(1).header.size(), slot));
  EXPECT_EQ(GetSaveComment(slot), "\x95\x6c\x95\xd3\x82\xcc\x96\xf1\x91\xa9");  // 浜辺の約束 in code page 932
  // The pictures as the page began, since a load runs the page from its start: the right figure of
  // the page before; the page's own command then brings BGA1000.
  EXPECT_EQ(slot.media[kMediaBackground].bytes[0], kBackgroundFigure);
  EXPECT_EQ(GetMediaName(slot.media[kMediaBackground]), "A000103");
  EXPECT_EQ(GetMediaName(slot.media[kMediaMusic]), "BGM03");
  EXPECT_EQ(VariableValue(entries.at(1).variables, u"MINA"), 0);  // before the first choice of the day
  EXPECT_EQ(VariableValue(entries.at(1).variables, u"TURN"), 0);
  SaveData2 quick;
  ASSERT_EQ(entries.at(kFirstQuickSaveEntry).header.size(), kSaveData2Size);
  ASSERT_TRUE(DecodeSaveData2(entries.at(kFirstQuickSaveEntry).header.data(), kSaveData2Size, quick));
  EXPECT_LT(quick.page, slot.page);  // saved in the prologue, before slot 1's page
  EXPECT_NE(quick.thumbnail_header.biWidth, 0);

  // COMMON: every page from the first to slot 1's (the prologue has no branch) is read, and the
  // prologue's flag is set at the end of the run.
  CommonRecord common;
  DecodeCommonRecord(common_bytes.data(), common_bytes.size(), common);
  for (int32_t page = 0; page <= slot.page; ++page) EXPECT_TRUE(IsPageRead(common, page)) << page;
  EXPECT_TRUE(IsPageRead(common, kReadPageCount - 1));

  EXPECT_FALSE(ProgramTest::ReadFileBytes(folder.UserFolder() / "tovi.ini").empty());
  EXPECT_EQ(ProgramTest::Snapshot(folder.Data()), data_before);
}

// A picture of the story missing from the data: the box naming it each time it is drawn, the story
// going on, and the files as they were.
TEST(StorySession, MissingPictureMidStoryShowsItsBoxAndPlaysOn) {
  ProgramFolder folder;
  std::filesystem::remove(folder.Data() / "script/data/BGA1000.png");
  const auto data_before = ProgramTest::Snapshot(folder.Data());
  std::ostringstream events;
  events << "7000 command 40020\n8200 click 644 316\n";
  for (int at = kFirstClickMs; at <= 25200; at += kClickStepMs) events << at << " click 400 168\n";
  events << "26000 close\n26000 answer yes\n";
  const ProgramTest::RunResult run = folder.Run(events.str());
  EXPECT_EQ(run.exit_code, 0) << run.standard_error;
  // BGA1000 itself, then as a layer of BGA1100.
  EXPECT_EQ(folder.ReadOutput("messageboxes.txt"),
            "エラー | GRP:画像ファイル BGA1000 がありません。 | ok\n"
            "エラー | GRP:画像ファイル BGA1000 がありません。 | ok\n"
            "終了 | 終了してもよろしいですか？ | yes\n");
  EXPECT_EQ(ProgramTest::Snapshot(folder.Data()), data_before);
  EXPECT_EQ(ProgramTest::IntegrityCheck(folder.UserFolder() / "save.dat"), "ok");
}

}  // namespace
