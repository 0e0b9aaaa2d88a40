/*
 * Adds dirty-rectangle tracking to drawing views. Position and visibility changes set change
 * flags. On VM_COLLECTDIRTY a changed view adds both the rectangle it covered last frame and the
 * one it covers now to the list. VM_ENDFRAME then makes the new rectangle the old one and clears
 * the flags, so collection has to come before the frame ends. A group forwards these messages to
 * its children, collects them under its own transform, and passes a detaching child's rectangle up
 * to its parent.
 */
#include "dxdraw/view/display_view.h"

#include "dxdraw/geometry/dirty_rect_list.h"
#include "dxdraw/geometry/rect_util.h"
#include "dxdraw/view/matrix.h"

namespace DxDraw {

// ---- DxDrawView ----

void DxDrawView::SetPositionPt(const win::POINT* point) {
  SetPosition(static_cast<float>(point->x), static_cast<float>(point->y));
}

void DxDrawView::SetPositionInt(int32_t x, int32_t y) {
  DrawView::SetPositionInt(x, y);
  AddChangeFlags(CHG_MOVED);
}

void DxDrawView::SetPosition(float x, float y) {
  DrawView::SetPosition(x, y);
  AddChangeFlags(CHG_MOVED);
}

void DxDrawView::GetRect(win::RECT* rect) {
  // A saturating conversion of the float position, so huge coordinates still give a valid
  // rectangle.
  const int32_t x = SaturateToInt32(position_[0]);
  const int32_t y = SaturateToInt32(position_[1]);
  *rect = {x, y, x, y};
}

void DxDrawView::GetDrawRect(DxScreenSurface* /*target*/, win::RECT* /*rect*/) {}

void DxDrawView::AddChangeFlags(uint32_t flags) { change_flags_ |= flags; }

void DxDrawView::SetFlag(uint16_t mask, int32_t on) {
  DrawView::SetFlag(mask, on);
  // Only the visibility bit counts as a full change; other flags leave the change flags as they
  // are.
  if (mask == VF_VISIBLE) AddChangeFlags(CHG_ALL);
}

void DxDrawView::AddChangedPart(DirtyRectList* list, const win::RECT& rect) { AddDirtyRect(list, rect); }

void DxDrawView::CollectDirty(DxScreenSurface* target, DirtyRectList* list) {
  // The old rectangle is added first, so a moved view repaints both where it was and where it is.
  if (!IsRectEmpty(old_rect_) && change_flags_ != 0) AddChangedPart(list, old_rect_);
  FetchParentTransform();
  // Reset so that a GetDrawRect that writes nothing leaves the rectangle empty.
  new_rect_ = {};
  GetDrawRect(target, &new_rect_);
  if (!IsRectEmpty(new_rect_) && change_flags_ != 0) AddChangedPart(list, new_rect_);
}

void DxDrawView::EndFrame() {
  // What was covered this frame is what must be repainted after the next change.
  old_rect_ = new_rect_;
  change_flags_ = 0;
}

intptr_t DxDrawView::OnMessage(uint32_t message, intptr_t a, intptr_t b) {
  switch (message) {
    case VM_ATTACHED:
      AddChangeFlags(CHG_ALL);
      return 1;
    case VM_DETACHING:
      // The old rectangle is passed up so its area is repainted once the view is gone.
      if (!IsRectEmpty(old_rect_) && GetParent()) {
        GetParent()->OnMessage(VM_ADDDIRTYRECT, reinterpret_cast<intptr_t>(&old_rect_), 0);
      }
      return 1;
    case VM_COLLECTDIRTY:
      CollectDirty(reinterpret_cast<DxScreenSurface*>(a), reinterpret_cast<DirtyRectList*>(b));
      return 1;
    case VM_ENDFRAME:
      EndFrame();
      return 1;
    case VM_INVALIDATE:
      // Flags accumulate until EndFrame clears them.
      AddChangeFlags(static_cast<uint32_t>(a));
      return 1;
    default:
      return DrawView::OnMessage(message, a, b);
  }
}

// ---- DxDrawGroup ----

void DxDrawGroup::SetPositionPt(const win::POINT* point) {
  SetPosition(static_cast<float>(point->x), static_cast<float>(point->y));
}

void DxDrawGroup::SetPositionInt(int32_t x, int32_t y) {
  DrawGroup::SetPositionInt(x, y);
  // Routed through the group's own handler, which hands the flags to every child.
  OnMessage(VM_INVALIDATE, CHG_MOVED, 0);
}

void DxDrawGroup::SetPosition(float x, float y) {
  DrawGroup::SetPosition(x, y);
  OnMessage(VM_INVALIDATE, CHG_MOVED, 0);
}

void DxDrawGroup::SetFlag(uint16_t mask, int32_t on) {
  DrawGroup::SetFlag(mask, on);
  if (mask == VF_VISIBLE) OnMessage(VM_INVALIDATE, CHG_ALL, 0);
}

intptr_t DxDrawGroup::OnMessage(uint32_t message, intptr_t a, intptr_t b) {
  switch (message) {
    case VM_COLLECTDIRTY:
      WithOwnTransform([&] { ForEachChild([&](ssView* child) { child->OnMessage(message, a, b); }); });
      return 1;
    case VM_ENDFRAME:
      ForEachChild([&](ssView* child) { child->OnMessage(message, a, b); });
      return 1;
    case VM_INVALIDATE:
      // b is not forwarded; children get 0.
      ForEachChild([&](ssView* child) { child->OnMessage(message, a, 0); });
      return 1;
    case VM_ADDDIRTYRECT:
      // A group keeps no rectangle of its own; without a parent the rectangle is dropped.
      if (GetParent()) GetParent()->OnMessage(message, a, b);
      return 1;
    default:
      return DrawGroup::OnMessage(message, a, b);
  }
}

}  // namespace DxDraw
