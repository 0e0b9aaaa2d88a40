// Saving from the story's scene: the page, the page snapshot's variables and media records, the
// thumbnail's source, and the quick-save ring.
#include "script/story/slot_scene.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dxdraw/picture/picture_fixtures.h"
#include "lib/error.h"
#include "script/base/story_state.h"
#include "script/present/scene.h"
#include "script/save/save_database.h"
#include "script/save/save_slots.h"
#include "script/story/game_fixture.h"
#include "script/story/page_snapshot.h"
#include "textscript/interpreter.h"
#include "textscript/variables.h"

namespace {

using GameTest::GameFixture;

// Reads slot `number`'s header under a read-access SaveDatabaseScope that ends when the function
// returns, so the caller holds the record after the scope has closed.
std::unique_ptr<SaveData2> ReadHeader(int32_t number) {
  auto record = std::make_unique<SaveData2>();
  SaveDatabaseScope scope(SaveAccess::kRead);
  g_SaveDatabase.ReadHeader(number, *record);
  return record;
}

// The thumbnail's colour (0xRRGGBB) at its first pixel.
uint32_t ThumbnailColour(const SaveData2& record) {
  // The pixel's bytes are in blue, green, red order, so bytes {0x00, 0xFF, 0x00} give 0x00FF00.
  const uint8_t* pixel = record.thumbnail_pixels;
  return uint32_t{pixel[2]} << 16 | uint32_t{pixel[1]} << 8 | pixel[0];
}

// Each test starts with a built scene whose picture surface is filled green, so a thumbnail taken
// from the scene reads 0x00FF00.
class SlotSceneTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // With a fatal failure in the base set-up there is no game to load system data into or build a
    // scene on.
    if (HasFatalFailure()) return;
    LoadSystemData(g_SystemRecords);
    BuildScene();
    g_Scene.picture_surface->FillRect(nullptr, 0x00FF00, 255);  // what the picture layer shows
  }
  // Tears down in the reverse order of SetUp: the scene before the base fixture.
  void TearDown() override {
    TearDownScene();
    GameFixture::TearDown();
  }

  // Writes `name`.jpg as a 16 by 16 picture of one colour: 256 pixels of three samples each, 768
  // samples in all.
  void WriteJpeg(const std::string& name, uint8_t red, uint8_t green, uint8_t blue) const {
    std::vector<uint8_t> samples;
    for (int i = 0; i < 16 * 16; ++i) samples.insert(samples.end(), {red, green, blue});
    scripts.WriteFile(name + ".jpg", DxDrawTest::MakeJpeg(16, 16, 3, samples));
  }
};

// The background expected is black from the snapshot, not the later picture; the music expected is
// SEA, the live record.
TEST_F(SlotSceneTest, SlotHoldsThePageTheSnapshotTheMediaAndTheThumbnail) {
  TextScript::g_nCurrentPage = 7;
  TextScript::g_LiveVariables.Set(u"MOOD", 3);
  SetMediaRecord(g_MediaRecords[kMediaBackground], kBackgroundBlack, "");
  SetMediaRecord(g_MediaRecords[kMediaMusic], kMediaSet, "TOWN");
  TakePageSnapshot();
  // Changed since the page began: the variables and the pictures are saved as the page began (a
  // load runs the page from its start), the sound as it plays.
  TextScript::g_LiveVariables.Set(u"MOOD", 4);
  SetMediaRecord(g_MediaRecords[kMediaBackground], kBackgroundPicture, "BGA0000");
  SetMediaRecord(g_MediaRecords[kMediaMusic], kMediaSet, "SEA");
  WriteSaveSlot(5, u"コメント");
  const auto record = ReadHeader(5);
  EXPECT_EQ(record->page, 7);
  EXPECT_EQ(GetSaveComment(*record), "\x83\x52\x83\x81\x83\x93\x83\x67");  // コメント in code page 932
  EXPECT_EQ(record->media[kMediaBackground].bytes[0], kBackgroundBlack);
  EXPECT_EQ(GetMediaName(record->media[kMediaMusic]), "SEA");
  EXPECT_EQ(record->media[kMediaMusic].bytes[0], kMediaSet);
  EXPECT_EQ(record->thumbnail_header.biWidth, 140);
  EXPECT_EQ(ThumbnailColour(*record), 0x00FF00u);  // the picture sprite's surface

  // The variables are the snapshot's.
  TextScript::g_LiveVariables.Clear();
  SaveData2 loaded;
  // Loading restores the snapshot's MOOD of 3, not the 4 that was live at the save.
  LoadSlotRecord(5, loaded);
  EXPECT_EQ(TextScript::GetIntValue(u"MOOD", -1), 3);
}

