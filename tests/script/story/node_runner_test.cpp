// The node runner's rows: text lines with their neighbouring voices and the backlog, the name macros,
// the reveal and its font change, backgrounds and figures with their records and the album, music,
// voices, effects, scene names, the window close, the flash and the endings.
#include "script/story/node_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "dxdraw/surface/screen_surface.h"
#include "platform/headless/message_box_script.h"
#include "platform/system/clock.h"
#include "platform/system/text_codec.h"
#include "script/base/frame.h"
#include "script/base/game_config.h"
#include "script/base/options.h"
#include "script/base/speeds.h"
#include "script/base/story_state.h"
#include "script/present/scene.h"
#include "script/present/sound_presenters.h"
#include "script/save/save_slots.h"
#include "script/story/backlog.h"
#include "script/story/game_fixture.h"
#include "script/story/game_run.h"
#include "script/story/page_controls.h"
#include "script/story/story_hooks.h"
#include "script/text/glyph_command.h"
#include "script/text/message_window.h"
#include "textscript/script_exception.h"

namespace {

using GameTest::GameFixture;

std::optional<std::u16string> Voice(const std::u16string& name) { return name; }

class NodeRunnerTest : public GameFixture {
 protected:
  // What channel 3 does in the first frame after the backlog has `lines` entries (the line's reveal).
  struct VoiceSeen {
    bool playing = false;
    std::u16string name;
  };
  void WatchVoiceAt(size_t lines, VoiceSeen* seen) {
    AtBacklogSize(lines, [seen] {
      seen->playing = VoicePlaying();
      seen->name = g_SoundChannelRecords[kVoiceChannel].name;
    });
  }
};

TEST_F(NodeRunnerTest, VoicesNextToTextLines) {
  struct Case {
    const char* what;
    std::string story;
    std::u16string playing;  // during the first line; empty: silent
    std::vector<std::optional<std::u16string>> entries;
  };
  const std::vector<Case> cases = {
      {"before the line", "@v001\n一行目。\n", u"V001", {Voice(u"V001")}},
      {"after the line", "一行目。\n.VOI v001\n", u"V001", {Voice(u"V001")}},
      {"00 before the line: no voice in the entry, the node after it not looked at", "@00\n一行目。\n@v002\n",
       u"V002", {std::nullopt}},
      {"between two lines: silent, both entries named", "一行目。\n@v001\n二行目。\n", u"",
       {Voice(u"V001"), Voice(u"V001")}},
      {"on both sides: the voice after plays, the entry names the one before", "@v001\n一行目。\n@v002\n", u"V002",
       {Voice(u"V001")}},
      {"no voice", ".WAV town\n一行目。\n", u"", {std::nullopt}},
  };
  SetMessageSpeed(1);  // 5 ms a character: the reveal runs frames while the voice plays
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearWatches();
    ClearSoundChannelNames();
    g_Backlog.Clear();
    VoiceSeen seen;
    WatchVoiceAt(1, &seen);
    EXPECT_EQ(RunStory(c.story), 0);
    EXPECT_EQ(seen.playing, !c.playing.empty());
    EXPECT_EQ(seen.name, c.playing);
    std::vector<std::optional<std::u16string>> voices;
    for (const BacklogEntry& entry : g_Backlog.Entries()) voices.push_back(entry.voice);
    EXPECT_EQ(voices, c.entries);
    ExpectNothingLeftBehind();
  }
}

TEST_F(NodeRunnerTest, VoiceAwayFromTextPlaysByItself) {
  VoiceSeen seen;
  WatchVoiceAt(1, &seen);
  SetMessageSpeed(1);
  EXPECT_EQ(RunStory("@v003\n.WAV town\n一行目。\n"), 0);
  EXPECT_TRUE(seen.playing);
  EXPECT_EQ(seen.name, u"V003");  // the compiler upper-cases words
}

TEST_F(NodeRunnerTest, BacklogKeepsTheLastSixtyLines) {
  std::string story;
  for (int i = 1; i <= 61; ++i) story += "行" + std::to_string(i) + "。\n.LGR x\n";  // one line a node
  EXPECT_EQ(RunStory(story), 0);
  ASSERT_EQ(g_Backlog.Entries().size(), kBacklogLimit);
  EXPECT_EQ(g_Backlog.Entries().front().text, u"行2。");
  EXPECT_EQ(g_Backlog.Entries().back().text, u"行61。");
}

