// The page break: read pages, pages without text, skip mode and automatic advance, and the click wait
// with its cursor and the message window's five buttons, driven by a scripted cursor and clicks.
#include "script/story/page_break.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dxdraw/surface/sprite.h"
#include "platform/headless/message_box_script.h"
#include "platform/system/clock.h"
#include "platform/window/menu_state.h"
#include "script/base/command_ids.h"
#include "script/base/frame.h"
#include "script/base/options.h"
#include "script/base/speeds.h"
#include "script/base/story_state.h"
#include "script/base/switches.h"
#include "script/present/scene.h"
#include "script/present/sound_presenters.h"
#include "script/save/save_file_sql.h"
#include "script/save/save_slots.h"
#include "script/story/backlog.h"
#include "script/story/game_fixture.h"
#include "script/story/game_run.h"
#include "script/story/page_controls.h"
#include "script/story/slot_scene.h"
#include "script/story/story_hooks.h"
#include "script/text/message_window.h"
#include "script/text/system_picture_layout.h"
#include "textscript/interpreter.h"
#include "textscript/variables.h"

namespace {

using GameTest::GameFixture;
namespace Button = TextScript::SystemPicture::MenuButton;
using FrameTest::kEnter;
using FrameTest::kLeftButton;
using FrameTest::kLeftShift;

DxDraw::DxSprite* MenuButton(int32_t index) { return g_Scene.message_window->GetButton(index); }

win::POINT ButtonCentre(int32_t index) {
  const win::RECT& rect = g_Scene.message_window->GetButtonRect(index);
  return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

std::vector<std::u16string> BacklogTexts() {
  std::vector<std::u16string> texts;
  for (const BacklogEntry& entry : g_Backlog.Entries()) texts.push_back(entry.text);
  return texts;
}

class PageBreakTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (HasFatalFailure()) return;
    g_Options.nTextSkip1 = 0;
    LoadSystemData(g_SystemRecords);  // "save.dat" as a game run starts it
    Restart();
  }

  // Forgets the watches, the backlog and the waits counted, and counts afresh; page waits are not
  // clicked through.
  void Restart() {
    ClearWatches();
    g_Backlog.Clear();
    ClickThroughPages(false);
    waits = 0;
    wait_pages.clear();
    in_wait_ = false;
    actions_.clear();
    // Counts the waits; runs the actions due in each frame of a wait.
    EachFrame([this] {
      if (PageCursor() == nullptr) {
        in_wait_ = false;
        return;
      }
      if (!in_wait_) {
        in_wait_ = true;
        ++waits;
        wait_pages.push_back(TextScript::g_nCurrentPage);
        wait_frame_ = 0;
      } else {
        ++wait_frame_;
      }
      const auto due = actions_.find({waits, wait_frame_});
      if (due != actions_.end()) due->second();
    });
  }

  // Runs the action in the frame `frame` frames after the n-th wait (1 = the first) began.
  void AtWait(int wait, int frame, std::function<void()> action) { actions_[{wait, frame}] = std::move(action); }
  // From inside an action: a press in the next frame (released in the one after).
  void Advance() { Stroke(2, kEnter, 3); }
  void PressButton(int32_t index) {
    MoveCursor(2, ButtonCentre(index));
    Click(3, kLeftButton, 4);
  }
  // Every wait of the story advanced by Enter.
  void AdvanceEveryWait(int count) {
    for (int i = 1; i <= count; ++i) AtWait(i, 0, [this] { Advance(); });
  }

  int waits = 0;
  std::vector<int32_t> wait_pages;  // the current page at each wait

 private:
  bool in_wait_ = false;
  int wait_frame_ = 0;
  std::map<std::pair<int, int>, std::function<void()>> actions_;
};

