// The screens outside the story, played headless on the demo data: the brand picture, the title,
// its config and extras menus, the CG album and the scene replay, first on a fresh save file (all
// locked), then on one whose records have seen a picture, a scene and the prologue.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/system/text_codec.h"
#include "program/program_run.h"
#include "script/save/save_database.h"
#include "script/save/save_slots.h"
#include "support/test_main.h"

namespace {

// The save file is prepared and read here through the game's own save database: each test ends with
// it as a new process has it.
class TitleScreens : public testing::Test {
 protected:
  void TearDown() override { TestSupport::ResetProgramState(); }
};

using ProgramTest::DifferentPixels;
using ProgramTest::kJpegTolerance;
using ProgramTest::ProgramFolder;
using ProgramTest::ReadPicture;

// Title buttons: 248 x 40 from (520, 248), 48 apart; the sub-menus' back buttons on the last row.
// Album and replay pages: the first thumbnail at (96, 160), 140 x 105; exit at (664, 536), 120 x 40.
constexpr char kTitleConfig[] = "644 412";
constexpr char kTitleExtras[] = "644 460";
constexpr char kTitleNewGame[] = "644 316";
constexpr char kBottomRow[] = "644 508";  // exit on the title, back in the sub-menus
constexpr char kExtrasAlbum[] = "644 268";
constexpr char kExtrasReplay[] = "644 316";
constexpr char kPageNext[] = "588 556";
constexpr char kPageExit[] = "724 556";
constexpr char kFirstThumbnail[] = "166 212";

std::vector<uint32_t> Shot(const ProgramFolder& folder, const std::string& name) {
  return ReadPicture(folder.Output() / (name + ".png"));
}

TEST_F(TitleScreens, FreshSaveFileLocksTheAlbumAndTheReplay) {
  ProgramFolder folder;
  const std::string events = std::string() +
                             "3000 shot brand\n"
                             "8000 shot title\n"
                             "8200 move " + kTitleConfig + "\n"
                             "8400 shot title_hover\n"
                             "8500 click " + kTitleConfig + "\n"
                             "9500 shot config\n"
                             "9600 click " + kBottomRow + "\n"
                             "10600 move 10 10\n"
                             "10800 shot title_back\n"
                             "10900 click " + kTitleExtras + "\n"
                             "11900 shot extras\n"
                             "12000 click " + kExtrasAlbum + "\n"
                             "13500 shot album\n"
                             "13600 click " + kPageNext + "\n"
                             "15100 shot album_page2\n"
                             "15200 click " + kPageExit + "\n"
                             "16700 click " + kExtrasReplay + "\n"
                             "18200 shot replay\n"
                             "18300 click " + kPageExit + "\n"
                             "19800 click " + kBottomRow + "\n"
                             "20800 click " + kBottomRow + "\n";
  const ProgramTest::RunResult run = folder.Run(events);
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(folder.ReadOutput("messageboxes.txt"), "");  // the title's exit asks nothing

  const std::filesystem::path pictures = folder.Data() / "script/data";
  EXPECT_EQ(DifferentPixels(Shot(folder, "brand"), ReadPicture(pictures / "brand.bmp"), 0, 0, 800, 600), 0);
  const auto title_picture = ReadPicture(pictures / "title/title.png");
  const auto title = Shot(folder, "title");
  EXPECT_EQ(DifferentPixels(title, title_picture, 0, 0, 800, 248), 0);
  // The hovered button lights; back from the config menu, the title is as it was.
  EXPECT_GT(DifferentPixels(Shot(folder, "title_hover"), title, 520, 392, 768, 432), 1000);
  EXPECT_EQ(DifferentPixels(Shot(folder, "title_hover"), title, 520, 248, 768, 392), 0);
  EXPECT_EQ(DifferentPixels(Shot(folder, "title_back"), title, 0, 0, 800, 600), 0);
  // The sub-menus put their own buttons where the title's stood.
  for (const char* menu : {"config", "extras"}) {
    SCOPED_TRACE(menu);
    EXPECT_EQ(DifferentPixels(Shot(folder, menu), title, 0, 0, 520, 600), 0);
    EXPECT_GT(DifferentPixels(Shot(folder, menu), title, 520, 248, 768, 288), 500);
  }

  // Every thumbnail locked: each shows the same look.
  const auto album = Shot(folder, "album");
  const auto album_page2 = Shot(folder, "album_page2");
  const auto replay = Shot(folder, "replay");
  for (int y = 160; y < 265; ++y) {
    for (int x = 96; x < 236; ++x) {
      const size_t first = size_t(y) * 800 + x;
      ASSERT_EQ(album[first], album[first + 168]) << x << "," << y;
      ASSERT_EQ(album[first], album_page2[first]) << x << "," << y;
      ASSERT_EQ(album[first], replay[first + 168]) << x << "," << y;
    }
  }
  EXPECT_EQ(DifferentPixels(album, ReadPicture(pictures / "title/cg_p1.png"), 0, 0, 800, 150), 0);
  EXPECT_EQ(DifferentPixels(album_page2, ReadPicture(pictures / "title/cg_p2.png"), 0, 0, 800, 150), 0);
  EXPECT_EQ(DifferentPixels(replay, ReadPicture(pictures / "title/s_p1.png"), 0, 0, 800, 150), 0);

  EXPECT_EQ(ProgramTest::IntegrityCheck(folder.UserFolder() / "save.dat"), "ok");
  EXPECT_FALSE(ProgramTest::ReadFileBytes(folder.UserFolder() / "tovi.ini").empty());
}

// A save file whose records have the album's EVA pictures, the scene SCA and the prologue's flag.
void PrepareSystemRecords(const ProgramFolder& folder) {
  std::filesystem::create_directories(folder.UserFolder());
  g_SaveDatabase.SetFolder(Platform::Utf8ToUtf16(folder.UserFolder().string()));
  SystemRecords records;
  LoadSystemData(records);
  records.album = {u"EVA"};
  records.scene_names = {u"SCA"};
  MarkPageRead(records.common, kReadPageCount - 1);
  StoreSystemData(records);
}

TEST_F(TitleScreens, SeenPictureSceneAndPrologue) {
  ProgramFolder folder;
  PrepareSystemRecords(folder);
  std::string events = std::string() +
                       "8000 shot title\n"
                       "8200 click " + kTitleExtras + "\n"
                       "9200 click " + kExtrasAlbum + "\n"
                       "10700 move " + kFirstThumbnail + "\n"
                       "11000 shot album_lit\n"
                       "11100 click " + kFirstThumbnail + "\n"
                       "12600 shot full_first\n"
                       "12700 click 400 300\n"
                       "14200 shot full_second\n"
                       "14300 click 400 300\n"
                       "15800 shot full_first_again\n"
                       "15900 click 400 300 right\n"
                       "17400 shot album_back\n"
                       "17500 click " + kPageExit + "\n"
                       "19000 click " + kExtrasReplay + "\n"
                       "20500 shot replay_page\n"
                       "20600 click " + kFirstThumbnail + "\n"
                       "+1000 shot replaying\n";
  // The scene's pages clicked through where the replay page has nothing, up to its SED.
  for (int click = 0; click < 16; ++click) events += "+500 click 700 300\n";
  events += std::string() +
            "+1000 shot replay_back\n"
            "+100 click " + kPageExit + "\n"
            "+1500 click " + kBottomRow + "\n"
            "+1000 click " + kTitleNewGame + "\n"
            "+1400 shot question\n"
            "+100 click 330 210   # はい: after the prologue\n"
            "+3000 shot after_prologue\n"
            "+100 close\n"
            "+0 answer yes\n";
  const ProgramTest::RunResult run = folder.Run(events);
  ASSERT_EQ(run.exit_code, 0) << run.standard_error;
  EXPECT_EQ(folder.ReadOutput("messageboxes.txt"), "終了 | 終了してもよろしいですか？ | yes\n");

  // The seen thumbnail lights under the cursor and opens its pictures in turn: EVA0000, EVA0100
  // (its second layer over the first), EVA0000 again; a right click goes back to the page.
  const auto album_lit = Shot(folder, "album_lit");
  const auto album_back = Shot(folder, "album_back");
  EXPECT_GT(DifferentPixels(album_lit, album_back, 96, 160, 236, 265), 1000);
  EXPECT_EQ(DifferentPixels(album_lit, album_back, 264, 0, 800, 600), 0);
  const std::filesystem::path pictures = folder.Data() / "script/data";
  const auto first = Shot(folder, "full_first");
  EXPECT_EQ(DifferentPixels(first, ReadPicture(pictures / "EVA0000.jpg"), 0, 0, 800, 600, kJpegTolerance), 0);
  EXPECT_GT(DifferentPixels(Shot(folder, "full_second"), first, 0, 0, 800, 600), 1000);
  EXPECT_EQ(DifferentPixels(Shot(folder, "full_first_again"), first, 0, 0, 800, 600), 0);

  // The replay plays the scene with 40003 as its way back, then returns to its page.
  EXPECT_GT(DifferentPixels(Shot(folder, "replaying"), Shot(folder, "replay_page"), 0, 0, 800, 600), 100000);
  const std::string menu = folder.ReadOutput("menu.txt");
  EXPECT_NE(menu.find("replaying | 40003 | 再生メニューに戻る(&X) | enabled\n"), std::string::npos) << menu;
  EXPECT_NE(menu.find("replay_back | 40003 | タイトルに戻る(&X) | "), std::string::npos) << menu;
  EXPECT_EQ(DifferentPixels(Shot(folder, "replay_back"), Shot(folder, "replay_page"), 0, 0, 800, 600), 0);

  // With the prologue's flag set, a new game asks whether to skip it: the box over the title, and
  // "yes" starts after the prologue.
  const auto title = Shot(folder, "title");
  EXPECT_GT(DifferentPixels(Shot(folder, "question"), title, 108, 148, 692, 230), 10000);
  EXPECT_GT(DifferentPixels(Shot(folder, "after_prologue"), ReadPicture(pictures / "BGA0001.bmp"), 0, 0, 800, 400),
            100000);

  EXPECT_EQ(ProgramTest::IntegrityCheck(folder.UserFolder() / "save.dat"), "ok");
  SystemRecords stored;
  g_SaveDatabase.SetFolder(Platform::Utf8ToUtf16(folder.UserFolder().string()));
  LoadSystemData(stored);
  EXPECT_EQ(stored.album.front(), u"EVA");
  EXPECT_EQ(stored.scene_names.front(), u"SCA");
  EXPECT_FALSE(ProgramTest::ReadFileBytes(folder.UserFolder() / "tovi.ini").empty());
}

}  // namespace
