#include "dxdraw/surface/screen_surface.h"

#include <algorithm>

#include "dxdraw/geometry/rect_util.h"
#include "dxdraw/surface/sprite.h"

namespace DxDraw {
namespace {

// The rows of one band of a presentation: about 128 KiB of a 32-bit back surface this wide.
int32_t BandRows(int32_t width) {
  constexpr int32_t kBandBytes = 128 * 1024;
  return std::max(kBandBytes / (std::max(width, 1) * 4), 1);
}

}  // namespace

int32_t g_ShowSystemCursor = 1;

DxScreenSurface::DxScreenSurface(DxSurface* cursor_surface, const SPRITEINFO* cursor_info)
    : cursor_surface_(cursor_surface), list_(new DirtyRectList) {
  if (cursor_surface) {
    cursor_ = new DxSprite(cursor_surface, cursor_info, BLT_TRANSPARENT);
    g_ShowSystemCursor = 0;
  } else {
    g_ShowSystemCursor = 1;
  }
  SetPivot(0, 0, 0);
  SetPositionInt(0, 0);
  list_->Reset(0);
}

DxScreenSurface::~DxScreenSurface() {
  if (back_surface_) back_surface_->Release();
  if (cursor_) cursor_->Destroy();
  delete list_;
}

int32_t DxScreenSurface::Create(int32_t width, int32_t height) {
  if (!back_surface_ || !back_surface_->Create(width, height)) return 1;
  back_surface_->GetDC();
  screen_rect_ = {0, 0, width, height};
  return 0;
}

DxSurface* DxScreenSurface::CopyBackSurface() {
  return back_surface_ ? back_surface_->Duplicate(DUPLICATE_COPY, nullptr) : nullptr;
}

void DxScreenSurface::Present(Platform::PresentTarget* target, int32_t full, DrawContext* context, int32_t copy) {
  if (!back_surface_ || presenting_) return;
  // Ends the presentation however the collection or the drawing leaves it.
  struct Guard {
    DxScreenSurface* screen;
    Platform::PresentTarget* target;
    bool lent;
    ~Guard() {
      if (target) target->EndPresent();
      if (lent) screen->back_surface_->ReleaseDC();
      screen->presenting_ = false;
    }
  };
  presenting_ = true;
  Guard guard{this, nullptr, false};
  DrawContext local;
  if (!context) {
    local.target = back_surface_;
    context = &local;
  }
  if (full) {
    list_->Reset(list_mode_);
    AddDirtyRect(list_, screen_rect_);
  }
  OnMessage(VM_COLLECTDIRTY, reinterpret_cast<intptr_t>(this), reinterpret_cast<intptr_t>(list_));

  const Platform::BitmapDC* dc = back_surface_->GetDC();
  guard.lent = dc != nullptr;
  Platform::PresentTarget* destination = copy && dc ? target : nullptr;
  if (destination) destination->BeginPresent();
  guard.target = destination;
  const int32_t band_rows = BandRows(screen_rect_.right);
  for (int32_t i = 0; i < list_->count; ++i) {
    // A copy: a view may add dirty rectangles to the list while it draws.
    const win::RECT rect = list_->rects[i] = IntersectRects(list_->rects[i], screen_rect_);
    if (IsRectEmpty(rect)) continue;
    // Each band of rows is cleared, drawn and copied while it is still in the processor's cache.
    // Every view draws only inside the clip, so the pixels are those of one pass over the rectangle.
    for (int32_t top = rect.top; top < rect.bottom; top += band_rows) {
      win::RECT band = rect;
      band.top = top;
      band.bottom = std::min(rect.bottom, top + band_rows);
      context->clip = band;
      back_surface_->FillRect(&band, 0, 0);
      DrawGroup::Draw(context);
      if (destination) destination->CopyRect(band, *dc);
    }
  }
}

intptr_t DxScreenSurface::OnMessage(uint32_t message, intptr_t a, intptr_t b) {
  switch (message) {
    case VM_ADDDIRTYRECT:
      AddDirtyRect(list_, *reinterpret_cast<const win::RECT*>(a));
      return 1;
    case VM_PAINTWINDOW:
      if (Platform::PresentTarget* target = Platform::FindPresentTarget(reinterpret_cast<win::HWND>(b))) {
        AddDirtyRect(list_, *reinterpret_cast<const win::RECT*>(a));
        Present(target, 0, nullptr, 1);
      }
      return 1;
    default:
      return DxDrawGroup::OnMessage(message, a, b);
  }
}

// ---- DxScreenSurface32 ----

int32_t DxScreenSurface32::Create(int32_t width, int32_t height) {
  if (back_surface_) back_surface_->Release();
  back_surface_ = NewSurface(32);
  return DxScreenSurface::Create(width, height);
}

int32_t DxScreenSurface32::DrawFrame(DrawContext* context) {
  if (presenting_) return skip_counter_;
  if (skip_counter_ == 0) {
    DrawContext frame = *context;
    frame.target = back_surface_;
    Present(context->window, 0, &frame, context->window != nullptr);
    OnMessage(VM_ENDFRAME, 0, 0);
    list_->Reset(list_mode_);
  }
  if (skip_counter_ != 0) return --skip_counter_;
  skip_counter_ = skip_reload_;
  return 0;
}

}  // namespace DxDraw