// Each case writes the thumb folder's files, sets the background record and checks the saved
// thumbnail's first pixel.
TEST_F(SlotSceneTest, ThumbnailSourceFollowsTheBackgroundRecord) {
  struct Case {
    const char* what;
    uint8_t state;
    bool png;
    bool jpeg;
    uint32_t colour;  // 0: near blue (the JPEG)
  };
  const Case cases[] = {
      {"a picture with its PNG thumbnail", kBackgroundPicture, true, false, 0xFF0000},
      {"PNG and JPEG: the loader takes the JPEG", kBackgroundPicture, true, true, 0},
      {"a JPEG alone is not looked for", kBackgroundPicture, false, true, 0x00FF00},
      {"no thumbnail", kBackgroundPicture, false, false, 0x00FF00},
      {"a figure", kBackgroundFigure, true, false, 0x00FF00},
      {"white", kBackgroundWhite, true, false, 0x00FF00},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clearing the folder keeps one case's PNG or JPEG from reaching the next.
    std::filesystem::remove_all(scripts.Path() / "thumb");
    if (c.png) WritePicture("thumb/BGA", 0xFF0000);
    if (c.jpeg) WriteJpeg("thumb/BGA", 0, 0, 255);
    SetMediaRecord(g_MediaRecords[kMediaBackground], c.state, c.state == kBackgroundWhite ? "" : "BGA0001");
    WriteSaveSlot(1, u"");
    const uint32_t colour = ThumbnailColour(*ReadHeader(1));
    // A colour of 0 marks the JPEG case, which is checked by range because JPEG's lossy coding
    // need not give exactly 0x0000FF.
    if (c.colour != 0) {
      EXPECT_EQ(colour, c.colour);
    } else {
      EXPECT_GT(colour & 0xFF, 0xE0u);
      EXPECT_LT(colour >> 16, 0x20u);
    }
  }
}

// A TIFF header cut short after six bytes makes the thumbnail fail, so both kinds of save throw
// and neither leaves a slot.
TEST_F(SlotSceneTest, DamagedThumbnailFailsTheSaveAndLeavesTheSlot) {
  SetMediaRecord(g_MediaRecords[kMediaBackground], kBackgroundPicture, "BGA0001");
  scripts.WriteFile("thumb/BGA.tif", {'I', 'I', 42, 0, 1, 2});
  EXPECT_THROW(WriteSaveSlot(3, u""), ErrorObject);
  EXPECT_THROW(QuickSave(), ErrorObject);
  EXPECT_FALSE(SlotExists(3));
  EXPECT_EQ(FindQuickSaveSlot(), -1);
}

TEST_F(SlotSceneTest, QuickSavesRingThroughTheLastNine) {
  // Ten quick saves of pages 1 to 10 into a ring of nine slots, 91 to 99: page 1's save is dropped
  // and slot 100 is never written.
  for (int32_t i = 1; i <= 10; ++i) {
    TextScript::g_nCurrentPage = i;
    EXPECT_EQ(QuickSave(), 1);
  }
  EXPECT_FALSE(SlotExists(100));
  for (int32_t number = 91; number <= 99; ++number) {
    // For example slot 91 holds page 10 and slot 99 holds page 2.
    EXPECT_EQ(ReadHeader(number)->page, 10 - (number - 91)) << number;  // the newest first
  }
  EXPECT_EQ(FindQuickSaveSlot(), 90);
}

}  // namespace
