// The demo game's story, run from the top with the demo's own data and clicked through to its first
// ending, in both ways of collecting the screen's changed rectangles. The choices fall through; the
// four-way selection screen, which would loop back to itself when it falls through, takes its first
// route here. Every line the run passes is revealed character by character, its voices and music
// start, and at each page's wait the screen is what a full redraw of the scene gives, the picture is
// the composed one, and a background alone is what loading a save would compose. Nothing is left
// behind. With TOVI_DEMO_SHOTS naming a folder, the screen of each page's wait is written there as
// PNG, for a person to look at.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "dxdraw/picture/picture_fixtures.h"
#include "dxdraw/surface/sprite.h"
#include "lib/archive/archive.h"
#include "lib/counted_ptr.h"
#include "platform/display/screen_size.h"
#include "platform/headless/framebuffer_presenter.h"
#include "platform/headless/message_box_script.h"
#include "platform/system/text_codec.h"
#include "script/base/frame.h"
#include "script/base/game_data.h"
#include "script/base/options.h"
#include "script/base/speeds.h"
#include "script/base/story_state.h"
#include "script/present/picture_presenters.h"
#include "script/present/scene.h"
#include "script/present/screen_effects.h"
#include "script/present/sound_presenters.h"
#include "script/save/save_slots.h"
#include "script/story/backlog.h"
#include "script/story/game_fixture.h"
#include "script/story/game_run.h"
#include "script/story/node_runner.h"
#include "script/story/page_break.h"
#include "script/story/page_controls.h"
#include "script/story/slot_scene.h"
#include "script/text/message_view.h"
#include "script/text/text_reveal.h"
#include "textscript/interpreter.h"
#include "textscript/text_util.h"

namespace {

using GameTest::GameFixture;
using TextScript::ScriptStateNode;

const std::string kDemoData = TOVI_DEMO_DATA_DIR;

// The nodes the run passes through, with the times each ran.
std::map<const ScriptStateNode*, size_t> g_executed;
// Called before each node; false ends the run there.
std::function<bool(const ScriptStateNode&)> g_before_node;
// Called after each page break has passed (its wait and its snapshot).
std::function<void()> g_after_page_break;

class DemoNode : public ScriptStateNode_App {
 public:
  using ScriptStateNode_App::ScriptStateNode_App;

  ScriptStateNode* Execute() override {
    ++g_executed[this];
    if (g_before_node && !g_before_node(*this)) return nullptr;
    // Stand-in for the selection screen: the route of the first choice, as "iv.txt" decides it; a
    // choice falls through to the node after it.
    if (kind == TextScript::KIND_SSL) return Group()->JumpIV(1);
    if (kind == TextScript::KIND_SEL) return Next();
    ScriptStateNode* next = ScriptStateNode_App::Execute();
    if (kind == TextScript::KIND_PAGE && g_after_page_break) g_after_page_break();
    return next;
  }
};
static_assert(sizeof(DemoNode) == sizeof(ScriptStateNode_App), "the nodes' pool serves the stand-in");

class DemoGroup : public ScriptStateGroup_App {
 public:
  ScriptStateNode* CreateNode() override { return new DemoNode(static_cast<uint32_t>(Line())); }
};

// Characters drawn into text layers, counted around the reveal's own character wait.
size_t g_characters_drawn = 0;
void CountingCharacterWait(TextScript::DxMessView2* view) {
  ++g_characters_drawn;
  CharacterWait(view);
}

using SurfaceHolder = counted_ptr<DxDraw::DxSurface>;

// The framebuffer as an RGB picture.
void WriteShot(const Platform::Headless::FramebufferPresenter& presenter, const std::filesystem::path& path) {
  std::vector<uint8_t> rows;
  rows.reserve(size_t{800} * 600 * 3);
  for (uint32_t pixel : presenter.Pixels()) rows.insert(rows.end(), {uint8_t(pixel >> 16), uint8_t(pixel >> 8), uint8_t(pixel)});
  const std::vector<uint8_t> png = DxDrawTest::MakePng(DxDrawTest::PngSpec(800, 600, 8, PNG_COLOR_TYPE_RGB, rows));
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
}

// The demo's data in place of the fixture's story.
class DemoFixture : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (HasFatalFailure()) return;
    g_GameData.script->Release();
    g_GameData.sound->Release();
    g_GameData.script = OpenDirArchive(Platform::Utf8ToUtf16(kDemoData + "/script/data").c_str());
    g_GameData.sound = OpenDirArchive(Platform::Utf8ToUtf16(kDemoData + "/script/sound").c_str());
    ASSERT_NE(g_GameData.script, nullptr) << "the demo data is built by the target demo_data";
    ASSERT_NE(g_GameData.sound, nullptr);
    TextScript::MessViewHooks hooks = TextScript::SetMessViewHooks({});
    hooks.character_wait = &CountingCharacterWait;
    TextScript::SetMessViewHooks(hooks);
    g_characters_drawn = 0;
    g_executed.clear();
  }
  void TearDown() override {
    g_executed.clear();
    g_before_node = nullptr;
    g_after_page_break = nullptr;
    GameFixture::TearDown();
  }

  // The demo's story and tables in the group.
  static void CompileDemo(DemoGroup& group) {
    const ScriptText tables = LoadScriptFile(u"iv.txt");
    group.LoadIVTable(tables.bytes.get(), tables.size, u"iv.txt");
    const ScriptText script = LoadScriptFile(u"_start.txt");
    group.Compile(script.bytes.get(), script.size, "_start.txt");
  }

  // Calls `action` at the first frame of each page's wait for a click.
  void EachPageWait(std::function<void()> action) {
    EachFrame([action = std::move(action), in_wait = false]() mutable {
      if (PageCursor() == nullptr) {
        in_wait = false;
        return;
      }
      if (in_wait) return;
      in_wait = true;
      action();
    });
  }

  // Runs the demo from `page` as the game's current group; the run result.
  static int32_t RunDemo(DemoGroup& group, int32_t page) {
    g_pCurrentGroup = &group;
    const int32_t result = group.Run(page);
    g_pCurrentGroup = nullptr;
    return result;
  }
};

