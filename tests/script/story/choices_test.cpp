// Choice menus: the frame and lines for one to ten choices, the hit rectangles of narrow and wide
// lines, the line under the cursor in red, the jump to the chosen label (and a missing one), a font
// change taken and handed on, the menu items, skipping ended at a choice, the debug window's jump,
// and the views gone when a request or the quit request passes.
#include "script/story/choices.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lib/error.h"
#include "lib/utf16.h"
#include "platform/system/text_codec.h"
#include "platform/window/menu_state.h"
#include "script/base/frame.h"
#include "script/base/options.h"
#include "script/base/speeds.h"
#include "script/base/story_state.h"
#include "script/base/switches.h"
#include "script/present/scene.h"
#include "script/story/backlog.h"
#include "script/story/game_fixture.h"
#include "script/story/game_run.h"
#include "script/text/message_window.h"
#include "textscript/script_exception.h"

namespace {

using GameTest::GameFixture;

// Menu command ids, read through Platform::IsMenuItemEnabled while a menu is up and after it ends.
constexpr uint32_t kSaveItem = 40010;
constexpr uint32_t kDebugWindowItem = 40013;
// Indices into the message window's buttons. Their blit level shows whether skipping or automatic
// advance is lit.
constexpr int32_t kSkipButton = 1;
constexpr int32_t kAutoButton = 2;

// The centre of row `row`: inside its hit rectangle whatever the width of its line.
win::POINT RowCentre(int32_t row) { return {400, 168 + 42 * row}; }

// A story of one menu whose line i leads to the label Li, where the line "行き先i" is shown.
std::string MenuStory(const std::vector<std::string>& lines) {
  // Consecutive .SEL statements form one menu, and row i jumps to label Li. For {"a","b"} the
  // story starts ".SEL L0 a\n.SEL L1 b\n", then gives each label its destination line, so one
  // destination line reaches the backlog whichever row is chosen.
  std::string story;
  for (size_t i = 0; i < lines.size(); ++i) story += ".SEL L" + std::to_string(i) + " " + lines[i] + "\n";
  for (size_t i = 0; i < lines.size(); ++i) {
    // Each destination jumps to FIN, so it does not run on into the next label's line.
    story += "\n.LAB L" + std::to_string(i) + "\n行き先" + std::to_string(i) + "\n.JMP FIN\n";
  }
  return story + "\n.LAB FIN\n";
}

// Text widths and backlog entries are UTF-16, so strings written in UTF-8 are converted before
// either comparison.
std::u16string Wide(const std::string& utf8) { return Platform::Utf8ToUtf16(utf8); }

struct MenuViews {
  DxDraw::DxSprite* frame = nullptr;
  TextScript::DxMessView2* text = nullptr;
  int children = 0;  // of the top layer, the message window included
};

// Walks every child of the top layer once. The message window is counted but never classified. The
// text cast is tried before the sprite cast, so a view of both types counts as text. Later matches
// overwrite earlier ones.
MenuViews TopLayerViews() {
  MenuViews views;
  ssView* window = g_Scene.message_window;
  for (ssView* view = g_Scene.layers[kTopLayer]->GetFirstChild(); view; view = view->GetNextSibling()) {
    ++views.children;
    if (view == window) continue;
    if (auto* text = dynamic_cast<TextScript::DxMessView2*>(view)) {
      views.text = text;
    } else if (auto* sprite = dynamic_cast<DxDraw::DxSprite*>(view)) {
      views.frame = sprite;
    }
  }
  return views;
}

enum class Look { kEmpty, kWhite, kRed };

// Names a Look in failure messages; any value other than white or red reads as empty.
const char* LookName(Look look) { return look == Look::kWhite ? "white" : look == Look::kRed ? "red" : "empty"; }

class ChoicesTest : public GameFixture {
 protected:
  // Runs `action` in every frame while a menu is up, with the frame's number in that menu (1 = the
  // first, which shows it).
  void DuringMenus(std::function<void(int)> action) {
    // EachFrame keeps a copy of the lambda, so the counter lives in a shared_ptr. It resets to 0
    // whenever no menu is shown, so each new menu counts from 1 again.
    auto frame = std::make_shared<int>(0);
    EachFrame([frame, action] {
      if (!ChoiceMenuShown()) {
        *frame = 0;
        return;
      }
      action(++*frame);
    });
  }
  // Moves the cursor onto the point in the next frame and clicks there in the one after.
  void ClickAt(win::POINT point) {
    // The move comes a frame before the click, so the press lands on a line already under the
    // cursor.
    MoveCursor(2, point);
    Click(3, FrameTest::kLeftButton, 4);
  }