TEST_F(NodeRunnerTest, NamesComeFromTheCommonRecord) {
  std::copy_n(u"山田", 2, g_SystemRecords.common.first_name);
  std::copy_n(u"A#1", 3, g_SystemRecords.common.second_name);
  EXPECT_EQ(RunStory("「#1さんと#2さん」#3。\n"), 0);
  // The second name's own "#1" is not expanded again, neither here nor when the text is drawn.
  EXPECT_EQ(g_Backlog.Entries().back().text, u"「山田さんとA#1さん」#3。");
}

TEST_F(NodeRunnerTest, ExpansionIsCutToTheMessageBuffer) {
  char16_t first[TextScript::kPlayerNameLength];
  std::fill(std::begin(first), std::end(first), u'x');  // no terminator: 64 units
  const TextScript::PlayerNames names{first, nullptr};
  struct Case {
    const char* what;
    std::u16string text;
    std::u16string expected;
  };
  const Case cases[] = {
      {"a name of 64 units without a terminator", u"#1.", std::u16string(64, u'x') + u"."},
      {"no second name", u"a#2b", u"ab"},
      {"a lone # and other numbers", u"#3#", u"#3#"},
      {"text past the buffer", std::u16string(2000, u'あ'), std::u16string(kMessageUnits - 1, u'あ')},
      {"names past the buffer", [] {
         std::u16string many;
         for (int i = 0; i < 40; ++i) many += u"#1";
         return many;
       }(), std::u16string(kMessageUnits - 1, u'x')},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandMessageText(c.text, names), c.expected) << c.what;
}

TEST_F(NodeRunnerTest, SkipModeShowsTheTextAtOnce) {
  ScriptStateGroup_App group;
  const std::string text = Platform::Utf16ToCp932(u"一二三四五六七八九十。\n");
  group.Compile(text.data(), text.size(), "skip.txt");
  BuildScene();
  SetMessageSpeed(3);  // 40 ms a character
  struct Case {
    uint32_t skip;
    int frames;  // the line's clearing frame, then one or more per character
  };
  for (const Case c : {Case{kSkipFromMenu, 1}, Case{kSkipHeld, 1}, Case{kSkipOff, 1 + 2 * 11}}) {
    g_nSkipMode = c.skip;
    const int before = FramesRun();
    group.Head()->Execute();
    EXPECT_EQ(FramesRun() - before, c.frames) << c.skip;
    EXPECT_EQ(g_bMessageShown, 1u);
    EXPECT_TRUE(g_Scene.message_window->IsVisible());
    EXPECT_NE(g_Scene.message_window->GetTextLayer()->GetFlags() & DxTextContext::kAntiAlias, 0u);
  }
  g_nSkipMode = kSkipOff;
  TearDownScene();
}

TEST_F(NodeRunnerTest, FontChangeDuringTheRevealStartsItAgain) {
  SetMessageSpeed(2);
  int font_changes = 0;
  AtBacklogSize(1, [&] {
    g_dwConfigChanged |= kConfigFont;
    ++font_changes;
  });
  EXPECT_EQ(RunStory("一行目の文字。\n"), 0);
  EXPECT_EQ(font_changes, 1);
  EXPECT_EQ(g_dwConfigChanged & kConfigFont, 0u);
  EXPECT_EQ(g_Backlog.Entries().size(), 1u);  // the line is added once
}

TEST_F(NodeRunnerTest, RequestDuringTheRevealPassesOnAfterTheLine) {
  SetMessageSpeed(2);
  RequestAtBacklogSize(1, kRequestTitle);
  EXPECT_EQ(RunStory("一行目の文字。\n.LGR x\n二行目。\n"), 1);
  EXPECT_EQ(g_Backlog.Entries().size(), 1u);
  EXPECT_EQ(g_bMessageShown, 1u);
  ExpectNothingLeftBehind();
}

