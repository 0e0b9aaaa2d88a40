/*
 * Runs the scene's fades frame by frame: each step sets a sprite's blend level and yields one
 * frame. ShowComposedPicture and FadeToWhite lay a temporary fade sprite over the compose surface
 * and raise it to opaque, then copy the compose surface into the picture sprite. FadeToBlack
 * instead lowers the picture sprite itself over the black below it. Each fade sprite lives in a
 * ScopedSprite, so it is destroyed however the fade ends.
 */
#include "script/present/screen_effects.h"

#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/sprite.h"
#include "script/base/frame.h"
#include "script/base/game_data.h"
#include "script/base/options.h"
#include "script/base/story_state.h"
#include "script/present/scene.h"

namespace {

constexpr int32_t kOpaque = 255;

// A sprite over the compose surface in the picture layer, above the picture sprite, invisible.
DxDraw::DxSprite* MakeFadeSprite() {
  // The fade sprite shows the compose surface without owning it, so destroying the sprite leaves
  // the surface alone.
  auto* sprite = new DxDraw::DxSprite(g_Scene.compose, nullptr, BLTOP_BLEND);
  sprite->BltParam().nLevel = 0;
  g_Scene.layers[kPictureLayer]->AddChild(sprite);
  return sprite;
}

// Raises the fade sprite's level from 0 by `step` a frame; the last frame is exactly opaque.
void FadeIn(DxDraw::DxSprite* sprite, int32_t step) {
  // At step 16 the loop yields levels 0, 16, ..., 240, and the closing step adds 255: 17 frames.
  for (int32_t level = 0; level < kOpaque; level += step) {
    SetSpriteBlend(sprite, level);
    YieldFrame();
  }
  SetSpriteBlend(sprite, kOpaque);
  YieldFrame();
}

// The fade is skipped only for DisplaySpeed 1 or an active skip mode.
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
  // Reached only when no request was thrown, so a thrown fade keeps the pending bit.
  g_dwPictureState = 0;
}

void FadeToBlack() {
  g_dwPictureState |= kPicturePlainColour;
  if (!SceneExists()) return;
  DxDraw::DxSprite* picture = g_Scene.picture;
  SetSpriteBlend(picture, kOpaque);
  YieldFrame();
  // From 253 the level falls by 2 to 1; the closing step then sets 0.
  for (int32_t level = kOpaque - 2; level > 0; level -= 2) {
    SetSpriteBlend(picture, level);
    YieldFrame();
  }
  SetSpriteBlend(picture, 0);
  YieldFrame();
  // Once the picture is fully transparent, black is put in the compose surface and copied in,
  // ending the blend.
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
