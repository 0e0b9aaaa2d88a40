/*
 * Tests DxScreenSurface32 inside SceneTest's tree. Each Frame has the root draw, and the screen
 * gathers its views' changed rectangles and presents them to the headless presenter. FrameLog
 * records the rectangles of each presentation, and Pixel reads the framebuffer. The cases cover
 * one merged rectangle against list mode 1, frame skipping, paint messages, guards against
 * re-entering a presentation, recovery after an exception during collection, full presents and
 * back-surface copies, and a failing Create.
 */
#include "dxdraw/surface/screen_surface.h"

#include <gtest/gtest.h>

#include "dxdraw/view/matrix.h"
#include "lib/error.h"
#include "dxdraw/surface/scene_fixture.h"
#include "dxdraw/surface/surface_fixtures.h"
#include "platform/system/injected_failure.h"
#include "support/test_main.h"

namespace {

using namespace DxDrawTest;
using DxDraw::DxSprite;
using Rects = std::vector<win::RECT>;

class ScreenSurface : public SceneTest {
 protected:
  // Every sprite shows the same 10 × 10 pattern.
  DxSprite* AddSprite(int32_t x, int32_t y) { return SceneTest::AddSprite(source.get(), x, y); }
  SurfacePtr source = MakePattern32(10, 10);
};

TEST_F(ScreenSurface, UnionModeMergesFarApartChanges) {
  DxSprite* a = AddSprite(0, 0);
  DxSprite* b = AddSprite(700, 500);
  Frame();
  // The first frame covers both new sprites with one bounding rectangle.
  EXPECT_EQ(LastPresented(), Rects({{0, 0, 710, 510}}));
  a->SetPositionInt(1, 1);
  b->SetPositionInt(701, 501);
  screen->SetListMode(1);
  Frame();
  EXPECT_EQ(LastPresented(), Rects({{0, 0, 711, 511}})) << "the mode changes from the next presentation on";
  a->SetPositionInt(2, 2);
  b->SetPositionInt(702, 502);
  Frame();
  // In list mode each sprite's old and new places are presented separately: a moved from (1, 1) to
  // (2, 2) and b from (701, 501) to (702, 502).
  EXPECT_EQ(LastPresented(), Rects({{1, 1, 11, 11}, {2, 2, 12, 12}, {701, 501, 711, 511}, {702, 502, 712, 512}}));
}

TEST_F(ScreenSurface, FrameSkippingPresentsEveryReloadPlusOneFrames) {
  // With a skip of 2, one frame in three is presented.
  screen->SetFrameSkip(2);
  std::vector<int32_t> results;
  std::vector<size_t> presented;
  for (int frame = 1; frame <= 8; ++frame) {
    const size_t before = presenter.FrameLog().size();
    results.push_back(screen->DrawFrame(&context));
    if (presenter.FrameLog().size() > before) presented.push_back(static_cast<size_t>(frame));
  }
  EXPECT_EQ(presented, std::vector<size_t>({1, 4, 7}));
  // DrawFrame returns 1 on frames 2, 5 and 8, the ones straight after each presentation.
  EXPECT_EQ(results, std::vector<int32_t>({0, 1, 0, 0, 1, 0, 0, 1}));

  // Right after a presentation the automatic skipping sets the reload and the counter together, so
  // the new skip holds from the next frame on.
  screen->SetFrameSkip(0);
  // A skip of 0 with a counter of 0 makes the next frame present.
  screen->SetFrameSkipCounter(0);
  screen->DrawFrame(&context);
  const size_t before = presenter.FrameLog().size();
  screen->SetFrameSkip(1);
  // A skip of 1 with a counter of 1 skips the following frame and presents the one after it.
  screen->SetFrameSkipCounter(1);
  EXPECT_EQ(screen->DrawFrame(&context), 0);
  EXPECT_EQ(presenter.FrameLog().size(), before) << "skipped";
  screen->DrawFrame(&context);
  EXPECT_EQ(presenter.FrameLog().size(), before + 1);
}

TEST_F(ScreenSurface, SkippedFramesLoseNoChanges) {
  DxSprite* sprite = AddSprite(10, 10);
  // A skip of 1 alternates: frames 1 and 3 are presented.
  screen->SetFrameSkip(1);
  Frame();                         // presented
  sprite->SetPositionInt(50, 10);  // skipped frame
  Frame();
  sprite->SetPositionInt(90, 10);
  Frame();  // presented: the place of the first frame and the current one
  EXPECT_EQ(presenter.FrameLog().size(), 2u);
  // The place the skipped frame saw at x = 50 falls inside this union and now shows the
  // background.
  EXPECT_EQ(LastPresented(), Rects({{10, 10, 100, 20}}));
  EXPECT_EQ(presenter.Pixel(50, 15), 0xFF000000u);
  EXPECT_EQ(presenter.Pixel(90, 10), Pixel32(*source, 0, 0));
}

TEST_F(ScreenSurface, RectanglesAreCutToTheScreen) {
  screen->SetListMode(1);
  Frame();  // the list mode holds from the next presentation on
  // This sprite covers x 795..805 and y −5..5, and is cut to 795..800 and 0..5. The sprite at 900
  // lies wholly off the screen and adds nothing.
  AddSprite(795, -5);
  AddSprite(900, 100);  // wholly outside
  Frame();
  EXPECT_EQ(LastPresented(), Rects({{795, 0, 800, 5}}));
  // Screen row 0 shows source row 5, because the sprite starts at y = −5.
  EXPECT_EQ(presenter.Pixel(795, 0), Pixel32(*source, 0, 5));
}

TEST_F(ScreenSurface, PaintMessageRepaintsItsRectangleWithThePendingChanges) {
  screen->SetListMode(1);
  DxSprite* sprite = AddSprite(100, 100);
  Frame();
  // The handle only serves as the key that BindPresentTarget binds to the presenter.
  auto* window = reinterpret_cast<win::HWND>(uintptr_t{0x77});
  Platform::BindPresentTarget(window, &presenter);
  sprite->SetPositionInt(300, 300);
  win::RECT paint{780, 590, 900, 700};
  // The first argument points to the paint rectangle and the second gives the window. The
  // rectangle is cut to the screen and presented together with the pending move's old and new
  // places.
  EXPECT_EQ(screen->OnMessage(VM_PAINTWINDOW, reinterpret_cast<intptr_t>(&paint), reinterpret_cast<intptr_t>(window)), 1);
  Platform::BindPresentTarget(window, nullptr);
  EXPECT_EQ(LastPresented(), Rects({{780, 590, 800, 600}, {100, 100, 110, 110}, {300, 300, 310, 310}}));
  EXPECT_EQ(presenter.Pixel(300, 300), Pixel32(*source, 0, 0));
}

TEST_F(ScreenSurface, DetachedViewsRepaintTheirOldPlace) {
  DxSprite* sprite = AddSprite(40, 40);
  Frame();
  sprite->Destroy();
  Frame();
  EXPECT_EQ(LastPresented(), Rects({{40, 40, 50, 50}}));
  EXPECT_EQ(presenter.Pixel(45, 45), 0xFF000000u);
}

// A view that asks for a repaint of the window while it is being drawn.
class RepaintingView : public DxDraw::DxDrawView {
 public:
  explicit RepaintingView(win::HWND window) : window_(window) {}
  void GetDrawRect(DxDraw::DxScreenSurface*, win::RECT* rect) override { *rect = {0, 0, 4, 4}; }
  // Draw asks its parent for a paint message in the middle of a presentation.
  void Draw(DrawContext*) override {
    ++draws;
    win::RECT all{0, 0, 800, 600};
    GetParent()->OnMessage(VM_PAINTWINDOW, reinterpret_cast<intptr_t>(&all), reinterpret_cast<intptr_t>(window_));
  }
  int draws = 0;

