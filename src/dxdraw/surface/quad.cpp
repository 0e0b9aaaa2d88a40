#include "dxdraw/surface/quad.h"

#include <algorithm>
#include <array>

#include "dxdraw/geometry/rect_util.h"
#include "dxdraw/surface/blt_checks.h"
#include "dxdraw/surface/surface.h"

namespace DxDraw {

void EdgeLine::Set(int32_t from_x, int32_t from_y, int32_t to_x, int32_t to_y) {
  x0 = from_x;
  y0 = from_y;
  x1 = to_x;
  y1 = to_y;
  flags = 0;
  dydx = 0;
  dxdy = 0;
  if (x1 == x0) {
    flags |= kVertical;
  } else {
    dydx = static_cast<double>(y1 - y0) / (x1 - x0);
  }
  if (y1 == y0) {
    flags |= kHorizontal;
  } else {
    dxdy = static_cast<double>(x1 - x0) / (y1 - y0);
  }
}

int32_t EdgeLine::XAtY(int32_t y) const {
  if (dydx == 0) return x0;
  return static_cast<int32_t>(x0 + (y - y0) * dxdy);
}

namespace {

struct Point {
  int32_t x;
  int32_t y;
};

// An edge of the destination shape with the matching edge of the source.
struct MappedEdge {
  MappedEdge(Point dest_from, Point dest_to, Point src_from, Point src_to) : from(src_from), to(src_to) {
    dest.Set(dest_from.x, dest_from.y, dest_to.x, dest_to.y);
  }
  // The source point of row y, interpolated linearly along the edge, in 16.16 fixed point.
  void SourceAt(int32_t y, int64_t* u, int64_t* v) const {
    // Multiplying before dividing keeps whole source positions exact.
    const auto along = [&](int32_t a, int32_t b) {
      if (dest.y1 == dest.y0) return static_cast<int64_t>(a) * 65536;
      const double offset = static_cast<double>(y - dest.y0) * (b - a) / (dest.y1 - dest.y0);
      return static_cast<int64_t>((a + offset) * 65536.0);
    };
    *u = along(from.x, to.x);
    *v = along(from.y, to.y);
  }
  EdgeLine dest;
  Point from;
  Point to;
};

// What every pixel of one shape needs: the kernel with its parameters and the three images.
class PixelMapper {
 public:
  PixelMapper(DxSurface& dest, const DxSurface& source, const DxImage* rule, BltKernel kernel, const BLTPARAM& param,
              const win::RECT& clip, int32_t origin_x, int32_t origin_y)
      : dest_(dest), source_(source), rule_(rule), kernel_(kernel), param_(param), clip_(clip),
        origin_x_(origin_x), origin_y_(origin_y) {}

  // Fills the rows from y_begin up to, not including, y_end between the two edges.
  void FillBand(const MappedEdge& a, const MappedEdge& b, int32_t y_begin, int32_t y_end) const {
    for (int32_t y = std::max(y_begin, clip_.top); y < std::min(y_end, clip_.bottom); ++y) {
      int64_t ua, va, ub, vb;
      a.SourceAt(y, &ua, &va);
      b.SourceAt(y, &ub, &vb);
      DrawSpan(y, a.dest.XAtY(y), ua, va, b.dest.XAtY(y), ub, vb);
    }
  }

 private:
  // Row y from xa to xb, both included, stepping the source point in fixed point.
  void DrawSpan(int32_t y, int32_t xa, int64_t ua, int64_t va, int32_t xb, int64_t ub, int64_t vb) const {
    const int64_t count = xb > xa ? int64_t{xb} - xa : int64_t{xa} - xb;
    const int32_t step = xb >= xa ? 1 : -1;
    const int64_t du = count ? (ub - ua) / count : 0;
    const int64_t dv = count ? (vb - va) / count : 0;
    for (int64_t i = 0; i <= count; ++i) {
      const int64_t x = xa + i * step;
      if (x < clip_.left || x >= clip_.right) continue;
      DrawPixel(static_cast<int32_t>(x), y, (ua + i * du) >> 16, (va + i * dv) >> 16);
    }
  }

  void DrawPixel(int32_t x, int32_t y, int64_t u, int64_t v) const {
    if (u < 0 || v < 0 || u >= source_.GetWidth() || v >= source_.GetRows()) return;
    const auto su = static_cast<int32_t>(u);
    const auto sv = static_cast<int32_t>(v);
    kernel_(dest_.GetPixelAddress(origin_x_ + x, origin_y_ + y), source_.GetPixelAddress(su, sv),
            rule_ ? rule_->GetPixelAddress(su, sv) : nullptr, 1, &param_, 0, 0, 0, 1);
  }

