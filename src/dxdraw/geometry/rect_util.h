// Rectangle helpers shared by the surfaces, the dirty-rectangle list and the display views.
// A rectangle is empty when left >= right or top >= bottom.
#pragma once

#include <algorithm>

#include "platform/system/win_types.h"

namespace DxDraw {

inline bool IsRectEmpty(const win::RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

inline bool RectContains(const win::RECT& outer, const win::RECT& inner) {
  return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
         outer.bottom >= inner.bottom;
}

// The common part of two rectangles; empty (possibly inverted) when they do not meet.
inline win::RECT IntersectRects(const win::RECT& a, const win::RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

// The bounding rectangle of two rectangles; an empty one takes no part.
inline win::RECT UnionRects(const win::RECT& a, const win::RECT& b) {
  if (IsRectEmpty(a)) return IsRectEmpty(b) ? win::RECT{} : b;
  if (IsRectEmpty(b)) return a;
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

inline win::RECT OffsetRect(const win::RECT& r, int32_t dx, int32_t dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace DxDraw
