// The four-way selection screen: the four button layouts with their pictures, hit rectangles, lit
// looks and routes through the jump table; the turn caption's box, text and fades; the scene's picture
// black and shown again afterwards; and nothing left under the screen when a request, the quit
// request or a missing picture ends the screen.
#include "script/story/selection_screen.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dxdraw/picture/picture_fixtures.h"
#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/text/glyph.h"
#include "lib/error.h"
#include "platform/system/text_codec.h"
#include "platform/window/menu_state.h"
#include "script/base/frame.h"
#include "script/base/options.h"
#include "script/base/story_state.h"
#include "script/present/scene.h"
#include "script/story/backlog.h"
#include "script/story/game_fixture.h"
#include "script/story/game_run.h"
#include "script/text/message_view.h"
#include "textscript/interpreter.h"
#include "textscript/script_exception.h"
#include "textscript/variables.h"

namespace {

using GameTest::GameFixture;

// Fill colour of the selection background picture; ExpectButtons checks the pixels beside each
// button against it, and the caption test expects it in the scene's picture surface at (400, 300)
// while the caption is up.
constexpr uint32_t kBackground = 0x203040;  // select/selbg
// Fill colour of the band picture, which sits just before the caption box among the screen's
// children.
constexpr uint32_t kBand = 0x405020;        // turnbg

// A button: its pictures' name, width and colours, its hit rectangle's x range and its route.
struct RouteButton {
  const char* name;
  int32_t width;
  uint32_t normal;
  uint32_t lit;
  // Start of the button's picture and hit rectangle. `right` is one past the last column, so left
  // + width == right (36 + 170 = 206); the tests put the cursor at right - 1 to be inside and at
  // right to be outside.
  int32_t left;
  int32_t right;
  int32_t route;
};
constexpr RouteButton kA{"select/SEL_A", 170, 0x0000A0, 0x0000F0, 36, 206, 1};
constexpr RouteButton kB{"select/SEL_B", 170, 0x00A000, 0x00F000, 222, 392, 2};
constexpr RouteButton kC{"select/SEL_C", 170, 0xA00000, 0xF00000, 408, 578, 3};
constexpr RouteButton kD{"select/SEL_D", 170, 0xA0A000, 0xF0F000, 594, 764, 4};
// A merged button runs from the left of the first of its pair to the right of the second: 36 to
// 392, so its width is 170 + 16 + 170 = 356, the 16 being the gap between A and B.
constexpr RouteButton kAB{"select/SEL_AB", 356, 0xA000A0, 0xF000F0, 36, 392, 5};
constexpr RouteButton kCD{"select/SEL_CD", 356, 0x00A0A0, 0x00F0F0, 408, 764, 6};
// The buttons are 300 pixels tall, 197 to 496; kButtonBottom is one past the last row, which is
// why the checks use kButtonBottom - 1.
constexpr int32_t kButtonTop = 197;
constexpr int32_t kButtonBottom = 497;

// Rows 1 to 6 of the jump table lead to the labels R1 to R6.
std::string JumpTable() {
  std::string table = "NONE\n";
  // Row 0 is the "NONE" line, and the loop adds rows 1 to 19, so the table has 20 rows. For
  // example, row 3 gives "R3\n" and row 7 gives an empty line.
  for (int row = 1; row < 20; ++row) table += row <= 6 ? "R" + std::to_string(row) + "\n" : "\n";
  return table;
}

// The screen again and again; route n shows the line "ルートn" and comes back to it.
std::string SelectionStory(const std::string& variables) {
  // The variables come before the SELECT label, so they are set once. Each route prints its line
  // and jumps back, so the screen repeats until a test sets the quit flag.
  std::string story = variables + "\n.LAB SELECT\n.SSL 0\n";
  for (int route = 1; route <= 6; ++route) {
    story += "\n.LAB R" + std::to_string(route) + "\nルート" + std::to_string(route) + "\n.JMP SELECT\n";
  }
  return story;
}

// The jump table and the story are handed over as CP932 bytes, converted from the UTF-8 literals
// through UTF-16.
std::string Cp932(const std::string& utf8) { return Platform::Utf16ToCp932(Platform::Utf8ToUtf16(utf8)); }

// The caption box under the screen surface, or null.
TextScript::DxMessView2* CaptionBox(DxDraw::DxScreenSurface* screen) {
  // Only the direct children of the screen are searched, and the first message view found is taken
  // as the caption box.
  for (ssView* view = screen->GetFirstChild(); view; view = view->GetNextSibling()) {
    if (auto* box = dynamic_cast<TextScript::DxMessView2*>(view)) return box;
  }
  return nullptr;
}

int CountChildren(ssGroup* group) {
  int count = 0;
  for (ssView* view = group->GetFirstChild(); view; view = view->GetNextSibling()) ++count;
  return count;
}

class SelectionScreenTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (HasFatalFailure()) return;
    WriteRgbPicture("select/selbg", 800, 600, kBackground);
    WriteRgbPicture("turnbg", 800, 600, kBand);
    // Each button gets a normal "_0" and a lit "_1" picture, both 300 rows tall, in its own
    // colours, so ExpectButtons can tell the two looks apart by a single pixel.
    for (const RouteButton& button : {kA, kB, kC, kD, kAB, kCD}) {
      WriteRgbPicture(std::string(button.name) + "_0", button.width, 300, button.normal);
      WriteRgbPicture(std::string(button.name) + "_1", button.width, 300, button.lit);
    }
  }
  void TearDown() override {
    TextScript::TakeRunError(nullptr);
    GameFixture::TearDown();
  }

  void WriteRgbPicture(const std::string& name, int32_t width, int32_t height, uint32_t rgb) const {
    std::vector<uint8_t> rows;
    // 8-bit RGB with no row padding: for each pixel the high byte of `rgb` is written as red, the
    // middle byte as green and the low byte as blue.
    for (int32_t i = 0; i < width * height; ++i) rows.insert(rows.end(), {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb)});
    scripts.WriteFile(name + ".png",
                      DxDrawTest::MakePng(DxDrawTest::PngSpec(width, height, 8, PNG_COLOR_TYPE_RGB, rows)));
  }

  // The story's group with the jump table, compiled.
  static void Prepare(ScriptStateGroup_App& group, const std::string& story) {
    const std::string table = Cp932(JumpTable());
    group.LoadIVTable(table.data(), table.size(), u"iv.txt");
    const std::string script = Cp932(story);
    group.Compile(script.data(), script.size(), "story.txt");
  }
  static int32_t RunWithTable(const std::string& story) {
    ScriptStateGroup_App group;
    Prepare(group, story);
    // The global points at the stack group only during the run. The guard's destructor resets it
    // to null when Run returns or throws, which ExpectQuitRequest relies on, so it never outlives
    // the group.
    g_pCurrentGroup = &group;
    struct Clear {
      ~Clear() { g_pCurrentGroup = nullptr; }
    } clear;
    return group.Run(-1);
  }

  // Runs `action` in every frame while the buttons wait, with the frame's number in that wait (1 =
  // the first, which shows them).
  void DuringButtons(std::function<void(int)> action) {
    // The counter lives in a shared_ptr so the lambda kept by EachFrame can go on updating it
    // after DuringButtons returns. It drops back to 0 in any frame without buttons, so each visit
    // counts from 1 again.
    auto frame = std::make_shared<int>(0);
    EachFrame([frame, action] {
      if (!SelectionButtonsShown()) {
        *frame = 0;
        return;
      }
      action(++*frame);
    });
  }
  // Runs `action` in every frame while the caption is up.
  void DuringCaption(std::function<void(TextScript::DxMessView2*)> action) {
    EachFrame([this, action] {
      if (TextScript::DxMessView2* box = CaptionBox(screen)) action(box);
    });
  }

  // Only the low 24 bits are kept, so the pixel compares equal to the RGB constants above.
  uint32_t ScreenAt(int32_t x, int32_t y) const { return presenter.Pixel(x, y) & 0xFFFFFF; }

  // Every button shows its normal picture across its width, but the `lit` one its lit picture, with
  // the background beside them.
  void ExpectButtons(const std::vector<RouteButton>& buttons, int lit) const {
    // A `lit` of -1 lights no button. For kB the checks are (222, 197) and (391, 496) in its
    // colour, and (221, 300), (392, 300) and (222, 196) in the background.
    for (size_t i = 0; i < buttons.size(); ++i) {
      const RouteButton& button = buttons[i];
      const uint32_t colour = static_cast<int>(i) == lit ? button.lit : button.normal;
      SCOPED_TRACE(button.name);
      EXPECT_EQ(ScreenAt(button.left, kButtonTop), colour);
      EXPECT_EQ(ScreenAt(button.left + button.width - 1, kButtonBottom - 1), colour);
      EXPECT_EQ(ScreenAt(button.left - 1, 300), kBackground);
      EXPECT_EQ(ScreenAt(button.left + button.width, 300), kBackground);
      EXPECT_EQ(ScreenAt(button.left, kButtonTop - 1), kBackground);
    }
  }
};

