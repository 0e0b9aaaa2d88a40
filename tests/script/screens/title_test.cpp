// The brand screen, the title screen and its two sub-menus: hover and clicks over the button
// columns, every way out of the title with what it leaves behind, and the brand picture's fades.
#include "script/screens/title.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "param_name.h"
#include "script/base/frame.h"
#include "script/base/story_state.h"
#include "script/present/sound_presenters.h"
#include "script/save/save_slots.h"
#include "script/screens/screen_fixture.h"
#include "sound/sound_engine.h"

namespace ScreenTest {
namespace {

using FrameTest::kRightButton;

// Buttons are 248 by 40 and rows are 48 apart, so an 8-pixel strip between rows lights nothing.
constexpr int32_t kButtonWidth = 248;
constexpr int32_t kButtonHeight = 40;

enum class Menu { kTitle, kConfig, kExtras };

// The rows of each menu's buttons in the column of the title picture.
struct MenuColumn {
  int32_t source_x;
  std::vector<int32_t> rows;
};
// Each menu has its own column of the title picture at x 0, 256 or 512; rows are screen rows, so
// the config menu leaves rows 3 and 4 empty and its fourth button sits on row 5.
MenuColumn ColumnOf(Menu menu) {
  switch (menu) {
    case Menu::kTitle:
      return {0, {0, 1, 2, 3, 4, 5}};
    case Menu::kConfig:
      return {256, {0, 1, 2, 5}};
    default:
      return {512, {0, 1, 5}};
  }
}

win::RECT ButtonRect(int32_t row) {
  // Example: row 2 gives top 180 + 96 = 276 and the rectangle {500, 276, 748, 316}.
  const int32_t top = kMenuOrigin.y + 48 * row;
  return {kMenuOrigin.x, top, kMenuOrigin.x + kButtonWidth, top + kButtonHeight};
}
// 100 right and 20 down from a row's top left corner, well inside its button.
win::POINT Centre(int32_t row) { return {kMenuOrigin.x + 100, kMenuOrigin.y + 48 * row + 20}; }

enum TitleRow : int32_t { kManualRow = 0, kNewGameRow = 1, kLoadRow = 2, kConfigRow = 3, kExtrasRow = 4, kExitRow = 5 };

// The yes/no box's answers on the screen.
constexpr win::POINT kYes{320, 210};
constexpr win::POINT kNo{440, 210};

// The title's fade in takes frames 1 to 16; its buttons answer from frame 17.
constexpr int kTitleReady = 20;
constexpr int kFadeFrames = 16;

class Title : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    if (HasFatalFailure()) return;
    // 800 by 1184 holds the background plus the normal and lit button strips read by ExpectLooks.
    WritePicture("title/title", 800, 1184, kTitleSeed);
  }

  // Each button of the menu shows its normal look, but `lit` its lit one.
  void ExpectLooks(Menu menu, int32_t lit) const {
    const MenuColumn column = ColumnOf(menu);
    for (int32_t i = 0; i < static_cast<int32_t>(column.rows.size()); ++i) {
      const int32_t row = column.rows[i];
      // lit is an index into the column, not a row. Example: title index 5 lit is read from (0,
      // 896 + 240 = 1136) and compared with the screen rectangle {500, 420, 748, 460}.
      const int32_t source_y = (i == lit ? 896 : 608) + 48 * row;
      EXPECT_TRUE(Shows(ButtonRect(row), kTitleSeed, {column.source_x, source_y}))
          << "button " << i << (i == lit ? " lit" : " normal");
    }
  }

  void ExpectNothingLeft() const {
    // Nothing is left when the screen has no child and the music channel has been released.
    EXPECT_EQ(screen->GetFirstChild(), nullptr);
    EXPECT_EQ(GetSoundChannelId(kMusicChannel), -1);
  }
};

// ---- Hover and the right button over the three menus ----

struct HoverCase {
  Menu menu;
  win::POINT offset;  // from the menu origin
  // An index into the menu's column, so config index 3 is the button on row 5.
  int32_t lit;        // -1: none
};

const char* MenuName(Menu menu) {
  switch (menu) {
    case Menu::kTitle: return "Title";
    case Menu::kConfig: return "Config";
    case Menu::kExtras: return "Extras";
  }
  return "?";
}

