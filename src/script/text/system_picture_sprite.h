// The sprite record that shows a part of the window-part picture "SYSTEM".
#pragma once

#include "dxdraw/surface/surface.h"
#include "script/text/system_picture_layout.h"

namespace TextScript {

inline DxDraw::SPRITEINFO SystemPictureSprite(const SystemPicture::Part& part) {
  DxDraw::SPRITEINFO info;
  info.width = static_cast<int16_t>(part.width);
  info.height = static_cast<int16_t>(part.height);
  info.anchor_x = static_cast<int16_t>(part.anchor_x);
  info.anchor_y = static_cast<int16_t>(part.anchor_y);
  info.rect = {part.Left(), part.Top(), part.Right(), part.Bottom()};
  return info;
}

}  // namespace TextScript