TEST_F(SelectionScreenTest, FourLayoutsShowTheirButtonsLightThemAndTakeTheirRoutes) {
  struct Case {
    const char* what;
    std::string variables;
    std::vector<RouteButton> buttons;
    std::vector<int> clicks;  // the button clicked at each visit of the screen
  };
  const Case cases[] = {
      {"none merged", "", {kA, kB, kC, kD}, {0, 1, 2, 3}},
      {"A and B merged", ".PST B010 = 1\n", {kAB, kC, kD}, {0}},
      {"C and D merged", ".PST C010 = 1\n.PST D010 = 1\n", {kA, kB, kCD}, {2}},
      {"both merged", ".PST A010 = 1\n.PST D010 = 1\n", {kAB, kCD}, {1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearWatches();
    g_Backlog.Clear();
    TextScript::g_LiveVariables.Clear();
    // One click per visit, so `visits` is also the number of routes expected in the backlog.
    const int count = static_cast<int>(c.buttons.size());
    const int visits = static_cast<int>(c.clicks.size());
    // The first visit lights each button in turn: the cursor just inside its hit rectangle's top
    // right corner, then just outside it.
    auto visit = std::make_shared<int>(-1);
    // The cursor acts only on frames 1, 4, 7 and so on, with step = (frame - 1) / 3. On the first
    // visit with four buttons, steps 0 to 7 light and unlight each button, and step 8 (frame 25)
    // checks that none is lit and then clicks. Later visits have no light checks, so they click at
    // step 0.
    DuringButtons([&, visit](int frame) {
      if (frame == 1) {
        ++*visit;
        ExpectButtons(c.buttons, -1);
        // The count is 3 plus the number of buttons on screen.
        EXPECT_EQ(CountChildren(screen), 3 + count) << "the scene, its top group, the background and the buttons";
        EXPECT_FALSE(g_Scene.picture->IsVisible());
      }
      const int lit_checks = *visit == 0 ? count : 0;
      const int step = (frame - 1) / 3;
      if ((frame - 1) % 3 != 0) return;
      if (step < 2 * lit_checks) {
        const int button = step / 2;
        // An odd step checks the button the previous step moved inside, before moving the cursor
        // just past its right edge.
        if (step % 2 == 1) ExpectButtons(c.buttons, button);
        const RouteButton& target = c.buttons[static_cast<size_t>(button)];
        MoveCursor(2, {step % 2 == 0 ? target.right - 1 : target.right, kButtonTop});
      } else if (step == 2 * lit_checks) {
        if (lit_checks) ExpectButtons(c.buttons, -1);
        // The click lands in the chosen button's bottom-left corner, the opposite corner from the
        // one the light checks used.
        const RouteButton& chosen = c.buttons[static_cast<size_t>(c.clicks[static_cast<size_t>(*visit)])];
        MoveCursor(2, {chosen.left, kButtonBottom - 1});
        Click(3, FrameTest::kLeftButton, 4);
      }
    });
    // The caption's wait is clicked short; the visit after the last quits there.
    auto captions = std::make_shared<int>(0);
    auto in_caption = std::make_shared<bool>(false);
    EachFrame([&, captions, in_caption] {
      TextScript::DxMessView2* box = CaptionBox(screen);
      if (box && !*in_caption) {
        // A caption counts once, in the first frame its box appears. The caption after the last
        // planned visit sets the quit flag, which ends the run.
        if (++*captions > visits) g_bQuit = 1;
      }
      *in_caption = box != nullptr;
      // The Enter stroke is sent only once the caption has fully faded in, to cut its wait short.
      if (box && box->BltParam().nLevel == 255) {
        Key(2, FrameTest::kEnter, true);
        Key(3, FrameTest::kEnter, false);
      }
    });
    // After each screen the picture is black and shown again.
    std::vector<bool> black_after;
    EachFrame([&] {
      // One sample is taken for each new backlog line, in the first frame that has both the line
      // and a scene.
      if (g_Backlog.Entries().size() > black_after.size() && SceneExists()) {
        black_after.push_back(g_Scene.picture->IsVisible() && PixelAt(g_Scene.picture_surface, 400, 300) == 0);
      }
    });
    ExpectQuitRequest([&] { RunWithTable(SelectionStory(c.variables)); });
    ExpectNothingLeftBehind();

    std::vector<std::u16string> routes;
    for (const BacklogEntry& entry : g_Backlog.Entries()) routes.push_back(entry.text);
    std::vector<std::u16string> expected;
    // Routes come from the clicked buttons. For example, "both merged" clicks index 1, which is
    // kCD and gives "ルート6".
    for (const int click : c.clicks) {
      expected.push_back(u"ルート" + Platform::Utf8ToUtf16(std::to_string(c.buttons[static_cast<size_t>(click)].route)));
    }
    EXPECT_EQ(routes, expected);
    EXPECT_EQ(black_after, std::vector<bool>(c.clicks.size(), true));
  }
}

TEST_F(SelectionScreenTest, TheTurnCaptionIsMeasuredWithATwoCharacterFieldAndFadesInAndOut) {
  struct Case {
    int32_t turn;
    std::u16string text;   // drawn
    std::u16string wrong;  // of the same width
    int32_t width;
    bool early_click;  // during the caption's wait
  };
  // The drawn turn is the variable plus one. The widths agree with 32 pixels per kana and 16 per
  // digit or space, with at least two such cells: 96 + 32 = 128, 96 + 48 = 144 and 96 + 160 = 256.
  // Each `wrong` text has the same width, so only the digits tell the pictures apart.
  const Case cases[] = {
      {2, u"ターン 3", u"ターン 2", 128, false},
      {99, u"ターン100", u"ターン101", 144, false},
      {0, u"ターン 1", u"ターン 2", 128, true},
      {2147483647, u"ターン2147483648", u"ターン2147483647", 256, false},  // one past 32 bits, no wrap
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turn);
    ClearWatches();
    TextScript::g_LiveVariables.Clear();
    std::vector<int32_t> levels;
    bool measured = false;
    DuringCaption([&](TextScript::DxMessView2* box) {
      const int32_t level = box->BltParam().nLevel;
      levels.push_back(level);
      EXPECT_FALSE(g_Scene.picture->IsVisible());
      EXPECT_EQ(PixelAt(g_Scene.picture_surface, 400, 300), kBackground) << "the background waits in the picture";
      if (level == 255 && !measured) {
        measured = true;
        EXPECT_EQ(box->GetWidth(), c.width);
        EXPECT_EQ(box->GetHeight(), 32);
        // The box is centred on the 800 by 600 screen: (800 - 128) / 2 = 336, and (600 - 32) / 2 =
        // 284.
        EXPECT_EQ(box->GetPosition()[0], (800 - c.width) / 2);
        EXPECT_EQ(box->GetPosition()[1], 284);
        EXPECT_EQ(box->BltParam().dwFlags, BLTOP_BLEND | BLT_TRANSPARENT);
        // The band below it fades with it.
        auto* band = dynamic_cast<DxDraw::DxSprite*>(box->GetPrevSibling());
        ASSERT_NE(band, nullptr);
        EXPECT_EQ(band->BltParam().nLevel, 255);
        // White text of the FontName face at size 32, filling the box.
        auto* reference = new TextScript::DxMessView2(c.width, 32);
        reference->SetFont(32, 0, g_Options.szFontName);
        reference->SetFlags(reference->GetFlags() | DxTextContext::kAntiAlias);
        auto* wrong = new TextScript::DxMessView2(c.width, 32);
        wrong->SetFont(32, 0, g_Options.szFontName);
        wrong->SetFlags(wrong->GetFlags() | DxTextContext::kAntiAlias);
        reference->SetText(0, 0xFFFFFF, 0, c.text.c_str(), nullptr, nullptr, 0);
        wrong->SetText(0, 0xFFFFFF, 0, c.wrong.c_str(), nullptr, nullptr, 0);
        EXPECT_TRUE(SamePicture(box, reference));
        EXPECT_FALSE(SamePicture(box, wrong));
        reference->Destroy();
        wrong->Destroy();
        if (c.early_click) {
          // Press and release are scheduled some frames apart while the caption is held at full
          // level.
          Key(12, FrameTest::kEnter, true);
          Key(14, FrameTest::kEnter, false);
        }
      }
    });
    // The buttons quit at once, so each case sees exactly one caption.
    DuringButtons([](int) { g_bQuit = 1; });
    ExpectQuitRequest([&] { RunWithTable(SelectionStory(".PST TURN = " + std::to_string(c.turn) + "\n")); });
    ExpectNothingLeftBehind();

    // 0, 15, ..., 255, held, 255, 240, ..., 0, held.
    std::vector<int32_t> steps;
    // Runs of the same level are collapsed into one step: 18 steps up from 0 to 255 by 15, then 17
    // steps down from 240 to 0.
    for (int32_t level : levels) {
      if (steps.empty() || steps.back() != level) steps.push_back(level);
    }
    std::vector<int32_t> expected;
    for (int32_t level = 0; level <= 255; level += 15) expected.push_back(level);
    for (int32_t level = 240; level >= 0; level -= 15) expected.push_back(level);
    EXPECT_EQ(steps, expected);
    const auto frames_at = [&](int32_t level) { return std::count(levels.begin(), levels.end(), level); };
    if (c.early_click) {
      EXPECT_LT(frames_at(255), 20) << "a click ends the wait";
    } else {
      // The count covers every frame at full level, the two-second hold and the frames around it.
      EXPECT_EQ(frames_at(255), 2 + 2000 / FrameTest::kFrameMs) << "two seconds between the fades";
    }
    // This count includes the fade-in's opening frame at 0 as well as the frames after the
    // fade-out.
    EXPECT_EQ(frames_at(0), 2 + 500 / FrameTest::kFrameMs) << "half a second after them";
  }
}

TEST_F(SelectionScreenTest, NothingStaysUnderTheScreenWhenARequestQuitOrMissingPictureEndsIt) {
  struct Case {
    const char* what;
    bool at_buttons;  // else during the caption
    bool quit;
    const char* missing;
  };
  const Case cases[] = {
      {"request during the caption", false, false, nullptr},
      {"quit during the caption", false, true, nullptr},
      {"request at the buttons", true, false, nullptr},
      {"quit at the buttons", true, true, nullptr},
      {"a missing lit picture", false, false, "select/SEL_C_1.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearWatches();
    Platform::ResetMenuItems();
    if (c.missing) RemoveScript(c.missing);
    ScriptStateGroup_App group;
    Prepare(group, SelectionStory(""));
    // The screen's node is run directly, without the story around it, so the test sees what the
    // screen itself leaves behind.
    TextScript::ScriptStateNode* node = group.Head();
    while (node && node->kind != TextScript::KIND_SSL) node = node->Next();
    ASSERT_NE(node, nullptr);
    BuildScene();
    const auto interrupt = [&c] {
      // With a missing picture, the screen fails on its own when it loads the lit picture, so no
      // interruption is sent.
      if (c.missing) return;
      if (c.quit) {
        g_bQuit = 1;
      } else {
        g_nRequest = kRequestTitle;
      }
    };
    if (c.at_buttons) {
      DuringButtons([interrupt](int frame) {
        // Frame 2 is used so that the buttons have been shown once before the interruption.
        if (frame == 2) interrupt();
      });
    } else {
      DuringCaption([interrupt](TextScript::DxMessView2*) { interrupt(); });
    }
    try {
      node->Execute();
      ADD_FAILURE() << "the screen ended normally";
    } catch (const ScriptException& request) {
      EXPECT_FALSE(c.quit || c.missing);
      EXPECT_EQ(request.code, 0u);
    } catch (const ErrorObject& error) {
      EXPECT_TRUE(c.quit || c.missing);
      EXPECT_EQ(error.IsQuit(), c.quit);
      if (c.missing) {
        EXPECT_EQ(std::u16string(error.Message), u"Script Error: file not found 'select/SEL_C_1'.");
      }
    }
    EXPECT_FALSE(SelectionButtonsShown());
    // Whatever ended the screen, the background, the buttons and the caption are all gone, and the
    // picture is shown again in black.
    EXPECT_EQ(CountChildren(screen), 2) << "the scene and its top group alone";
    EXPECT_TRUE(g_Scene.picture->IsVisible());
    EXPECT_EQ(PixelAt(g_Scene.picture_surface, 400, 300), 0u);
    EXPECT_FALSE(Platform::IsMenuItemEnabled(40010));
    EXPECT_FALSE(Platform::IsMenuItemEnabled(40013));
    TearDownScene();
    // The removed lit picture is written back with kC's size and colour, so the picture set from
    // SetUp is whole again.
    if (c.missing) WriteRgbPicture("select/SEL_C_1", kC.width, 300, kC.lit);
  }
}

}  // namespace
