// Drawing surfaces: a reference-counted image with a clip rectangle and a modified rectangle, and
// the blit, fill and opacity operations that dispatch into the pixel kernels. Surface operations
// return 1 for success and 0 for failure. Main thread only.
#pragma once

#include <cstdint>

#include "dxdraw/geometry/rect_util.h"
#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/image.h"
#include "lib/combase.h"
#include "platform/system/win_types.h"

struct DxTextContext;

namespace DxDraw {

// A sprite's size, anchor and source rectangle.
struct SPRITEINFO {
  int16_t width = 0;
  int16_t height = 0;
  int16_t anchor_x = 0;
  int16_t anchor_y = 0;
  win::RECT rect{};
  uint32_t reserved = 0;
};

// Modes of Duplicate.
enum DuplicateMode : int32_t {
  DUPLICATE_SHARE = 0,  // another reference to the same surface
  DUPLICATE_BLANK = 1,  // a new surface of the same size and depth
  DUPLICATE_COPY = 2,   // a new surface holding a copy of a rectangle
};

class DxSurface : public DxImage, public RefCounted {
 public:
  // Sets the clip rectangle to the whole surface, or to empty when the pixels cannot be made (the
  // result is then 0 and every drawing operation draws nothing). While a device context is lent the
  // surface is left as it is and the result is 0.
  [[nodiscard]] int32_t Create(int32_t width, int32_t height) override;

  // AddRef and Release of the counted base: made with one reference, deleted with the last.
  // A surface with one reference for the caller, or null.
  virtual DxSurface* Duplicate(int32_t mode, const win::RECT* rect);
  // Blt of the sprite's source rectangle with its top-left at (x - anchor x, y - anchor y).
  virtual int32_t BltSprite(int32_t x, int32_t y, DxSurface* source, const SPRITEINFO* info, const win::RECT* clip,
                            const BLTPARAM* param);
  // Draws `source_rect` of the source (null: the whole source) with its top-left at (x, y), inside
  // `clip` (null: this surface's clip rectangle), through the kernel that the parameters select
  // (null: a plain copy). 0 when the operation cannot be done (this surface has no pixels, the source
  // is missing or unusable, the kernel does not exist), 1 otherwise (also when nothing is left after
  // clipping).
  virtual int32_t Blt(int32_t x, int32_t y, DxSurface* source, const win::RECT* source_rect, const win::RECT* clip,
                      const BLTPARAM* param) = 0;
  // Resampling copy of a source rectangle onto a destination rectangle; 32-bit surfaces only.
  virtual int32_t StretchBlt(const win::RECT* dest_rect, DxSurface* source, const win::RECT* source_rect);
  virtual int32_t Fill(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour, int32_t opacity);
  // Fills a rectangle (null: the whole surface), cut to the surface, with a colour at an opacity
  // (0 transparent).
  virtual int32_t FillRect(const win::RECT* rect, uint32_t colour, int32_t opacity) = 0;
  virtual int32_t SetOpacity(const win::RECT* rect, int32_t opacity) = 0;
  // Map a triangle (three x, y corners) or a quadrilateral (four, in drawing order) of the source onto
  // this surface through the kernel that the parameters select, pixel by pixel, inside `clip` (null:
  // this surface's clip rectangle). Pixels whose source point lies outside the source are skipped.
  // 0 when the kernel does not exist or the source cannot serve (missing, of another depth, a rule
  // image that is missing or smaller than the source), 1 otherwise.
  virtual int32_t DrawTriangle(const int16_t dest[6], DxSurface* source, const int16_t src[6], const win::RECT* clip,
                               const BLTPARAM* param);
  virtual int32_t DrawQuad(const int16_t dest[8], DxSurface* source, const int16_t src[8], const win::RECT* clip,
                           const BLTPARAM* param);
  // Draws one character at the text context's pen, with its effects, wrapping and scrolling the
  // context's rectangle; 1 when drawn or skipped by the callback. Only 32-bit surfaces draw text.
  virtual int32_t PutChar(DxTextContext* context, char32_t character);
  // One glyph of the context's font with its box's top-left at (x, y) in a COLORREF colour.
  void DrawTextGlyph(DxTextContext* context, int32_t x, int32_t y, char32_t character, win::COLORREF colour);