  DxSurface& dest_;
  const DxSurface& source_;
  const DxImage* rule_;
  BltKernel kernel_;
  const BLTPARAM& param_;
  win::RECT clip_;
  int32_t origin_x_;
  int32_t origin_y_;
};

std::array<Point, 4> ReadCorners(const int16_t* xy, size_t corners) {
  std::array<Point, 4> points{};
  for (size_t i = 0; i < corners; ++i) points[i] = {xy[2 * i], xy[2 * i + 1]};
  return points;
}

void MapTriangle(const PixelMapper& mapper, const std::array<Point, 4>& dest, const std::array<Point, 4>& src) {
  std::array<size_t, 3> order{0, 1, 2};
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return dest[a].y < dest[b].y; });
  const auto edge = [&](size_t from, size_t to) { return MappedEdge(dest[from], dest[to], src[from], src[to]); };
  const size_t top = order[0], middle = order[1], bottom = order[2];
  const MappedEdge long_edge = edge(top, bottom);
  mapper.FillBand(edge(top, middle), long_edge, dest[top].y, dest[middle].y);
  mapper.FillBand(edge(middle, bottom), long_edge, dest[middle].y, dest[bottom].y);
}

// Two chains run from the top corner, one forwards and one backwards through the corners; the band
// between their current edges is filled down to the higher of the two edge ends, and that edge's
// chain moves on, until both chains reach the same corner.
void MapQuad(const PixelMapper& mapper, const std::array<Point, 4>& dest, const std::array<Point, 4>& src) {
  size_t top = 0;
  for (size_t i = 1; i < 4; ++i) {
    if (dest[i].y < dest[top].y) top = i;
  }
  const auto edge = [&](size_t from, size_t to) { return MappedEdge(dest[from], dest[to], src[from], src[to]); };
  size_t forward = top, forward_next = (top + 1) % 4;
  size_t backward = top, backward_next = (top + 3) % 4;
  int32_t y = dest[top].y;
  for (;;) {
    const int32_t y_end = std::min(dest[forward_next].y, dest[backward_next].y);
    mapper.FillBand(edge(forward, forward_next), edge(backward, backward_next), y, y_end);
    y = std::max(y, y_end);
    if (forward_next == backward_next) break;
    if (dest[forward_next].y <= dest[backward_next].y) {
      forward = forward_next;
      forward_next = (forward + 1) % 4;
    } else {
      backward = backward_next;
      backward_next = (backward + 3) % 4;
    }
  }
}

}  // namespace

int32_t DxSurface::DrawTriangle(const int16_t dest[6], DxSurface* source, const int16_t src[6], const win::RECT* clip,
                                const BLTPARAM* param) {
  return MapShape(dest, source, src, 3, clip, param);
}

int32_t DxSurface::DrawQuad(const int16_t dest[8], DxSurface* source, const int16_t src[8], const win::RECT* clip,
                            const BLTPARAM* param) {
  return MapShape(dest, source, src, 4, clip, param);
}

int32_t DxSurface::MapShape(const int16_t* dest, DxSurface* source, const int16_t* src, size_t corners,
                            const win::RECT* clip, const BLTPARAM* param) {
  const int32_t depth = GetBitCount();
  if (!GetBits() || !dest || !src || !source || !source->GetBits() || source->GetBitCount() != depth) return 0;

  BLTPARAM local = param ? *param : BLTPARAM{};
  local.dwRuleXor = (local.dwFlags & BLT_RULEINVERT) ? ~uint64_t{0} : 0;
  local.dwFlags &= ~BLT_RULEINVERT;
  if (depth == 16) {
    local.dwColor |= 0x8000;
  } else {
    // As in Blt: the colour mask is all ones unless the colour key asks for it, since the rule
    // kernel always applies it.
    local.dwColor = (local.dwFlags & BLT_COLORKEY) ? (local.dwColor | 0xFF000000u) : 0xFFFFFFFFu;
  }
  local.nLevel = ClampBltLevel(local, depth);
  const BltKernel kernel = FindBltKernel(depth == 16 ? g_BltTable16 : g_BltTable32, local.dwFlags);
  const DxImage* rule = nullptr;
  if (!kernel || !FindRuleImage(local, *source, depth, &rule)) return 0;

  const std::array<Point, 4> dest_points = ReadCorners(dest, corners);
  const std::array<Point, 4> src_points = ReadCorners(src, corners);
  const win::RECT area = CutToSurface(GetBoundsRect(), clip);
  const PixelMapper mapper(*this, *source, rule, kernel, local, area, origin_x_, origin_y_);
  if (corners == 3) {
    MapTriangle(mapper, dest_points, src_points);
  } else {
    MapQuad(mapper, dest_points, src_points);
  }

  win::RECT bounds{dest_points[0].x, dest_points[0].y, dest_points[0].x + 1, dest_points[0].y + 1};
  for (size_t i = 1; i < corners; ++i) {
    bounds = UnionRects(bounds, {dest_points[i].x, dest_points[i].y, dest_points[i].x + 1, dest_points[i].y + 1});
  }
  const win::RECT drawn = IntersectRects(bounds, clip ? *clip : GetClipRect());
  if (!IsRectEmpty(drawn)) {
    const win::RECT shifted = OffsetRect(drawn, origin_x_, origin_y_);
    UpdateModifiedRect(&shifted);
  }
  return 1;
}

}  // namespace DxDraw
