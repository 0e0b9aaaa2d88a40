/*
 * Implements sprite views that blit a rectangle of a source surface to the screen at their
 * transformed position minus the anchor, and a sprite that is its own 32-bit source. Dirty
 * tracking follows the source's modified rectangle: VM_COLLECTDIRTY flags pixel changes,
 * AddChangedPart repaints only the touched part, and VM_ENDFRAME clears the source's modified
 * rectangle once the frame ends.
 */
#include "dxdraw/surface/sprite.h"

#include "dxdraw/geometry/dirty_rect_list.h"
#include "dxdraw/geometry/rect_util.h"
#include "dxdraw/view/draw_context.h"
#include "dxdraw/view/matrix.h"
#include "lib/error.h"

namespace DxDraw {
namespace {

// The anchor stays at (0, 0), so the sprite's top-left sits exactly at its position.
SPRITEINFO WholeSurface(const DxSurface& surface) {
  SPRITEINFO info;
  info.width = static_cast<int16_t>(surface.GetWidth());
  info.height = static_cast<int16_t>(surface.GetRows());
  info.rect = surface.GetBoundsRect();
  return info;
}

}  // namespace

DxSprite::DxSprite(DxSurface* source, const SPRITEINFO* info, uint32_t blt_flags) : source_(source) {
  if (info) {
    info_ = *info;
  } else if (source) {
    info_ = WholeSurface(*source);
  }
  blt_.dwFlags = blt_flags;
  blt_.nLevel = 32;
  blt_.pRuleImage = nullptr;
  SetPositionInt(0, 0);
}

DxSprite::~DxSprite() {
  if (owns_source_ && source_) source_->Release();
}

void DxSprite::SetSource(DxSurface* surface) {
  if (surface != source_) {
    if (owns_source_ && source_) source_->Release();
    source_ = surface;
    // A newly set source is not owned until SetOwnsSource is called again.
    owns_source_ = 0;
  }
  AddChangeFlags(CHG_ALL);
}

void DxSprite::SetSpriteInfo(const SPRITEINFO* info) {
  if (info) {
    info_ = *info;
  } else if (source_) {
    info_ = WholeSurface(*source_);
  } else {
    return;
  }
  // With a null record and no source the method returns early and no invalidation is sent.
  OnMessage(VM_INVALIDATE, CHG_ALL, 0);
}

void DxSprite::GetSpriteInfo(SPRITEINFO* out) const {
  if (out) *out = info_;
}

void DxSprite::GetDrawRect(DxScreenSurface* /*target*/, win::RECT* rect) {
  if (!IsVisible()) return;
  int16_t origin[2];
  // With position (100, 50) mapping to itself, anchor (8, 4) and size 16 x 16, the rectangle is
  // (92, 46, 108, 62); a hidden sprite leaves it untouched.
  MatrixTransformPoint(matrix_, position_, origin);
  rect->left = static_cast<int16_t>(origin[0] - info_.anchor_x);
  rect->top = static_cast<int16_t>(origin[1] - info_.anchor_y);
  rect->right = rect->left + info_.width;
  rect->bottom = rect->top + info_.height;
}

void DxSprite::AddChangedPart(DirtyRectList* list, const win::RECT& rect) {
  // Only a pure pixel change, with the change flags exactly CHG_PIXELS, is narrowed; anything else
  // repaints the whole rectangle.
  if (change_flags_ != CHG_PIXELS || !source_) {
    AddDirtyRect(list, rect);
    return;
  }
  const win::RECT part = IntersectRects(info_.rect, source_->GetModifiedRect());
  if (IsRectEmpty(part)) return;
  // A source rectangle at (32, 0) drawn at (100, 50) with modified part (40, 0, 48, 8) gives (108,
  // 50, 116, 58).
  AddDirtyRect(list, OffsetRect(part, rect.left - info_.rect.left, rect.top - info_.rect.top));
}

intptr_t DxSprite::HitTest(win::POINT* point, ssView** found) {
  if (!IsVisible() || !source_) return 0;
  // The point becomes sprite-local in place; on a hit it stays local, on a miss it is restored.
  const win::POINT saved = *point;
  point->x -= SaturateToInt32(position_[0] - static_cast<float>(info_.anchor_x));
  point->y -= SaturateToInt32(position_[1] - static_cast<float>(info_.anchor_y));
  win::RECT drawn{};
  GetDrawRect(nullptr, &drawn);
  const int32_t width = drawn.right - drawn.left;
  const int32_t height = drawn.bottom - drawn.top;
  if (point->x >= 0 && point->x <= width - 1 && point->y >= 0 && point->y <= height - 1) {
    *found = this;
    return 1;
  }
  *point = saved;
  return 0;
}

intptr_t DxSprite::OnMessage(uint32_t message, intptr_t a, intptr_t b) {
  switch (message) {
    case VM_HITTEST:
      return HitTest(reinterpret_cast<win::POINT*>(a), reinterpret_cast<ssView**>(b));
    case VM_COLLECTDIRTY:
      // The pixel flag is set before collection so AddChangedPart can narrow the repaint.
      if (source_ && !IsRectEmpty(source_->GetModifiedRect())) AddChangeFlags(CHG_PIXELS);
      CollectDirty(reinterpret_cast<DxScreenSurface*>(a), reinterpret_cast<DirtyRectList*>(b));
      return 1;
    case VM_ENDFRAME:
      EndFrame();
      if (source_) source_->ClearModifiedRect();
      return 1;
    default:
      return DxDrawView::OnMessage(message, a, b);
  }
}

void DxSprite::Draw(DrawContext* context) {
  if (!IsVisible() || !source_ || !context->target) return;
  const win::RECT cut = IntersectRects(new_rect_, context->clip);
  if (IsRectEmpty(cut)) return;
  context->target->Blt(new_rect_.left, new_rect_.top, source_, &info_.rect, &cut, &blt_);
}

// ---- DxSurfaceSprite32 ----

DxSurfaceSprite32::DxSurfaceSprite32(int32_t width, int32_t height) : DxSprite(nullptr, nullptr, 0) {
  // A layer of no size has no pixels and draws nothing; pixels that cannot be had are an error.
  if (!DxSurface32::Create(width, height) && width > 0 && height != 0) {
    TOVI_RAISE(u"cannot make a surface of %d x %d", width, height);
  }
  // Colour 0 is filled at opacity 0; the sprite then shows the whole surface, is its own unowned
  // source, and the whole surface is marked modified.
  FillRect(nullptr, 0, 0);
  info_ = WholeSurface(*this);
  source_ = this;
  UpdateModifiedRect(nullptr);
}

void DxSurfaceSprite32::Destroy() { Release(); }

uint32_t DxSurfaceSprite32::Release() {
  // Clearing ownership keeps the sprite's destructor from releasing this same object.
  owns_source_ = 0;
  // With one reference left the view is destroyed; otherwise it leaves the tree and one surface
  // reference is dropped.
  if (GetRefCount() < 2) {
    ssView::Destroy();
    return 0;
  }
  Detach();
  return DxSurface32::Release();
}

}  // namespace DxDraw