TEST_F(NodeRunnerTest, MusicAndEffectsKeepTheirRecords) {
  struct Case {
    const char* story;
    MediaSlot slot;
    uint8_t state;  // 0: the record is empty
    const char* name;
    int channel;
    bool playing;  // at the first line after the node
  };
  const Case cases[] = {
      {".WAV town\n", kMediaMusic, kMediaSet, "TOWN", kMusicChannel, true},
      {".WAV town\n.WAV 00\n", kMediaMusic, 0, "", kMusicChannel, false},
      {".S1A bell\n", kMediaEffect1, kEffectOnce, "BELL", kEffectChannel1, true},
      {".S1B rain\n", kMediaEffect1, kEffectLoop, "RAIN", kEffectChannel1, true},
      {".S1B rain\n.S1M\n", kMediaEffect1, 0, "", kEffectChannel1, false},
      {".S2A bell\n", kMediaEffect2, kEffectOnce, "BELL", kEffectChannel2, true},
      {".S2B rain\n", kMediaEffect2, kEffectLoop, "RAIN", kEffectChannel2, true},
      {".S2B rain\n.S2M\n", kMediaEffect2, 0, "", kEffectChannel2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.story);
    ClearWatches();
    ClearMediaRecords();
    bool playing = false;
    const int channel = c.channel;
    AtBacklogSize(0, [&playing, channel] { playing = GetSoundChannelId(channel) != -1; });
    EXPECT_EQ(RunStory(std::string(c.story) + "一行目。\n"), 0);
    EXPECT_EQ(g_MediaRecords[c.slot].bytes[0], c.state);
    EXPECT_EQ(GetMediaName(g_MediaRecords[c.slot]), c.name);
    EXPECT_EQ(playing, c.playing);
  }
}

// A sound that the archive does not hold is named with the place of the command that asked for it,
// also a voice that starts with its text line.
TEST_F(NodeRunnerTest, AMissingSoundIsNamedWithItsCommandsPlace) {
  struct Case {
    const char* story;
    const char* debug;
  };
  const Case cases[] = {
      {".WAV none\n一行目。\n", "story.txt(1): sound: no member 'bgm/NONE.ogg'\n"},
      {"一行目。\n\n@gone\n二行目。\n", "story.txt(3): sound: no member 'voice/GONE.ogg'\n"},
      {"一行目。\n\n.VOI gone\n.LGR x\n", "story.txt(3): sound: no member 'voice/GONE.ogg'\n"},
      {"一行目。\n\n.LGR x\n.S1A none\n", "story.txt(4): sound: no member 'se/NONE.ogg'\n"},
      {".S2B none\n一行目。\n", "story.txt(1): sound: no member 'se/NONE.ogg'\n"},
      {".WAV town\n.S1B rain\n一行目。\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.story);
    ClearMediaRecords();  // a record left by the case before would be played again at the start
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunStory(c.story), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.debug);
  }
}

// A full-width character is 32 pixels wide and a half-width one 16; 744 pixels from the text area's
// left edge stay clear of the buttons: 23 full-width characters, or 46 half-width ones. A line past
// that is named by its own line, also inside a message of several lines.
TEST_F(NodeRunnerTest, TextLinesThatRunUnderTheButtonsAreNamed) {
  const auto repeat = [](const std::string& unit, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += unit;
    return text;
  };
  const std::string clear_full = repeat("あ", 23);
  const std::string clear_half = "　" + repeat("a", 44);
  const std::string under = " pixels wide, past the 744 that stay clear of the window's buttons\n";
  struct Case {
    const char* what;
    std::string story;
    std::string debug;
  };
  const Case cases[] = {
      {"23 full-width", clear_full + "\n", ""},
      {"46 half-width", clear_half + "\n", ""},
      {"24 full-width", clear_full + "い\n", "story.txt(1): text line 768" + under},
      {"47 half-width", clear_half + "b\n", "story.txt(1): text line 752" + under},
      {"the second line of a message", ".LGR x\n" + clear_full + "\n" + clear_full + "いう\n" + clear_half + "\n",
       "story.txt(3): text line 800" + under},
      {"two messages", clear_full + "い\n\n\n" + clear_half + "\n" + clear_half + "b\n",
       "story.txt(1): text line 768" + under + "story.txt(5): text line 752" + under},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::internal::CaptureStderr();
    EXPECT_EQ(RunStory(c.story), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.debug);
  }
}

TEST_F(NodeRunnerTest, SceneNamesAreRecordedOnceUpperCased) {
  EXPECT_EQ(RunStory(".SFS scene_a\n.SFS SCENE_a\n.SFS b2\n"), 0);
  EXPECT_EQ(g_SystemRecords.scene_names, (std::vector<std::u16string>{u"SCENE_A", u"B2"}));
}

