/*
 * Exercises sprites inside a scene: each test adds sprites or layers under the screen group, runs
 * Frame() to draw and present, and then checks the rectangles handed to the presenter, the pixels
 * read back from it and the answers to VM_HITTEST. SetUp presents an empty frame first, so a
 * test's first Frame reports only what that test changed. Each sprite made by AddSprite shows the
 * same 20 x 10 pattern, whose pixels differ by position, so a presented pixel can be matched to
 * its source pixel.
 */
#include "dxdraw/surface/sprite.h"

#include <gtest/gtest.h>

#include "dxdraw/surface/scene_fixture.h"
#include "dxdraw/surface/surface_fixtures.h"
#include "lib/error.h"
#include "platform/system/injected_failure.h"
#include "platform/window/bitmap.h"

namespace {

using namespace DxDrawTest;
using DxDraw::DxSprite;
using DxDraw::DxSurfaceSprite32;
using Rects = std::vector<win::RECT>;

class Sprites : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    screen->SetListMode(1);
    Frame();  // an empty first frame
  }
  DxSprite* AddSprite(int32_t x, int32_t y) { return SceneTest::AddSprite(source.get(), x, y); }
  // A sprite at (x, y) with no sprite info covers x..x+20 and y..y+10, as {10, 10, 30, 20} for the
  // sprite at (10, 10) below.
  SurfacePtr source = MakePattern32(20, 10);
};

TEST_F(Sprites, AnchorPlacesTheRectangleAndTheHitTest) {
  DxDraw::SPRITEINFO info;
  info.width = 20;
  info.height = 10;
  info.anchor_x = 10;
  info.anchor_y = 20;
  info.rect = {0, 0, 20, 10};
  DxSprite* sprite = AddSprite(100, 100);
  sprite->SetSpriteInfo(&info);
  Frame();
  // The anchor is subtracted from the position: 100 - 10 = 90 and 100 - 20 = 80, and the 20 x 10
  // size gives the right and bottom edges 110 and 90.
  EXPECT_EQ(sprite->GetNewRect(), (win::RECT{90, 80, 110, 90}));
  EXPECT_EQ(LastPresented(), Rects({{90, 80, 110, 90}}));
  EXPECT_EQ(presenter.Pixel(90, 80), Pixel32(*source, 0, 0));

  struct Case {
    win::POINT point;
    bool hit;
    win::POINT after;
  };
  // A hit rewrites the point relative to the sprite's rectangle, so (109, 89), the last pixel
  // inside, becomes (19, 9); the right edge is exclusive, so x = 110 misses, and a miss leaves the
  // point unchanged and found null.
  for (const Case& c : {Case{{90, 80}, true, {0, 0}}, Case{{109, 89}, true, {19, 9}}, Case{{110, 85}, false, {110, 85}},
                        Case{{89, 85}, false, {89, 85}}}) {
    win::POINT point = c.point;
    ssView* found = nullptr;
    EXPECT_EQ(screen->OnMessage(VM_HITTEST, reinterpret_cast<intptr_t>(&point), reinterpret_cast<intptr_t>(&found)),
              c.hit ? 1 : 0);
    EXPECT_EQ(found, c.hit ? static_cast<ssView*>(sprite) : nullptr);
    EXPECT_EQ(point, c.after);
  }
}

TEST_F(Sprites, HitTestFindsTheTopmostSpriteOfNestedGroups) {
  auto* group = new DxDraw::DxDrawGroup;
  screen->AddChild(group);
  // 'below' at (55, 45) covers 55..75 x 45..55; 'above' sits at (10, 10) inside the group at (50,
  // 40), so 60..80 x 50..60 on screen, and both hold (62, 52).
  group->SetPositionInt(50, 40);
  DxSprite* below = AddSprite(55, 45);
  auto* above = new DxSprite(source.get(), nullptr, 0);
  group->AddChild(above);
  above->SetPositionInt(10, 10);
  win::POINT point{62, 52};
  ssView* found = nullptr;
  screen->OnMessage(VM_HITTEST, reinterpret_cast<intptr_t>(&point), reinterpret_cast<intptr_t>(&found));
  EXPECT_EQ(found, static_cast<ssView*>(below)) << "the last child is on top";
  below->Hide();
  // The first hit test rewrote the point relative to 'below', to (7, 7), so it is reset before
  // asking again.
  point = {62, 52};
  screen->OnMessage(VM_HITTEST, reinterpret_cast<intptr_t>(&point), reinterpret_cast<intptr_t>(&found));
  EXPECT_EQ(found, static_cast<ssView*>(above));
  EXPECT_EQ(point, (win::POINT{2, 2})) << "relative to the sprite, inside the group";
}

TEST_F(Sprites, MovingRepaintsTheOldAndNewPlaces) {
  DxSprite* sprite = AddSprite(10, 10);
  Frame();
  sprite->SetPositionInt(200, 300);
  Frame();
  EXPECT_EQ(LastPresented(), Rects({{10, 10, 30, 20}, {200, 300, 220, 310}}));
  EXPECT_EQ(presenter.Pixel(10, 10), 0xFF000000u) << "cleared to transparent black";
  EXPECT_EQ(presenter.Pixel(201, 301), Pixel32(*source, 1, 1));
  Frame();
  EXPECT_TRUE(LastPresented().empty()) << "nothing changed";
}

