// Which of a set of button rectangles is under the cursor, and whether that changed.
#pragma once

#include <cstdint>

#include "platform/system/win_types.h"

class DrawView;

class HoverTracker {
 public:
  HoverTracker() { Reset(); }

  void Reset();
  // The index of the rectangle under (x, y) (screen coordinates, turned into the view's local ones
  // when a view is given), or -1. Sets `changed` when the hovered index moved.
  int32_t Update(const win::RECT* rects, int32_t count, int32_t x, int32_t y, DrawView* view);

  int32_t hit;
  int32_t last_hit;
  int32_t previous;
  int32_t current;
  int32_t changed;
  int32_t last_x;
  int32_t last_y;
};
