// The rectangles of the screen that changed since the last presented frame.
#pragma once

#include <cstdint>

#include "platform/system/win_types.h"

namespace DxDraw {

struct DirtyRectList {
  static constexpr int32_t kCapacity = 500;

  int32_t count = 0;
  win::RECT rects[kCapacity] = {};
  // 0: everything is merged into the first rectangle; any other value: separate rectangles.
  int32_t mode = 0;

  // Empties the list for the next frame in the given mode.
  void Reset(int32_t new_mode);
};

// Adds a rectangle; returns the count. Empty rectangles are ignored. In mode 0 the first rectangle
// grows to the union. In list mode a rectangle held by an earlier entry adds nothing, entries that
// the new one holds are emptied (and skipped when presenting), and a full list collapses into its
// bounding rectangle so that nothing is lost.
int32_t AddDirtyRect(DirtyRectList* list, const win::RECT& rect);

}  // namespace DxDraw