void PrintTo(const HoverCase& c, std::ostream* os) {
  *os << MenuName(c.menu) << " menu at (" << c.offset.x << ", " << c.offset.y << ") -> lit " << c.lit;
}

class MenuHover : public Title, public testing::WithParamInterface<HoverCase> {};

TEST_P(MenuHover, LightsTheButtonUnderTheCursorAndTheRightButtonGoesBackOnlyFromASubMenu) {
  const HoverCase& row = GetParam();
  int frame = kTitleReady;
  // A sub-menu is opened first; five frames later it is up and hover is tested there.
  if (row.menu == Menu::kConfig) ClickAt(frame, Centre(kConfigRow));
  if (row.menu == Menu::kExtras) ClickAt(frame, Centre(kExtrasRow));
  frame += 5;
  MoveCursor(frame, {kMenuOrigin.x + row.offset.x, kMenuOrigin.y + row.offset.y});
  // Capturing by reference holds because every action runs inside ShowTitle, before the test body
  // returns.
  AtFrame(frame + 2, [&] { ExpectLooks(row.menu, row.lit); });
  // The right button over a button: a sub-menu goes back, the title does nothing.
  ClickAt(frame + 5, Centre(0), kRightButton);
  // After going back, the cursor still rests on row 0, so the title shows its manual button lit.
  AtFrame(frame + 8, [&] {
    if (row.menu != Menu::kTitle) ExpectLooks(Menu::kTitle, kManualRow);
  });
  ClickAt(frame + 10, Centre(kExitRow));

  EXPECT_EQ(ShowTitle(), kTitleQuit);
  // The streamed message is evaluated only on failure, when the list is not empty, so front() has
  // an element.
  EXPECT_TRUE(HookCalls().empty()) << HookCalls().front();
  ExpectNothingLeft();
}

// Edge cases: offset (247, 39) is the last pixel of a button, (248, 0) and (0, 40) just outside
// it. Config (0, 144) is on row 3, where it has no button. Extras (0, 87) is row 1's last line, 48
// + 39.
INSTANTIATE_TEST_SUITE_P(Menus, MenuHover,
                         testing::Values(HoverCase{Menu::kTitle, {0, 0}, 0}, HoverCase{Menu::kTitle, {247, 39}, 0},
                                         HoverCase{Menu::kTitle, {248, 0}, -1}, HoverCase{Menu::kTitle, {0, 40}, -1},
                                         HoverCase{Menu::kTitle, {0, 48}, 1}, HoverCase{Menu::kTitle, {10, 240}, 5},
                                         HoverCase{Menu::kConfig, {247, 39}, 0}, HoverCase{Menu::kConfig, {248, 0}, -1},
                                         HoverCase{Menu::kConfig, {0, 40}, -1}, HoverCase{Menu::kConfig, {0, 96}, 2},
                                         HoverCase{Menu::kConfig, {0, 144}, -1}, HoverCase{Menu::kConfig, {10, 279}, 3},
                                         HoverCase{Menu::kExtras, {0, 0}, 0}, HoverCase{Menu::kExtras, {0, 87}, 1},
                                         HoverCase{Menu::kExtras, {0, 96}, -1}, HoverCase{Menu::kExtras, {10, 240}, 2}),
                         [](const testing::TestParamInfo<HoverCase>& info) {
                           // Names such as ConfigAt247_39; negative offsets never occur, so the
                           // names stay valid test names.
                           return std::string(MenuName(info.param.menu)) + "At" + std::to_string(info.param.offset.x) +
                                  "_" + std::to_string(info.param.offset.y);
                         });

TEST_F(Title, ALitButtonGoesDarkWhenTheCursorLeavesTheGameArea) {
  // Out through the menu bar above the picture and through the window's edges.
  const win::POINT exits[] = {{Centre(0).x, -1}, {800, Centre(0).y}, {-1, Centre(0).y}, {Centre(0).x, 600}};
  int frame = kTitleReady;
  for (const win::POINT exit : exits) {
    MoveCursor(frame, Centre(0));
    AtFrame(frame + 2, [&] { ExpectLooks(Menu::kTitle, 0); });
    MoveCursor(frame + 3, exit);
    // exit is copied because the loop variable is gone by the time the action runs.
    AtFrame(frame + 5, [&, exit] {
      SCOPED_TRACE(testing::Message() << "out at (" << exit.x << ", " << exit.y << ")");
      ExpectLooks(Menu::kTitle, -1);
    });
    // Six frames per exit: hover, check, leave, check.
    frame += 6;
  }
  ClickAt(frame, Centre(kExitRow));
  EXPECT_EQ(ShowTitle(), kTitleQuit);
}

