// The CG album over a layout of two pages: locked and unlocked thumbnails with their looks, hover in
// item order, page turns that load the pictures again with entries numbered across pages, the full
// view cycling through an entry's codes, layouts without pages or with rows outside the thumbnail
// picture, numbers in the layout that the screen cannot use, and requests that leave nothing behind.
#include "script/screens/album.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/error.h"
#include "param_name.h"
#include "script/base/frame.h"
#include "script/base/story_state.h"
#include "script/present/sound_presenters.h"
#include "script/save/save_slots.h"
#include "script/screens/screen_fixture.h"
#include "sound/sound_engine.h"
#include "textscript/script_exception.h"

namespace ScreenTest {
namespace {

using FrameTest::kRightButton;

// Thumbnails are 100 x 75; the lit looks stand at x 120, one entry's row 80 below the last.
constexpr int32_t kThumbWidth = 100;
constexpr int32_t kThumbHeight = 75;
constexpr int32_t kLitX = 120;
constexpr int32_t kStep = 80;

// A button's rectangle on screen, and where its normal and lit looks sit in the page picture.
struct PageButton {
  win::RECT screen;
  win::POINT normal;
  win::POINT lit;
};
constexpr PageButton kExit{{700, 540, 780, 580}, {0, 600}, {100, 600}};
constexpr PageButton kPrev{{20, 540, 100, 580}, {200, 600}, {300, 600}};
constexpr PageButton kNext{{120, 540, 200, 580}, {400, 600}, {500, 600}};

// Each value reads x, y, width, height, normal x, normal y, lit x, lit y. For example, exit's
// 700,540,80,40 gives the rectangle {700,540,780,580} with looks at {0,600} and {100,600}.
constexpr const char* kButtons =
    R"( exit="700,540,80,40,0,600,100,600" prev="20,540,80,40,200,600,300,600" next="120,540,80,40,400,600,500,600")";

// Page 1: A (two CGs), B, C; page 2: D. Entry numbers 0 to 3; the locked look is row 4.
constexpr win::POINT kEntryA{50, 50};
constexpr win::POINT kEntryB{200, 50};
constexpr win::POINT kEntryC{350, 50};
constexpr win::POINT kEntryD{50, 200};
// Entries 0 to 3 use rows 0 to 3, so the locked look sits below them.
constexpr int32_t kLockedRow = 4;
constexpr const char* kTwoPages =
    "<page><cg pos=\"50,50\" flag=\"EVA\">ca10000,cb10000</cg><cg pos=\"200,50\" flag=\"evb\">cb10000</cg>"
    "<cg pos=\"350,50\" flag=\"evc\">ca10000</cg></page>\n"
    "<page><cg pos=\"50,200\" flag=\"evd\">cb10000</cg></page>\n";

win::RECT ThumbRect(win::POINT at) { return {at.x, at.y, at.x + kThumbWidth, at.y + kThumbHeight}; }
win::POINT Inside(win::POINT at) { return {at.x + 10, at.y + 10}; }
win::POINT Inside(const win::RECT& rect) { return {rect.left + 5, rect.top + 5}; }

// thumbsize gives the lit look's x offset and the step between rows. The default "120,80" matches
// kLitX and kStep.
std::string AlbumSection(const std::string& pages, const std::string& thumbsize = "120,80") {
  return "<cgalbum width=\"100\" height=\"75\" thumbsize=\"" + thumbsize + "\"" + kButtons + ">\n" + pages +
         "</cgalbum>\n";
}

// Page pictures are 800 x 700, so the button looks at y 600 lie below the 600-pixel page. The
// thumbnail picture is 240 x 400, and the CGs are 800 x 600.
class Album : public ScreenFixture {
 protected:
  void SetUp() override {
    ScreenFixture::SetUp();
    // Stops if the base fixture already failed, before writing any files.
    if (HasFatalFailure()) return;
    WritePicture("title/cg_p1", 800, 700, kAlbumPage1Seed);
    WritePicture("title/cg_p2", 800, 700, kAlbumPage2Seed);
    WritePicture("title/cg_thumb1", 240, 400, kAlbumThumbSeed);
    WritePicture("ca10000", 800, 600, kCgASeed);
    WritePicture("cb10000", 800, 600, kCgBSeed);
    WriteConfig(AlbumSection(kTwoPages));
  }

