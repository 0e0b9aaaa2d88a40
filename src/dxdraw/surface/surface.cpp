/*
 * Implements the surface operations: a blit is planned by cutting the source rectangle to the
 * source and the destination to the clip and to the pixels, then runs through a kernel picked from
 * a flag-indexed table, a faster one when g_bUseMmx is set. Each operation that writes pixels
 * grows the modified rectangle by what it wrote, which sprites read for dirty tracking. 32-bit
 * blits read 16-bit sources through a converted copy, and StretchBlt copies the cut source,
 * resamples it in width and then height, and blits the result. InitSurfaceLibrary runs before any
 * drawing.
 */
#include "dxdraw/surface/surface.h"

#include <algorithm>
#include <cstring>

#include "dxdraw/geometry/rect_util.h"
#include "dxdraw/raster/lookup_tables.h"
#include "dxdraw/raster/rect_kernels.h"
#include "dxdraw/surface/blt_checks.h"
#include "lib/counted_ptr.h"

namespace DxDraw {
namespace {

// Positions further out than this cannot reach any surface; clamping them keeps the rectangle
// arithmetic free of overflow.
constexpr int32_t kPositionLimit = 1 << 28;

int32_t ClampPosition(int32_t v) { return std::clamp(v, -kPositionLimit, kPositionLimit); }

win::RECT ClampRect(const win::RECT& r) {
  return {ClampPosition(r.left), ClampPosition(r.top), ClampPosition(r.right), ClampPosition(r.bottom)};
}

int32_t Width(const win::RECT& r) { return r.right - r.left; }
int32_t Height(const win::RECT& r) { return r.bottom - r.top; }

// Where a blit reads and writes, once the rectangles have been cut.
struct BltPlan {
  win::RECT dest;  // in this surface's (unshifted) coordinates
  int32_t src_x;   // the source pixel under dest's top-left corner
  int32_t src_y;
};

// What cutting a blit's rectangles left.
enum class BltPlanResult {
  kFailed,   // the blit fails (Blt returns 0)
  kNothing,  // nothing is left to draw; the blit succeeds (Blt returns 1)
  kDraw,     // the plan is filled in
};

// Cuts a blit's rectangles: the source rectangle to the source (moving the destination alike), the
// destination to the clip and to this surface.
BltPlanResult PlanBlt(int32_t x, int32_t y, const DxSurface& source, const win::RECT* source_rect,
                      const win::RECT& clip_cut, BltPlan* plan) {
  // A null source rectangle means the whole source; an empty one, or one that misses the source's
  // clip entirely, fails the blit rather than drawing nothing.
  const win::RECT wanted = ClampRect(source_rect ? *source_rect : source.GetBoundsRect());
  if (IsRectEmpty(wanted) || IsRectEmpty(IntersectRects(wanted, source.GetClipRect()))) return BltPlanResult::kFailed;
  // Only the bounds cut the source; the source's clip is merely tested.
  const win::RECT cut = IntersectRects(wanted, source.GetBoundsRect());
  if (IsRectEmpty(cut)) return BltPlanResult::kFailed;
  // The destination moves by what was cut at the left and top: wanted (-4, 0, 10, 10) drawn at x =
  // 20 is cut to (0, 0, 10, 10) and lands at x = 24.
  x = ClampPosition(x) + (cut.left - wanted.left);
  y = ClampPosition(y) + (cut.top - wanted.top);
  plan->dest = IntersectRects({x, y, x + Width(cut), y + Height(cut)}, clip_cut);
  // A destination emptied by the clip still counts as success.
  if (IsRectEmpty(plan->dest)) return BltPlanResult::kNothing;
  // The source corner follows the clip: if it moves dest.left from 24 to 30, src_x goes from
  // cut.left 0 to 6.
  plan->src_x = cut.left + plan->dest.left - x;
  plan->src_y = cut.top + plan->dest.top - y;
  return BltPlanResult::kDraw;
}

// The rule pointer and pitch of a rule slot at the plan's source corner; false when the rule image
// cannot serve the source (see FindRuleImage).
bool FindRule(const BLTPARAM& param, const DxImage& source, int32_t depth, const BltPlan& plan, const void** rule,
              int32_t* rule_pitch) {
  *rule = nullptr;
  *rule_pitch = 0;
  const DxImage* image = nullptr;
  // A rule image that cannot serve fails the blit; no rule image leaves the pointer null and the
  // pitch 0 and still succeeds.
  if (!FindRuleImage(param, source, depth, &image)) return false;
  if (image) {
    *rule = image->GetPixelAddress(plan.src_x, plan.src_y);
    *rule_pitch = image->GetPitch();
  }
  return true;
}

// 16-bit pixels to 32 bits as the DIB copy does it: each 5-bit channel c becomes (c << 3) | (c & 7),
// and a transparent pixel (bit 15) gets the alpha byte 0xFF.
uint32_t Expand16To32(uint16_t pixel) {
  // Pixel 0x801F gives b = 31, so (31 << 3) | 7 = 255, r = g = 0, and bit 15 sets alpha 0xFF:
  // 0xFF0000FF.
  const uint32_t r = (pixel >> 10) & 0x1F;
  const uint32_t g = (pixel >> 5) & 0x1F;
  const uint32_t b = pixel & 0x1F;
  const uint32_t alpha = (pixel & 0x8000) ? 0xFF : 0;
  return (alpha << 24) | (((r << 3) | (r & 7)) << 16) | (((g << 3) | (g & 7)) << 8) | ((b << 3) | (b & 7));
}

// A 32-bit copy of a rectangle of a 16-bit surface (inside it), or null.
DxSurface* ConvertRectTo32(const DxSurface& source, const win::RECT& rect) {
  counted_ptr<DxSurface> copy(NewSurface(32));
  if (!copy->Create(Width(rect), Height(rect))) return nullptr;
  // Pixel (x, y) of the copy comes from (rect.left + x, rect.top + y); rows are read without
  // bounds checks, so the rectangle must lie inside the source.
  for (int32_t y = 0; y < Height(rect); ++y) {
    const auto* from = reinterpret_cast<const uint16_t*>(source.GetPixelAddress(rect.left, rect.top + y));
    auto* to = reinterpret_cast<uint32_t*>(copy->GetPixelAddress(0, y));
    for (int32_t x = 0; x < Width(rect); ++x) to[x] = Expand16To32(from[x]);
  }
  // On a failed Create the counted pointer drops the new surface; on success the caller gets its
  // one reference.
  return copy.release();
}

// Runs a 32-bit operation over a rectangle: with the faster kernels the even part of the width goes
// to `even` and an odd last column to `plain`, else `plain` takes the whole width.
template <typename Even, typename Plain>
void SplitEvenWidth(uint8_t* dest, int32_t width, Even even, Plain plain) {
  if (!g_bUseMmx) {
    plain(dest, width);
    return;
  }
  // With width 7, columns 0-5 go to `even` and column 6, at byte offset 24, to `plain`.
  const int32_t even_width = width & ~1;
  if (even_width > 0) even(dest, even_width);
  if (width & 1) plain(dest + even_width * 4, 1);
}

}  // namespace

// ---- DxSurface ----

DxSurface::DxSurface(int32_t bit_count) : DxImage(bit_count) {}

int32_t DxSurface::Create(int32_t width, int32_t height) {
  const int32_t created = DxImage::Create(width, height);
  if (!created && GetBits()) return 0;  // refused while lent: the pixels, clip and changes stay
  clip_ = GetBoundsRect();              // empty without pixels
  modified_ = {};
  return created;
}

DxSurface* DxSurface::Duplicate(int32_t mode, const win::RECT* rect) {
  switch (mode) {
    case DUPLICATE_SHARE:
      // Sharing adds a reference for the caller and returns this same surface.
      AddRef();
      return this;
    case DUPLICATE_BLANK:
    case DUPLICATE_COPY: {
      // A blank copy always takes the whole surface; the rectangle matters only for a copy.
      const win::RECT area = mode == DUPLICATE_COPY && rect ? *rect : GetBoundsRect();
      counted_ptr<DxSurface> copy(NewSurface(GetBitCount()));
      if (!copy) return nullptr;
      const int32_t height = mode == DUPLICATE_BLANK ? GetHeight() : Height(area);
      // An empty area or a failed Create returns null, and the counted pointer drops the new
      // surface.
      if (IsRectEmpty(area) || !copy->Create(Width(area), height)) return nullptr;
      if (mode == DUPLICATE_COPY) copy->Blt(0, 0, this, &area, nullptr, nullptr);
      return copy.release();
    }
    default:
      return nullptr;
  }
}

int32_t DxSurface::BltSprite(int32_t x, int32_t y, DxSurface* source, const SPRITEINFO* info, const win::RECT* clip,
                             const BLTPARAM* param) {
  if (!info) return 0;
  // Positions are clamped before the anchor is subtracted: x = 100 with anchor 8 draws at 92.
  return Blt(ClampPosition(x) - info->anchor_x, ClampPosition(y) - info->anchor_y, source, &info->rect, clip, param);
}

int32_t DxSurface::StretchBlt(const win::RECT*, DxSurface*, const win::RECT*) { return 0; }

int32_t DxSurface::Fill(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour, int32_t opacity) {
  x = ClampPosition(x);
  y = ClampPosition(y);
  // The size is clamped to 0..2^28, so a negative size gives an empty rectangle, which FillRect
  // treats as nothing to draw and still returns 1 when there are pixels.
  const win::RECT rect{x, y, x + std::clamp(width, 0, kPositionLimit), y + std::clamp(height, 0, kPositionLimit)};
  return FillRect(&rect, colour, opacity);
}

void DxSurface::UpdateModifiedRect(const win::RECT* rect) {
  if (!rect) {
    // A null rectangle marks the whole surface regardless of the clip.
    modified_ = GetBoundsRect();
    return;
  }
  // The union is cut to the clip, and an empty result is stored as the zero rectangle.
  const win::RECT grown = IntersectRects(UnionRects(modified_, *rect), clip_);
  modified_ = IsRectEmpty(grown) ? win::RECT{} : grown;
}

win::RECT DxSurface::CutToSurface(const win::RECT& rect, const win::RECT* clip) const {
  // With origin (10, 0) on a 100-wide surface, x from -10 to 90 is addressable, and a pixel at x
  // is written at x + 10.
  const win::RECT addressable = OffsetRect(GetBoundsRect(), -origin_x_, -origin_y_);
  return IntersectRects(IntersectRects(rect, clip ? *clip : clip_), addressable);
}

// ---- DxSurface16 ----

int32_t DxSurface16::Blt(int32_t x, int32_t y, DxSurface* source, const win::RECT* source_rect, const win::RECT* clip,
                         const BLTPARAM* param) {
  // A 16-bit surface blits only from 16-bit sources.
  if (!GetBits() || !source || source->GetBitCount() != 16) return 0;
  BltPlan plan;
  const BltPlanResult planned = PlanBlt(x, y, *source, source_rect, CutToSurface(GetBoundsRect(), clip), &plan);
  if (planned != BltPlanResult::kDraw) return planned == BltPlanResult::kNothing ? 1 : 0;

  BLTPARAM local = param ? *param : BLTPARAM{};
  // Rule inversion becomes an all-ones XOR mask for the kernel and is removed from the flags that
  // select the kernel.
  local.dwRuleXor = (local.dwFlags & BLT_RULEINVERT) ? ~uint64_t{0} : 0;
  local.dwFlags &= ~BLT_RULEINVERT;
  // Bit 15, the transparent bit of 16-bit pixels, is forced on in the colour.
  local.dwColor |= 0x8000;
  local.nLevel = ClampBltLevel(local, 16);

  const void* rule;
  int32_t rule_pitch;
  if (!FindRule(local, *source, 16, plan, &rule, &rule_pitch)) return 0;
  // The table follows g_bUseMmx; a flag combination without a kernel fails the blit.
  const BltKernel kernel = FindBltKernel(g_bUseMmx ? g_BltTable16Mmx : g_BltTable16, local.dwFlags);
  if (!kernel) return 0;
  kernel(GetPixelAddress(origin_x_ + plan.dest.left, origin_y_ + plan.dest.top),
         source->GetPixelAddress(plan.src_x, plan.src_y), rule, Width(plan.dest), &local, GetPitch(),
         source->GetPitch(), rule_pitch, Height(plan.dest));
  EndMmxState();
  // The modified rectangle is grown in unshifted coordinates, without the origin.
  UpdateModifiedRect(&plan.dest);
  return 1;
}

int32_t DxSurface16::FillRect(const win::RECT* rect, uint32_t colour, int32_t opacity) {
  // Opacity 0 stores the colour with bit 15 set, any other opacity with it clear: 0x7C00 at
  // opacity 0 becomes 0xFC00.
  const auto value = static_cast<uint16_t>(opacity ? (colour & 0x7FFF) : (colour | 0x8000));
  return ForArea(rect, [&](const win::RECT& area) {
    (g_bUseMmx ? Fill16Mmx : Fill16)(GetPixelAddress(area.left, area.top), Width(area), GetPitch(), value,
                                     Height(area));
  });
}

int32_t DxSurface16::SetOpacity(const win::RECT* rect, int32_t opacity) {
  // Opacity acts as a switch: 0 sets the transparent bit, any other value clears it.
  auto* kernel = opacity == 0 ? (g_bUseMmx ? SetTransparent16Mmx : SetTransparent16)
                              : (g_bUseMmx ? ClearTransparent16Mmx : ClearTransparent16);
  return ForArea(rect, [&](const win::RECT& area) {
    kernel(GetPixelAddress(area.left, area.top), Width(area), GetPitch(), Height(area));
  });
}

// ---- DxSurface32 ----

int32_t DxSurface32::Blt(int32_t x, int32_t y, DxSurface* source, const win::RECT* source_rect, const win::RECT* clip,
                         const BLTPARAM* param) {
  if (!GetBits() || !source || (source->GetBitCount() != 16 && source->GetBitCount() != 32)) return 0;
  BltPlan plan;
  const BltPlanResult planned = PlanBlt(x, y, *source, source_rect, CutToSurface(GetBoundsRect(), clip), &plan);
  if (planned != BltPlanResult::kDraw) return planned == BltPlanResult::kNothing ? 1 : 0;

  BLTPARAM local = param ? *param : BLTPARAM{};
  local.dwFlags &= ~BLT_RULEINVERT;
  // Without colour keying the key is all ones; with it, the key's alpha byte is forced to 0xFF.
  local.dwColor = (local.dwFlags & BLT_COLORKEY) ? (local.dwColor | 0xFF000000u) : 0xFFFFFFFFu;
  local.nLevel = ClampBltLevel(local, 32);
  // Unless BLT_NOSHORTCUT is set, a blend at level 0 returns 1 without drawing or marking anything
  // modified, and at level 256 the operation byte is cleared.
  if ((local.dwFlags & 0xFF) == BLTOP_BLEND && !(local.dwFlags & BLT_NOSHORTCUT)) {
    if (local.nLevel == 0) return 1;
    if (local.nLevel == 256) local.dwFlags &= ~uint32_t{0xFF};  // a full-level blend is a copy
  }

  const void* rule;
  int32_t rule_pitch;
  if (!FindRule(local, *source, 32, plan, &rule, &rule_pitch)) return 0;
  const BltKernel plain = FindBltKernel(g_BltTable32, local.dwFlags);
  const BltKernel fast = g_bUseMmx ? FindBltKernel(g_BltTable32Mmx, local.dwFlags) : nullptr;
  // Either kernel may be missing; the blit fails only when both are.
  if (!plain && !fast) return 0;

  const int32_t width = Width(plan.dest);
  const int32_t height = Height(plan.dest);
  // A 16-bit source is read through a 32-bit copy of the part that is drawn.
  counted_ptr<DxSurface> converted;
  const uint8_t* src = nullptr;
  int32_t src_pitch = 0;
  if (source->GetBitCount() == 16) {
    // Only the drawn part is converted, so the copy is read from (0, 0) rather than from the
    // plan's source corner.
    converted.reset(ConvertRectTo32(*source, {plan.src_x, plan.src_y, plan.src_x + width, plan.src_y + height}));
    if (!converted) return 0;
    src = converted->GetPixelAddress(0, 0);
    src_pitch = converted->GetPitch();
  } else {
    src = source->GetPixelAddress(plan.src_x, plan.src_y);
    src_pitch = source->GetPitch();
  }
  uint8_t* dest = GetPixelAddress(origin_x_ + plan.dest.left, origin_y_ + plan.dest.top);
  const auto* rule_bytes = static_cast<const uint8_t*>(rule);
  const auto run = [&](BltKernel kernel, int32_t column, int32_t columns) {
    kernel(dest + column * 4, src + column * 4, rule_bytes ? rule_bytes + column * 4 : nullptr, columns, &local,
           GetPitch(), src_pitch, rule_pitch, height);
  };
  // The fast kernel takes the even part of the width and the plain kernel an odd last column.
  if (fast) {
    const int32_t even_width = width & ~1;
    if (even_width > 0) run(fast, 0, even_width);
    if ((width & 1) && plain) run(plain, even_width, 1);
  } else {
    run(plain, 0, width);
  }
  converted.reset();
  UpdateModifiedRect(&plan.dest);
  return 1;
}

int32_t DxSurface32::FillRect(const win::RECT* rect, uint32_t colour, int32_t opacity) {
  // Alpha holds 255 minus the opacity: colour 0x123456 at opacity 255 is stored as 0x00123456, at
  // opacity 0 as 0xFF123456.
  const uint32_t value = ((255u - static_cast<uint8_t>(opacity)) << 24) | (colour & 0xFFFFFF);
  return ForArea(rect, [&](const win::RECT& area) {
    const int32_t pitch = GetPitch();
    const int32_t height = Height(area);
    SplitEvenWidth(
        GetPixelAddress(area.left, area.top), Width(area),
        [&](uint8_t* dest, int32_t width) { Fill32Mmx(dest, width, pitch, value, height); },
        [&](uint8_t* dest, int32_t width) { Fill32(dest, width, pitch, value, height); });
  });
}

int32_t DxSurface32::SetOpacity(const win::RECT* rect, int32_t opacity) {
  return ForArea(rect, [&](const win::RECT& area) {
    // The value passed is 255 minus the opacity, so opacity 128 passes 127.
    OrAlpha32(GetPixelAddress(area.left, area.top), Width(area), GetPitch(), Height(area),
              static_cast<uint8_t>(255 - static_cast<uint8_t>(opacity)));
  });
}

int32_t DxSurface32::StretchBlt(const win::RECT* dest_rect, DxSurface* source, const win::RECT* source_rect) {
  if (!dest_rect || !source || !GetBits()) return 0;
  const win::RECT wanted = source_rect ? *source_rect : source->GetBoundsRect();
  const win::RECT cut = IntersectRects(wanted, source->GetBoundsRect());
  // An empty destination, wanted or cut rectangle fails with 0, unlike Blt.
  if (IsRectEmpty(*dest_rect) || IsRectEmpty(wanted) || IsRectEmpty(cut)) return 0;
  // The destination shrinks in proportion to what was cut from the source.
  const auto scale = [](int32_t origin, int64_t offset, int64_t dest_size, int64_t src_size) {
    // Offsets are scaled in 64 bits: wanted (-10, 0, 90, 100) cut to (0, 0, 90, 100) onto a
    // destination 200 wide from left 0 gives left 10 * 200 / 100 = 20 and right 100 * 200 / 100 =
    // 200.
    return static_cast<int32_t>(origin + offset * dest_size / src_size);
  };
  const win::RECT dest{
      scale(dest_rect->left, cut.left - wanted.left, Width(*dest_rect), Width(wanted)),
      scale(dest_rect->top, cut.top - wanted.top, Height(*dest_rect), Height(wanted)),
      scale(dest_rect->left, cut.right - wanted.left, Width(*dest_rect), Width(wanted)),
      scale(dest_rect->top, cut.bottom - wanted.top, Height(*dest_rect), Height(wanted))};
  if (IsRectEmpty(dest)) return 0;

  counted_ptr<DxSurface> piece(NewSurface(32));
  // The cut part is first copied into a 32-bit piece, which also converts a 16-bit source.
  if (!piece->Create(Width(cut), Height(cut)) || !piece->Blt(0, 0, source, &cut, nullptr, nullptr)) return 0;
  // Each pass resamples only when the size differs, otherwise it takes another reference to the
  // same surface; the previous surface is released once the next one exists.
  counted_ptr<DxSurface> wide(Width(dest) != Width(cut)
                                  ? ScaleSurfaceWidth(Width(dest), piece.get(), piece->GetBoundsRect())
                                  : piece->Duplicate(DUPLICATE_SHARE, nullptr));
  piece.reset();
  if (!wide) return 0;
  counted_ptr<DxSurface> scaled(Height(dest) != Height(cut) ? ScaleSurfaceHeight(Height(dest), wide.get())
                                                            : wide->Duplicate(DUPLICATE_SHARE, nullptr));
  wide.reset();
  if (!scaled) return 0;
  // The result goes through a plain blit inside this surface's clip.
  return Blt(dest.left, dest.top, scaled.get(), nullptr, nullptr, nullptr);
}

// ---- resampling ----

namespace {

// One line of pixels resampled from `count` to `new_count` entries: the byte-wise mean of the
// covered pixels when shrinking, the nearest pixel when growing.
void ResampleLine(const uint8_t* from, int32_t from_step, int32_t count, uint8_t* to, int32_t to_step,
                  int32_t new_count) {
  for (int32_t i = 0; i < new_count; ++i) {
    // Entry i covers source entries from i * count / new_count up to (i + 1) * count / new_count:
    // shrinking 5 to 2 averages entries 0-1 and 2-4, while growing 2 to 5 picks entries 0, 0, 0,
    // 1, 1.
    const int32_t first = static_cast<int32_t>(static_cast<int64_t>(i) * count / new_count);
    uint8_t* out = to + static_cast<ptrdiff_t>(i) * to_step;
    if (new_count > count) {
      std::memcpy(out, from + static_cast<ptrdiff_t>(first) * from_step, 4);
      continue;
    }
    const int32_t end = static_cast<int32_t>(static_cast<int64_t>(i + 1) * count / new_count);
    for (int byte = 0; byte < 4; ++byte) {
      uint32_t sum = 0;
      for (int32_t j = first; j < end; ++j) sum += from[static_cast<ptrdiff_t>(j) * from_step + byte];
      // Outside growth count is at least new_count, so each entry covers at least one source entry
      // and the divisor is never 0.
      out[byte] = static_cast<uint8_t>(sum / static_cast<uint32_t>(end - first));
    }
  }
}

DxSurface* New32(int32_t width, int32_t height) {
  counted_ptr<DxSurface> surface(NewSurface(32));
  if (!surface->Create(width, height)) return nullptr;
  return surface.release();
}

}  // namespace

DxSurface* ScaleSurfaceWidth(int32_t new_width, DxSurface* source, const win::RECT& rect) {
  // The rectangle is cut to the source first; a source that is not 32-bit, a width of 0 or less,
  // or an empty area gives null.
  const win::RECT area = IntersectRects(rect, source->GetBoundsRect());
  if (source->GetBitCount() != 32 || new_width <= 0 || IsRectEmpty(area)) return nullptr;
  DxSurface* scaled = New32(new_width, Height(area));
  if (!scaled) return nullptr;
  for (int32_t y = 0; y < Height(area); ++y) {
    ResampleLine(source->GetPixelAddress(area.left, area.top + y), 4, Width(area), scaled->GetPixelAddress(0, y), 4,
                 new_width);
  }
  return scaled;
}

DxSurface* ScaleSurfaceHeight(int32_t new_height, DxSurface* source) {
  if (source->GetBitCount() != 32 || new_height <= 0 || source->GetRows() <= 0) return nullptr;
  DxSurface* scaled = New32(source->GetWidth(), new_height);
  if (!scaled) return nullptr;
  // Each column is resampled by stepping through rows by the pitch of each surface.
  for (int32_t x = 0; x < source->GetWidth(); ++x) {
    ResampleLine(source->GetPixelAddress(x, 0), source->GetPitch(), source->GetRows(), scaled->GetPixelAddress(x, 0),
                 scaled->GetPitch(), new_height);
  }
  return scaled;
}

// ---- library ----

DxSurface* NewSurface(int32_t bit_count) {
  switch (bit_count) {
    case 16: return new DxSurface16();
    case 32: return new DxSurface32();
    default: return nullptr;
  }
}

void InitSurfaceLibrary() {
  DetectPixelMode();
  BuildBlendTables16();
}

}  // namespace DxDraw