TEST_F(PageBreakTest, ReadPagesAreTheCommonBitsButTheSystemFlag) {
  struct Case {
    int32_t page;
    size_t byte;
    uint8_t mask;
  };
  for (const Case c : {Case{0, 0, 0x80}, Case{7, 0, 0x01}, Case{8, 1, 0x80}, Case{16382, 2047, 0x02}}) {
    g_SystemRecords.common = CommonRecord{};
    EXPECT_FALSE(IsPageReadForSkip(c.page));
    RecordPageRead(c.page);
    EXPECT_EQ(g_SystemRecords.common.read_pages[c.byte], c.mask) << c.page;
    EXPECT_TRUE(IsPageReadForSkip(c.page));
  }
  // Page 16383's bit is the system flag: never recorded here, and never read for skipping.
  g_SystemRecords.common = CommonRecord{};
  RecordPageRead(16383);
  EXPECT_EQ(g_SystemRecords.common.read_pages[2047], 0);
  MarkPageRead(g_SystemRecords.common, 16383);
  EXPECT_FALSE(IsPageReadForSkip(16383));

  // A run from the top records page 0 at its first page break, then each page it leaves.
  g_SystemRecords.common = CommonRecord{};
  AdvanceEveryWait(2);
  EXPECT_EQ(RunStory("一。\n\n二。\n\n三。\n"), 0);
  EXPECT_EQ(waits, 2);
  EXPECT_EQ(g_SystemRecords.common.read_pages[0], 0x80 | 0x40);  // pages 0 and 1; page 2 not finished
}

TEST_F(PageBreakTest, PageWithoutTextDoesNotWaitButEndsThePage) {
  std::vector<bool> save_enabled;
  EachFrame([&] { save_enabled.push_back(Platform::IsMenuItemEnabled(kCmdSave)); });
  EXPECT_EQ(RunStory(".PST mood = 5\n\n.PST mood = 6\n"), 0);
  EXPECT_EQ(waits, 0);
  EXPECT_TRUE(IsPageRead(g_SystemRecords.common, 0));
  const TextScript::ScriptVariable* mood = TextScript::g_PageSnapshot.Find(TextScript::kVariableInteger, u"MOOD");
  ASSERT_NE(mood, nullptr);
  EXPECT_EQ(mood->value.number, 5);
  EXPECT_EQ(TextScript::g_nCurrentPage, 1);
  EXPECT_FALSE(Platform::IsMenuItemEnabled(kCmdSave));
  EXPECT_FALSE(Platform::IsMenuItemEnabled(kCmdDebugWindow));
}

