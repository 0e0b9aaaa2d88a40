/*
 * Remembers which rectangle the cursor was over, so that repeated calls report a change only when
 * the hovered index moves.
 */
#include "dxdraw/view/hover_tracker.h"

#include "dxdraw/view/draw_view.h"
#include "lib/misc_util.h"

void HoverTracker::Reset() {
  // -2 matches no index, so the first hit after Reset always counts as new.
  hit = -2;
  last_hit = -2;
  previous = -1;
  current = -1;
  changed = 0;
  last_x = -1;
  last_y = -1;
}

int32_t HoverTracker::Update(const win::RECT* rects, int32_t count, int32_t x, int32_t y, DrawView* view) {
  if (view) {
    win::POINT point{x, y};
    view->ScreenToLocal(&point, 1);
    x = point.x;
    y = point.y;
  }
  changed = 0;
  hit = FindRectAtPoint(rects, count, x, y);
  if (hit != -1) {
    if (hit == last_hit && x == last_x && y == last_y) return current;
    previous = current;
    current = hit;
    changed = previous != hit ? 1 : 0;
    last_hit = hit;
    last_x = x;
    last_y = y;
    return hit;
  }
  // A miss clears current only once; later misses leave changed at 0.
  if (last_hit != -1) {
    previous = current;
    last_hit = -1;
    current = -1;
    changed = 1;
  }
  last_x = x;
  last_y = y;
  return current;
}