TEST_F(NodeRunnerTest, WindowCloseHidesTheWindowAndClearsTheShownFlag) {
  std::vector<bool> visible;  // in each frame
  EachFrame([&] { visible.push_back(g_Scene.message_window && g_Scene.message_window->IsVisible()); });
  uint32_t shown_during_second_line = 1;
  AtBacklogSize(2, [&] { shown_during_second_line = g_bMessageShown; });
  SetMessageSpeed(1);
  EXPECT_EQ(RunStory("一行目。\n.TOF\n二行目。\n"), 0);
  EXPECT_EQ(shown_during_second_line, 0u);  // cleared by the close, set again after the line
  // Shown for the first line, hidden at the second line's clearing frame until it opens the window
  // again, which comes before the frame: so the window is seen hidden in no frame but the tear-down's.
  ASSERT_FALSE(visible.empty());
  EXPECT_TRUE(visible.front());
  EXPECT_EQ(g_bMessageShown, 1u);
}

// ---- Backgrounds and figures ----

TEST_F(NodeRunnerTest, PlainBackgroundsInAnyCase) {
  SetMessageSpeed(2);  // a frame a character: the lines are seen on the screen
  struct Case {
    const char* code;
    uint8_t state;
    uint32_t colour;
  };
  const Case cases[] = {{"BLACK", kBackgroundBlack, 0x000000}, {"black", kBackgroundBlack, 0x000000},
                        {"Black", kBackgroundBlack, 0x000000}, {"WHITE", kBackgroundWhite, 0xFFFFFF},
                        {"wHiTe", kBackgroundWhite, 0xFFFFFF}};
  g_Options.nDisplaySpeed = 1;  // at once: the records and the colour are what is looked at here
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    ClearWatches();
    g_Backlog.Clear();
    SetMediaRecord(g_MediaRecords[kMediaFigure], kMediaSet, "A000101");
    uint32_t colour = 0x123456;
    AtBacklogSize(1, [&] { colour = PixelAt(g_Scene.picture_surface, 10, 10); });
    EXPECT_EQ(RunStory(std::string(".GRP BGA0001\n.GRP ") + c.code + "\n一行目。\n"), 0);
    EXPECT_EQ(colour, c.colour);
    EXPECT_EQ(g_MediaRecords[kMediaBackground].bytes[0], c.state);
    EXPECT_EQ(g_MediaRecords[kMediaFigure].bytes[0], 0);
  }
  g_Options.nDisplaySpeed = 0;
}

TEST_F(NodeRunnerTest, PictureBackgroundsKeepTheirRecordAndTheAlbumOnce) {
  SetMessageSpeed(2);  // a frame a character: the lines are seen on the screen
  WritePicture("BGA0000", 0x0000FF);
  WritePicture("BGA0001", 0x00FF00, 100, 100);
  std::vector<uint32_t> colours;  // at each line
  for (size_t lines = 1; lines <= 3; ++lines) {
    AtBacklogSize(lines, [&] { colours.push_back(PixelAt(g_Scene.picture_surface, 10, 10)); });
  }
  EXPECT_EQ(RunStory(".CHL A000000\n.GRP BGA0001\n一行目。\n.GRP bga0000\n二行目。\n.GRP BGA\n三行目。\n"), 0);
  EXPECT_EQ(colours, (std::vector<uint32_t>{0x00FF00, 0x0000FF, 0x0000FF}));
  EXPECT_EQ(g_SystemRecords.album, (std::vector<std::u16string>{u"BGA"}));
  EXPECT_EQ(g_MediaRecords[kMediaBackground].bytes[0], kBackgroundPicture);
  EXPECT_EQ(GetMediaName(g_MediaRecords[kMediaBackground]), "BGA");
  EXPECT_EQ(g_MediaRecords[kMediaFigure].bytes[0], 0);  // the left figure goes with a new background
  EXPECT_TRUE(Platform::Headless::MessageBoxTranscript().empty());  // "BGA" draws nothing
}

