// The manual viewer: pages that wrap round both ways, the buttons' 48 x 48 hit squares and lit looks,
// the right button, no second manual from inside the first, and a request that passes through.
#include "script/screens/manual.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "dxdraw/picture/picture_fixtures.h"
#include "dxdraw/surface/sprite.h"
#include "dxdraw/surface/surface_fixtures.h"
#include "script/base/frame.h"
#include "script/base/shell_hooks.h"
#include "script/story/game_fixture.h"
#include "textscript/script_exception.h"

namespace {

constexpr win::POINT kPrevious{561, 533};
constexpr win::POINT kNext{635, 533};
constexpr win::POINT kClose{709, 533};
constexpr win::POINT kNowhere{100, 100};

// Four pages, each a small picture of its own grey (page n: n x 0x10), and the parts picture.
class ManualTest : public GameTest::GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    if (HasFatalFailure()) return;
    for (int page = 1; page <= kManualPageCount; ++page) {
      const DxDrawTest::Bytes grey(8 * 8, static_cast<uint8_t>(page * 0x10));
      scripts.WriteFile("title/rm_base" + std::to_string(page) + ".png",
                        DxDrawTest::MakePng(DxDrawTest::PngSpec(8, 8, 8, PNG_COLOR_TYPE_GRAY, grey)));
    }
    const DxDrawTest::Bytes parts(112 * 168, 0x80);
    scripts.WriteFile("title/rm_parts.png",
                      DxDrawTest::MakePng(DxDrawTest::PngSpec(112, 168, 8, PNG_COLOR_TYPE_GRAY, parts)));
  }

  std::vector<DxDraw::DxSprite*> Sprites() const {
    std::vector<DxDraw::DxSprite*> sprites;
    for (ssView* view = screen->GetFirstChild(); view; view = view->GetNextSibling()) {
      sprites.push_back(dynamic_cast<DxDraw::DxSprite*>(view));
    }
    return sprites;
  }
  // The page shown, 1 to 4; 0 when there is none.
  int Page() const {
    const std::vector<DxDraw::DxSprite*> sprites = Sprites();
    if (sprites.empty() || !sprites[0]->GetSource()) return 0;
    return static_cast<int>(DxDrawTest::Pixel32(*sprites[0]->GetSource(), 0, 0) & 0xFF) / 0x10;
  }
  // The source rectangle's top-left corner of a button's look.
  win::POINT LookOf(int button) const {
    DxDraw::SPRITEINFO info;
    Sprites().at(1 + button)->GetSpriteInfo(&info);
    return {info.rect.left, info.rect.top};
  }

  void ClickAt(int frame, win::POINT point, int32_t button = FrameTest::kLeftButton) {
    MoveCursor(frame, point);
    Click(frame, button, frame + 1);
  }
};

TEST_F(ManualTest, PagesWrapBothWays) {
  std::vector<int> pages;
  EachFrame([&] { pages.push_back(Page()); });
  ClickAt(2, kPrevious);  // page 1 to page 4
  ClickAt(4, kNext);      // page 4 to page 1
  ClickAt(6, kNext);      // page 2
  ClickAt(8, kClose);
  EXPECT_EQ(ShowManual(), -1);
  ASSERT_GE(pages.size(), 8u);
  EXPECT_EQ(pages[1], 1);
  EXPECT_EQ(pages[3], 4);
  EXPECT_EQ(pages[5], 1);
  EXPECT_EQ(pages[7], 2);
  ExpectNothingLeftBehind();
}

TEST_F(ManualTest, HitSquaresAreFortyEightPixels) {
  struct Case {
    const char* what;
    win::POINT at;
    int page;  // after the click
  };
  const Case cases[] = {
      {"previous, top-left corner", kPrevious, 4},
      {"previous, last pixel of the square", {kPrevious.x + 47, kPrevious.y + 47}, 4},
      {"right of the square, on the sprite", {kPrevious.x + 48, kPrevious.y}, 1},
      {"below the square, on the sprite", {kPrevious.x, kPrevious.y + 48}, 1},
      {"next", {kNext.x + 10, kNext.y + 10}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int page = 0;
    int frame = 0;
    EachFrame([&] {
      if (++frame == 4) page = Page();
    });
    ClickAt(2, c.at);
    ClickAt(5, kNowhere, FrameTest::kRightButton);
    ShowManual();
    ClearWatches();
    EXPECT_EQ(page, c.page);
  }
}

TEST_F(ManualTest, HoverLightsTheButtonUnderTheCursor) {
  std::vector<std::vector<win::POINT>> looks;
  EachFrame([&] { looks.push_back({LookOf(0), LookOf(1), LookOf(2)}); });
  MoveCursor(2, {kNext.x + 5, kNext.y + 5});
  MoveCursor(4, {kClose.x + 5, kClose.y + 5});
  MoveCursor(6, kNowhere);
  ClickAt(8, kNowhere, FrameTest::kRightButton);
  EXPECT_EQ(ShowManual(), -1);
  ASSERT_GE(looks.size(), 8u);
  const std::vector<win::POINT> normal{{0, 56}, {0, 0}, {0, 112}};
  EXPECT_EQ(looks[1], normal);
  EXPECT_EQ(looks[3], (std::vector<win::POINT>{{0, 56}, {56, 0}, {0, 112}}));
  EXPECT_EQ(looks[5], (std::vector<win::POINT>{{0, 56}, {0, 0}, {56, 112}}));
  EXPECT_EQ(looks[7], normal);
}

TEST_F(ManualTest, NoSecondManualWhileOneIsUp) {
  // The window menu's manual, asked for from a frame of the manual itself.
  const ShellHooks saved = g_ShellHooks;
  InstallManual();
  int inner_frames = -1;
  bool asked = false;
  EachFrame([&] {
    if (asked) return;
    asked = true;
    const int before = FramesRun();
    g_ShellHooks.ShowManual();
    inner_frames = FramesRun() - before;
  });
  ClickAt(3, kClose);
  g_ShellHooks.ShowManual();
  g_ShellHooks = saved;
  EXPECT_TRUE(asked);
  EXPECT_EQ(inner_frames, 0);
  EXPECT_EQ(Sprites().size(), 0u);
}

TEST_F(ManualTest, BackToTitleRequestPassesThrough) {
  int frame = 0;
  EachFrame([&] {
    if (++frame == 3) g_nRequest = kRequestTitle;
  });
  ExpectScriptRequest(kScriptExceptionTitle, [] { ShowManual(); });
  ClearWatches();
  ExpectNothingLeftBehind();
  // The manual opens again.
  const int before = FramesRun();
  ClickAt(2, kClose);
  EXPECT_EQ(ShowManual(), -1);
  EXPECT_EQ(FramesRun() - before, 2);
}

}  // namespace