  // How the line `text` of row `row` looks on the screen: mostly nearly white or nearly pure red
  // pixels, or neither.
  Look RowLook(int32_t row, const std::string& text) const {
    // Cells are 16 pixels wide, and a line is centred in the 720-pixel view at x 40. Twelve
    // full-width characters are 24 cells, or 384 pixels, so left is 40 + (720 - 384) / 2 = 208.
    const int32_t width = GetTextCellWidth(Wide(text).c_str()) * 16;
    const int32_t left = 40 + (720 - width) / 2;
    // Rows are 42 pixels apart from y 152 and the sampled band is 32 high, so RowCentre's y of 168
    // + 42 × row is its middle.
    const int32_t top = 152 + 42 * row;
    int white = 0;
    int red = 0;
    for (int32_t y = top; y < top + 32; ++y) {
      for (int32_t x = left; x < left + width; ++x) {
        const uint32_t pixel = presenter.Pixel(x, y);
        // The 0xF0F0F0 mask keeps each channel's high nibble. White needs all three channels at
        // 0xF0 or above; red needs red at 0xF0 or above with green and blue below 0x10.
        white += (pixel & 0xF0F0F0) == 0xF0F0F0;
        red += (pixel & 0xF0F0F0) == 0xF00000;
      }
    }
    // Fewer than ten pixels of either kind counts as nothing drawn; otherwise the larger count
    // decides.
    if (white < 10 && red < 10) return Look::kEmpty;
    return red > white ? Look::kRed : Look::kWhite;
  }

  // The story's group compiled, for running nodes by hand.
  void Compile(ScriptStateGroup_App& group, const std::string& utf8) {
    // The compiler takes CP932 bytes, and the name given here is what script errors report as
    // their source.
    const std::string bytes = Platform::Utf16ToCp932(Wide(utf8));
    group.Compile(bytes.data(), bytes.size(), "story.txt");
  }
};

TEST_F(ChoicesTest, OneToTenRowsFrameAndHitTheirLines) {
  struct Case {
    int rows;       // SEL statements in a row
    int shown;      // lines in the menu
    int frame_height;
    int view_height;
  };
  // The frame is 42 pixels a line less 2, so 4 lines give 166. The text view is 42 a line but
  // never shorter than three lines, so 1 to 3 lines all give 126.
  const Case cases[] = {
      {1, 1, 40, 126}, {2, 2, 82, 126}, {3, 3, 124, 126}, {4, 4, 166, 168}, {11, 10, 418, 420},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rows);
    ClearWatches();
    g_Backlog.Clear();
    std::vector<std::string> lines;
    for (int i = 0; i < c.rows; ++i) lines.push_back("選択" + std::to_string(i));
    // With eleven SEL statements only ten lines are shown, so the last shown row is 9 and the
    // eleventh line is never hovered.
    const int last = c.shown - 1;
    DuringMenus([&](int frame) {
      if (frame == 1) {
        const MenuViews views = TopLayerViews();
        ASSERT_NE(views.frame, nullptr);
        ASSERT_NE(views.text, nullptr);
        DxDraw::SPRITEINFO info{};
        views.frame->GetSpriteInfo(&info);
        EXPECT_EQ(info.rect.left, 72);
        EXPECT_EQ(info.rect.top, 240);
        EXPECT_EQ(info.width, 584);
        EXPECT_EQ(info.height, c.frame_height);
        EXPECT_EQ(views.frame->GetPosition()[0], 108);
        EXPECT_EQ(views.frame->GetPosition()[1], 148);
        EXPECT_EQ(views.frame->BltParam().nLevel, 0x80);
        EXPECT_EQ(views.text->GetWidth(), 720);
        EXPECT_EQ(views.text->GetHeight(), c.view_height);
        EXPECT_EQ(views.text->GetPosition()[0], 40);
        EXPECT_EQ(views.text->GetPosition()[1], 152);
        for (int row = 0; row < c.shown; ++row) EXPECT_EQ(RowLook(row, lines[row]), Look::kWhite) << row;
        // Hovered now so that by frame 4 the row is red; the click made then chooses it.
        MoveCursor(2, RowCentre(last));
      } else if (frame == 4) {
        for (int row = 0; row < c.shown; ++row) {
          EXPECT_EQ(RowLook(row, lines[row]), row == last ? Look::kRed : Look::kWhite) << row;
        }
        Click(2, FrameTest::kLeftButton, 3);
      }
    });
    EXPECT_EQ(RunStory(MenuStory(lines)), 0);
    ASSERT_FALSE(g_Backlog.Entries().empty());
    // The last backlog line is the destination of the chosen label, which shows the click on the
    // last row chose that row.
    EXPECT_EQ(g_Backlog.Entries().back().text, u"行き先" + Wide(std::to_string(last)));
    ExpectNothingLeftBehind();
  }
}