// The parameter: the screen surface's list mode (0 one union rectangle, 1 separate rectangles).
class DemoStoryTest : public DemoFixture, public ::testing::WithParamInterface<int32_t> {
 protected:
  void SetUp() override {
    DemoFixture::SetUp();
    if (HasFatalFailure()) return;
    screen->SetListMode(GetParam());
  }
};

TEST_P(DemoStoryTest, RunsFromTheTopToItsFirstEnding) {
  SetMessageSpeed(1);  // 5 ms a character: every character waits one frame
  std::copy_n(u"高橋", 2, g_SystemRecords.common.first_name);
  std::copy_n(u"はる", 2, g_SystemRecords.common.second_name);
  // Sounds seen playing, by channel: the name its record holds.
  std::map<int, std::set<std::u16string>> played;
  EachFrame([&] {
    for (int channel : {int{kMusicChannel}, int{kVoiceChannel}}) {
      if (GetSoundState(GetSoundChannelId(channel)) == 1) played[channel].insert(g_SoundChannelRecords[channel].name);
    }
  });
  Platform::Headless::ResetMessageBoxes();

  // At the first frame of each page's wait.
  const char* shots = std::getenv("TOVI_DEMO_SHOTS");
  int waits = 0;
  int cg_checks = 0;
  EachPageWait([&] {
    ++waits;
    SCOPED_TRACE("wait " + std::to_string(waits) + " on page " + std::to_string(TextScript::g_nCurrentPage));
    // (a) What was presented is what a full redraw of the live tree gives.
    Platform::Headless::FramebufferPresenter full;
    screen->Present(&full, 1, nullptr, 1);
    EXPECT_TRUE(full.Pixels() == presenter.Pixels()) << "the presented frame differs from a full redraw";
    if (shots) {
      WriteShot(presenter, std::filesystem::path(shots) /
                               ("demo_" + std::to_string(GetParam()) + "_" + std::to_string(1000 + waits).substr(1) + ".png"));
    }
    // (b) Nothing pending: the picture is the composed one, alone in its layer.
    if (!(g_dwPictureState & kPicturePending)) {
      EXPECT_TRUE(SamePicture(g_Scene.picture_surface, g_Scene.compose));
      EXPECT_EQ(g_Scene.layers[kPictureLayer]->GetFirstChild(), g_Scene.picture);
      EXPECT_EQ(g_Scene.layers[kPictureLayer]->GetLastChild(), g_Scene.picture);
    }
    // (c) A background alone is what a load composes from its record.
    const MediaRecord& background = g_MediaRecords[kMediaBackground];
    if (g_dwPictureState == 0 && background.bytes[0] == kBackgroundPicture && g_MediaRecords[kMediaFigure].bytes[0] == 0) {
      ++cg_checks;
      SurfaceHolder loaded(LoadCgPicture(Platform::Utf8ToUtf16(GetMediaName(background)).c_str()));
      EXPECT_TRUE(SamePicture(g_Scene.picture_surface, loaded.get()));
    }
  });

  DemoGroup group;
  CompileDemo(group);
  EXPECT_EQ(RunDemo(group, -1), 1);  // the first ending goes back to the title
  EXPECT_TRUE(Platform::Headless::MessageBoxTranscript().empty());
  ExpectNothingLeftBehind();
  EXPECT_GT(waits, 20);
  EXPECT_GT(cg_checks, 3);

  // The run reached an ending.
  bool ended = false;
  for (const auto& [node, runs] : g_executed) ended = ended || node->kind == TextScript::KIND_END;
  EXPECT_TRUE(ended);

  // Every line passed was revealed: one backlog entry each, and every character of it (and of the
  // line break before a line without a speaker) drawn.
  size_t lines = 0;
  size_t characters = 0;  // drawn by the lines passed: the line break before a line without a speaker
  std::set<std::u16string> voices;  // the voices that start with a line or by themselves
  std::set<std::u16string> music;
  for (const ScriptStateNode* node = group.Head(); node; node = node->Next()) {
    const size_t runs = g_executed.count(node) ? g_executed[node] : 0;
    if (runs == 0) continue;
    const std::u16string name = node->ParamText(0) ? node->ParamText(0) : u"";
    if (node->kind == TextScript::KIND_MESSAGE) {
      lines += runs;
      const std::u16string text = ExpandMessageText(name, CommonNames());
      size_t drawn = text.size() + (text.empty() || text[0] != u'【' ? 1 : 0);
      for (char16_t unit : text) drawn -= unit >= 0xD800 && unit <= 0xDBFF;  // drawn with its pair
      characters += runs * drawn;
    }
    if (node->kind == TextScript::KIND_WAV && name != u"00") music.insert(name);
    if (node->kind == TextScript::KIND_VOI && name != u"00") {
      const bool before_line = node->Next() && node->Next()->kind == TextScript::KIND_MESSAGE;
      const bool after_line = node->Prev() && node->Prev()->kind == TextScript::KIND_MESSAGE;
      if (!(before_line && after_line)) voices.insert(name);
    }
  }
  ASSERT_GT(lines, 30u);
  EXPECT_EQ(g_characters_drawn, characters);
  EXPECT_EQ(g_Backlog.Entries().size(), std::min(lines, kBacklogLimit));  // the last 60 lines
  for (const BacklogEntry& entry : g_Backlog.Entries()) {
    EXPECT_EQ(entry.text.find(u"#1"), std::u16string::npos);
    EXPECT_EQ(entry.text.find(u"#2"), std::u16string::npos);
  }
  EXPECT_FALSE(voices.empty());
  EXPECT_FALSE(music.empty());
  for (const std::u16string& voice : voices) {
    EXPECT_TRUE(played[kVoiceChannel].count(voice)) << Platform::Utf16ToUtf8(voice);
  }
  for (const std::u16string& name : music) EXPECT_TRUE(played[kMusicChannel].count(name)) << Platform::Utf16ToUtf8(name);
}

