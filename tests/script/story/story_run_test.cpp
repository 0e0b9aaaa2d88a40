// The story run: the scene around the interpreter, the media restored at the start, the run results,
// the tear-down on every way out and the step back that runs the page again from its snapshot.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "dxdraw/surface/surface.h"
#include "lib/error.h"
#include "platform/system/text_codec.h"
#include "script/base/frame.h"
#include "script/base/game_config.h"
#include "script/base/speeds.h"
#include "script/base/story_state.h"
#include "script/present/scene.h"
#include "script/present/sound_presenters.h"
#include "script/story/backlog.h"
#include "script/story/game_fixture.h"
#include "script/story/game_run.h"
#include "script/text/message_window.h"
#include "textscript/interpreter.h"
#include "textscript/script_exception.h"
#include "textscript/variables.h"

namespace {

using GameTest::GameFixture;

std::vector<std::u16string> BacklogTexts() {
  std::vector<std::u16string> texts;
  for (const BacklogEntry& entry : g_Backlog.Entries()) texts.push_back(entry.text);
  return texts;
}

class StoryRunTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    SetMessageSpeed(2);  // 20 ms a character: each character takes a frame
  }
};

TEST_F(StoryRunTest, EveryWayOutLeavesNothingBehind) {
  struct Case {
    const char* what;
    std::function<void()> at_second_line;
    int32_t result;
  };
  const std::string story =
      ".WAV town\n.S1B rain\n.S2A bell\n一行目。\n.LGR x\n@v001\n二行目。\n\n三行目。\n";
  const Case cases[] = {
      {"the end", [] {}, 0},
      {"back to the title", [] { g_nRequest = kRequestTitle; }, 1},
      {"a load request for list index 3", [] { g_nLoadSlot = 3; g_nRequest = kRequestLoadSlot; }, 5},
      {"a step back, then the end", [] { g_nRequest = kRequestStepBack; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearWatches();
    g_Backlog.Clear();
    AtBacklogSize(2, c.at_second_line);
    EXPECT_EQ(RunStory(story), c.result);
    ExpectNothingLeftBehind();
  }

  // A script error leaves as the error object with the statement's line, without a frame.
  ClearWatches();
  try {
    RunStory(".WAV town\n一行目。\n.JMP nowhere\n");
    ADD_FAILURE() << "no script error";
  } catch (const ErrorObject& error) {
    EXPECT_EQ(std::u16string(error.Source), u"story.txt");
    EXPECT_EQ(error.Line, 3);  // the line the statement stands on
  }
  ExpectNothingLeftBehind();

  // The quit request passes on after the scene has gone.
  ClearWatches();
  AtBacklogSize(1, [this] { win::PostMessageW(window, win::WM_CLOSE, 0, 0); });
  ExpectQuitRequest([this] { RunStory(".WAV town\n一行目。\n.LGR x\n二行目。\n"); });
  ExpectNothingLeftBehind();
}

TEST_F(StoryRunTest, RequestOfTheTearDownFrameReplacesTheResult) {
  struct Case {
    const char* what;
    uint32_t request;
    int32_t result;
  };
  const Case cases[] = {
      {"back to the title", kRequestTitle, 1},
      {"load list index 6", kRequestLoadSlot, 8},
      {"a step back is dropped", kRequestStepBack, 0},
  };
  SetMessageSpeed(0);  // the line's clearing frame is the story's last frame before the tear-down
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearWatches();
    g_nLoadSlot = 6;
    int frames = 0;
    EachFrame([&] {
      if (++frames == 1) g_nRequest = c.request;
    });
    EXPECT_EQ(RunStory("一行目。\n"), c.result);
    EXPECT_EQ(frames, 1);  // the tear-down's frame threw before its tasks ran
    ExpectNothingLeftBehind();
  }
}

TEST_F(StoryRunTest, StepBackRunsThePageAgainFromItsSnapshot) {
  // Page 1 changes a variable, then the media after its first line; a step back comes during its
  // second line.
  const std::string story =
      ".PST mood = 1\n.WAV town\n一行目。\n\n.PST mood + 1\n二行目。\n.WAV 00\n.S2B rain\n三行目。\n";
  RequestAtBacklogSize(3, kRequestStepBack);
  struct Seen {
    int32_t mood = -1;
    bool music = false;
    bool effect = false;
  };
  std::optional<Seen> restarted;  // the first frame of the page run again
  size_t most_lines = 0;
  EachFrame([&] {
    const size_t lines = g_Backlog.Entries().size();
    most_lines = std::max(most_lines, lines);
    if (most_lines == 3 && lines == 1 && !restarted) {
      restarted = Seen{TextScript::GetIntValue(u"MOOD", -1), GetSoundChannelId(kMusicChannel) != -1,
                       GetSoundChannelId(kEffectChannel2) != -1};
    }
  });
  EXPECT_EQ(RunStory(story), 0);
  EXPECT_EQ(BacklogTexts(), (std::vector<std::u16string>{u"一行目。", u"二行目。", u"三行目。"}));
  EXPECT_EQ(TextScript::GetIntValue(u"MOOD", -1), 2);
  EXPECT_EQ(GetMediaName(g_MediaRecords[kMediaEffect2]), "RAIN");
  EXPECT_EQ(g_MediaRecords[kMediaMusic].bytes[0], 0);
  // The page began again with its variables (MOOD 1, plus the page's own 1) and its media: the
  // music of page 0 playing again, the effect not yet; the page's lines gone from the backlog.
  ASSERT_TRUE(restarted.has_value());
  EXPECT_EQ(restarted->mood, 2);
  EXPECT_TRUE(restarted->music);
  EXPECT_FALSE(restarted->effect);
  EXPECT_EQ(TextScript::g_nCurrentPage, 1);
  ExpectNothingLeftBehind();
}

// After a step back, the music or looping effect that the page goes on with, from its snapshot or
// from its own command (also after a fade), plays on without a break when it is the one that played.
TEST_F(StoryRunTest, StepBackKeepsTheMusicAndLoopThatThePageGoesOnWith) {
  WriteSound("bgm/sea.ogg", Tone(200));
  struct Case {
    const char* what;
    uint32_t channel;
    const char* story;  // a step back comes during the page's second line, the story's third
    bool same_play;     // what played on the channel before the step back plays on
    bool plays_after;   // the channel plays when the page shows its first line again
  };
  const Case cases[] = {
      {"the snapshot's music", kMusicChannel,
       ".WAV town\n一行目。\n\n二行目。\n.LGR x\n三行目。\n.LGR x\n四行目。\n", true, true},
      {"music the page started stops", kMusicChannel,
       "一行目。\n\n二行目。\n.WAV town\n三行目。\n.LGR x\n四行目。\n", false, false},
      {"music the page stopped starts again", kMusicChannel,
       ".WAV town\n一行目。\n\n二行目。\n.WAV 00\n三行目。\n.LGR x\n四行目。\n", false, true},
      {"the page's own music", kMusicChannel,
       ".WAV town\n一行目。\n\n.WAV sea\n二行目。\n.LGR x\n三行目。\n.LGR x\n四行目。\n", true, true},
      {"the page's own music after a fade", kMusicChannel,
       ".WAV town\n一行目。\n\n.GRP BLACK\n.WAV sea\n二行目。\n"
       ".LGR x\n三行目。\n.LGR x\n四行目。\n", true, true},
      {"the snapshot's music after other music", kMusicChannel,
       ".WAV town\n一行目。\n\n二行目。\n.WAV sea\n三行目。\n.LGR x\n四行目。\n", false, true},
      {"the snapshot's loop", kEffectChannel1,
       ".S1B rain\n一行目。\n\n二行目。\n.LGR x\n三行目。\n.LGR x\n四行目。\n", true, true},
      {"the page's own loop after a fade", kEffectChannel1,
       ".S1B bell\n一行目。\n\n.GRP BLACK\n.S1B rain\n二行目。\n"
       ".LGR x\n三行目。\n.LGR x\n四行目。\n", true, true},
      {"the snapshot's loop after another loop", kEffectChannel1,
       ".S1B rain\n一行目。\n\n二行目。\n.S1B bell\n三行目。\n.LGR x\n四行目。\n", false, true},
      {"a loop the page started stops", kEffectChannel2,
       "一行目。\n\n二行目。\n.S2B rain\n三行目。\n.LGR x\n四行目。\n", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearWatches();
    g_Backlog.Clear();
    ClearMediaRecords();
    int before = -2;
    AtBacklogSize(3, [&] {
      before = GetSoundChannelId(c.channel);
      g_nRequest = kRequestStepBack;
    });
    std::optional<int> after;  // the channel's play id when the page shows its first line again
    size_t most_lines = 0;
    EachFrame([&] {
      const size_t lines = g_Backlog.Entries().size();
      most_lines = std::max(most_lines, lines);
      if (most_lines == 3 && lines == 2 && !after) {
        after = GetSoundState(GetSoundChannelId(c.channel)) == 1 ? GetSoundChannelId(c.channel) : -1;
      }
    });
    EXPECT_EQ(RunStory(c.story), 0);
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*after != -1, c.plays_after);
    EXPECT_EQ(*after == before, c.same_play) << before << " then " << *after;
    ExpectNothingLeftBehind();
  }
}

TEST_F(StoryRunTest, StepBackBeforeTheFirstPageBreakStartsFromTheTop) {
  RequestAtBacklogSize(2, kRequestStepBack);
  EXPECT_EQ(RunStory(".PST mood + 1\n一行目。\n.LGR x\n二行目。\n"), 0);
  EXPECT_EQ(BacklogTexts(), (std::vector<std::u16string>{u"一行目。", u"二行目。"}));
  EXPECT_EQ(TextScript::GetIntValue(u"MOOD", -1), 1);  // the variables of the run's start
}

TEST_F(StoryRunTest, StartRestoresMusicLoopsAndPlainColours) {
  SetMediaRecord(g_MediaRecords[kMediaMusic], kMediaSet, "town");
  SetMediaRecord(g_MediaRecords[kMediaEffect1], kEffectOnce, "bell");
  SetMediaRecord(g_MediaRecords[kMediaEffect2], kEffectLoop, "rain");
  SetMediaRecord(g_MediaRecords[kMediaBackground], kBackgroundWhite, "");
  bool seen = false;
  EachFrame([&] {
    if (seen) return;
    seen = true;
    EXPECT_NE(GetSoundChannelId(kMusicChannel), -1);
    EXPECT_EQ(g_SoundChannelRecords[kMusicChannel].name, u"town");
    EXPECT_EQ(GetSoundChannelId(kEffectChannel1), -1);  // a one-shot effect is not replayed
    EXPECT_NE(GetSoundChannelId(kEffectChannel2), -1);
    EXPECT_EQ(PixelAt(g_Scene.picture_surface, 400, 300), 0xFFFFFFu);  // at once, no fade
    EXPECT_EQ(g_dwPictureState & kPicturePlainColour, kPicturePlainColour);
    // The message window as the scene builds it.
    TextScript::MessageWindow* window = g_Scene.message_window;
    EXPECT_EQ(window->GetTextLayer()->GetWidth(), 800 - 8 - 24);
    EXPECT_EQ(window->GetTextLayer()->GetHeight(), 200 - 44 - 16);
    EXPECT_NE(window->GetTextLayer()->GetFlags() & DxTextContext::kProportional, 0u);
    EXPECT_EQ(window->GameWords()[0], kBaseGlyphInterval);
    EXPECT_EQ(window->GetBackground()->BltParam().nLevel, 160);  // the BaseColor option's opacity
  });
  EXPECT_EQ(RunStory("一行目。\n"), 0);
  EXPECT_TRUE(seen);
  ExpectNothingLeftBehind();
}

TEST_F(StoryRunTest, StartComposesTheSavedBackgroundAndFigures) {
  g_SystemConfig.rightFigures = {{u'*', 500}};
  g_SystemConfig.leftFigures = {{u'*', 100}};
  WritePicture("BGA0000", 0x0000FF);
  WritePicture("A000100", 0xFF0000, 10, 10);
  struct Case {
    const char* what;
    uint8_t state;
    const char* name;
    bool left_figure;
    uint32_t at_500;  // the colours the first line shows
    uint32_t at_100;
  };
  const Case cases[] = {
      {"a background", kBackgroundPicture, "BGA0000", false, 0x0000FF, 0x0000FF},
      {"a background and a left figure", kBackgroundPicture, "BGA0000", true, 0x0000FF, 0xFF0000},
      {"a right figure over black", kBackgroundFigure, "A000100", false, 0xFF0000, 0x000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearWatches();
    g_Backlog.Clear();
    ClearMediaRecords();
    SetMediaRecord(g_MediaRecords[kMediaBackground], c.state, c.name);
    if (c.left_figure) SetMediaRecord(g_MediaRecords[kMediaFigure], kMediaSet, "A000100");
    uint32_t pending_at_start = 0;
    EachFrame([&] {
      if (pending_at_start == 0) pending_at_start = g_dwPictureState | 0x100;
    });
    uint32_t at_500 = 1;
    uint32_t at_100 = 1;
    AtBacklogSize(1, [&] {
      at_500 = PixelAt(g_Scene.picture_surface, 505, 5);
      at_100 = PixelAt(g_Scene.picture_surface, 105, 5);
    });
    EXPECT_EQ(RunStory("一行目。\n"), 0);
    EXPECT_NE(pending_at_start & kPicturePending, 0u);  // shown by the line, not at once
    EXPECT_EQ(at_500, c.at_500);
    EXPECT_EQ(at_100, c.at_100);
  }
  g_SystemConfig.rightFigures.clear();
  g_SystemConfig.leftFigures.clear();
}

TEST_F(StoryRunTest, StartClearsTheModes) {
  g_nSkipMode = kSkipFromMenu;
  g_nAutoMode = kAutoOn;
  g_bMessageShown = 1;
  bool checked = false;
  EachFrame([&] {
    if (checked) return;
    checked = true;
    EXPECT_EQ(g_nSkipMode, kSkipOff);
    EXPECT_EQ(g_nAutoMode, kAutoOff);
    EXPECT_EQ(g_bMessageShown, 0u);
    EXPECT_TRUE(g_pCurrentGroup->debug_jump_label.empty());
  });
  g_pCurrentGroup = nullptr;
  RunStory("一行目。\n");
  EXPECT_TRUE(checked);
}

TEST_F(StoryRunTest, InterruptedWindowEffectsLeaveNoTask) {
  // 200 openings and closings, each cut short by a request in its first frame.
  ScriptStateGroup_App group;
  const std::string text = Platform::Utf16ToCp932(u"一行目。\n.TOF\n");
  group.Compile(text.data(), text.size(), "effects.txt");
  TextScript::ScriptStateNode* line = group.Head();
  TextScript::ScriptStateNode* close = line->Next();
  BuildScene();
  TextScript::MessageWindow* window = g_Scene.message_window;
  window->SetEffectKind(TextScript::DxMessWindow::kEffectFade);
  for (int i = 0; i < 100; ++i) {
    window->Hide();
    g_nRequest = kRequestTitle;
    EXPECT_THROW(line->Execute(), ScriptException);
    window->Show();
    g_nRequest = kRequestTitle;
    EXPECT_THROW(close->Execute(), ScriptException);
  }
  TearDownScene();
  ExpectNothingLeftBehind();
}

}  // namespace