TEST_F(ChoicesTest, NarrowLinesAreHitAcrossAFixedWidthWideOnesAcrossTheirOwn) {
  const std::string twelve = "あいうえおかきくけこさし";      // 384 pixels: hit across 192..608
  const std::string fourteen = "あいうえおかきくけこさしすせ";  // 448 pixels at 136: hit across 176..624
  struct Case {
    const std::string* text;
    int32_t x;
    Look look;
  };
  // Narrow lines are hit across a fixed 416 pixels centred on x 400; wide ones are hit across
  // their own text. The right edge is exclusive (607 hits, 608 does not). x 190 is lit only for
  // the wide line. y 150, above the text's top of 152, still lies in row 0's rectangle.
  const Case cases[] = {
      {&twelve, 192, Look::kRed},   {&twelve, 191, Look::kWhite},  {&twelve, 607, Look::kRed},
      {&twelve, 608, Look::kWhite}, {&fourteen, 176, Look::kRed},  {&fourteen, 175, Look::kWhite},
      {&fourteen, 623, Look::kRed}, {&fourteen, 624, Look::kWhite}, {&fourteen, 190, Look::kRed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << GetTextCellWidth(Wide(*c.text).c_str()) << " cells at x " << c.x);
    ClearWatches();
    Look seen = Look::kEmpty;
    DuringMenus([&](int frame) {
      if (frame == 1) MoveCursor(2, {c.x, 150});
      if (frame == 4) {
        seen = RowLook(0, *c.text);
        // The click ends the menu, so RunStory returns.
        ClickAt(RowCentre(0));
      }
    });
    EXPECT_EQ(RunStory(MenuStory({*c.text})), 0);
    EXPECT_EQ(seen, c.look) << LookName(seen);
  }
}