INSTANTIATE_TEST_SUITE_P(ListModes, DemoStoryTest, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int32_t>& info) {
                           return info.param == 0 ? "UnionRectangle" : "SeparateRectangles";
                         });

// The page saved, loaded and stepped back to at each page break of the demo, as a player does it.
class DemoRestoreTest : public DemoFixture {
 protected:
  void SetUp() override {
    DemoFixture::SetUp();
    if (HasFatalFailure()) return;
    SetMessageSpeed(0);  // lines at once
    g_Options.nDisplaySpeed = 1;  // pictures without fades
    Platform::Headless::ResetMessageBoxes();
    LoadSystemData(g_SystemRecords);  // the save file with its tables
    g_before_node = [](const ScriptStateNode& node) {
      switch (node.kind) {
        case TextScript::KIND_END:
        case TextScript::KIND_END1:
        case TextScript::KIND_END2:
          return false;  // the run ends at its ending, without the ending's screens
        default:
          break;
      }
      return true;
    };
  }

  // The colours of the picture layer (alpha left out).
  static std::vector<uint32_t> PictureLayer() {
    std::vector<uint32_t> rgb;
    rgb.reserve(size_t{Platform::kScreenWidth} * Platform::kScreenHeight);
    for (int32_t y = 0; y < Platform::kScreenHeight; ++y) {
      const uint8_t* row = g_Scene.picture_surface->GetPixelAddress(0, y);
      for (int32_t x = 0; x < Platform::kScreenWidth; ++x) {
        uint32_t pixel = 0;
        std::memcpy(&pixel, row + 4 * x, sizeof pixel);
        rgb.push_back(pixel & 0xFFFFFF);
      }
    }
    return rgb;
  }

