// The scene replay over a small story: locked and unlocked scenes, a replay that ends at SED or by
// the menu's back command and comes back to the same page, a load request that reaches the title, a
// label without a page break before it, a missing label that ends the game run in order, replay mode
// put back however a replay ends, and F12 in a replay.
#include "script/screens/replay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/error.h"
#include "platform/system/text_codec.h"
#include "platform/window/menu_state.h"
#include "script/base/frame.h"
#include "script/base/story_state.h"
#include "script/present/sound_presenters.h"
#include "script/save/save_slots.h"
#include "script/screens/screen_fixture.h"
#include "script/screens/title.h"
#include "script/story/backlog.h"
#include "script/story/game_run.h"
#include "script/story/story_hooks.h"
#include "sound/sound_engine.h"
#include "textscript/interpreter.h"
#include "textscript/script_exception.h"
#include "textscript/variables.h"

namespace ScreenTest {
namespace {

using FrameTest::kRightButton;

// A replay of scene1 that went on past SED would reach the end of the script, never the broken scene.
constexpr const char* kStory =
    "最初の行。\n"
    "\n"
    ".LAB broken\n"
    ".JMP nowhere\n"
    "\n"
    ".LAB scene1\n"
    ".PJP mood = 5 away\n"
    ".PST mood = 9\n"
    "場面一の一行目。\n"
    "\n"
    "場面一の二行目。\n"
    ".SED\n"
    "その後の行。\n"
    "\n"
    ".LAB away\n"
    "飛んだ先の行。\n"
    ".LAB nopb\n"
    "ページ区切りのない場面。\n";

// kNextButton and kExitButton sit 10 pixels right of and below the first two numbers of next and
// exit. No test presses prev.
constexpr const char* kButtons =
    R"( exit="700,540,80,40,0,600,100,600" prev="20,540,80,40,200,600,300,600" next="120,540,80,40,400,600,500,600")";
// The first page holds three thumbnails: a label with no page break, a label the script lacks, and
// the scene that jumps nowhere. The second page holds scene 1, whose flag is written upper case
// while the recorded name is scene1.
constexpr const char* kPages =
    "<page><cg pos=\"50,50\" flag=\"nopb\"/><cg pos=\"200,50\" flag=\"nolabel\"/>"
    "<cg pos=\"350,50\" flag=\"broken\"/></page>\n"
    "<page><cg pos=\"50,200\" flag=\"SCENE1\"/></page>\n";

// Each click point lies 10 pixels inside the top-left corner of its thumbnail's pos.
constexpr win::POINT kNoPageBreak{60, 60};
constexpr win::POINT kMissingLabel{210, 60};
constexpr win::POINT kBroken{360, 60};
constexpr win::POINT kScene1{60, 210};
constexpr win::POINT kNextButton{130, 550};
constexpr win::POINT kExitButton{710, 550};
// Scene 1's thumbnail is 100 by 75 from pos 50,200, the width and height given to sceneplay.
constexpr win::RECT kScene1Rect{50, 200, 150, 275};
// Rows in s_thumb1 are kStep pixels apart, the second thumbsize number. Scene 1 is drawn from row
// 3 (y 240) and every locked thumbnail from row 4 (y 320), the last row of the 400 pixel picture.
constexpr int32_t kStep = 80;
constexpr int32_t kLockedRow = 4;

// Item 40003 reads kOwnText outside a replay and kReplayText while one runs.
constexpr char16_t kOwnText[] = u"タイトルに戻る(&X)";
constexpr char16_t kReplayText[] = u"再生メニューに戻る(&X)";

// The thumbsize argument lets one test give a step too large for the picture.
std::string ReplaySection(const std::string& thumbsize = "120,80") {
  return "<system><title menu=\"500,180\"/></system>\n<sceneplay width=\"100\" height=\"75\" thumbsize=\"" +
         thumbsize + "\"" + kButtons + ">\n" + kPages + "</sceneplay>\n";
}

class Replay : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    if (HasFatalFailure()) return;
    WritePicture("title/s_p1", 800, 700, kReplayPage1Seed);
    WritePicture("title/s_p2", 800, 700, kReplayPage2Seed);
    WritePicture("title/s_thumb1", 240, 400, kReplayThumbSeed);
    WriteConfig(ReplaySection());
    // The story is held here as UTF-8 and compiled as code page 932 bytes.
    const std::string bytes = Platform::Utf16ToCp932(Platform::Utf8ToUtf16(kStory));
    group_.Compile(bytes.data(), bytes.size(), "_start.txt");
    g_pCurrentGroup = &group_;
    // mood starts at 5, so a replay that ran .PJP would jump to away, and one that ran .PST would
    // set 9. EndsAtSed checks that neither happened.
    TextScript::g_LiveVariables.Set(u"mood", 5);
    // Clicks go on through the pages while a replay runs; each replay's start and end are noted.
    EachFrame([this] {
      // Starts and ends are found by comparing g_bReplay, sampled once per frame, with in_replay_.
      if (g_bReplay && !in_replay_) {
        in_replay_ = true;
        ++replays_started_;
        OnReplayStart();
      }
      if (!g_bReplay && in_replay_) {
        in_replay_ = false;
        if (on_replay_end_) on_replay_end_();
      }
      // Every fourth frame of a replay queues a press two frames later to move the text on: a
      // check at frame 12 presses at frame 14.
      if (in_replay_ && FramesRun() % 4 == 0) ClickAt(FramesRun() + 2, kIdleCursor);
    });
  }