TEST_F(PageBreakTest, SkipStopsAtAnUnreadPage) {
  struct Case {
    const char* what;
    uint8_t text_skip1;
    bool next_read;
    int waits;
  };
  const Case cases[] = {
      {"TextSkip1, next page unread: skipping stops there", 1, false, 1},
      {"TextSkip1, next page read: no wait", 1, true, 0},
      {"without TextSkip1 unread pages are skipped", 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearWatches();
    Restart();
    g_SystemRecords.common = CommonRecord{};
    g_Options.nTextSkip1 = c.text_skip1;
    if (c.next_read) RecordPageRead(1);
    AtBacklogSize(0, [] { g_nSkipMode = kSkipFromMenu; });
    bool skip_visible = true;
    uint32_t skip_mode = 99;
    AtWait(1, 0, [&] {
      skip_visible = MenuButton(Button::kSkip)->IsVisible();
      skip_mode = g_nSkipMode;
      Advance();
    });
    int32_t skip_level = 0;
    EachFrame([&] {  // on the second page
      if (SceneExists() && TextScript::g_nCurrentPage == 1) skip_level = MenuButton(Button::kSkip)->BltParam().nLevel;
    });
    EXPECT_EQ(RunStory("一。\n\n二。\n"), 0);
    EXPECT_EQ(waits, c.waits);
    if (c.waits) {
      EXPECT_FALSE(skip_visible);  // hidden at the wait
      EXPECT_EQ(skip_mode, kSkipOff);
      EXPECT_EQ(skip_level, 0x80);
    } else {
      EXPECT_EQ(g_nSkipMode, kSkipFromMenu);
      EXPECT_EQ(skip_level, 0xFF);
    }
  }
}

TEST_F(PageBreakTest, SkipFromTheMenuStepsAHundredMillisecondsAPage) {
  AtBacklogSize(0, [] { g_nSkipMode = kSkipFromMenu; });
  std::vector<uint32_t> page_times;
  int32_t page = 0;
  EachFrame([&] {
    if (TextScript::g_nCurrentPage != page) page_times.push_back(Platform::GetMilliseconds());
    page = TextScript::g_nCurrentPage;
  });
  EXPECT_EQ(RunStory("一。\n\n二。\n\n三。\n\n四。\n\n五。\n"), 0);
  EXPECT_EQ(waits, 0);
  ASSERT_EQ(page_times.size(), 4u);
  // Each page: the skip pause, the clearing frame of the page break and that of the next line.
  for (size_t i = 1; i < page_times.size(); ++i) {
    EXPECT_EQ(page_times[i] - page_times[i - 1], kSkipPageMs + 2 * FrameTest::kFrameMs);
  }
}

TEST_F(PageBreakTest, PressStopsSkipping) {
  AtBacklogSize(0, [] { g_nSkipMode = kSkipFromMenu; });
  AtBacklogSize(2, [this] { Click(2, kLeftButton, 3); });
  AdvanceEveryWait(1);
  EXPECT_EQ(RunStory("一。\n\n二。\n\n三。\n"), 0);
  EXPECT_EQ(wait_pages, (std::vector<int32_t>{1}));  // the page of the second line waits
  EXPECT_EQ(g_nSkipMode, kSkipOff);
}

TEST_F(PageBreakTest, HeldShiftSkipsUntilLetGo) {
  AtWait(1, 0, [this] { Key(2, kLeftShift, true); });
  AtBacklogSize(2, [this] { Key(2, kLeftShift, false); });
  AtWait(2, 0, [this] { Advance(); });
  EXPECT_EQ(RunStory("一。\n\n二。\n\n三。\n\n四。\n"), 0);
  EXPECT_EQ(wait_pages, (std::vector<int32_t>{0, 2}));  // the second page skipped, the third waits
  EXPECT_EQ(g_nSkipMode, kSkipOff);
}

TEST_F(PageBreakTest, AutomaticAdvanceWaitsAfterTheVoice) {
  struct Case {
    int32_t setting;
    uint32_t wait_ms;
  };
  for (const Case c : {Case{0, kAutoWaitWithoutSetting}, Case{2, 200}, Case{3, 1200}}) {
    SCOPED_TRACE(c.setting);
    ClearWatches();
    SetAutoSpeed(c.setting);
    AtBacklogSize(0, [] { g_nAutoMode = kAutoOn; });
    bool was_playing = false;
    uint32_t voice_end = 0;
    uint32_t page_change = 0;
    int32_t auto_level = 0;
    EachFrame([&] {
      if (VoicePlaying()) was_playing = true;
      if (was_playing && !VoicePlaying() && voice_end == 0) voice_end = Platform::GetMilliseconds();
      if (TextScript::g_nCurrentPage == 1 && page_change == 0) {
        page_change = Platform::GetMilliseconds();
        auto_level = MenuButton(Button::kAuto)->BltParam().nLevel;
      }
    });
    EXPECT_EQ(RunStory("@v001\n一行目。\n\n二行目。\n"), 0);
    EXPECT_EQ(waits, 0);
    ASSERT_NE(voice_end, 0u);
    // The timed wait, then the page break's clearing frame; the voice's end is seen within a frame.
    EXPECT_GE(page_change - voice_end, c.wait_ms);
    EXPECT_LE(page_change - voice_end, c.wait_ms + 3 * FrameTest::kFrameMs);
    EXPECT_EQ(auto_level, 0xFF);
    EXPECT_EQ(g_nAutoMode, kAutoOn);
  }
}

TEST_F(PageBreakTest, ClickDuringTheVoiceTurnsAutomaticAdvanceOff) {
  AtBacklogSize(0, [this] {
    g_nAutoMode = kAutoOn;
    Click(3, kLeftButton, 4);
  });
  AdvanceEveryWait(1);
  EXPECT_EQ(RunStory("@v001\n一行目。\n\n二行目。\n"), 0);
  EXPECT_EQ(waits, 1);  // then the page waits for a click
  EXPECT_EQ(g_nAutoMode, kAutoOff);
}

TEST_F(PageBreakTest, HoverLightsTheButtonUnderTheCursor) {
  std::vector<std::vector<int32_t>> levels;
  const auto take = [&] {
    std::vector<int32_t> now;
    for (int32_t i = 0; i < Button::kCount; ++i) now.push_back(MenuButton(i)->BltParam().nLevel);
    levels.push_back(now);
  };
  AtWait(1, 0, [this] { MoveCursor(2, ButtonCentre(Button::kAuto)); });
  AtWait(1, 2, [&, this] {
    take();
    MoveCursor(2, ButtonCentre(Button::kSave));
  });
  AtWait(1, 4, [&, this] {
    take();
    MoveCursor(2, FrameTest::kInside);
  });
  AtWait(1, 6, [&, this] {
    take();
    Advance();
  });
  EXPECT_EQ(RunStory("一。\n\n二。\n"), 0);
  EXPECT_EQ(levels, (std::vector<std::vector<int32_t>>{{0x80, 0x80, 0xFF, 0x80, 0x80},
                                                        {0x80, 0x80, 0x80, 0xFF, 0x80},
                                                        {0x80, 0x80, 0x80, 0x80, 0x80}}));
}

TEST_F(PageBreakTest, BacklogButtonHidesTheWindowAroundTheBacklog) {
  static int shown = 0;
  static bool window_visible = true;
  shown = 0;
  g_StoryHooks.ShowBacklog = [] {
    ++shown;
    window_visible = g_Scene.message_window->IsVisible();
  };
  AtWait(1, 0, [this] { PressButton(Button::kBacklog); });
  bool visible_after = false;
  AtWait(1, 6, [&, this] {
    visible_after = g_Scene.message_window->IsVisible();
    Advance();
  });
  EXPECT_EQ(RunStory("一。\n\n二。\n"), 0);
  EXPECT_EQ(shown, 1);
  EXPECT_FALSE(window_visible);
  EXPECT_TRUE(visible_after);  // and the wait goes on
  EXPECT_EQ(waits, 1);
}

TEST_F(PageBreakTest, SkipAndAutoButtonsLeaveTheWait) {
  struct Case {
    int32_t button;
    uint32_t* mode;
  };
  for (const Case c : {Case{Button::kSkip, &g_nSkipMode}, Case{Button::kAuto, &g_nAutoMode}}) {
    SCOPED_TRACE(c.button);
    Restart();
    AtWait(1, 0, [this, c] { PressButton(c.button); });
    uint32_t mode = 0;
    AtBacklogSize(2, [&] { mode = *c.mode; });
    EXPECT_EQ(RunStory("一。\n\n二。\n\n三。\n"), 0);
    EXPECT_EQ(mode, 1u);
    EXPECT_EQ(waits, 1);  // the later pages go on by themselves
  }
}

TEST_F(PageBreakTest, SaveButtonMakesAQuickSave) {
  static std::vector<std::pair<std::u16string, uint32_t>> messages;
  messages.clear();
  g_StoryHooks.ShowTimedMessage = [](const char16_t* text, uint32_t ms) { messages.emplace_back(text, ms); };
  AtWait(1, 0, [this] { PressButton(Button::kSave); });
  AtWait(1, 8, [this] { Advance(); });
  EXPECT_EQ(RunStory("一。\n\n二。\n"), 0);
  EXPECT_TRUE(SlotExists(91));
  EXPECT_EQ(FindQuickSaveSlot(), 90);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].first, kQuickSavedMessage);
  EXPECT_EQ(messages[0].second, 2000u);
  EXPECT_EQ(waits, 1);
}