  static ::testing::AssertionResult SameColours(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    const auto [at_a, at_b] = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    if (at_a == a.end() && at_b == b.end()) return ::testing::AssertionSuccess();
    if (at_a == a.end() || at_b == b.end()) return ::testing::AssertionFailure() << "sizes differ";
    const auto index = at_a - a.begin();
    return ::testing::AssertionFailure() << "first difference at " << index % Platform::kScreenWidth << ","
                                         << index / Platform::kScreenWidth << ": " << std::hex << *at_a << " against "
                                         << *at_b;
  }

  // Keeps the picture of each page's start, at every page break the run passes.
  void KeepPageStarts() {
    g_after_page_break = [this] { KeepPageStart(); };
  }
  void KeepPageStart() { page_start_ = PictureLayer(); }

  std::vector<uint32_t> page_start_;  // the picture when the page now running began
};

// At the first frame of each page's wait the page is saved into a slot of its own; each slot is then
// loaded and the story run from it: the run starts with the picture of the page's start, and the
// page's wait shows the picture it showed when it was saved.
TEST_F(DemoRestoreTest, LoadAtEveryPageBreakShowsThePictureOfTheSave) {
  struct Saved {
    int32_t slot;
    int32_t page;
    std::vector<uint32_t> start;
    std::vector<uint32_t> picture;
  };
  KeepPageStarts();
  const auto count_kinds = g_before_node;
  g_before_node = [&](const ScriptStateNode& node) {
    if (page_start_.empty()) KeepPageStart();  // the run's start
    return count_kinds(node);
  };
  std::vector<Saved> saves;
  EachPageWait([&] {
    const int32_t slot = static_cast<int32_t>(saves.size()) + 1;
    ASSERT_LT(slot, kFirstQuickSaveEntry);
    WriteSaveSlot(slot, u"");
    saves.push_back({slot, TextScript::g_nCurrentPage, page_start_, PictureLayer()});
  });
  DemoGroup group;
  CompileDemo(group);
  ASSERT_EQ(RunDemo(group, -1), 0);
  ASSERT_GT(saves.size(), 20u);
  g_after_page_break = nullptr;

  for (const Saved& saved : saves) {
    SCOPED_TRACE("slot " + std::to_string(saved.slot) + " of page " + std::to_string(saved.page));
    ClearWatches();
    LoadSaveSlot(saved.slot);
    // The run's first node: the restored picture is shown. The page's wait: the run ends after it.
    std::optional<std::vector<uint32_t>> restored;
    std::optional<std::vector<uint32_t>> at_wait;
    g_before_node = [&](const ScriptStateNode& node) {
      if (!restored) {
        ShowComposedPicture();
        restored = PictureLayer();
      }
      return !at_wait && count_kinds(node);
    };
    EachPageWait([&] {
      if (!at_wait) at_wait = PictureLayer();
    });
    RunDemo(group, g_nStartPage);
    ASSERT_TRUE(restored.has_value());
    ASSERT_TRUE(at_wait.has_value());
    EXPECT_TRUE(SameColours(*restored, saved.start));
    EXPECT_TRUE(SameColours(*at_wait, saved.picture));
  }
  EXPECT_TRUE(Platform::Headless::MessageBoxTranscript().empty());
  ExpectNothingLeftBehind();
}

// At each page break the run passes, the picture is kept as the page's snapshot leaves it; at the first
// wait of each page a step back is asked for once: the page runs again with that picture.
TEST_F(DemoRestoreTest, StepBackAtEveryPageBreakShowsThePictureOfThePageStart) {
  KeepPageStarts();
  std::set<int32_t> stepped_back;  // pages stepped back from
  bool restarting = false;
  int steps = 0;
  const auto count_kinds = g_before_node;
  g_before_node = [&](const ScriptStateNode& node) {
    if (page_start_.empty()) KeepPageStart();  // the run's start
    if (restarting) {
      restarting = false;
      ++steps;
      SCOPED_TRACE("step back on page " + std::to_string(TextScript::g_nCurrentPage));
      ShowComposedPicture();
      EXPECT_TRUE(SameColours(PictureLayer(), page_start_));
    }
    return count_kinds(node);
  };
  EachFrame([&] {
    if (PageCursor() == nullptr || !stepped_back.insert(TextScript::g_nCurrentPage).second) return;
    g_nRequest = kRequestStepBack;
    restarting = true;
  });
  DemoGroup group;
  CompileDemo(group);
  EXPECT_EQ(RunDemo(group, -1), 0);
  EXPECT_GT(steps, 20);
  EXPECT_TRUE(Platform::Headless::MessageBoxTranscript().empty());
  ExpectNothingLeftBehind();
}