  // While a replay runs: its mode is set and its menu items enabled.
  void OnReplayStart() {
    EXPECT_EQ(TextScript::g_bSceneReplay, 1u);
    EXPECT_EQ(menu_text_40003, kReplayText);
    EXPECT_TRUE(Platform::IsMenuItemEnabled(40003));
    EXPECT_TRUE(Platform::IsMenuItemEnabled(40011));
    if (on_replay_start_) on_replay_start_();
  }

  void ExpectReplayModeOff() const {
    EXPECT_EQ(g_bReplay, 0u);
    EXPECT_EQ(TextScript::g_bSceneReplay, 0u);
    EXPECT_EQ(menu_text_40003, kOwnText);
  }

  std::vector<std::u16string> BacklogTexts() const {
    std::vector<std::u16string> texts;
    for (const BacklogEntry& entry : g_Backlog.Entries()) texts.push_back(entry.text);
    return texts;
  }

  // Scene 1 on the second page, opened; the replay ends by itself.
  void PlayScene1() {
    g_SystemRecords.scene_names = {u"scene1", u"nopb"};
    Platform::ResetMenuItems();
    // Item 40011 is greyed first, so OnReplayStart's check shows that the replay itself enabled
    // it.
    win::EnableMenuItem(nullptr, 40011, win::MF_GRAYED);
    // The next button turns to the second page at frame 5, and scene 1 is opened at frame 10.
    ClickAt(5, kNextButton);
    ClickAt(10, kScene1);
  }

  ScriptStateGroup_App group_;
  bool in_replay_ = false;
  int replays_started_ = 0;
  std::function<void()> on_replay_start_;
  std::function<void()> on_replay_end_;
};

// With no scene names recorded, clicks on the thumbnails open nothing, so the screen lasts until
// the exit press at frame 25.
TEST_F(Replay, WithoutRecordedScenesEveryThumbnailIsLocked) {
  AtFrame(3, [&] {
    for (const win::POINT at : {win::POINT{50, 50}, win::POINT{200, 50}, win::POINT{350, 50}}) {
      EXPECT_TRUE(Shows({at.x, at.y, at.x + 100, at.y + 75}, kReplayThumbSeed, {0, kLockedRow * kStep}));
    }
    EXPECT_NE(GetSoundChannelId(kMusicChannel), -1) << "the title music plays at the page build";
  });
  ClickAt(5, kNoPageBreak);
  ClickAt(10, kBroken);
  ClickAt(15, kNextButton);
  ClickAt(20, kScene1);
  ClickAt(25, kExitButton);
  ShowScenePlay();
  EXPECT_EQ(replays_started_, 0);
  EXPECT_EQ(FramesRun(), 25);
  EXPECT_EQ(screen->GetFirstChild(), nullptr);
}