TEST_F(NodeRunnerTest, FiguresKeepTheirRecords) {
  SetMessageSpeed(2);  // a frame a character: the lines are seen on the screen
  g_SystemConfig.rightFigures = {{u'*', 500}};
  g_SystemConfig.leftFigures = {{u'*', 100}};
  WritePicture("A000100", 0xFF0000, 10, 10);  // the body, at the figure's x
  uint32_t right = 0;
  uint32_t left = 0;
  AtBacklogSize(1, [&] { right = PixelAt(g_Scene.picture_surface, 505, 5); });
  AtBacklogSize(2, [&] { left = PixelAt(g_Scene.picture_surface, 105, 5); });
  EXPECT_EQ(RunStory(".CHR A000100\n一行目。\n.CHL A000100\n二行目。\n"), 0);
  EXPECT_EQ(right, 0xFF0000u);
  EXPECT_EQ(left, 0xFF0000u);
  EXPECT_EQ(g_MediaRecords[kMediaBackground].bytes[0], kBackgroundFigure);  // CHR replaces the background
  EXPECT_EQ(GetMediaName(g_MediaRecords[kMediaBackground]), "A000100");
  EXPECT_EQ(g_MediaRecords[kMediaFigure].bytes[0], kMediaSet);
  EXPECT_EQ(GetMediaName(g_MediaRecords[kMediaFigure]), "A000100");

  // A new right figure empties the left one.
  g_Backlog.Clear();
  EXPECT_EQ(RunStory(".CHL A000100\n.CHR A000100\n一行目。\n"), 0);
  EXPECT_EQ(g_MediaRecords[kMediaFigure].bytes[0], 0);
  g_SystemConfig.rightFigures.clear();
  g_SystemConfig.leftFigures.clear();
}