// A step back on a page that starts its own music or looping effect after setting its picture, as
// Sora's way after the hill card and Mina's scene by the sea do: the page's sound, which played
// before the step back, plays on instead of starting again.
TEST_F(DemoRestoreTest, StepBackOnAPageWithItsOwnSoundLetsItPlayOn) {
  struct Case {
    const char* what;
    const char16_t* label;       // the page's label
    const char* music_before;    // the music of the page before
    uint32_t channel;
  };
  const Case cases[] = {
      {"Sora's way, its own music", u"ROUTE_B", "BGM03", kMusicChannel},
      {"Mina's scene by the sea, its own waves", u"SCA", "BGM04", kEffectChannel1},
  };
  DemoGroup group;
  CompileDemo(group);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearWatches();
    ClearMediaRecords();
    g_Backlog.Clear();
    SetMediaRecord(g_MediaRecords[kMediaMusic], kMediaSet, c.music_before);
    std::vector<int> plays;  // the channel's play id at the page's wait, before and after the step back
    EachPageWait([&] {
      plays.push_back(GetSoundChannelId(static_cast<int>(c.channel)));
      if (plays.size() == 1) g_nRequest = kRequestStepBack;
    });
    g_before_node = [&](const ScriptStateNode&) { return plays.size() < 2; };
    const ScriptStateNode* page_break = group.FindLabel(c.label);
    ASSERT_NE(page_break, nullptr);
    RunDemo(group, static_cast<int32_t>(page_break->page));
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_NE(plays[0], -1);
    EXPECT_EQ(plays[1], plays[0]);
    ExpectNothingLeftBehind();
  }
}

// A load of a page that starts its own music after setting its picture (Sora's way after the hill
// card): the music that the page plays at the save starts with the load and goes on through the
// page's own command, instead of the music of the page before playing until that command.
TEST_F(DemoRestoreTest, LoadOfAPageWithItsOwnMusicPlaysItFromTheStart) {
  DemoGroup group;
  CompileDemo(group);
  const ScriptStateNode* page_break = group.FindLabel(u"ROUTE_B");
  ASSERT_NE(page_break, nullptr);
  ClearMediaRecords();
  SetMediaRecord(g_MediaRecords[kMediaMusic], kMediaSet, "BGM03");
  bool saved = false;
  EachPageWait([&] {
    WriteSaveSlot(1, u"");
    saved = true;
  });
  g_before_node = [&](const ScriptStateNode&) { return !saved; };
  RunDemo(group, static_cast<int32_t>(page_break->page));
  ASSERT_TRUE(saved);

  ClearWatches();
  std::vector<int> plays;  // the music's play id at the page's first node and at its wait
  EachPageWait([&] { plays.push_back(GetSoundChannelId(static_cast<int>(kMusicChannel))); });
  g_before_node = [&](const ScriptStateNode&) {
    if (plays.empty()) plays.push_back(GetSoundChannelId(static_cast<int>(kMusicChannel)));
    return plays.size() < 2;
  };
  LoadSaveSlot(1);
  RunDemo(group, g_nStartPage);
  ASSERT_EQ(plays.size(), 2u);
  EXPECT_NE(plays[0], -1);
  EXPECT_EQ(plays[1], plays[0]);
  ExpectNothingLeftBehind();
}

// The number written in kanji at the start of a line, after its indent (below one hundred); -1 when
// the line starts with none.
int LeadingKanjiNumber(std::u16string_view text) {
  constexpr std::u16string_view kDigits = u"〇一二三四五六七八九";
  int tens = 0;
  int units = 0;
  bool found = false;
  for (size_t i = text.find_first_not_of(u'　'); i < text.size(); ++i) {
    if (text[i] == u'十') {
      tens = units == 0 ? 1 : units;
      units = 0;
    } else if (const size_t digit = kDigits.find(text[i]); digit != std::u16string_view::npos) {
      units = static_cast<int>(digit);
    } else {
      break;
    }
    found = true;
  }
  return found ? tens * 10 + units : -1;
}