TEST_F(Title, ConfigDialogsOpenWithTheirButtonBackToNormalAndTheMenuComesBack) {
  ClickAt(kTitleReady, Centre(kConfigRow));
  ClickAt(kTitleReady + 5, Centre(0));
  // The dialog opens a frame after the choice, its button drawn normal again.
  on_hook = [&] { ExpectLooks(Menu::kConfig, -1); };
  // Config buttons 1 and 2 open the sound settings and the hero name dialogs, per the expected
  // hook list below.
  ClickAt(kTitleReady + 10, Centre(1));
  ClickAt(kTitleReady + 15, Centre(2));
  ClickAt(kTitleReady + 20, Centre(5));  // back
  // A new pass of the title: the cursor stands where the back button stood.
  AtFrame(kTitleReady + 23, [&] { ExpectLooks(Menu::kTitle, kExitRow); });
  ClickAt(kTitleReady + 25, Centre(kManualRow));
  ClickAt(kTitleReady + 30, Centre(kExitRow));

  EXPECT_EQ(ShowTitle(), kTitleQuit);
  EXPECT_EQ(HookCalls(),
            (std::vector<std::string>{"ShowSystemSettings", "ShowSoundSettings", "ShowHeroName", "ShowManual"}));
  ExpectNothingLeft();
}

TEST_F(Title, FadesInOverSixteenFramesWithItsMusicThenShowsBackgroundAndButtons) {
  AtFrame(kFadeFrames + 1, [&] {
    // The strip above the menu and the area left of it copy the picture's top left at full level.
    EXPECT_TRUE(Shows({0, 0, 800, kMenuOrigin.y}, kTitleSeed, {0, 0}));
    EXPECT_TRUE(Shows({0, 0, kMenuOrigin.x, 600}, kTitleSeed, {0, 0}));
    ExpectLooks(Menu::kTitle, -1);
  });
  // At frame 15 the top strip has not reached full level, yet the title music named in SetUp
  // already plays.
  AtFrame(kFadeFrames - 1, [&] {
    EXPECT_FALSE(Shows({0, 0, 800, 180}, kTitleSeed, {0, 0})) << "still fading";
    EXPECT_NE(GetSoundChannelId(kMusicChannel), -1);
    EXPECT_EQ(g_SoundChannelRecords[kMusicChannel].name, u"town");
  });
  ClickAt(kTitleReady, Centre(kExitRow));
  EXPECT_EQ(ShowTitle(), kTitleQuit);
  // The exit click at frame 20 plus a 16-frame leaving fade gives 36 frames.
  EXPECT_EQ(FramesRun(), kTitleReady + kFadeFrames);
  ExpectNothingLeft();
}

// ---- Every way out of the title ----

struct OutcomeCase {
  const char* name;
  std::function<void(Title&)> script;
  int32_t result;        // kQuitExpected: the quit request
  int32_t prologue_skip; // -1: not looked at
};
// A result value the cases use to mean ShowTitle should end by the quit request instead of
// returning.
constexpr int32_t kQuitExpected = -100;

void PrintTo(const OutcomeCase& c, std::ostream* os) {
  *os << c.name << " -> ";
  if (c.result == kQuitExpected) {
    *os << "the quit request";
  } else {
    *os << "result " << c.result;
  }
  if (c.prologue_skip >= 0) *os << ", prologue skip " << c.prologue_skip;
}

class TitleOutcome : public Title, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(TitleOutcome, EndsWithItsResultAndLeavesNothingBehind) {
  const OutcomeCase& row = GetParam();
  g_nLoadSlot = 7;
  g_bPrologueSkip = 1;  // as an earlier new game may have left it
  row.script(*this);
  if (row.result == kQuitExpected) {
    // Quit cases run ShowTitle inside ExpectQuitRequest, since they end by the quit request rather
    // than return a value.
    ExpectQuitRequest([] { ShowTitle(); });
  } else {
    EXPECT_EQ(ShowTitle(), row.result);
  }
  if (row.prologue_skip >= 0) {
    EXPECT_EQ(g_bPrologueSkip, static_cast<uint32_t>(row.prologue_skip));
  }
  // Every way out leaves the pending request cleared.
  EXPECT_EQ(g_nRequest, kRequestNone);
  ExpectNothingLeft();
}