// A right figure over a standing one stands on what the first stood on, whatever of it the first
// one's record could keep: here the left figure does not fit beside the long code and the background.
TEST_F(NodeRunnerTest, FigureOverAStandingFigureKeepsItsGroundBeyondTheRecord) {
  SetMessageSpeed(2);  // a frame a character: the lines are seen on the screen
  g_SystemConfig.rightFigures = {{u'*', 500}};
  g_SystemConfig.leftFigures = {{u'*', 100}};
  WritePicture("BGA0000", 0x0000FF);
  WritePicture("B000100", 0xFF0000, 10, 10);   // the left figure's body
  WritePicture("A000100", 0x00FF00, 20, 20);   // the first right figure's body
  WritePicture("A000200", 0xFFFF00, 10, 10);   // the second's
  struct Case {
    const char* what;
    const char* story;
  };
  const Case cases[] = {
      {"a long code first", ".GRP BGA0000\n.CHL B000100\n.CHR A000100_smiling\n一行目。\n.CHR A000200\n二行目。\n"},
      {"three in a row", ".GRP BGA0000\n.CHL B000100\n.CHR A000100_smiling\n.CHR A000100_laughing\n一行目。\n"
                         ".CHR A000200\n二行目。\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearWatches();
    g_Backlog.Clear();
    ClearMediaRecords();
    std::vector<uint32_t> seen;  // at the second line: background, left figure, right figure, the first's place
    AtBacklogSize(2, [&] {
      for (auto [x, y] : {std::pair{300, 300}, {105, 5}, {505, 5}, {515, 15}}) {
        seen.push_back(PixelAt(g_Scene.picture_surface, x, y));
      }
    });
    EXPECT_EQ(RunStory(c.story), 0);
    EXPECT_EQ(seen, (std::vector<uint32_t>{0x0000FF, 0xFF0000, 0xFFFF00, 0x0000FF}));
  }
  EXPECT_TRUE(Platform::Headless::MessageBoxTranscript().empty());
  g_SystemConfig.rightFigures.clear();
  g_SystemConfig.leftFigures.clear();
}

// A left figure drawn over another keeps it under itself in its record, and a right figure stands on
// both: the records hold every left figure the screen shows while they fit.
TEST_F(NodeRunnerTest, LeftFigureOverAnotherKeepsItUnderItself) {
  SetMessageSpeed(2);  // a frame a character: the lines are seen on the screen
  g_SystemConfig.rightFigures = {{u'*', 500}};
  g_SystemConfig.leftFigures = {{u'A', 100}, {u'B', 300}};
  WritePicture("BGA0000", 0x0000FF);
  WritePicture("A000100", 0xFF0000, 10, 10);  // the bodies
  WritePicture("B000100", 0x00FF00, 10, 10);
  WritePicture("A000200", 0xFFFF00, 10, 10);
  struct Case {
    const char* story;
    FigureList left;            // the left-figure record's
    FigureList ground;          // the right figure record's
    uint32_t at_100, at_300;    // at the line
  };
  const Case cases[] = {
      {".GRP BGA0000\n.CHL A000100\n.CHL B000100\n", {"B000100", "A000100"}, {}, 0xFF0000, 0x00FF00},
      {".GRP BGA0000\n.CHL A000100\n.CHL B000100\n.CHL B000100\n", {"B000100", "B000100", "A000100"}, {},
       0xFF0000, 0x00FF00},
      {".CHL A000100\n.CHL B000100\n.GRP BGA0000\n", {}, {}, 0x0000FF, 0x0000FF},
      {".CHL A000100\n.CHL B000100\n.CHR A000200\n", {}, {"B000100", "A000100"}, 0xFF0000, 0x00FF00},
      // The record has room for the left figure shown last; play keeps both.
      {".GRP BGA0000\n.CHL A000100\n.CHR A000200\n.CHL B000100\n.CHR A000200\n", {}, {"B000100"}, 0xFF0000,
       0x00FF00},
  };
  g_Options.nDisplaySpeed = 1;  // pictures at once
  for (const Case& c : cases) {
    SCOPED_TRACE(c.story);
    ClearWatches();
    g_Backlog.Clear();
    ClearMediaRecords();
    uint32_t at_100 = 0;
    uint32_t at_300 = 0;
    AtBacklogSize(1, [&] {
      at_100 = PixelAt(g_Scene.picture_surface, 105, 5);
      at_300 = PixelAt(g_Scene.picture_surface, 305, 5);
    });
    EXPECT_EQ(RunStory(std::string(c.story) + "一行目。\n"), 0);
    EXPECT_EQ(GetLeftFigures(g_MediaRecords[kMediaFigure]), c.left);
    EXPECT_EQ(GetFigureGround(g_MediaRecords[kMediaBackground]).left_figures, c.ground);
    EXPECT_EQ(at_100, c.at_100);
    EXPECT_EQ(at_300, c.at_300);
  }
  EXPECT_TRUE(Platform::Headless::MessageBoxTranscript().empty());
  g_Options.nDisplaySpeed = 0;
  g_SystemConfig.rightFigures.clear();
  g_SystemConfig.leftFigures.clear();
}

// ---- The flash ----

// The flash sheet: the screen surface's child after the scene's groups.
DxDraw::DxSprite* FlashSheet(DxDraw::DxScreenSurface* screen) {
  for (ssView* child = screen->GetFirstChild(); child; child = child->GetNextSibling()) {
    if (child != g_Scene.group && child != g_Scene.top) return dynamic_cast<DxDraw::DxSprite*>(child);
  }
  return nullptr;
}

TEST_F(NodeRunnerTest, FlashShowsWhiteInHundredMillisecondSteps) {
  SetMessageSpeed(2);  // a frame a character: the lines are seen on the screen
  for (int count : {0, 1, 3}) {
    SCOPED_TRACE(count);
    ClearWatches();
    g_Backlog.Clear();
    // The time of each frame and whether the sheet showed in it.
    std::vector<std::pair<uint32_t, bool>> looks;
    EachFrame([&] {
      DxDraw::DxSprite* sheet = FlashSheet(screen);
      if (sheet || !looks.empty()) looks.emplace_back(Platform::GetMilliseconds(), sheet && sheet->IsVisible());
    });
    uint32_t colour = 0;
    uint32_t state = 0;
    AtBacklogSize(1, [&] {
      colour = PixelAt(g_Scene.picture_surface, 400, 300);
      state = g_dwPictureState;
    });
    g_Options.nDisplaySpeed = 1;
    EXPECT_EQ(RunStory(".GRP BLACK\n.FLS " + std::to_string(count) + "\n一行目。\n"), 0);
    g_Options.nDisplaySpeed = 0;
    EXPECT_EQ(colour, 0xFFFFFFu);
    EXPECT_NE(state & kPicturePlainColour, 0u);
    EXPECT_EQ(g_MediaRecords[kMediaBackground].bytes[0], kBackgroundWhite);  // the record says white
    // Shown and hidden in turn, each for 100 ms of frames; the sheet is gone after the last showing.
    std::vector<uint32_t> changes;  // times at which the look changed
    bool shown = false;
    for (const auto& [time, visible] : looks) {
      if (visible != shown) changes.push_back(time);
      shown = visible;
    }
    ASSERT_EQ(changes.size(), static_cast<size_t>(count == 0 ? 0 : 2 * count));
    for (size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i] - changes[i - 1], 100u) << i;
  }
}