TEST(LeadingKanjiNumber, ReadsTheNumbersTheStoryWrites) {
  const std::pair<const char16_t*, int> cases[] = {
      {u"　八まで", 8},   {u"　十二まで", 12},   {u"十まで", 10}, {u"　二十まで", 20},
      {u"　六十四まで", 64}, {u"　星がひとつ", -1}, {u"", -1}};
  for (const auto& [text, number] : cases) EXPECT_EQ(LeadingKanjiNumber(text), number) << Platform::Utf16ToUtf8(text);
}

// The night scene counts stars four to a page and jumps back to the page until it has counted
// enough: a few rounds, so that a player clicks through it a few times, and the line after the loop
// names as many stars as the rounds showed.
TEST_F(DemoFixture, TheNightCountsAFewRoundsOfStarsAndTheNextLineSaysHowMany) {
  SetMessageSpeed(0);
  g_Options.nDisplaySpeed = 1;
  int rounds = 0;
  std::u16string after_loop;
  g_before_node = [&](const ScriptStateNode& node) {
    if (node.kind != TextScript::KIND_MESSAGE) return true;
    const std::u16string text = node.ParamText(0) ? node.ParamText(0) : u"";
    if (text.find(u"星がひとつ") != std::u16string::npos) {
      ++rounds;
      return true;
    }
    if (rounds == 0 || text.find(u"星が") != std::u16string::npos) return true;  // the round's other lines
    after_loop = text;
    return false;  // the run ends at the line after the loop
  };
  DemoGroup group;
  CompileDemo(group);
  RunDemo(group, -1);
  EXPECT_GE(rounds, 2);
  EXPECT_LE(rounds, 3);
  EXPECT_EQ(LeadingKanjiNumber(after_loop), 4 * rounds) << Platform::Utf16ToUtf8(after_loop);
  EXPECT_TRUE(Platform::Headless::MessageBoxTranscript().empty());
}

// Small stories over the demo's pictures, of the shapes of page whose restore once went wrong: a left
// figure on a page without a background command (its CHL ran again over the restored picture), black
// or white under figures, and right figure codes too long for their record.
struct PageShape {
  const char* what;
  const char* story;
};
const PageShape kPageShapes[] = {
    {"a left figure on a page without a background command",
     ".GRP BGC000001\n一行目。\n\n.CHL B000101\n二行目。\n\n.CHL B000102\n.CHR A000101\n三行目。\n\n"},
    {"black under a right figure", ".GRP BGA0000\n一行目。\n\n.GRP BLACK\n.CHR A000101\n二行目。\n\n"},
    {"white under a right figure", ".GRP BGA0000\n一行目。\n\n.GRP WHITE\n.CHR A000102\n二行目。\n\n"},
    {"figures on white, then on black",
     ".GRP WHITE\n.CHR A000101\n一行目。\n\n.CHR A000102\n二行目。\n\n.GRP BLACK\n三行目。\n\n"
     ".CHL B000101\n四行目。\n\n.CHR A000103\n五行目。\n\n"},
    {"long right figure codes",
     ".GRP BGA0000\n.CHR A000101_smile\n一行目。\n\n.CHL B000101\n二行目。\n\n"
     ".CHR A000102_with_a_code_too_long\n三行目。\n\n"},
    {"a page after a flash over figures", ".GRP BGA0000\n.CHR A000101\n.FLS 1\n一行目。\n\n二行目。\n\n"},
    {"flashes without figures, once and twice",
     ".GRP BGA0000\n.FLS 1\n一行目。\n\n二行目。\n\n.GRP BGB1000\n.FLS 2\n.FLS 1\n三行目。\n\n四行目。\n\n"},
    {"figures on a flash's white",
     ".GRP BGA0000\n.CHL B000101\n一行目。\n\n.FLS 1\n.CHR A000101\n二行目。\n\n三行目。\n\n"
     ".FLS 1\n.CHL B000102\n四行目。\n\n五行目。\n\n"},
    {"a left figure over another, then a background that clears",
     ".GRP BGB1000\n.CHL A000102\n一行目。\n\n.CHL B000102\n二行目。\n\n.CHL B000102\n三行目。\n\n"
     "四行目。\n\n.GRP BGA0000\n五行目。\n\n"},
    {"two left figures under a right figure on white",
     ".GRP WHITE\n.CHL A000102\n一行目。\n\n.CHL B000102\n二行目。\n\n.CHR A000101\n三行目。\n\n四行目。\n\n"},
};

