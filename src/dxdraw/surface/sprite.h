// Sprites: display views that put a rectangle of a source surface on the screen with their own blit
// parameters, and report exact dirty rectangles, down to the part of the source that was drawn on
// since the last frame.
#pragma once

#include <cstdint>

#include "dxdraw/view/display_view.h"
#include "dxdraw/surface/surface.h"

namespace DxDraw {

class DxSprite : public DxDrawView {
 public:
  // Without a record the sprite shows the whole source. The level starts at 32, the position at
  // (0, 0).
  DxSprite(DxSurface* source, const SPRITEINFO* info, uint32_t blt_flags);

  // Takes the new source (without a reference), releasing the old one when the sprite owned it.
  // Setting the source it already has changes no reference count.
  void SetSource(DxSurface* surface);
  // With null and a source, the record becomes the whole source.
  void SetSpriteInfo(const SPRITEINFO* info);
  void GetSpriteInfo(SPRITEINFO* out) const;
  DxSurface* GetSource() const { return source_; }
  // When set, the sprite holds a reference to its source and releases it with the source.
  void SetOwnsSource(int32_t owns) { owns_source_ = owns; }
  // Callers that change the parameters add CHG_ALL so that the sprite is repainted.
  BLTPARAM& BltParam() { return blt_; }

  void GetDrawRect(DxScreenSurface* target, win::RECT* rect) override;
  intptr_t OnMessage(uint32_t message, intptr_t a, intptr_t b) override;
  void Draw(DrawContext* context) override;

 protected:
  ~DxSprite() override;

  // With only new pixels on the source, just the drawn part of the rectangle is repainted.
  void AddChangedPart(DirtyRectList* list, const win::RECT& rect) override;
  intptr_t HitTest(win::POINT* point, ssView** found);

  DxSurface* source_ = nullptr;
  SPRITEINFO info_{};
  int32_t owns_source_ = 0;
  BLTPARAM blt_{};
};

// A sprite that carries its own 32-bit surface as its source: a drawable layer whose lifetime is
// governed by the surface's reference count.
class DxSurfaceSprite32 : public DxSprite, public DxSurface32 {
 public:
  // A fully transparent black layer of the given size, wholly marked as modified. Raises the error
  // object when the pixels of a layer of some size cannot be had.
  DxSurfaceSprite32(int32_t width, int32_t height);

  // The surface's Release: takes the view out of the tree; deletes it with the last reference.
  void Destroy() override;
  uint32_t Release() override;

 protected:
  ~DxSurfaceSprite32() override = default;
};

}  // namespace DxDraw