 private:
  win::HWND window_;
};

TEST_F(ScreenSurface, PresentingIsNotReentered) {
  auto* window = reinterpret_cast<win::HWND>(uintptr_t{0x78});
  Platform::BindPresentTarget(window, &presenter);
  auto* view = new RepaintingView(window);
  screen->AddChild(view);
  Frame();
  Platform::BindPresentTarget(window, nullptr);
  // The paint message sent during the presentation starts neither a second drawing nor a second
  // presentation.
  EXPECT_EQ(view->draws, 1);
  EXPECT_EQ(presenter.FrameLog().size(), 1u);
  EXPECT_EQ(screen->GetBackSurface()->GetDCCount(), 1u) << "only the lifelong loan is left";
}

// A view whose drawing runs the frame's drawing again, as a wait inside a Draw would.
class RedrawingView : public DxDraw::DxDrawView {
 public:
  RedrawingView(DrawGroup* root, DrawContext* context) : root_(root), context_(context) {}
  void GetDrawRect(DxDraw::DxScreenSurface*, win::RECT* rect) override { *rect = {0, 0, 4, 4}; }
  // Draw runs a whole nested frame from inside this view's drawing.
  void Draw(DrawContext*) override { root_->Draw(context_); }

 private:
  DrawGroup* root_;
  DrawContext* context_;
};

TEST_F(ScreenSurface, FramesDrawnWhilePresentingLeaveThePresentationAlone) {
  screen->SetListMode(1);
  screen->SetFrameSkip(1);
  // Frame 1 is presented and frame 2 is skipped, so the next outer frame presents.
  Frame();  // presented; the next frame is skipped
  Frame();
  screen->AddChild(new RedrawingView(root, &context));
  AddSprite(400, 400);
  Frame();
  EXPECT_EQ(LastPresented(), Rects({{0, 0, 4, 4}, {400, 400, 410, 410}}));
  EXPECT_EQ(presenter.Pixel(400, 400), Pixel32(*source, 0, 0));
  // The nested frames run during the presentation did not advance the skip counter.
  EXPECT_EQ(screen->GetFrameSkipCounter(), 1) << "the inner frames skipped nothing";
}

// A view whose rectangle cannot be found once.
class FailingView : public DxDraw::DxDrawView {
 public:
  void GetDrawRect(DxDraw::DxScreenSurface*, win::RECT* rect) override {
    if (fail_once) {
      fail_once = false;
      // The test expects this to throw ErrorObject out of Frame.
      TOVI_RAISE(u"no rectangle");
    }
    *rect = {0, 0, 4, 4};
  }
  bool fail_once = true;
};

TEST_F(ScreenSurface, AnErrorWhileCollectingLeavesTheScreenAbleToPresent) {
  screen->AddChild(new FailingView);
  EXPECT_THROW(Frame(), ErrorObject);
  // The matrix stack is back at depth 0 after the throw.
  EXPECT_EQ(GetMatrixStackDepth(), 0);
  AddSprite(100, 100);
  Frame();
  ASSERT_EQ(presenter.FrameLog().size(), 1u) << "presented again";
  // The failing view's rectangle and the new sprite's are merged into one, and the loan count is
  // back to the single lifelong loan.
  EXPECT_EQ(LastPresented(), Rects({{0, 0, 110, 110}}));
  EXPECT_EQ(presenter.Pixel(100, 100), Pixel32(*source, 0, 0));
  EXPECT_EQ(screen->GetBackSurface()->GetDCCount(), 1u);
}

TEST_F(ScreenSurface, FullPresentAndBackSurfaceCopies) {
  AddSprite(0, 0);
  // With the last argument at 1, the whole screen is presented; (799, 599) lies outside the sprite
  // and shows the background.
  screen->Present(&presenter, 1, nullptr, 1);
  EXPECT_EQ(LastPresented(), Rects({{0, 0, 800, 600}}));
  EXPECT_EQ(presenter.Pixel(799, 599), 0xFF000000u);
  // The copy is a separate 800 × 600 surface that holds the back surface's pixels.
  SurfacePtr copy(screen->CopyBackSurface());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetWidth(), 800);
  EXPECT_EQ(Pixel32(*copy, 3, 4), Pixel32(*source, 3, 4));