class PageShapeRestoreTest : public DemoRestoreTest {
 protected:
  static void Compile(DemoGroup& group, const char* utf8) {
    const std::string text = Platform::Utf16ToCp932(Platform::Utf8ToUtf16(utf8));
    group.Compile(text.data(), text.size(), "shape.txt");
  }
};

// Each page saved at its wait into a slot of the dialog and as a quick save, and loaded again from
// both: the page's wait shows the picture of the save.
TEST_F(PageShapeRestoreTest, LoadShowsThePictureOfTheSaveAtThePageWait) {
  for (const PageShape& shape : kPageShapes) {
    SCOPED_TRACE(shape.what);
    struct Saved {
      int32_t slot;
      std::vector<uint32_t> picture;
    };
    std::vector<Saved> saves;
    ClearWatches();
    g_before_node = nullptr;
    EachPageWait([&] {
      const int32_t slot = static_cast<int32_t>(saves.size()) + 1;
      WriteSaveSlot(slot, u"");
      QuickSave();
      saves.push_back({slot, PictureLayer()});
    });
    DemoGroup group;
    Compile(group, shape.story);
    ClearMediaRecords();
    ASSERT_EQ(RunDemo(group, -1), 0);
    ASSERT_GE(saves.size(), 2u);
    ASSERT_LE(saves.size(), 9u);  // the quick saves of this story are all in the ring

    for (const Saved& saved : saves) {
      // The newest quick save is the ring's first entry.
      const int32_t quick = kFirstQuickSaveEntry + static_cast<int32_t>(saves.size()) - saved.slot;
      for (const int32_t entry : {saved.slot, quick}) {
        SCOPED_TRACE("save " + std::to_string(saved.slot) + " from entry " + std::to_string(entry));
        ClearWatches();
        std::optional<std::vector<uint32_t>> restored;
        EachPageWait([&] {
          if (!restored) restored = PictureLayer();
        });
        g_before_node = [&](const ScriptStateNode&) { return !restored.has_value(); };
        LoadSaveSlot(entry);
        RunDemo(group, g_nStartPage);
        ASSERT_TRUE(restored.has_value());
        EXPECT_TRUE(SameColours(*restored, saved.picture));
      }
    }
    ClearMediaRecords();
  }
  EXPECT_TRUE(Platform::Headless::MessageBoxTranscript().empty());
  ExpectNothingLeftBehind();
}

// A step back at the first wait of each page: the page's wait shows the same picture again.
TEST_F(PageShapeRestoreTest, StepBackShowsThePictureOfThePageAgain) {
  for (const PageShape& shape : kPageShapes) {
    SCOPED_TRACE(shape.what);
    ClearWatches();
    std::map<int32_t, std::vector<uint32_t>> first_wait;  // by page
    int steps = 0;
    EachPageWait([&] {
      const int32_t page = TextScript::g_nCurrentPage;
      const auto [at, first] = first_wait.try_emplace(page, PictureLayer());
      if (first) {
        g_nRequest = kRequestStepBack;
        return;
      }
      ++steps;
      SCOPED_TRACE("page " + std::to_string(page));
      EXPECT_TRUE(SameColours(PictureLayer(), at->second));
    });
    DemoGroup group;
    Compile(group, shape.story);
    ClearMediaRecords();
    ASSERT_EQ(RunDemo(group, -1), 0);
    EXPECT_EQ(steps, static_cast<int>(first_wait.size()));
    EXPECT_GE(steps, 2);
    ClearMediaRecords();
  }
  EXPECT_TRUE(Platform::Headless::MessageBoxTranscript().empty());
  ExpectNothingLeftBehind();
}