TEST_F(ChoicesTest, HoverMovesTheRedLineAndOnlyALeftPressOnALineChooses) {
  const std::vector<std::string> lines = {"海へ行く", "丘へ行く", "家にいる"};
  std::vector<std::vector<Look>> seen;
  const auto record = [&] {
    seen.emplace_back();
    for (int row = 0; row < 3; ++row) seen.back().push_back(RowLook(row, lines[row]));
  };
  DuringMenus([&](int frame) {
    // Steps are three frames apart. Each move lands two frames on, so every record shows the look
    // left by the previous step's move.
    switch (frame) {
      case 1: MoveCursor(2, RowCentre(0)); break;
      case 4: record(); MoveCursor(2, RowCentre(2)); break;
      case 7: record(); MoveCursor(2, {400, 140}); break;     // above the first row: none lit
      case 10: record(); Click(2, FrameTest::kLeftButton, 3); break;  // a click on no line
      // A right click; then the cursor moves onto the middle row.
      case 13: Click(2, FrameTest::kRightButton, 3); MoveCursor(2, RowCentre(1)); break;
      case 16: record(); Key(2, FrameTest::kEnter, true); Key(3, FrameTest::kEnter, false); break;
      case 19: Click(2, FrameTest::kLeftButton, 3); break;
      default: break;
    }
  });
  EXPECT_EQ(RunStory(MenuStory(lines)), 0);
  const std::vector<std::vector<Look>> expected = {
      {Look::kRed, Look::kWhite, Look::kWhite},
      {Look::kWhite, Look::kWhite, Look::kRed},
      {Look::kWhite, Look::kWhite, Look::kWhite},
      {Look::kWhite, Look::kRed, Look::kWhite},
  };
  EXPECT_EQ(seen, expected);
  ASSERT_FALSE(g_Backlog.Entries().empty());
  EXPECT_EQ(g_Backlog.Entries().back().text, u"行き先1");
  // One entry only: no earlier input led to another row's destination.
  EXPECT_EQ(g_Backlog.Entries().size(), 1u);
}

TEST_F(ChoicesTest, AMissingLabelIsAScriptErrorOnTheFirstChoicesLine) {
  const std::string story = ".PST X = 1\n.SEL L0 一つ目\n.SEL NOWHERE 二つ目\n\n.LAB L0\n行き先\n";
  ScriptStateGroup_App compiled;
  Compile(compiled, story);
  const TextScript::ScriptStateNode* first = compiled.Head();
  while (first && first->kind != TextScript::KIND_SEL) first = first->Next();
  ASSERT_NE(first, nullptr);

  DuringMenus([this](int frame) {
    // Row 1 is the line whose label is missing.
    if (frame == 1) ClickAt(RowCentre(1));
  });
  try {
    RunStory(story);
    // RunStory returning at all means no error was thrown.
    ADD_FAILURE() << "no script error";
  } catch (const ErrorObject& error) {
    EXPECT_EQ(error.Type, kErrorTypeError);
    EXPECT_EQ(std::u16string(error.Source), u"story.txt");
    EXPECT_EQ(error.Line, 2);  // the first SEL statement's own line
    EXPECT_EQ(std::u16string(error.Message), u"ラベルが見つかりません。[NOWHERE]");
  }
  // The menu is taken down even though the choice ended in an error.
  EXPECT_FALSE(ChoiceMenuShown());
}

TEST_F(ChoicesTest, ChoicesPastTheTenthAreNamedInTheDebugOutput) {
  std::vector<std::string> lines;
  for (int i = 0; i < 12; ++i) lines.push_back("選択" + std::to_string(i));
  DuringMenus([this](int frame) {
    if (frame == 1) ClickAt(RowCentre(0));
  });
  // The debug output goes to stderr, so stderr is captured around the run.
  testing::internal::CaptureStderr();
  EXPECT_EQ(RunStory(".PST X = 1\n" + MenuStory(lines)), 0);
  const std::string debug = testing::internal::GetCapturedStderr();
  // The eleventh SEL stands on line 12.
  EXPECT_NE(debug.find("story.txt(12): SEL: 2 choice(s) from here left out of the menu, which holds 10 lines\n"),
            std::string::npos)
      << debug;
  // The menu still works with its first ten lines: row 0 leads to its destination.
  EXPECT_EQ(g_Backlog.Entries().back().text, u"行き先0");
}