  // With the last argument at 0, nothing is added to the log.
  screen->Present(&presenter, 1, nullptr, 0);
  EXPECT_EQ(presenter.FrameLog().size(), 1u) << "without copying nothing reaches the target";
}

TEST(ScreenSurfaceCreate, FailsWithoutPixelsAndSetsTheCursorFlag) {
  Platform::FailNext(Platform::FailurePoint::BitmapAllocation);
  auto* screen = new DxDraw::DxScreenSurface32(nullptr, nullptr);
  // This Create returns 1 when the pixels cannot be allocated, where SetUp expects 0 on success.
  // Without a cursor surface, g_ShowSystemCursor is set to 1.
  EXPECT_EQ(screen->Create(800, 600), 1);
  EXPECT_EQ(DxDraw::g_ShowSystemCursor, 1);
  screen->Present(nullptr, 1, nullptr, 0);  // a back surface without pixels draws nothing
  screen->Destroy();

  SurfacePtr cursor = MakePattern32(16, 16);
  // Given a cursor surface, the screen clears the flag and keeps a transparent cursor sprite that
  // has no parent.
  auto* with_cursor = new DxDraw::DxScreenSurface32(cursor.get(), nullptr);
  EXPECT_EQ(DxDraw::g_ShowSystemCursor, 0);
  ASSERT_NE(with_cursor->GetCursorSprite(), nullptr);
  EXPECT_EQ(with_cursor->GetCursorSprite()->BltParam().dwFlags, uint32_t{BLT_TRANSPARENT});
  EXPECT_EQ(with_cursor->GetCursorSprite()->GetParent(), nullptr) << "kept out of the tree";
  with_cursor->Destroy();
  TestSupport::ResetProgramState();  // the system cursor was hidden for the screen's own
}

}  // namespace
