#include "script/present/screen_effects.h"

#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/sprite.h"
#include "script/app/game_data.h"
#include "script/app/options.h"
#include "script/story/scene.h"
#include "script/text/message_window.h"
#include "script/text/system_picture_layout.h"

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