  // Compares the thumbnail's place on screen with the thumbnail picture at source_x and row x
  // kStep.
  bool ShowsThumb(win::POINT at, int32_t source_x, int32_t row) const {
    return Shows(ThumbRect(at), kAlbumThumbSeed, {source_x, row * kStep});
  }
  bool ShowsLocked(win::POINT at) const { return ShowsThumb(at, 0, kLockedRow); }
  bool ShowsButton(const PageButton& button, bool lit, int page_seed) const {
    return Shows(button.screen, page_seed, lit ? button.lit : button.normal);
  }
  // The page picture where a hidden button stands.
  bool ShowsBackground(const win::RECT& rect, int page_seed) const {
    // A hidden button leaves the page picture visible at its own coordinates.
    return Shows(rect, page_seed, {rect.left, rect.top});
  }

  // Every test ends by checking that the screen left no child views.
  void ExpectNothingLeft() const { EXPECT_EQ(screen->GetFirstChild(), nullptr); }
};

struct LockedCase {
  const char* name;
  std::vector<std::u16string> album;
};

// Gives readable parameter names in failure output.
void PrintTo(const LockedCase& c, std::ostream* os) { *os << c.name << ": album " << testing::PrintToString(c.album); }

class AlbumLocked : public Album, public testing::WithParamInterface<LockedCase> {};

// With no list, or with names that match none of EVA, evb or evc, every entry stays locked; a
// right click at frame 20 ends the screen.
TEST_P(AlbumLocked, EveryThumbnailShowsTheLockedLookNeitherLightsNorOpens) {
  g_SystemRecords.album = GetParam().album;
  AtFrame(3, [&] {
    for (const win::POINT at : {kEntryA, kEntryB, kEntryC}) EXPECT_TRUE(ShowsLocked(at));
    EXPECT_TRUE(ShowsButton(kExit, false, kAlbumPage1Seed));
  });
  MoveCursor(5, Inside(kEntryA));
  AtFrame(8, [&] { EXPECT_TRUE(ShowsLocked(kEntryA)) << "a locked thumbnail does not light up"; });
  ClickAt(10, Inside(kEntryA));
  AtFrame(14, [&] { EXPECT_TRUE(ShowsLocked(kEntryA)) << "and does not open"; });
  ClickAt(20, Inside(kEntryB), kRightButton);
  ShowCgAlbum();
  EXPECT_EQ(FramesRun(), 20);
  ExpectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Album, AlbumLocked,
                         testing::Values(LockedCase{"NoList", {}}, LockedCase{"OtherNames", {u"eve", u"ev"}}),
                         TestSupport::NameFrom());

// The flag match ignores case: "eva" in the list unlocks both "EVA" and "eva".
TEST_F(Album, AFlagDifferingOnlyInCaseUnlocksAndLightsInItemOrder) {
  g_SystemRecords.album = {u"eva"};
  EXPECT_TRUE(AlbumListContains(u"EVA"));
  EXPECT_TRUE(AlbumListContains(u"Eva"));
  EXPECT_FALSE(AlbumListContains(u"evb"));
  // The second thumbnail overlaps the exit button: exit comes first in the hover order.
  WriteConfig(AlbumSection("<page><cg pos=\"50,50\" flag=\"EVA\">ca10000</cg>"
                           "<cg pos=\"760,500\" flag=\"eva\">ca10000</cg></page><page/>"));
  // The checked region {700,540,760,580} stops short of the thumbnail at x 760, which overlaps
  // exit from 760 to 780.
  AtFrame(3, [&] {
    EXPECT_TRUE(ShowsThumb(kEntryA, 0, 0));
    EXPECT_TRUE(Shows({700, 540, 760, 580}, kAlbumPage1Seed, kExit.normal));
  });
  MoveCursor(5, Inside(kEntryA));
  AtFrame(7, [&] { EXPECT_TRUE(ShowsThumb(kEntryA, kLitX, 0)); });
  // The point (770, 550) lies in both exit and the second thumbnail; only exit lights.
  MoveCursor(10, {770, 550});
  AtFrame(12, [&] {
    EXPECT_TRUE(ShowsThumb(kEntryA, 0, 0)) << "back to normal";
    EXPECT_TRUE(Shows({700, 540, 760, 580}, kAlbumPage1Seed, kExit.lit));
    // The second entry is number 1, so its normal look is row 1 at y kStep.
    EXPECT_TRUE(Shows({760, 500, 800, 575}, kAlbumThumbSeed, {0, kStep})) << "the thumbnail stays normal";
  });
  // The click in the overlap is taken by exit, so the screen ends at frame 15.
  ClickAt(15, {770, 550});
  ShowCgAlbum();
  EXPECT_EQ(FramesRun(), 15);
  ExpectNothingLeft();
}

// Only evd is unlocked; D is the fourth entry overall, so page 2 shows row 3.
TEST_F(Album, PageTurnsLoadThePicturesAgainAndNumberEntriesAcrossPages) {
  g_SystemRecords.album = {u"evd"};
  AtFrame(3, [&] {
    EXPECT_TRUE(ShowsBackground(kPrev.screen, kAlbumPage1Seed)) << "prev hidden on the first page";
    EXPECT_TRUE(ShowsButton(kNext, false, kAlbumPage1Seed));
  });
  ClickAt(5, Inside(kPrev.screen));  // hidden: nothing
  ClickAt(10, Inside(kNext.screen));
  AtFrame(13, [&] {
    EXPECT_TRUE(ShowsBackground({300, 300, 700, 500}, kAlbumPage2Seed));
    EXPECT_TRUE(ShowsButton(kPrev, false, kAlbumPage2Seed));
    EXPECT_TRUE(ShowsBackground(kNext.screen, kAlbumPage2Seed)) << "next hidden on the last page";
    EXPECT_TRUE(ShowsThumb(kEntryD, 0, 3)) << "entry 3 after the three of page 1";
    // The first page's picture changes while the second is up.
    WritePicture("title/cg_p1", 800, 700, kReplayPage1Seed);
  });
  ClickAt(15, Inside(kNext.screen));  // hidden: nothing
  ClickAt(20, Inside(kPrev.screen));
  AtFrame(23, [&] {
    EXPECT_TRUE(ShowsBackground({300, 300, 700, 500}, kReplayPage1Seed)) << "loaded again";
    EXPECT_TRUE(ShowsLocked(kEntryA));
  });
  ClickAt(25, Inside(kExit.screen));
  ShowCgAlbum();
  EXPECT_EQ(FramesRun(), 25);
  ExpectNothingLeft();
}

// A left click on A opens its first code. Further left clicks cycle ca10000, cb10000 and back to
// ca10000. A right click returns to the page, rebuilt with the new picture, and a second right
// click leaves.
TEST_F(Album, FullViewCyclesThroughTheCodesUntilARightClickThenRebuildsThePage) {
  g_SystemRecords.album = {u"EVA"};
  ClickAt(5, Inside(kEntryA));
  AtFrame(7, [&] {
    EXPECT_TRUE(Shows({0, 0, 800, 600}, kCgASeed, {0, 0}));
    WritePicture("title/cg_p1", 800, 700, kReplayPage1Seed);
  });
  ClickAt(10, {400, 300});
  AtFrame(12, [&] { EXPECT_TRUE(Shows({0, 0, 800, 600}, kCgBSeed, {0, 0})); });
  ClickAt(15, {400, 300});
  AtFrame(17, [&] { EXPECT_TRUE(Shows({0, 0, 800, 600}, kCgASeed, {0, 0})); });
  ClickAt(20, {400, 300}, kRightButton);
  AtFrame(23, [&] {
    EXPECT_TRUE(ShowsBackground({300, 300, 700, 500}, kReplayPage1Seed)) << "the page built afresh";
    EXPECT_TRUE(ShowsThumb(kEntryA, 0, 0));
  });
  ClickAt(25, {400, 300}, kRightButton);
  ShowCgAlbum();
  EXPECT_EQ(FramesRun(), 25);
  EXPECT_NE(GetSoundChannelId(kMusicChannel), -1) << "the album leaves its music playing";
  EXPECT_EQ(g_SoundChannelRecords[kMusicChannel].name, u"album");
  ExpectNothingLeft();
}

TEST_F(Album, EmptyPiecesOfTheCodeListAreCodesToo) {
  g_SystemRecords.album = {u"eva"};
  // The leading comma gives an empty first code, shown as black, before ca10000.
  WriteConfig(AlbumSection("<page><cg pos=\"50,50\" flag=\"eva\">,ca10000</cg></page>"));
  ClickAt(5, Inside(kEntryA));
  AtFrame(7, [&] { EXPECT_EQ(presenter.Pixel(400, 300) & 0xFFFFFF, 0u) << "the empty code: black"; });
  ClickAt(10, {400, 300});
  AtFrame(12, [&] { EXPECT_TRUE(Shows({0, 0, 800, 600}, kCgASeed, {0, 0})); });
  ClickAt(15, {400, 300}, kRightButton);
  ClickAt(20, {400, 300}, kRightButton);
  ShowCgAlbum();
  ExpectNothingLeft();
}

struct SinglePageCase {
  const char* name;
  std::string pages;
};

void PrintTo(const SinglePageCase& c, std::ostream* os) { *os << c.name << ": " << testing::PrintToString(c.pages); }

class AlbumSinglePage : public Album, public testing::WithParamInterface<SinglePageCase> {};

// The second page picture is not there: loading it would raise an error.
TEST_P(AlbumSinglePage, HidesPrevAndNextAndTheirPlacesDoNothing) {
  // Removing page 2's picture means any attempt to turn the page would raise an error.
  std::filesystem::remove(scripts.Path() / "title/cg_p2.png");
  WriteConfig(AlbumSection(GetParam().pages));
  AtFrame(3, [&] {
    EXPECT_TRUE(ShowsBackground(kPrev.screen, kAlbumPage1Seed));
    EXPECT_TRUE(ShowsBackground(kNext.screen, kAlbumPage1Seed));
    EXPECT_TRUE(ShowsButton(kExit, false, kAlbumPage1Seed));
  });
  // Clicks where prev and next would stand do nothing, and the page stays on page 1.
  ClickAt(5, Inside(kNext.screen));
  ClickAt(10, Inside(kPrev.screen));
  AtFrame(13, [&] { EXPECT_TRUE(ShowsBackground(kNext.screen, kAlbumPage1Seed)); });
  ClickAt(15, Inside(kExit.screen));
  ShowCgAlbum();
  EXPECT_EQ(FramesRun(), 15);
  ExpectNothingLeft();
}

// With no pages at all, the first page picture and exit are still shown.
INSTANTIATE_TEST_SUITE_P(Album, AlbumSinglePage,
                         testing::Values(SinglePageCase{"OnePage", "<page><cg pos=\"50,50\" flag=\"a\">x</cg></page>"},
                                         SinglePageCase{"NoPages", ""}),
                         TestSupport::NameFrom());

TEST_F(Album, RowsOutsideTheThumbnailPictureDrawNothing) {
  g_SystemRecords.album = {u"EVA"};
  // Entry 0's row is inside, its lit look and every other row outside.
  WriteConfig(AlbumSection(kTwoPages, "200,300"));
  AtFrame(3, [&] {
    EXPECT_TRUE(ShowsThumb(kEntryA, 0, 0));
    EXPECT_TRUE(ShowsBackground(ThumbRect(kEntryB), kAlbumPage1Seed)) << "the locked look lies outside";
  });
  MoveCursor(5, Inside(kEntryA));
  AtFrame(7, [&] {
    EXPECT_TRUE(Shows({50, 50, 90, 125}, kAlbumThumbSeed, {200, 0})) << "the lit look's part inside the picture";
    EXPECT_TRUE(ShowsBackground({90, 50, 150, 125}, kAlbumPage1Seed));
  });
  ClickAt(10, Inside(kExit.screen));
  ShowCgAlbum();
  ExpectNothingLeft();
}

// Thumbnail rows and positions that 32-bit arithmetic could not hold: refused by the layout's
// reader with its error object before anything is built.
TEST_F(Album, NumbersTheScreenCannotUseAreRefusedBeforeItBuilds) {
  // Each case must throw the layout's error before the first frame and leave no views.
  struct Case {
    std::string section;
    std::u16string message;
  };
  const Case cases[] = {
      {AlbumSection(kTwoPages, "120,2000000000"),
       u"config.xml: thumbsize of cgalbum is 2000000000, outside 0 to 32767"},
      {AlbumSection(kTwoPages, "2147483647,80"), u"config.xml: thumbsize of cgalbum is 2147483647, outside 0 to 32767"},
      {AlbumSection("<page><cg pos=\"2147483647,50\" flag=\"EVA\">ca10000</cg></page>"),
       u"config.xml: pos of cgalbum/page/cg is 2147483647, outside -800 to 800"},
  };
  // Set so an entry would be unlocked if the screen were built at all.
  g_SystemRecords.album = {u"EVA"};
  for (const Case& c : cases) {
    WriteConfig(c.section);
    std::u16string message;
    try {
      ShowCgAlbum();
    } catch (const ErrorObject& error) {
      message = error.Message;
    }
    EXPECT_EQ(message, c.message);
    // Zero frames run: nothing was shown.
    EXPECT_EQ(FramesRun(), 0);
    ExpectNothingLeft();
  }
}

// A request set during a frame, and the script exception code ShowCgAlbum is expected to throw for
// it.
struct RequestCase {
  uint32_t request;
  uint32_t code;
};

// Names used both for printing a case and for the instantiated test names.
std::string RequestName(uint32_t request) {
  switch (request) {
    case kRequestTitle: return "Title";
    case kRequestLoadSlot: return "LoadSlot";
    case kRequestStepBack: return "StepBack";
    default: return "Request" + std::to_string(request);
  }
}

void PrintTo(const RequestCase& c, std::ostream* os) {
  *os << "request " << RequestName(c.request) << " -> code " << c.code;
}

class AlbumRequest : public Album, public testing::WithParamInterface<RequestCase> {};

TEST_P(AlbumRequest, RemovesEverythingAndThrowsTheRequestOn) {
  g_SystemRecords.album = {u"EVA"};
  ClickAt(5, Inside(kEntryA));  // in the full view
  // Set at frame 8, while the full view opened at frame 5 is up, so the request leaves from inside
  // the full view.
  AtFrame(8, [] { g_nRequest = GetParam().request; });
  ExpectScriptRequest(GetParam().code, [] { ShowCgAlbum(); });
  ExpectNothingLeft();
}

// Title maps to code 0, load slot to 1, step back to 2.
INSTANTIATE_TEST_SUITE_P(Album, AlbumRequest,
                         testing::Values(RequestCase{kRequestTitle, 0}, RequestCase{kRequestLoadSlot, 1},
                                         RequestCase{kRequestStepBack, 2}),
                         [](const testing::TestParamInfo<RequestCase>& info) {
                           return RequestName(info.param.request);
                         });

TEST_F(Album, QuitLeavesNothingBehind) {
  // A quit set at frame 5 must end ShowCgAlbum through the quit path and leave no views.
  AtFrame(5, [] { g_bQuit = 1; });
  ExpectQuitRequest([] { ShowCgAlbum(); });
  ExpectNothingLeft();
}

}  // namespace
}  // namespace ScreenTest