TEST_F(ChoicesTest, AFontChangeRewritesTheLinesAndIsHandedOn) {
  const std::vector<std::string> lines = {"左へ", "右へ"};
  std::vector<Look> after_change;
  bool taken = false;
  DuringMenus([&](int frame) {
    if (frame == 1) MoveCursor(2, RowCentre(0));
    if (frame == 4) {
      EXPECT_EQ(RowLook(0, lines[0]), Look::kRed);
      // Set while row 0 is red; the assertions in frame 5 expect the menu to have cleared the bit
      // by then.
      g_dwConfigChanged |= kConfigFont;
    }
    if (frame == 5) {
      // The bit already being clear means the menu consumed the change.
      taken = (g_dwConfigChanged & kConfigFont) == 0;
      after_change = {RowLook(0, lines[0]), RowLook(1, lines[1])};
      Click(2, FrameTest::kLeftButton, 3);  // the cursor has not moved: still on the first line
    }
  });
  EXPECT_EQ(RunStory(".SEL A 左へ\n.SEL B 右へ\n\n.LAB A\n\n.LAB B\n"), 0);
  EXPECT_TRUE(taken) << "the menu takes the change at once";
  EXPECT_EQ(after_change, (std::vector<Look>{Look::kWhite, Look::kWhite})) << "every line written again in white";
  // After the menu the bit is set again for the message view.
  EXPECT_NE(g_dwConfigChanged & kConfigFont, 0u) << "handed on to the message view";

  // Without a change nothing is handed on.
  ClearWatches();
  // Cleared so that any bit seen afterwards can only come from the menu.
  g_dwConfigChanged = 0;
  DuringMenus([this](int frame) {
    if (frame == 1) ClickAt(RowCentre(0));
  });
  EXPECT_EQ(RunStory(".SEL A 左へ\n\n.LAB A\n"), 0);
  EXPECT_EQ(g_dwConfigChanged & kConfigFont, 0u);
}

TEST_F(ChoicesTest, SaveAndDebugWindowItemsAreEnabledWhileChoosing) {
  for (const uint32_t replay : {0u, 1u}) {
    SCOPED_TRACE(replay);
    ClearWatches();
    // Menu item states are reset so the previous case's enabling cannot carry over.
    Platform::ResetMenuItems();
    g_bReplay = replay;
    bool save = false;
    bool debug_window = false;
    DuringMenus([&](int frame) {
      if (frame != 1) return;
      save = Platform::IsMenuItemEnabled(kSaveItem);
      debug_window = Platform::IsMenuItemEnabled(kDebugWindowItem);
      ClickAt(RowCentre(0));
    });
    EXPECT_EQ(RunStory(".SEL A 行く\n\n.LAB A\n"), 0);
    // Saving is enabled only when g_bReplay is 0. The debug window item is enabled in both cases.
    // Neither stays enabled after the menu ends.
    EXPECT_EQ(save, replay == 0);
    EXPECT_TRUE(debug_window);
    EXPECT_FALSE(Platform::IsMenuItemEnabled(kSaveItem));
    EXPECT_FALSE(Platform::IsMenuItemEnabled(kDebugWindowItem));
  }
  // Restored so later tests run outside replay.
  g_bReplay = 0;
}

