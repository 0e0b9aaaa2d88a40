/*
 * Tests how the message window classes build their children. DxMessWindow puts a blended
 * background sprite first and the text layer next, inset by the margins. MessageWindow adds
 * kButtonCount button sprites after the text layer. WindowPtr releases either class through
 * Destroy with one templated deleter.
 */
#include "script/text/message_window.h"

#include <gtest/gtest.h>

#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/surface_fixtures.h"

namespace {

using DxDrawTest::Pixel32;
using TextScript::DxMessWindow;
using TextScript::MessageWindow;

// One deleter template serves both window classes, since each is released through its own Destroy.
template <typename Window>
struct WindowDeleter {
  void operator()(Window* window) const { window->Destroy(); }
};
template <typename Window>
using WindowPtr = std::unique_ptr<Window, WindowDeleter<Window>>;

// The checks fix the argument order: width, height, left and right margins, top and bottom
// margins, then the anti-alias switch. 800 - 40 - 40 = 720 and 200 - 20 - 20 = 160, the layer's
// rectangle starts at (40, 20), and the pen starts at the layer's origin.
TEST(DxMessWindow, HoldsTheBackgroundAndTheTextLayerInsideTheMargins) {
  WindowPtr<DxMessWindow> window(new DxMessWindow(800, 200, 40, 40, 20, 20, 0));
  DxDraw::DxSurfaceSprite32* background = window->GetBackground();
  TextScript::DxMessView2* text = window->GetTextLayer();
  EXPECT_EQ(window->GetFirstChild(), static_cast<ssView*>(background));
  EXPECT_EQ(background->GetNextSibling(), static_cast<ssView*>(text));
  EXPECT_EQ(background->GetWidth(), 800);
  EXPECT_EQ(background->GetRows(), 200);
  EXPECT_EQ(background->BltParam().dwFlags, BLTOP_BLEND);
  EXPECT_EQ(background->BltParam().nLevel, 128);
  EXPECT_EQ(text->GetWidth(), 720);
  EXPECT_EQ(text->GetHeight(), 160);
  win::POINT pen{-1, -1};
  text->GetPen(&pen);
  EXPECT_EQ(pen.x, 0);
  EXPECT_EQ(pen.y, 0);
  win::RECT bounds;
  text->GetRect(&bounds);
  EXPECT_EQ(bounds.left, 40);
  EXPECT_EQ(bounds.top, 20);
  EXPECT_EQ(text->GetFlags(), DxTextContext::kBold | DxTextContext::kShadow);
  EXPECT_EQ(window->GetEffectKind(), DxMessWindow::kEffectNone);
  EXPECT_EQ(window->GameWords(), (std::array<uint32_t, 4>{0, 1, 0, 0}));
}

// The background blends at level 128. A scene of 0xC8 (200) per channel must come out as exactly
// 0x64 (100), half of it, so the background adds no colour of its own.
TEST(DxMessWindow, TheBackgroundHalvesTheSceneBehindIt) {
  WindowPtr<DxMessWindow> window(new DxMessWindow(16, 8, 2, 2, 2, 2, 0));
  DxDraw::DxSurfaceSprite32* background = window->GetBackground();
  DxDrawTest::SurfacePtr scene = DxDrawTest::MakeSurface(32, 16, 8);
  const win::RECT whole{0, 0, 16, 8};
  scene->FillRect(&whole, 0xC8C8C8, 255);
  scene->Blt(0, 0, background, nullptr, nullptr, &background->BltParam());
  EXPECT_EQ(Pixel32(*scene, 5, 5) & 0xFFFFFF, 0x646464u);
}

// A last argument of 1 adds kAntiAlias. The margins of the second window are far larger than its
// size, and adding 0x7FFFFFFF to itself overflows a 32-bit int, yet the layer must be 0 by 0 and
// drawing text on it must return.
TEST(DxMessWindow, AntiAliasingAndMarginsPastTheWindow) {
  WindowPtr<DxMessWindow> smooth(new DxMessWindow(100, 50, 0, 0, 0, 0, 1));
  EXPECT_EQ(smooth->GetTextLayer()->GetFlags(),
            DxTextContext::kBold | DxTextContext::kShadow | DxTextContext::kAntiAlias);
  // Margins wider than the window leave an empty layer rather than a negative size.
  WindowPtr<DxMessWindow> narrow(new DxMessWindow(100, 50, 80, 80, 0x7FFFFFFF, 0x7FFFFFFF, 0));
  EXPECT_EQ(narrow->GetTextLayer()->GetWidth(), 0);
  EXPECT_EQ(narrow->GetTextLayer()->GetHeight(), 0);
  narrow->GetTextLayer()->SetFont(16, 0, nullptr);
  narrow->GetTextLayer()->SetText(0, 0xFFFFFF, 0, u"text", nullptr, nullptr, 0);
}

// The 96 x 24 parts surface holds two 48 x 24 records, and buttons alternate between them by index
// parity (i % 2 * 48). Each button is placed at x = 800 - 48 = 752 and stacked from y = 40 in
// steps of 24. The expected hit rectangles are the same boxes 400 pixels lower.
TEST(MessageWindow, FiveButtonsAlongTheRightEdge) {
  DxDrawTest::SurfacePtr parts = DxDrawTest::MakePattern32(96, 24);
  DxDraw::SPRITEINFO records[MessageWindow::kButtonCount];
  for (int32_t i = 0; i < MessageWindow::kButtonCount; ++i) {
    records[i].width = 48;
    records[i].height = 24;
    records[i].rect = {i % 2 * 48, 0, i % 2 * 48 + 48, 24};
  }
  WindowPtr<MessageWindow> window(new MessageWindow(800, 200, 40, 40, 20, 20, parts.get(), records));
  // The buttons follow the text layer in sibling order; after the last button the walk must reach
  // null, checked at the end.
  ssView* child = window->GetTextLayer()->GetNextSibling();
  for (int32_t i = 0; i < MessageWindow::kButtonCount; ++i) {
    DxDraw::DxSprite* button = window->GetButton(i);
    EXPECT_EQ(child, static_cast<ssView*>(button)) << i;
    // Guards against a list shorter than kButtonCount so the loop goes on checking without
    // dereferencing null.
    child = child ? child->GetNextSibling() : nullptr;
    EXPECT_EQ(button->GetSource(), parts.get());
    EXPECT_EQ(button->BltParam().dwFlags, BLT_TRANSPARENT | BLTOP_BLEND);
    EXPECT_EQ(button->BltParam().nLevel, 128);
    EXPECT_NE(button->GetChangeFlags() & DxDraw::CHG_ALL, 0u);
    DxDraw::SPRITEINFO info;
    button->GetSpriteInfo(&info);
    EXPECT_EQ(info.rect.left, records[i].rect.left);
    win::RECT place;
    button->GetRect(&place);
    EXPECT_EQ(place.left, 752);
    EXPECT_EQ(place.top, 40 + 24 * i);
    const win::RECT& hit = window->GetButtonRect(i);
    EXPECT_EQ(hit.left, 752);
    EXPECT_EQ(hit.top, 440 + 24 * i);
    EXPECT_EQ(hit.right, 800);
    EXPECT_EQ(hit.bottom, 464 + 24 * i);
  }
  EXPECT_EQ(child, nullptr);
}

}  // namespace