// The flash leaves the screen white: the records say so as after GRP WHITE, for what a load or a step
// back shows, and a figure after the flash stands on white.
TEST_F(NodeRunnerTest, FlashLeavesTheRecordsWhite) {
  struct Case {
    const char* story;
    uint8_t background;  // the background record's state
    FigureGround ground;  // of a right figure
    FigureList left;
  };
  const Case cases[] = {
      {".GRP BGA0000\n.CHR A000101\n.FLS 1\n", kBackgroundWhite, {}, {}},
      {".GRP BGA0000\n.CHL A000101\n.FLS 2\n", kBackgroundWhite, {}, {}},
      {".GRP BGA0000\n.CHL A000101\n.FLS 0\n", kBackgroundWhite, {}, {}},
      {".GRP BGA0000\n.FLS 1\n.FLS 1\n", kBackgroundWhite, {}, {}},
      {".GRP BGA0000\n.CHL B000101\n.FLS 1\n.CHR A000101\n", kBackgroundFigure, {kBackgroundWhite, "", {}}, {}},
      {".GRP BGA0000\n.FLS 1\n.CHL B000101\n", kBackgroundWhite, {}, {"B000101"}},
  };
  g_Options.nDisplaySpeed = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.story);
    ClearMediaRecords();
    EXPECT_EQ(RunStory(std::string(c.story) + "一行目。\n"), 0);
    const MediaRecord& background = g_MediaRecords[kMediaBackground];
    EXPECT_EQ(background.bytes[0], c.background);
    const FigureGround ground = GetFigureGround(background);
    EXPECT_EQ(ground.background_state, c.ground.background_state);
    EXPECT_EQ(ground.left_figures, c.ground.left_figures);
    EXPECT_EQ(GetLeftFigures(g_MediaRecords[kMediaFigure]), c.left);
  }
  g_Options.nDisplaySpeed = 0;
}

TEST_F(NodeRunnerTest, RequestDuringTheFlashLeavesNoSheet) {
  EachFrame([&] {
    if (FlashSheet(screen) && FlashSheet(screen)->IsVisible()) g_nRequest = kRequestTitle;
  });
  EXPECT_EQ(RunStory(".FLS 3\n一行目。\n"), 1);
  ExpectNothingLeftBehind();
}

// ---- The endings ----

TEST_F(NodeRunnerTest, EndingsFadeToBlackWaitAndGoToTheTitle) {
  static int endings_shown = 0;
  static uint32_t ending_time = 0;
  g_StoryHooks.ShowEnding = [] {
    ++endings_shown;
    ending_time = Platform::GetMilliseconds();
    EXPECT_FALSE(g_Scene.message_window->IsVisible());
  };
  struct Case {
    const char* keyword;
    int endings;
  };
  for (const Case c : {Case{"END", 1}, Case{"END1", 0}, Case{"END2", 1}}) {
    SCOPED_TRACE(c.keyword);
    ClearWatches();
    g_Backlog.Clear();
    endings_shown = 0;
    ending_time = 0;
    std::vector<int32_t> levels;
    uint32_t black_at = 0;  // the time of the last fade frame
    EachFrame([&] {
      if (!SceneExists()) return;
      ssView* last = g_Scene.layers[kTopLayer]->GetLastChild();
      if (last == g_Scene.message_window) return;
      auto* overlay = dynamic_cast<DxDraw::DxSprite*>(last);
      if (levels.empty() || levels.back() != 255) {
        levels.push_back(overlay->BltParam().nLevel);
        black_at = Platform::GetMilliseconds();
      }
    });
    EXPECT_EQ(RunStory(std::string("一行目。\n.") + c.keyword + " A\n二行目。\n"), 1);
    ASSERT_EQ(levels.size(), 52u);
    for (size_t i = 0; i < levels.size(); ++i) EXPECT_EQ(levels[i], static_cast<int32_t>(5 * i));
    EXPECT_EQ(endings_shown, c.endings);
    if (c.endings) {
      EXPECT_GE(ending_time - black_at, 3000u);
    }
    EXPECT_EQ(g_Backlog.Entries().size(), 1u);  // the line after the ending never runs
    EXPECT_EQ(g_bMessageShown, 0u);
    ExpectNothingLeftBehind();
  }
}

}  // namespace