TEST_F(Sprites, HiddenSpritesDrawNothingAndAreNotHit) {
  DxSprite* sprite = AddSprite(10, 10);
  Frame();
  sprite->Hide();
  Frame();
  EXPECT_EQ(LastPresented(), Rects({{10, 10, 30, 20}})) << "the old place once";
  EXPECT_EQ(sprite->GetNewRect(), (win::RECT{}));
  EXPECT_EQ(presenter.Pixel(15, 15), 0xFF000000u);
  win::POINT point{15, 15};
  ssView* found = nullptr;
  EXPECT_EQ(sprite->OnMessage(VM_HITTEST, reinterpret_cast<intptr_t>(&point), reinterpret_cast<intptr_t>(&found)), 0);
  Frame();
  EXPECT_TRUE(LastPresented().empty());
  // Hiding and showing again before a frame still repaints the rectangle once.
  sprite->Hide();
  sprite->Show();
  Frame();
  EXPECT_EQ(LastPresented(), Rects({{10, 10, 30, 20}}));
}

TEST_F(Sprites, DrawingIntoALayerRepaintsOnlyTheDrawnPart) {
  auto* layer = new DxSurfaceSprite32(100, 50);
  layer->SetPositionInt(300, 200);
  screen->AddChild(layer);
  Frame();
  EXPECT_EQ(LastPresented(), Rects({{300, 200, 400, 250}}));
  const win::RECT block{10, 20, 15, 25};
  layer->FillRect(&block, 0x00FF00, 255);
  Frame();
  // The fill is in the layer's own coordinates: {10, 20, 15, 25} plus the layer's position (300,
  // 200) gives {310, 220, 315, 225}, not the whole layer.
  EXPECT_EQ(LastPresented(), Rects({{310, 220, 315, 225}}));
  EXPECT_EQ(presenter.Pixel(312, 222), 0x0000FF00u);
  EXPECT_EQ(layer->GetModifiedRect(), (win::RECT{})) << "cleared at the end of the frame";

  // With a source rectangle, only the part of the drawing that shows is repainted, mapped to it.
  DxDraw::SPRITEINFO info;
  layer->GetSpriteInfo(&info);
  info.rect = {50, 0, 100, 50};
  info.width = 50;
  layer->SetSpriteInfo(&info);
  Frame();
  const win::RECT straddling{40, 0, 60, 5};
  layer->FillRect(&straddling, 0x0000FF, 255);
  Frame();
  // The source rectangle shows columns 50..100 at 300..350; of the fill {40, 0, 60, 5} only
  // columns 50..60 show, and 50 - 50 + 300 = 300 and 60 - 50 + 300 = 310 give the presented
  // rectangle.
  EXPECT_EQ(LastPresented(), Rects({{300, 200, 310, 205}}));
}

TEST_F(Sprites, ReleasingASharedLayerOnlyTakesItOutOfTheTree) {
  auto* layer = new DxSurfaceSprite32(8, 8);
  screen->AddChild(layer);
  // After AddChild the layer holds one reference, so AddRef answers 2; releasing back to 1 is
  // expected to detach it from the group.
  EXPECT_EQ(layer->AddRef(), 2u);
  EXPECT_EQ(layer->Release(), 1u);
  EXPECT_EQ(layer->GetParent(), nullptr);
  EXPECT_EQ(screen->GetFirstChild(), nullptr);
  screen->AddChild(layer);
  layer->AddRef();
  screen->Destroy();  // the group's destruction releases its child
  screen = nullptr;
  EXPECT_EQ(layer->GetParent(), nullptr);
  // Destroying the group dropped the reference added above and cleared the parent, leaving 1 for
  // the final Release.
  EXPECT_EQ(layer->GetRefCount(), 1u);
  EXPECT_EQ(layer->Release(), 0u);
}

// A layer whose pixels cannot be had raises the error object instead of drawing nothing; a layer of
// no size is empty without an error.
TEST_F(Sprites, ALayerWhosePixelsCannotBeHadIsAnError) {
  // The next bitmap allocation fails, so the constructor must throw an ErrorObject naming the
  // size; the failures are cleared before the checks so none outlives this test.
  Platform::FailNext(Platform::FailurePoint::BitmapAllocation);
  bool thrown = false;
  try {
    (new DxSurfaceSprite32(100, 50))->Release();
  } catch (const ErrorObject& error) {
    thrown = true;
    EXPECT_EQ(std::u16string(error.Message), u"cannot make a surface of 100 x 50");
  }
  Platform::ClearInjectedFailures();
  EXPECT_TRUE(thrown);

  auto* empty = new DxSurfaceSprite32(0, 50);
  EXPECT_EQ(empty->GetBits(), nullptr);
  EXPECT_EQ(empty->Release(), 0u);
}

TEST_F(Sprites, SourcesAndOwnership) {
  DxDraw::DxSurface* owned = MakeSurface(32, 4, 4).release();
  owned->AddRef();  // the test keeps one reference to watch the count
  // With SetOwnsSource set, setting the same surface again keeps the count at 2, and replacing it
  // drops the owned source to the test's single reference.
  auto* sprite = new DxSprite(owned, nullptr, 0);
  sprite->SetOwnsSource(1);
  sprite->SetSource(owned);
  EXPECT_EQ(owned->GetRefCount(), 2u) << "setting the same source changes no count";
  sprite->SetSource(source.get());
  EXPECT_EQ(owned->GetRefCount(), 1u) << "the owned source is released when replaced";
  EXPECT_EQ(sprite->GetChangeFlags() & DxDraw::CHG_ALL, uint32_t{DxDraw::CHG_ALL});
  // A null sprite info resets it to the whole source: rect {0, 0, 20, 10} and width 20.
  sprite->SetSpriteInfo(nullptr);
  DxDraw::SPRITEINFO info;
  sprite->GetSpriteInfo(&info);
  EXPECT_EQ(info.rect, (win::RECT{0, 0, 20, 10}));
  EXPECT_EQ(info.width, 20);
  sprite->Destroy();
  owned->Release();
}

}  // namespace