// A page that changes its music twice before its first line, reached with the track it ends with
// playing: a load from a slot of the dialog or from a quick save, and a step back, decide from both
// commands which track the page ends with, and the track that plays goes on instead of opening again.
TEST_F(PageShapeRestoreTest, MusicChangedTwiceBeforeTheFirstLineGoesOnAfterARestore) {
  struct Case {
    const char* what;
    const char* story;  // page 1 is restored
    bool plays;         // the music plays at page 1's wait
  };
  const Case cases[] = {
      {"stopped, then started again", ".WAV BGM04\n一行目。\n\n.WAV 00\n.WAV BGM04\n二行目。\n\n", true},
      {"another track, then this one", ".WAV BGM04\n一行目。\n\n.WAV BGM03\n.WAV BGM04\n二行目。\n\n", true},
      {"the same track twice", ".WAV BGM04\n一行目。\n\n.WAV BGM04\n.WAV BGM04\n二行目。\n\n", true},
      {"stopped alone", ".WAV BGM04\n一行目。\n\n.WAV 00\n二行目。\n\n", false},
  };
  const auto music = [] {
    const int id = GetSoundChannelId(static_cast<int>(kMusicChannel));
    return GetSoundState(id) == 1 ? id : -1;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DemoGroup group;
    Compile(group, c.story);
    // Play: page 1 saved at its wait, then stepped back from; its wait seen again.
    ClearWatches();
    ClearMediaRecords();
    std::vector<int> waits;  // the music at page 1's waits
    EachPageWait([&] {
      if (TextScript::g_nCurrentPage != 1) return;
      waits.push_back(music());
      if (waits.size() > 1) return;
      WriteSaveSlot(1, u"");
      QuickSave();
      g_nRequest = kRequestStepBack;
    });
    g_before_node = [&](const ScriptStateNode&) { return waits.size() < 2; };
    RunDemo(group, -1);
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_EQ(waits[0] != -1, c.plays);
    EXPECT_EQ(waits[1], waits[0]) << "step back";
    ExpectNothingLeftBehind();

    for (const int32_t entry : {1, kFirstQuickSaveEntry}) {
      SCOPED_TRACE("load of entry " + std::to_string(entry));
      ClearWatches();
      std::vector<int> seen;  // the music at the page's first node and at its wait
      EachPageWait([&] { seen.push_back(music()); });
      g_before_node = [&](const ScriptStateNode&) {
        if (seen.empty()) seen.push_back(music());
        return seen.size() < 2;
      };
      LoadSaveSlot(entry);
      RunDemo(group, g_nStartPage);
      ASSERT_EQ(seen.size(), 2u);
      EXPECT_EQ(seen[0] != -1, c.plays);
      EXPECT_EQ(seen[1], seen[0]);
      ExpectNothingLeftBehind();
    }
  }
}

// A right figure whose code leaves its record no room for the left figure under it: play and a step
// back keep the left figure under the next right figure; a load of that next page, which starts from
// the record, shows the background that the record keeps, and the page's own figure on it.
TEST_F(PageShapeRestoreTest, RecordTooShortForItsGroundKeepsItInPlayAndItsBackgroundOnALoad) {
  std::vector<std::vector<uint32_t>> waits;
  EachPageWait([&] {
    waits.push_back(PictureLayer());
    if (waits.size() == 2) {
      WriteSaveSlot(1, u"");
      g_nRequest = kRequestStepBack;
    }
  });
  DemoGroup group;
  Compile(group, ".GRP BGC000001\n.CHL B000101\n.CHR A000101_smile\n一行目。\n\n.CHR A000102\n二行目。\n\n");
  ASSERT_EQ(RunDemo(group, -1), 0);
  ASSERT_EQ(waits.size(), 3u);

  // The pictures expected: the background, with the left figure in play, and the second figure.
  BuildScene();
  const auto compose = [](bool left) {
    SurfaceHolder background(LoadCgPicture(u"BGC000001"));
    g_Scene.compose->Blt(0, 0, background.get(), nullptr, nullptr, nullptr);
    if (left) ComposeFigure(g_Scene.compose, u"B000101", kFigureLeft);
    ComposeFigure(g_Scene.compose, u"A000102", kFigureRight);
    ShowComposeSurface();
    return PictureLayer();
  };
  const std::vector<uint32_t> in_play = compose(true);
  const std::vector<uint32_t> on_load = compose(false);
  TearDownScene();
  EXPECT_TRUE(SameColours(waits[1], in_play));
  EXPECT_TRUE(SameColours(waits[2], in_play)) << "after the step back";

  ClearWatches();
  std::optional<std::vector<uint32_t>> restored;
  EachPageWait([&] {
    if (!restored) restored = PictureLayer();
  });
  g_before_node = [&](const ScriptStateNode&) { return !restored.has_value(); };
  LoadSaveSlot(1);
  RunDemo(group, g_nStartPage);
  ASSERT_TRUE(restored.has_value());
  EXPECT_TRUE(SameColours(*restored, on_load));
  EXPECT_TRUE(Platform::Headless::MessageBoxTranscript().empty());
  ExpectNothingLeftBehind();
}

}  // namespace