TEST_F(ChoicesTest, AChoiceEndsSkippingOrElseAutomaticAdvance) {
  struct Case {
    const char* what;
    uint8_t text_skip2;
    uint32_t skip;
    uint32_t automatic;
    uint32_t skip_after;
    uint32_t auto_after;
    int32_t skip_button;  // level
    int32_t auto_button;
  };
  // With nTextSkip2 at 1, a choice turns skipping off and dims its button to 0x80, leaving
  // automatic advance on. Only when skipping is already off does it end automatic advance instead.
  // With the option at 0, both modes and both buttons are left as they were.
  const Case cases[] = {
      {"skip first", 1, kSkipFromMenu, kAutoOn, kSkipOff, kAutoOn, 0x80, 0xFF},
      {"then auto", 1, kSkipOff, kAutoOn, kSkipOff, kAutoOff, 0xFF, 0x80},
      {"option off", 0, kSkipFromMenu, kAutoOn, kSkipFromMenu, kAutoOn, 0xFF, 0xFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearWatches();
    g_Options.nTextSkip2 = c.text_skip2;
    // Set while the page before the menu waits.
    AtBacklogSize(1, [&] {
      g_nSkipMode = c.skip;
      g_nAutoMode = c.automatic;
      // Both buttons start at 0xFF, so a level of 0x80 can only come from the menu.
      for (int32_t button : {kSkipButton, kAutoButton}) g_Scene.message_window->GetButton(button)->BltParam().nLevel = 0xFF;
    });
    uint32_t skip = 99;
    uint32_t automatic = 99;
    int32_t skip_level = 0;
    int32_t auto_level = 0;
    DuringMenus([&](int frame) {
      if (frame != 1) return;
      skip = g_nSkipMode;
      automatic = g_nAutoMode;
      skip_level = g_Scene.message_window->GetButton(kSkipButton)->BltParam().nLevel;
      auto_level = g_Scene.message_window->GetButton(kAutoButton)->BltParam().nLevel;
      g_nSkipMode = kSkipOff;  // so that the page after the menu waits as usual
      g_nAutoMode = kAutoOff;
      ClickAt(RowCentre(0));
    });
    EXPECT_EQ(RunStory("一行目。\n\n.SEL A 行く\n\n.LAB A\n"), 0);
    EXPECT_EQ(skip, c.skip_after);
    EXPECT_EQ(automatic, c.auto_after);
    EXPECT_EQ(skip_level, c.skip_button);
    EXPECT_EQ(auto_level, c.auto_button);
  }
  // Restores the option to 1 for later tests.
  g_Options.nTextSkip2 = 1;
}

TEST_F(ChoicesTest, TheDebugWindowsJumpGoesFirstWithTheDebugSwitch) {
  for (const int32_t level : {0, 1}) {
    SCOPED_TRACE(level);
    ClearWatches();
    g_Backlog.Clear();
    // With level 0 the debug window's label is ignored and row 0's label is followed.
    g_nDebugLevel = level;
    DuringMenus([this](int frame) {
      if (frame != 1) return;
      // Set in the menu's first frame. With level 1 the lower-case name still leads to the label
      // DBG, as the expected first line shows.
      g_pCurrentGroup->debug_jump_label = u"dbg";
      ClickAt(RowCentre(0));
    });
    EXPECT_EQ(RunStory(".SEL A 行く\n\n.LAB A\n選んだ先\n.JMP FIN\n\n.LAB DBG\nデバッグの先\n\n.LAB FIN\n"), 0);
    ASSERT_FALSE(g_Backlog.Entries().empty());
    // Both paths reach FIN, so the first entry alone shows which path ran.
    EXPECT_EQ(g_Backlog.Entries().front().text, level ? u"デバッグの先" : u"選んだ先");
  }
}

TEST_F(ChoicesTest, TheViewsGoWhenARequestOrTheQuitRequestPasses) {
  for (const bool quit : {false, true}) {
    SCOPED_TRACE(quit ? "quit" : "back to the title");
    ClearWatches();
    g_dwConfigChanged = 0;
    ScriptStateGroup_App group;
    Compile(group, ".SEL A 行く\n.SEL B 戻る\n\n.LAB A\n\n.LAB B\n");
    // The head node is run directly rather than through RunStory, so the scene is built by hand
    // here and torn down at the end of each case.
    BuildScene();
    // Counted before the menu, so the count afterwards shows whether the menu's views were
    // removed.
    const int children = TopLayerViews().children;
    DuringMenus([quit](int frame) {
      // A font change made in frame 2 is still pending when the menu is left; it must survive the
      // menu's removal.
      if (frame == 2) g_dwConfigChanged |= kConfigFont;
      if (frame != 3) return;
      if (quit) {
        g_bQuit = 1;
      } else {
        g_nRequest = kRequestTitle;
      }
    });
    if (quit) {
      // Running the first node opens the menu, which then leaves through the quit flag or the
      // request set in frame 3.
      ExpectQuitRequest([&] { group.Head()->Execute(); });
    } else {
      ExpectScriptRequest(0, [&] { group.Head()->Execute(); });
    }
    EXPECT_FALSE(ChoiceMenuShown());
    EXPECT_EQ(TopLayerViews().children, children) << "only the message window";
    EXPECT_NE(g_dwConfigChanged & kConfigFont, 0u);
    EXPECT_FALSE(Platform::IsMenuItemEnabled(kSaveItem));
    EXPECT_FALSE(Platform::IsMenuItemEnabled(kDebugWindowItem));
    TearDownScene();
  }
}

}  // namespace
