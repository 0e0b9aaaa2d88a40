// What the system screens share: pictures held by one reference, sprites under the screen surface
// that are removed again on every way out of the screen (a thrown request or quit included), and the
// title music. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "dxdraw/surface/sprite.h"
#include "dxdraw/surface/surface.h"
#include "lib/counted_ptr.h"

struct IArchive;

namespace Screens {

// A picture or surface of which the screen holds one reference.
using SurfaceRef = counted_ptr<DxDraw::DxSurface>;

// The picture `name` of the script archive; a missing one is the picture loader's error.
SurfaceRef LoadScreenPicture(const char16_t* name);

// A sprite record of the w x h rectangle at (x, y) of a source, anchored at its top-left corner.
DxDraw::SPRITEINFO SourceRect(int32_t x, int32_t y, int32_t width, int32_t height);

// Sprites under the screen surface, destroyed last to first by Clear and on destruction.
class ScreenSprites {
 public:
  ScreenSprites() = default;
  ~ScreenSprites() { Clear(); }
  ScreenSprites(const ScreenSprites&) = delete;
  ScreenSprites& operator=(const ScreenSprites&) = delete;

  // A sprite of `info` (null: the whole source) at (x, y) with the blit flags and level, added as
  // the screen surface's last child.
  DxDraw::DxSprite* Add(DxDraw::DxSurface* source, const DxDraw::SPRITEINFO* info, int32_t x, int32_t y,
                        uint32_t blt_flags, int32_t level = 32);
  void Clear();
  bool Empty() const { return sprites_.empty(); }
  template <typename Action>
  void ForEach(Action action) const {
    for (DxDraw::DxSprite* sprite : sprites_) action(sprite);
  }

 private:
  std::vector<DxDraw::DxSprite*> sprites_;
};

// Sets a sprite's blit operation and level and has it repainted.
void SetBlit(DxDraw::DxSprite* sprite, uint32_t blt_flags, int32_t level);

// The title music of "config.xml" on the music channel; music that plays already goes on.
void PlayTitleMusic();

}  // namespace Screens