TEST_F(PageBreakTest, FailedQuickSaveIsShownAndTheWaitGoesOn) {
  static int messages = 0;
  g_StoryHooks.ShowTimedMessage = [](const char16_t*, uint32_t) { ++messages; };
  WritePicture("BGA0000", 0x0000FF);
  struct Case {
    const char* what;
    std::function<void()> damage;
  };
  const Case cases[] = {
      {"a thumbnail that does not load", [this] { scripts.WriteFile("thumb/BGA.png", {1, 2, 3, 4}); }},
      {"a save file that is no database",
       [this] { saves.WriteFile("save.dat", std::vector<uint8_t>(4096, 'x')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    std::filesystem::remove(SaveFile());
    std::filesystem::remove(scripts.Path() / "thumb" / "BGA.png");
    LoadSystemData(g_SystemRecords);
    messages = 0;
    Platform::Headless::ResetMessageBoxes();
    // One good quick save first.
    AtWait(1, 0, [this] { PressButton(Button::kSave); });
    AtWait(1, 8, [this] { Advance(); });
    AtWait(2, 0, [this, &c] {
      c.damage();
      PressButton(Button::kSave);
    });
    bool still_waiting = false;
    AtWait(2, 8, [&, this] {
      still_waiting = PageCursor() != nullptr;
      Advance();
    });
    EXPECT_EQ(RunStory(".GRP BLACK\n一。\n\n.GRP BGA0000\n二。\n\n三。\n"), 0);
    EXPECT_TRUE(still_waiting);
    EXPECT_EQ(messages, 1);  // the first save only
    const auto boxes = Platform::Headless::MessageBoxTranscript();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"エラー");
    EXPECT_EQ(boxes[0].text.rfind(u"セーブできませんでした。\n", 0), 0u);
    if (std::string(c.what).find("thumbnail") != std::string::npos) {
      EXPECT_TRUE(SlotExists(91));  // the ring as it was
      EXPECT_FALSE(SlotExists(92));
    }
  }
}

TEST_F(PageBreakTest, LoadButtonLoadsTheNewestQuickSave) {
  WritePicture("BGA0001", 0x00FF00);
  const std::string story = ".WAV town\n.GRP BGA0001\n一行目。\n\n二行目。\n\n三行目。\n";
  // A quick save on the second page.
  AtWait(1, 0, [this] { Advance(); });
  AtWait(2, 0, [this] { PressButton(Button::kSave); });
  AtWait(2, 8, [this] { Advance(); });
  EXPECT_EQ(RunStory(story), 0);
  ASSERT_EQ(FindQuickSaveSlot(), 90);

  // Loaded from the first page's wait: answered no, nothing; answered yes, the request.
  Restart();
  ClearMediaRecords();
  static std::vector<std::u16string> questions;
  static int answers = 0;
  questions.clear();
  answers = 0;
  g_StoryHooks.AskYesNo = [](const char16_t* question) {
    questions.emplace_back(question);
    return ++answers == 2;
  };
  int frames_after_yes = -1;
  EachFrame([&] {
    if (answers == 2) ++frames_after_yes;
  });
  AtWait(1, 0, [this] { PressButton(Button::kLoad); });
  AtWait(1, 6, [this] { PressButton(Button::kLoad); });
  EXPECT_EQ(RunStory(story), 90 + 2);
  EXPECT_EQ(questions, (std::vector<std::u16string>{kQuickLoadQuestion, kQuickLoadQuestion}));
  EXPECT_LE(frames_after_yes, 1);  // thrown by the next frame: then only the tear-down's frame runs
  ExpectNothingLeftBehind();

  // The next run resumes the saved page with its picture and music.
  LoadSaveSlot(91);
  uint32_t colour = 0;
  bool music = false;
  AtBacklogSize(1, [&] {
    colour = PixelAt(g_Scene.picture_surface, 400, 300);
    music = GetSoundChannelId(kMusicChannel) != -1;
  });
  ClickThroughPages(true);
  EXPECT_EQ(RunStory(story, g_nStartPage), 0);
  EXPECT_EQ(BacklogTexts().front(), u"二行目。");
  EXPECT_EQ(colour, 0x00FF00u);
  EXPECT_TRUE(music);
}

TEST_F(PageBreakTest, QuickSaveThatDoesNotReadIsShownAndThePageStays) {
  g_StoryHooks.AskYesNo = [](const char16_t*) { return true; };
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::u16string reason;  // the error's text under the box's first line
  };
  const Case cases[] = {
      {"a header one byte short",
       [this] { SaveTest::ExecOnFile(SaveFile(), "UPDATE entry SET header = substr(header, 2) WHERE number = 91;"); },
       u"セーブファイル「save.dat」の 91 番のデータが壊れています。"},
      {"a NULL header",
       [this] { SaveTest::ExecOnFile(SaveFile(), "UPDATE entry SET header = NULL WHERE number = 91;"); },
       u"セーブファイル「save.dat」の 91 番のデータが壊れています。"},
      {"a save file that is no database",
       [this] { saves.WriteFile("save.dat", std::vector<uint8_t>(4096, 'x')); },
       u"「save.dat」がセーブファイルではないか、壊れています。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Restart();
    std::filesystem::remove(SaveFile());
    LoadSystemData(g_SystemRecords);
    Platform::Headless::ResetMessageBoxes();
    // A good quick save first, damaged on the next page, where the load button is pressed.
    AtWait(1, 0, [this] { PressButton(Button::kSave); });
    AtWait(1, 8, [this] { Advance(); });
    AtWait(2, 0, [this, &c] {
      c.damage();
      PressButton(Button::kLoad);
    });
    bool still_waiting = false;
    AtWait(2, 8, [&, this] {
      still_waiting = PageCursor() != nullptr;
      Advance();
    });
    EXPECT_EQ(RunStory("一。\n\n二。\n\n三。\n"), 0);  // no load request: the story went on to its end
    EXPECT_TRUE(still_waiting);
    const auto boxes = Platform::Headless::MessageBoxTranscript();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"エラー");
    EXPECT_EQ(boxes[0].text.rfind(u"セーブデータを読み込むことができませんでした。\n", 0), 0u);
    EXPECT_NE(boxes[0].text.find(c.reason), std::u16string::npos);
  }
}

TEST_F(PageBreakTest, ReplayHidesSaveAndEndsAtSed) {
  static int messages = 0;
  g_StoryHooks.ShowTimedMessage = [](const char16_t*, uint32_t) { ++messages; };
  g_bReplay = 1;
  win::EnableMenuItem(nullptr, kCmdSave, win::MF_GRAYED);  // as the game grays it before each run
  bool save_visible = true;
  bool save_item = true;
  AtWait(1, 0, [&, this] {
    save_visible = MenuButton(Button::kSave)->IsVisible();
    save_item = Platform::IsMenuItemEnabled(kCmdSave);
    PressButton(Button::kSave);
  });
  AtWait(1, 8, [this] { Advance(); });
  EXPECT_EQ(RunStory("一行目。\n.SED\n二行目。\n"), 0);
  EXPECT_FALSE(save_visible);
  EXPECT_FALSE(save_item);
  EXPECT_EQ(messages, 0);
  EXPECT_FALSE(SlotExists(91));
  EXPECT_EQ(BacklogTexts(), (std::vector<std::u16string>{u"一行目。"}));  // SED ended the run
  ExpectNothingLeftBehind();

  // Outside a replay SED does nothing.
  g_bReplay = 0;
  g_Backlog.Clear();
  EXPECT_EQ(RunStory("一行目。\n.SED\n二行目。\n"), 0);
  EXPECT_EQ(BacklogTexts(), (std::vector<std::u16string>{u"一行目。", u"二行目。"}));
}

// The window opens and reveals its text with the save button as the page wait will show it: in a
// replay it is hidden from the first frame the window shows, not only once the wait begins.
TEST_F(PageBreakTest, SaveButtonIsHiddenForTheWholeReplay) {
  for (const bool replay : {false, true}) {
    SCOPED_TRACE(replay ? "replay" : "story");
    Restart();
    g_bReplay = replay ? 1 : 0;
    int window_frames = 0;  // frames that show the window before the wait
    std::vector<bool> save_shown;  // in each frame that shows the window
    EachFrame([&] {
      if (!SceneExists() || !g_Scene.message_window->IsVisible()) return;
      if (PageCursor() == nullptr) ++window_frames;
      save_shown.push_back(MenuButton(Button::kSave)->IsVisible());
    });
    AdvanceEveryWait(2);
    EXPECT_EQ(RunStory("一行目の長い文章です。\n\n二行目。\n.SED\n"), 0);
    EXPECT_GT(window_frames, 2) << "the window opens and reveals before the wait";
    EXPECT_EQ(save_shown, std::vector<bool>(save_shown.size(), !replay));
    g_bReplay = 0;
  }
  ExpectNothingLeftBehind();
}

TEST_F(PageBreakTest, LeavingTheWaitStopsTheVoiceAndRemovesTheCursor) {
  WriteSound("voice/v009.ogg", Tone(5000));
  struct Case {
    const char* what;
    bool request;
    int32_t result;
  };
  for (const Case& c : {Case{"an advance", false, 0}, Case{"a request", true, 1}}) {
    SCOPED_TRACE(c.what);
    Restart();
    bool playing_at_start = false;
    std::vector<bool> voice_with_cursor;  // each frame that shows the cursor
    EachFrame([&] {
      if (PageCursor()) voice_with_cursor.push_back(VoicePlaying());
    });
    AtWait(1, 0, [&, this] {
      playing_at_start = VoicePlaying();
      if (c.request) {
        g_nRequest = kRequestTitle;
      } else {
        Advance();
      }
    });
    EXPECT_EQ(RunStory("@v009\n一行目。\n\n二行目。\n"), c.result);
    EXPECT_TRUE(playing_at_start);
    ASSERT_GE(voice_with_cursor.size(), 2u);
    EXPECT_FALSE(voice_with_cursor.back());  // the frame after the stop, before the cursor goes
    EXPECT_EQ(PageCursor(), nullptr);
    if (c.request) ExpectNothingLeftBehind();
  }
}

TEST_F(PageBreakTest, SkipOptionChangeDuringTheWaitShowsOrHidesTheSkipButton) {
  g_Options.nTextSkip1 = 1;  // the next page is unread: hidden
  std::vector<bool> visible;
  AtWait(1, 0, [&] {
    visible.push_back(MenuButton(Button::kSkip)->IsVisible());
    g_Options.nTextSkip1 = 0;
    g_dwConfigChanged |= kConfigTextSkip1;
  });
  AtWait(1, 2, [&] {
    visible.push_back(MenuButton(Button::kSkip)->IsVisible());
    EXPECT_EQ(g_dwConfigChanged & kConfigTextSkip1, 0u);
    g_Options.nTextSkip1 = 1;
    g_dwConfigChanged |= kConfigTextSkip1;
  });
  AtWait(1, 4, [&, this] {
    visible.push_back(MenuButton(Button::kSkip)->IsVisible());
    Advance();
  });
  EXPECT_EQ(RunStory("一。\n\n二。\n"), 0);
  EXPECT_EQ(visible, (std::vector<bool>{false, true, false}));
}

TEST_F(PageBreakTest, DebugJumpLandsOnItsLabel) {
  for (int32_t level : {0, 1}) {
    SCOPED_TRACE(level);
    Restart();
    g_nDebugLevel = level;
    g_Backlog.Clear();
    ClickThroughPages(true);
    AtWait(1, 0, [] { g_pCurrentGroup->debug_jump_label = u"THERE"; });
    uint32_t state = 0;
    AtBacklogSize(2, [&] { state = g_dwPictureState; });
    EXPECT_EQ(RunStory("一行目。\n\n二行目。\n\n.LAB THERE\n三行目。\n"), 0);
    if (level) {
      EXPECT_EQ(BacklogTexts(), (std::vector<std::u16string>{u"一行目。", u"三行目。"}));
      EXPECT_NE(state & kPicturePlainColour, 0u);
    } else {
      EXPECT_EQ(BacklogTexts().size(), 3u);
    }
  }
}

}  // namespace