TEST_F(Replay, EndsAtSedAndComesBackToTheSamePageWithEverythingPutBack) {
  PlayScene1();
  on_replay_end_ = [&] {
    ExpectReplayModeOff();
    // Three frames after the replay ends, the second page is back with scene 1 still unlocked, and
    // the music stays off.
    AtFrame(FramesRun() + 3, [&] {
      EXPECT_TRUE(Shows({300, 300, 700, 500}, kReplayPage2Seed, {300, 300})) << "the same page";
      EXPECT_TRUE(Shows(kScene1Rect, kReplayThumbSeed, {0, 3 * kStep}));
      EXPECT_EQ(GetSoundChannelId(kMusicChannel), -1) << "silent until the next page build";
    });
    ClickAt(FramesRun() + 5, kExitButton);
  };
  ShowScenePlay();
  EXPECT_EQ(replays_started_, 1);
  ExpectReplayModeOff();
  // Only the two lines between .LAB scene1 and .SED reach the backlog.
  EXPECT_EQ(BacklogTexts(), (std::vector<std::u16string>{u"場面一の一行目。", u"場面一の二行目。"}))
      << "no jump tested and nothing after SED";
  EXPECT_EQ(TextScript::GetIntValue(u"mood", 0), 5) << "no variable set";
  EXPECT_EQ(screen->GetFirstChild(), nullptr);
}

TEST_F(Replay, TheBackCommandEndsOnlyTheReplay) {
  PlayScene1();
  // A title request made inside the replay is used up by it: the replay ends, the scene list stays
  // up, and g_nRequest is back to none.
  on_replay_start_ = [] { g_nRequest = kRequestTitle; };
  on_replay_end_ = [&] { ClickAt(FramesRun() + 5, kExitButton); };
  ShowScenePlay();
  EXPECT_EQ(replays_started_, 1);
  ExpectReplayModeOff();
  EXPECT_EQ(g_nRequest, kRequestNone);
}

TEST_F(Replay, ALoadRequestInAReplayReachesTheTitleAsItsSlot) {
  WritePicture("title/title", 800, 1184, kTitleSeed);
  g_nLoadSlot = 3;
  g_SystemRecords.scene_names = {u"scene1"};
  // Title menu entries are 48 pixels apart from kMenuOrigin. Entry 4 opens the extras, and entry 1
  // of the next menu opens the scene replay.
  ClickAt(20, {600, kMenuOrigin.y + 4 * 48 + 20});  // extras
  ClickAt(25, {600, kMenuOrigin.y + 48 + 20});      // scene replay
  ClickAt(30, kNextButton);
  ClickAt(35, kScene1);
  on_replay_start_ = [] { g_nRequest = kRequestLoadSlot; };
  // A load request with g_nLoadSlot 3 makes ShowTitle return 3 + 2 once the replay and the scene
  // list have closed.
  EXPECT_EQ(ShowTitle(), 3 + 2);
  EXPECT_EQ(replays_started_, 1);
  ExpectReplayModeOff();
  EXPECT_EQ(screen->GetFirstChild(), nullptr);
  EXPECT_EQ(GetSoundChannelId(kMusicChannel), -1);
}

TEST_F(Replay, AScriptErrorInAReplayPutsReplayModeBack) {
  g_SystemRecords.scene_names = {u"broken"};
  ClickAt(5, kBroken);
  try {
    ShowScenePlay();
    ADD_FAILURE() << "no error";
  } catch (const ErrorObject& error) {
    EXPECT_EQ(error.Type, 0);
  }
  // The menu text is set twice, to the replay text and back, though the replay ended in an error.
  EXPECT_EQ(menu_texts_set, (std::vector<std::u16string>{kReplayText, kOwnText}));
  ExpectReplayModeOff();
  EXPECT_EQ(screen->GetFirstChild(), nullptr);
}