// Marks the last read page of the common records; only the cases where new game asks yes or no
// call this.
void SetPrologueDone() { MarkPageRead(g_SystemRecords.common, kReadPageCount - 1); }

INSTANTIATE_TEST_SUITE_P(
    Title, TitleOutcome,
    testing::Values(
        OutcomeCase{"Exit", [](Title& t) { t.ClickAt(kTitleReady, Centre(kExitRow)); }, kTitleQuit, -1},
        OutcomeCase{"NewGameBeforeThePrologueIsDoneAsksNothing",
                    [](Title& t) {
                      // Without it new game asks nothing; the action at frame 37 runs only if
                      // ShowTitle is still running frames then.
                      t.ClickAt(kTitleReady, Centre(kNewGameRow));
                      // A question would still be waiting here.
                      t.AtFrame(kTitleReady + kFadeFrames + 1, [] { ADD_FAILURE() << "the title has not ended"; });
                    },
                    kTitleNewGame, 0},
        OutcomeCase{"NewGameAnsweredYes",
                    [](Title& t) {
                      // Answering yes sets the prologue skip to 1; answering no below sets it to 0
                      // over the preset 1.
                      SetPrologueDone();
                      t.ClickAt(kTitleReady, Centre(kNewGameRow));
                      t.ClickAt(kTitleReady + 5, kYes);
                    },
                    kTitleNewGame, 1},
        OutcomeCase{"NewGameAnsweredNo",
                    [](Title& t) {
                      SetPrologueDone();
                      t.ClickAt(kTitleReady, Centre(kNewGameRow));
                      t.ClickAt(kTitleReady + 5, kNo);
                    },
                    kTitleNewGame, 0},
        OutcomeCase{"LoadCancelledLeavesTheTitleUp",
                    [](Title& t) {
                      // The load dialog returns -1 from SetUp, so the title stays and exit then
                      // ends it.
                      t.ClickAt(kTitleReady, Centre(kLoadRow));
                      t.ClickAt(kTitleReady + 5, Centre(kExitRow));
                    },
                    kTitleQuit, -1},
        OutcomeCase{"LoadChosen",
                    [](Title& t) {
                      ScreenFixture::load_dialog_result = 4;
                      t.ClickAt(kTitleReady, Centre(kLoadRow));
                    },
                    6, -1},
        OutcomeCase{"BackToTitleRequest", [](Title& t) { t.AtFrame(kTitleReady, [] { g_nRequest = kRequestTitle; }); },
                    kTitleAgain, -1},
        OutcomeCase{"LoadRequest", [](Title& t) { t.AtFrame(kTitleReady, [] { g_nRequest = kRequestLoadSlot; }); }, 9,
                    -1},
        OutcomeCase{"StepBackRequest",
                    [](Title& t) { t.AtFrame(kTitleReady, [] { g_nRequest = kRequestStepBack; }); }, kTitleAgain, -1},
        OutcomeCase{"RequestDuringTheFadeInEndsTheTitle",
                    [](Title& t) { t.AtFrame(5, [] { g_nRequest = kRequestLoadSlot; }); }, 9, -1},
        OutcomeCase{"SecondRequestInTheLeavingFadeIsDropped",
                    [](Title& t) {
                      // The first request starts the leaving fade; the second, five frames later,
                      // does not change the result.
                      t.AtFrame(kTitleReady, [] { g_nRequest = kRequestTitle; });
                      t.AtFrame(kTitleReady + 5, [] { g_nRequest = kRequestLoadSlot; });
                    },
                    kTitleAgain, -1},
        OutcomeCase{"RequestInTheLeavingFadeAfterAChoiceIsDropped",
                    [](Title& t) {
                      // The exit choice has started the leaving fade, so the later request is
                      // ignored.
                      t.ClickAt(kTitleReady, Centre(kExitRow));
                      t.AtFrame(kTitleReady + 5, [] { g_nRequest = kRequestTitle; });
                    },
                    kTitleQuit, -1},
        OutcomeCase{"RequestInsideTheYesNoBox",
                    [](Title& t) {
                      // The request arrives while the yes/no box waits and still ends the title
                      // with the load slot result.
                      SetPrologueDone();
                      t.ClickAt(kTitleReady, Centre(kNewGameRow));
                      t.AtFrame(kTitleReady + 5, [] { g_nRequest = kRequestLoadSlot; });
                    },
                    9, -1},
        OutcomeCase{"QuitPasses", [](Title& t) { t.AtFrame(kTitleReady, [] { g_bQuit = 1; }); }, kQuitExpected, -1},
        OutcomeCase{"QuitInTheLeavingFadePasses",
                    [](Title& t) {
                      // Unlike requests, the quit flag is honoured during the leaving fade.
                      t.ClickAt(kTitleReady, Centre(kExitRow));
                      t.AtFrame(kTitleReady + 5, [] { g_bQuit = 1; });
                    },
                    kQuitExpected, -1}),
    TestSupport::NameFrom());