  // Grows the modified rectangle by `rect` (cut to the clip), or sets it to the whole surface.
  void UpdateModifiedRect(const win::RECT* rect);
  void ClearModifiedRect() { modified_ = {}; }
  const win::RECT& GetModifiedRect() const { return modified_; }
  const win::RECT& GetClipRect() const { return clip_; }
  void SetOrigin(int32_t x, int32_t y) {
    origin_x_ = x;
    origin_y_ = y;
  }
  uint32_t GetRefCount() const { return RefCount(); }
  // (0, 0, width, |height|).
  win::RECT GetBoundsRect() const { return {0, 0, GetWidth(), GetRows()}; }

 protected:
  explicit DxSurface(int32_t bit_count);
  ~DxSurface() override = default;

  // The destination rectangle of a blit or fill: `rect` cut to the clip (or this surface's clip)
  // and to the pixels that exist once the origin offset is applied.
  win::RECT CutToSurface(const win::RECT& rect, const win::RECT* clip) const;
  // Runs a fill-like operation on `rect` cut to the surface (null: the whole surface, which also
  // marks the whole surface modified). 0 without pixels; 1 otherwise, also when nothing is left.
  template <typename Operation>
  int32_t ForArea(const win::RECT* rect, Operation operation) {
    if (!GetBits()) return 0;
    const win::RECT area = IntersectRects(rect ? *rect : GetBoundsRect(), GetBoundsRect());
    if (IsRectEmpty(area)) return 1;
    operation(area);
    UpdateModifiedRect(rect ? &area : nullptr);
    return 1;
  }
  int32_t origin_x_ = 0;
  int32_t origin_y_ = 0;

 private:
  // DrawTriangle and DrawQuad.
  int32_t MapShape(const int16_t* dest, DxSurface* source, const int16_t* src, size_t corners, const win::RECT* clip,
                   const BLTPARAM* param);

  win::RECT clip_{};
  win::RECT modified_{};
};

class DxSurface16 : public DxSurface {
 public:
  DxSurface16() : DxSurface(16) {}

  int32_t Blt(int32_t x, int32_t y, DxSurface* source, const win::RECT* source_rect, const win::RECT* clip,
              const BLTPARAM* param) override;
  // The colour is RGB555; opacity 0 stores transparent pixels.
  int32_t FillRect(const win::RECT* rect, uint32_t colour, int32_t opacity) override;
  // Opacity 0 makes the pixels transparent, any other value opaque.
  int32_t SetOpacity(const win::RECT* rect, int32_t opacity) override;

 protected:
  ~DxSurface16() override = default;
};

class DxSurface32 : public DxSurface {
 public:
  DxSurface32() : DxSurface(32) {}

  // A 16-bit source is converted to 32 bits first; a source of another depth fails.
  int32_t Blt(int32_t x, int32_t y, DxSurface* source, const win::RECT* source_rect, const win::RECT* clip,
              const BLTPARAM* param) override;
  int32_t StretchBlt(const win::RECT* dest_rect, DxSurface* source, const win::RECT* source_rect) override;
  int32_t PutChar(DxTextContext* pData, char32_t character) override;
  // The colour is 0xRRGGBB; opacity 0-255.
  int32_t FillRect(const win::RECT* rect, uint32_t colour, int32_t opacity) override;
  // Lowers the opacity of the pixels to at most `opacity`.
  int32_t SetOpacity(const win::RECT* rect, int32_t opacity) override;

 protected:
  ~DxSurface32() override = default;
};

// A new empty 16-bit or 32-bit surface, null for other depths.
DxSurface* NewSurface(int32_t bit_count);

// Detects the processor's features and builds the lookup tables; once, before any surface draws.
void InitSurfaceLibrary();

// Resampled copies of a rectangle of a 32-bit surface (one reference for the caller, or null).
DxSurface* ScaleSurfaceWidth(int32_t new_width, DxSurface* source, const win::RECT& rect);
DxSurface* ScaleSurfaceHeight(int32_t new_height, DxSurface* source);

}  // namespace DxDraw
