#include "script/present/screen_effects.h"

#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/sprite.h"
#include "script/base/frame.h"
#include "script/base/game_data.h"
#include "script/base/options.h"
#include "script/base/story_state.h"
#include "script/present/scene.h"
#include "script/text/message_window.h"
#include "script/text/system_picture_layout.h"

namespace {

constexpr int32_t kOpaque = 255;

// A sprite over the compose surface in the picture layer, above the picture sprite, invisible.
DxDraw::DxSprite* MakeFadeSprite() {
  auto* sprite = new DxDraw::DxSprite(g_Scene.compose, nullptr, BLTOP_BLEND);
  sprite->BltParam().nLevel = 0;
  g_Scene.layers[kPictureLayer]->AddChild(sprite);
  return sprite;
}

// Raises the fade sprite's level from 0 by `step` a frame; the last frame is exactly opaque.
void FadeIn(DxDraw::DxSprite* sprite, int32_t step) {
  for (int32_t level = 0; level < kOpaque; level += step) {
    SetSpriteBlend(sprite, level);
    YieldFrame();
  }
  SetSpriteBlend(sprite, kOpaque);
  YieldFrame();
}

bool ShowAtOnce() { return g_Options.nDisplaySpeed == 1 || g_nSkipMode != kSkipOff; }

}  // namespace

void ShowComposedPicture() {
  if (!(g_dwPictureState & kPicturePending) || !SceneExists()) return;
  if (!ShowAtOnce()) {
    ScopedSprite fade(MakeFadeSprite());
    try {
      FadeIn(fade.Get(), (g_dwPictureState & kPicturePlainColour) ? kFadeStepFromColour : kFadeStepFromPicture);
    } catch (...) {
      ShowComposeSurface();  // the picture stays, without its fade
      throw;
    }
  }
  ShowComposeSurface();
  YieldFrame();
  g_dwPictureState = 0;
}

void FadeToBlack() {
  g_dwPictureState |= kPicturePlainColour;
  if (!SceneExists()) return;
  DxDraw::DxSprite* picture = g_Scene.picture;
  SetSpriteBlend(picture, kOpaque);
  YieldFrame();
  for (int32_t level = kOpaque - 2; level > 0; level -= 2) {
    SetSpriteBlend(picture, level);
    YieldFrame();
  }
  SetSpriteBlend(picture, 0);
  YieldFrame();
  g_Scene.compose->FillRect(nullptr, 0x000000, kOpaque);
  ShowComposeSurface();
  YieldFrame();
}

void FadeToWhite() {
  g_dwPictureState |= kPicturePlainColour;
  if (!SceneExists()) return;
  g_Scene.compose->FillRect(nullptr, 0xFFFFFF, kOpaque);
  {
    ScopedSprite fade(MakeFadeSprite());
    FadeIn(fade.Get(), kFadeStepFromColour);
  }
  ShowComposeSurface();
  YieldFrame();
}

void ApplyMessageWindowColor(const GameOptions& options) {
  if (g_Scene.message_window == nullptr) return;
  DxDraw::DxSurfaceSprite32* background = g_Scene.message_window->GetBackground();
  background->FillRect(nullptr, 0x000000, 255);
  if (DxDraw::DxSurface* parts = g_GameData.system_picture) {
    namespace Layout = TextScript::SystemPicture;
    const win::RECT source{Layout::kWindowBackground.Left(), Layout::kWindowBackground.Top(),
                           Layout::kWindowBackground.Right(), Layout::kWindowBackground.Bottom()};
    BLTPARAM tint;
    tint.dwFlags = BLT_COLORKEY;
    tint.dwColor = 0xFF000000u | (uint32_t{options.BaseColor[0]} << 16) | (uint32_t{options.BaseColor[1]} << 8) |
                   options.BaseColor[2];
    background->Blt(0, 0, parts, &source, nullptr, &tint);
  }
  background->BltParam().dwFlags = BLT_TRANSPARENT | BLTOP_BLEND;
  background->BltParam().nLevel = options.BaseColor[3];
  background->AddChangeFlags(DxDraw::CHG_ALL);
}
