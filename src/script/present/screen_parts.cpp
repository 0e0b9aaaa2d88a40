/*
 * The parts the system screens share. Pictures come from the script archive through the picture
 * loader, with no history record and an error when a picture is missing. Sprites added through
 * ScreenSprites are attached to the screen surface and destroyed from the newest back, on Clear or
 * when the holder goes. The title music is started by the music presenter with its name taken from
 * the system configuration.
 */
#include "script/present/screen_parts.h"

#include "dxdraw/surface/screen_surface.h"
#include "script/base/frame.h"
#include "script/base/game_config.h"
#include "script/base/game_data.h"
#include "script/present/picture_presenters.h"
#include "script/present/sound_presenters.h"

namespace Screens {

SurfaceRef LoadScreenPicture(const char16_t* name) {
  // quiet false makes a missing picture an error; record false keeps it out of the pictures-shown
  // history.
  return SurfaceRef(LoadPicture(g_GameData.script, name, false, false));
}

DxDraw::SPRITEINFO SourceRect(int32_t x, int32_t y, int32_t width, int32_t height) {
  DxDraw::SPRITEINFO info;
  info.width = static_cast<int16_t>(width);
  info.height = static_cast<int16_t>(height);
  // Right and bottom are one past the rectangle: (10, 20, 100, 50) gives {10, 20, 110, 70}.
  info.rect = {x, y, x + width, y + height};
  return info;
}

DxDraw::DxSprite* ScreenSprites::Add(DxDraw::DxSurface* source, const DxDraw::SPRITEINFO* info, int32_t x, int32_t y,
                                     uint32_t blt_flags, int32_t level) {
  auto* sprite = new DxDraw::DxSprite(source, info, blt_flags);
  // The sprite is held before it is attached, so Clear destroys it even when there is no screen to
  // attach it to.
  sprites_.push_back(sprite);
  sprite->BltParam().nLevel = static_cast<int16_t>(level);
  sprite->SetPositionInt(x, y);
  if (DxDraw::DxScreenSurface* screen = GetFrameTargets().screen) screen->AddChild(sprite);
  return sprite;
}

void ScreenSprites::Clear() {
  while (!sprites_.empty()) {
    // The newest sprite is destroyed first, the reverse of adding.
    sprites_.back()->Destroy();
    sprites_.pop_back();
  }
}

void SetBlit(DxDraw::DxSprite* sprite, uint32_t blt_flags, int32_t level) {
  sprite->BltParam().dwFlags = blt_flags;
  sprite->BltParam().nLevel = static_cast<int16_t>(level);
  sprite->AddChangeFlags(DxDraw::CHG_ALL);
}

void PlayTitleMusic() { PlayBgmOrVoice(kMusicChannel, g_SystemConfig.strTitleBgm.GetString(), false); }

}  // namespace Screens
