// A scene as the game builds it: a root group holding an 800 x 600 screen surface whose frames go to
// a headless framebuffer.
#pragma once

#include <gtest/gtest.h>

#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/surface/sprite.h"
#include "dxdraw/view/draw_context.h"
#include "platform/headless/framebuffer_presenter.h"

namespace DxDrawTest {

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = new DxDraw::DxScreenSurface32(nullptr, nullptr);
    ASSERT_EQ(screen->Create(800, 600), 0);
    root->AddChild(screen);
    context.window = &presenter;
  }
  void TearDown() override { root->Destroy(); }

  // One turn of the frame function's drawing: the root draws, the screen surface presents.
  void Frame() { root->Draw(&context); }
  // An opaque sprite showing the whole of `source`, attached to the screen surface at (x, y).
  DxDraw::DxSprite* AddSprite(DxDraw::DxSurface* source, int32_t x, int32_t y) {
    auto* sprite = new DxDraw::DxSprite(source, nullptr, 0);
    sprite->SetPositionInt(x, y);
    screen->AddChild(sprite);
    return sprite;
  }
  // The rectangles of the last presentation.
  const std::vector<win::RECT>& LastPresented() const { return presenter.FrameLog().back(); }

  DrawGroup* root = new DrawGroup;
  DxDraw::DxScreenSurface32* screen = nullptr;
  Platform::Headless::FramebufferPresenter presenter;
  DrawContext context;
};

}  // namespace DxDrawTest