TEST_F(Title, LoadCancelledKeepsTheButtonsUp) {
  ClickAt(kTitleReady, Centre(kLoadRow));
  // Four frames after the cancelled dialog, the top strip and the menu are still drawn, with the
  // load button lit under the cursor.
  AtFrame(kTitleReady + 4, [&] {
    EXPECT_TRUE(Shows({0, 0, 800, kMenuOrigin.y}, kTitleSeed, {0, 0}));
    ExpectLooks(Menu::kTitle, kLoadRow);
  });
  ClickAt(kTitleReady + 5, Centre(kExitRow));
  EXPECT_EQ(ShowTitle(), kTitleQuit);
  EXPECT_EQ(HookCalls(), std::vector<std::string>{"ShowLoadDialog"});
}

// ---- The brand screen ----

struct BrandCase {
  const char* name;
  std::vector<int> clicks;
  // Checked against FramesRun after ShowBrandLogo returns; clicks are absolute frame numbers.
  int frames;  // frames run in all
};

void PrintTo(const BrandCase& c, std::ostream* os) {
  *os << c.name << ": clicks at frames " << testing::PrintToString(c.clicks) << " -> " << c.frames << " frames";
}

class Brand : public ScreenFixture, public testing::WithParamInterface<BrandCase> {};

TEST_P(Brand, FadesWaitsAndFadesOutWithLeftPressShortcuts) {
  WritePicture("brand", 800, 600, kBrandSeed);
  for (const int frame : GetParam().clicks) ClickAt(frame, {400, 300});
  ShowBrandLogo();
  EXPECT_EQ(FramesRun(), GetParam().frames);
  // The brand screen removes its picture before returning.
  EXPECT_EQ(screen->GetFirstChild(), nullptr);
}

// Fade in: levels 0, 4, ..., 252, 255 (65 frames); the wait: 5000 ms, 250 frames of 20 ms; fade out:
// levels 255, 251, ..., 3, 0 (65 frames).
INSTANTIATE_TEST_SUITE_P(
    Brand, Brand,
    testing::Values(BrandCase{"NoInput", {}, 65 + 250 + 65},
                    // A click in the fade in goes to full level in the next frame, and the wait still runs
                    // its whole time.
                    BrandCase{"ClickInTheFadeIn", {5}, 6 + 250 + 65},
                    // A click in the wait ends it; one in the fade out goes to level 0 in the next frame.
                    BrandCase{"ClickInTheWaitAndInTheFadeOut", {100, 110}, 111}),
    TestSupport::NameFrom());

// A click at frame 5 puts the picture at full level from frame 6, so frame 8 falls in the
// 250-frame wait.
TEST_F(Title, BrandShownWholeAtFullLevel) {
  WritePicture("brand", 800, 600, kBrandSeed);
  ClickAt(5, {400, 300});
  // Blended at level 255 of 256.
  AtFrame(8, [&] { EXPECT_TRUE(Shows({0, 0, 800, 600}, kBrandSeed, {0, 0}, 1)); });
  ShowBrandLogo();
}

}  // namespace
}  // namespace ScreenTest
