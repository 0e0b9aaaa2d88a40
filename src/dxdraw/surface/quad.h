// Texture mapping of triangles and quadrilaterals: every covered destination pixel is drawn by the
// blit kernel of the parameters, one pixel at a time, from the matching point of the source. The
// drawing operations themselves are the surfaces' DrawTriangle and DrawQuad.
#pragma once

#include <cstdint>

namespace DxDraw {

// One edge of a shape between two integer points, with both slopes.
struct EdgeLine {
  static constexpr uint32_t kVertical = 1;    // no dy/dx
  static constexpr uint32_t kHorizontal = 2;  // no dx/dy

  void Set(int32_t from_x, int32_t from_y, int32_t to_x, int32_t to_y);
  // The edge's x on row y, truncated; x0 when the edge has no dy/dx or it is 0.
  int32_t XAtY(int32_t y) const;

  double dydx = 0;
  double dxdy = 0;
  uint32_t flags = 0;
  int32_t x0 = 0;
  int32_t y0 = 0;
  int32_t x1 = 0;
  int32_t y1 = 0;
};

}  // namespace DxDraw
