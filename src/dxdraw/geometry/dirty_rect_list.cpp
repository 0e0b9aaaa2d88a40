/*
 * Collects the changed screen areas of a frame in a fixed array of 500 rectangles. In mode 0 they
 * are merged into one; otherwise they are kept apart, with contained areas dropped. Reset starts
 * each frame, and AddDirtyRect grows the list.
 */
#include "dxdraw/geometry/dirty_rect_list.h"

#include "dxdraw/geometry/rect_util.h"

namespace DxDraw {

void DirtyRectList::Reset(int32_t new_mode) {
  mode = new_mode;
  count = 0;
  // Clearing the first slot lets mode 0 start its union from an empty rectangle.
  rects[0] = {};
}

namespace {

void CollapseToBounds(DirtyRectList* list) {
  win::RECT bounds{};
  // UnionRects skips empty entries, so slots emptied by a larger rectangle do not stretch the
  // bounds.
  for (int32_t i = 0; i < list->count; ++i) bounds = UnionRects(bounds, list->rects[i]);
  list->rects[0] = bounds;
  list->count = 1;
}

}  // namespace

int32_t AddDirtyRect(DirtyRectList* list, const win::RECT& rect) {
  if (IsRectEmpty(rect)) return list->count;
  if (list->mode == 0) {
    list->rects[0] = list->count > 0 ? UnionRects(list->rects[0], rect) : rect;
    list->count = 1;
    return list->count;
  }
  for (int32_t i = 0; i < list->count; ++i) {
    if (!IsRectEmpty(list->rects[i]) && RectContains(list->rects[i], rect)) return list->count;
  }
  for (int32_t i = 0; i < list->count; ++i) {
    // Emptied slots stay counted, so count only grows until the list collapses.
    if (RectContains(rect, list->rects[i])) list->rects[i] = {};
  }
  if (list->count == DirtyRectList::kCapacity) {
    CollapseToBounds(list);
    list->rects[0] = UnionRects(list->rects[0], rect);
    return list->count;
  }
  list->rects[list->count++] = rect;
  return list->count;
}

}  // namespace DxDraw