TEST_F(Replay, AThumbnailStepPastThePictureIsRefusedBeforeItBuilds) {
  // 2000000000 lies beyond the 0 to 32767 the screen accepts, so ShowScenePlay throws before any
  // frame runs.
  WriteConfig(ReplaySection("120,2000000000"));
  try {
    ShowScenePlay();
    ADD_FAILURE() << "no error";
  } catch (const ErrorObject& error) {
    EXPECT_EQ(std::u16string(error.Message), u"config.xml: thumbsize of sceneplay is 2000000000, outside 0 to 32767");
  }
  EXPECT_EQ(FramesRun(), 0);
  EXPECT_EQ(screen->GetFirstChild(), nullptr);
}

TEST_F(Replay, F12InAReplayEndsTheProgram) {
  PlayScene1();
  on_replay_start_ = [&] {
    // F12 pressed and released in the replay's first frames makes ShowScenePlay end with a quit
    // request, and replay mode is still put back.
    Key(2, FrameTest::kF12, true);
    Key(3, FrameTest::kF12, false);
  };
  ExpectQuitRequest([] { ShowScenePlay(); });
  ExpectReplayModeOff();
  EXPECT_EQ(screen->GetFirstChild(), nullptr);
}

TEST_F(Replay, RequestsOnTheScreenRemoveItAndGoOn) {
  // A title request on the scene list itself, unlike one made in a replay, leaves ShowScenePlay as
  // the script exception, and the screen is still cleared.
  AtFrame(5, [] { g_nRequest = kRequestTitle; });
  ExpectScriptRequest(kScriptExceptionTitle, [] { ShowScenePlay(); });
  EXPECT_EQ(screen->GetFirstChild(), nullptr);
}

// A label that the script does not hold ends the game run in order: the system records are stored
// and the error reaches the caller of RunGame.
TEST_F(Replay, AMissingLabelEndsTheRunWithItsRecordsStored) {
  WritePicture("title/title", 800, 1184, kTitleSeed);
  WriteScript("_start.txt", kStory);
  // The group compiled in SetUp is cleared, and RunGame is given the written _start.txt by name.
  g_pCurrentGroup = nullptr;
  {
    SystemRecords stored;
    // Loading first creates the file. scene_names then records nolabel, so its thumbnail is
    // unlocked when the title shows the scene list.
    LoadSystemData(stored);  // makes the file
    stored.scene_names = {u"nolabel"};
    StoreSystemData(stored);
  }
  g_StoryHooks.ShowTitle = &ShowTitle;
  ClickAt(20, {600, kMenuOrigin.y + 4 * 48 + 20});  // extras
  ClickAt(25, {600, kMenuOrigin.y + 48 + 20});      // scene replay
  // The album marker is added in memory only, just before the missing label is opened. Finding it
  // after loading shows that the records were stored as the run ended.
  AtFrame(27, [] { g_SystemRecords.album.push_back(u"marker"); });
  ClickAt(30, kMissingLabel);
  try {
    RunGame(u"_start.txt", 0);
    ADD_FAILURE() << "no error";
  } catch (const ErrorObject& error) {
    EXPECT_EQ(error.Type, 0);
    EXPECT_EQ(std::u16string(error.Source), u"config.xml");
    EXPECT_EQ(error.Line, 0);
    EXPECT_EQ(std::u16string(error.Message), u"ラベルが見つかりません。[nolabel]");
  }
  SystemRecords loaded;
  LoadSystemData(loaded);
  EXPECT_EQ(loaded.album, std::vector<std::u16string>{u"marker"}) << "stored at the end of the run";
  ExpectReplayModeOff();
  EXPECT_EQ(replays_started_, 0);
  EXPECT_EQ(screen->GetFirstChild(), nullptr);
}

}  // namespace
}  // namespace ScreenTest
