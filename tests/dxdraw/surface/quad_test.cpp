/*
 * Tests EdgeLine and the DxSurface methods DrawQuad and DrawTriangle, which map source corners
 * onto destination corners. Destinations are first filled with a marker colour so that pixels
 * never drawn can be told apart. ExpectMapped32 then compares every destination pixel with the
 * source pixel that a per-test mapping names, or with the marker where nothing may be drawn. The
 * cases cover identity, mirroring, scaling, the triangle edge rule, transparency, clipping, the
 * origin, reads outside the source, parity with Blt's kernels, and calls that are refused.
 */
#include "dxdraw/surface/quad.h"

#include <gtest/gtest.h>

#include <functional>

#include "dxdraw/surface/surface_fixtures.h"

namespace {

using DxDraw::EdgeLine;
using DxDrawTest::MakePattern32;
using DxDrawTest::MakeSurface;
using DxDrawTest::MmxSwitch;
using DxDrawTest::Pixel16;
using DxDrawTest::Pixel32;
using DxDrawTest::SurfacePtr;

// These marker values are filled into blank destinations, and every pixel a draw must not reach is
// compared against them.
constexpr uint32_t kUntouched32 = 0xA5A5A5A5;
constexpr uint16_t kUntouched16 = 0x2525;

SurfacePtr MakeBlank32(int32_t width, int32_t height) {
  SurfacePtr surface = MakeSurface(32, width, height);
  // The colour and the last argument are chosen so that the filled pixels read back as exactly
  // kUntouched32.
  surface->FillRect(nullptr, kUntouched32 & 0xFFFFFF, 255 - 0xA5);
  // The fill itself would count as a change, so the modified rectangle is cleared so that later
  // checks see only the draw's area.
  surface->ClearModifiedRect();
  return surface;
}

// A 16-bit surface whose pixel (x, y) holds (y << 5) | x, opaque.
SurfacePtr MakePattern16(int32_t width, int32_t height) {
  SurfacePtr surface = MakeSurface(16, width, height);
  for (int32_t y = 0; y < height; ++y) {
    // Five bits hold x for widths up to 32, so every pixel is distinct. Bit 15 stays clear, which
    // keeps the pixel opaque.
    for (int32_t x = 0; x < width; ++x) DxDrawTest::SetPixel16(*surface, x, y, static_cast<uint16_t>((y << 5) | x));
  }
  return surface;
}

// Checks every pixel of a 32-bit destination: `expected` gives the source pixel drawn at (x, y), or
// false where nothing may be drawn.
void ExpectMapped32(const DxDraw::DxSurface& dest, const DxDraw::DxSurface& source,
                    const std::function<bool(int32_t x, int32_t y, int32_t* u, int32_t* v)>& expected) {
  for (int32_t y = 0; y < dest.GetRows(); ++y) {
    for (int32_t x = 0; x < dest.GetWidth(); ++x) {
      int32_t u = 0, v = 0;
      // The mapping fills u and v only where it returns true.
      const uint32_t want = expected(x, y, &u, &v) ? Pixel32(source, u, v) : kUntouched32;
      ASSERT_EQ(Pixel32(dest, x, y), want) << "at " << x << "," << y;
    }
  }
}

TEST(EdgeLine, SlopesFlagsAndRows) {
  EdgeLine edge;
  // From (2, 1) to (8, 4) the slope dy/dx is 3 / 6 = 0.5 and dx/dy is 2. XAtY(3) is 2 + 2 × (3 −
  // 1) = 6.
  edge.Set(2, 1, 8, 4);
  EXPECT_DOUBLE_EQ(edge.dydx, 0.5);
  EXPECT_DOUBLE_EQ(edge.dxdy, 2.0);
  EXPECT_EQ(edge.flags, 0u);
  EXPECT_EQ(edge.XAtY(1), 2);
  EXPECT_EQ(edge.XAtY(3), 6);

  // Equal x ends set kVertical, equal y ends set kHorizontal, and a single point sets both.
  edge.Set(5, 0, 5, 9);
  EXPECT_EQ(edge.flags, EdgeLine::kVertical);
  EXPECT_EQ(edge.XAtY(7), 5);
  edge.Set(0, 3, 9, 3);
  EXPECT_EQ(edge.flags, EdgeLine::kHorizontal);
  // A horizontal edge gives its start x.
  EXPECT_EQ(edge.XAtY(3), 0);
  edge.Set(4, 4, 4, 4);
  EXPECT_EQ(edge.flags, EdgeLine::kVertical | EdgeLine::kHorizontal);

  // XAtY(8) is 8 / 3 ≈ 2.67, truncated to 2, and XAtY(2) is 0.67, truncated to 0.
  edge.Set(0, 0, 3, 9);  // x = y / 3, truncated
  EXPECT_EQ(edge.XAtY(2), 0);
  EXPECT_EQ(edge.XAtY(8), 2);
  edge.Set(0, 0, -3, 9);  // truncated towards zero on the left too
  EXPECT_EQ(edge.XAtY(8), -2);
}

TEST(DrawQuad, AxisAlignedIdentityReproducesTheSourceOnBothDepths) {
  // There are four (x, y) pairs, running clockwise from the top left. Using the same array for
  // both ends gives an identity mapping.
  const int16_t corners[8] = {0, 0, 6, 0, 6, 5, 0, 5};
  SurfacePtr source = MakePattern32(6, 5);
  SurfacePtr dest = MakeBlank32(10, 8);
  ASSERT_EQ(dest->DrawQuad(corners, source.get(), corners, nullptr, nullptr), 1);
  ExpectMapped32(*dest, *source, [](int32_t x, int32_t y, int32_t* u, int32_t* v) {
    *u = x;
    *v = y;
    // Column 6 and row 5 would read past the 6 × 5 source, so they stay blank.
    return x < 6 && y < 5;
  });

  SurfacePtr source16 = MakePattern16(6, 5);
  SurfacePtr dest16 = MakeSurface(16, 10, 8);
  dest16->FillRect(nullptr, kUntouched16, 1);
  ASSERT_EQ(dest16->DrawQuad(corners, source16.get(), corners, nullptr, nullptr), 1);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 10; ++x) {
      const uint16_t want = x < 6 && y < 5 ? static_cast<uint16_t>((y << 5) | x) : kUntouched16;
      ASSERT_EQ(Pixel16(*dest16, x, y), want) << x << "," << y;
    }
  }
}

TEST(DrawQuad, SourceCornersMirrorAndScale) {
  SurfacePtr source = MakePattern32(8, 4);
  // Mirrored: the destination's left edge takes the source's right edge.
  const int16_t dest_corners[8] = {0, 0, 7, 0, 7, 4, 0, 4};
  // Source x runs from 7 down to 0 along the top edge, so destination x reads source column 7 − x.
  // Both ends are included.
  const int16_t mirrored[8] = {7, 0, 0, 0, 0, 4, 7, 4};
  SurfacePtr dest = MakeBlank32(8, 4);
  ASSERT_EQ(dest->DrawQuad(dest_corners, source.get(), mirrored, nullptr, nullptr), 1);
  ExpectMapped32(*dest, *source, [](int32_t x, int32_t y, int32_t* u, int32_t* v) {
    *u = 7 - x;
    *v = y;
    return true;
  });

  // Twice as large: both ends of each row are included, so the last column reaches the source's edge.
  const int16_t large[8] = {0, 0, 14, 0, 14, 8, 0, 8};
  const int16_t whole[8] = {0, 0, 7, 0, 7, 4, 0, 4};
  SurfacePtr scaled = MakeBlank32(16, 9);
  // Destination 0..14 spans source 0..7, so column x reads source x / 2 and x = 14 reaches column
  // 7. The bottom row at y = 8 is not drawn.
  ASSERT_EQ(scaled->DrawQuad(large, source.get(), whole, nullptr, nullptr), 1);
  ExpectMapped32(*scaled, *source, [](int32_t x, int32_t y, int32_t* u, int32_t* v) {
    *u = x / 2;
    *v = y / 2;
    return x <= 14 && y < 8;
  });
}

TEST(DrawTriangle, RowsFollowTheEdgeRule) {
  // Corners in any order: the rows run from the top corner down to, not including, the bottom one,
  // and each row from the left edge to the hypotenuse's truncated x, both included.
  SurfacePtr source = MakePattern32(16, 16);
  // The corners are (0, 9), (0, 0) and (9, 0). Rows 0 to 8 are drawn, and each row y runs from x =
  // 0 to the hypotenuse at x = 9 − y; row 3, for example, spans columns 0 to 6.
  const int16_t corners[6] = {0, 9, 0, 0, 9, 0};
  SurfacePtr dest = MakeBlank32(12, 12);
  ASSERT_EQ(dest->DrawTriangle(corners, source.get(), corners, nullptr, nullptr), 1);
  ExpectMapped32(*dest, *source, [](int32_t x, int32_t y, int32_t* u, int32_t* v) {
    *u = x;
    *v = y;
    return y < 9 && x <= 9 - y;
  });
  // The corners span 0..9, and one is added on the right and the bottom.
  EXPECT_EQ(dest->GetModifiedRect(), (win::RECT{0, 0, 10, 10})) << "corner bounds plus one";

  // All three corners on one row: nothing.
  SurfacePtr flat = MakeBlank32(12, 12);
  // All three corners have y = 4, so there are no rows to draw. The call still reports success.
  const int16_t row[6] = {1, 4, 9, 4, 5, 4};
  EXPECT_EQ(flat->DrawTriangle(row, source.get(), row, nullptr, nullptr), 1);
  ExpectMapped32(*flat, *source, [](int32_t, int32_t, int32_t*, int32_t*) { return false; });
}

TEST(DrawTriangle, TransparentSourcesAreSkippedWithRuleInversionToo) {
  SurfacePtr source = MakePattern16(8, 8);
  // Setting bit 15 makes the whole of row 2 transparent.
  for (int32_t x = 0; x < 8; ++x) DxDrawTest::SetPixel16(*source, x, 2, static_cast<uint16_t>(0x8000 | x));
  SurfacePtr dest = MakeSurface(16, 8, 8);
  dest->FillRect(nullptr, kUntouched16, 1);
  BLTPARAM param;
  param.dwFlags = BLTOP_COPY | BLT_TRANSPARENT | BLT_RULEINVERT;
  const int16_t corners[6] = {0, 0, 7, 0, 0, 7};
  ASSERT_EQ(dest->DrawTriangle(corners, source.get(), corners, nullptr, &param), 1);
  EXPECT_EQ(Pixel16(*dest, 1, 2), kUntouched16) << "transparent source row left alone";
  // The rows around the transparent row are still drawn from the source.
  EXPECT_EQ(Pixel16(*dest, 1, 1), (1 << 5) | 1);
  EXPECT_EQ(Pixel16(*dest, 1, 3), (3 << 5) | 1);
}

TEST(DrawQuad, ClipLimitsThePixelsAndTheModifiedRectangle) {
  SurfacePtr source = MakePattern32(20, 20);
  // The destination corners run from −5 to 15 and the source corners from 0 to 20, at the same
  // scale, so destination (x, y) reads source (x + 5, y + 5).
  const int16_t corners[8] = {-5, -5, 15, -5, 15, 15, -5, 15};
  const int16_t source_corners[8] = {0, 0, 20, 0, 20, 20, 0, 20};
  struct Case {
    const char* name;
    bool with_clip;
    win::RECT clip;
    win::RECT drawn;
  };
  // With no clip argument the surface bounds apply. A clip inside the surface limits the draw
  // exactly. A larger clip is cut back to the 8 × 8 surface.
  for (const Case& c : {Case{"own clip", false, {}, {0, 0, 8, 8}}, Case{"argument", true, {2, 3, 5, 7}, {2, 3, 5, 7}},
                        Case{"argument past the surface", true, {-50, -50, 50, 50}, {0, 0, 8, 8}}}) {
    SCOPED_TRACE(c.name);
    SurfacePtr dest = MakeBlank32(8, 8);
    ASSERT_EQ(dest->DrawQuad(corners, source.get(), source_corners, c.with_clip ? &c.clip : nullptr, nullptr), 1);
    ExpectMapped32(*dest, *source, [&](int32_t x, int32_t y, int32_t* u, int32_t* v) {
      *u = x + 5;
      *v = y + 5;
      return x >= c.drawn.left && x < c.drawn.right && y >= c.drawn.top && y < c.drawn.bottom;
    });
    // The modified rectangle follows the clipped area rather than the corners.
    EXPECT_EQ(dest->GetModifiedRect(), c.drawn);
  }
}

TEST(DrawQuad, OriginOffsetShiftsThePixelsAndTheModifiedRectangle) {
  SurfacePtr source = MakePattern32(4, 4);
  SurfacePtr dest = MakeBlank32(10, 10);
  // The origin moves everything by (3, 2). The modified rectangle is the corners' box 0..4 moved
  // by the origin, plus one on the right and the bottom: x from 3 to 8, y from 2 to 7.
  dest->SetOrigin(3, 2);
  const int16_t corners[8] = {0, 0, 4, 0, 4, 4, 0, 4};
  ASSERT_EQ(dest->DrawQuad(corners, source.get(), corners, nullptr, nullptr), 1);
  EXPECT_EQ(Pixel32(*dest, 3, 2), Pixel32(*source, 0, 0));
  EXPECT_EQ(Pixel32(*dest, 6, 5), Pixel32(*source, 3, 3));
  EXPECT_EQ(Pixel32(*dest, 0, 0), kUntouched32);
  EXPECT_EQ(dest->GetModifiedRect(), (win::RECT{3, 2, 8, 7}));
}

TEST(DrawQuad, SourcePointsOutsideTheSourceAreSkipped) {
  // Source corners far outside a small source: only the points inside it are read and drawn.
  SurfacePtr source = MakePattern32(4, 4);
  const int16_t corners[8] = {0, 0, 8, 0, 8, 8, 0, 8};
  // At a scale of 1, destination x reads source x − 4, so only destination 4..7 lands inside the 4
  // × 4 source.
  const int16_t source_corners[8] = {-4, -4, 4, -4, 4, 4, -4, 4};
  SurfacePtr dest = MakeBlank32(10, 10);
  ASSERT_EQ(dest->DrawQuad(corners, source.get(), source_corners, nullptr, nullptr), 1);
  ExpectMapped32(*dest, *source, [](int32_t x, int32_t y, int32_t* u, int32_t* v) {
    *u = x - 4;
    *v = y - 4;
    return x >= 4 && x < 8 && y >= 4 && y < 8;
  });

  // The int16_t extremes are used as crossed corners, and only the return value is checked.
  const int16_t extreme[8] = {32767, -32768, -32768, 32767, 32767, 32767, -32768, -32768};
  EXPECT_EQ(dest->DrawQuad(corners, source.get(), extreme, nullptr, nullptr), 1);
  EXPECT_EQ(dest->DrawTriangle(extreme, source.get(), corners, nullptr, nullptr), 1);
}

TEST(DrawQuad, EveryPixelGoesThroughTheKernelThatBltUses) {
  // The plain kernels are selected so that the quad path and Blt must match pixel for pixel.
  MmxSwitch plain(0);
  SurfacePtr rule = MakeSurface(32, 6, 6);
  for (int32_t y = 0; y < 6; ++y) {
    // The rule image is a grey ramp: x × 40 + y × 7, repeated in all four bytes.
    for (int32_t x = 0; x < 6; ++x) DxDrawTest::SetPixel32(*rule, x, y, uint32_t(x * 40 + y * 7) * 0x01010101u);
  }
  struct Case {
    uint32_t flags;
    int16_t level;
  };
  for (const Case& c : {Case{BLTOP_BLEND, 100}, Case{BLTOP_ADD | BLTALPHA_ADD, 200}, Case{BLTOP_SUB, 50},
                        Case{BLTOP_BRIGHTNESS | BLTALPHA_KEEP, 300}, Case{BLTOP_RULE, 260},
                        Case{BLTOP_XOR | BLTALPHA_SUB, 0}, Case{BLTOP_DESTBLEND, 128}}) {
    SCOPED_TRACE(c.flags);
    SurfacePtr source = MakePattern32(6, 6, 0x40);
    DxDrawTest::SetPixel32(*source, 2, 2, 0x80102030);  // half transparent
    SurfacePtr by_quad = MakePattern32(6, 6, 0x90);
    SurfacePtr by_blt = MakePattern32(6, 6, 0x90);
    BLTPARAM param;
    param.dwFlags = c.flags;
    param.nLevel = c.level;
    param.pRuleImage = rule.get();
    const int16_t corners[8] = {0, 0, 6, 0, 6, 6, 0, 6};
    ASSERT_EQ(by_quad->DrawQuad(corners, source.get(), corners, nullptr, &param), 1);
    ASSERT_EQ(by_blt->Blt(0, 0, source.get(), nullptr, nullptr, &param), 1);
    // With identity corners, each operation must leave the same pixels as a Blt at (0, 0).
    EXPECT_TRUE(DxDrawTest::SamePixels(*by_quad, *by_blt));
  }
}

TEST(DrawQuad, RefusalsDrawNothing) {
  SurfacePtr source = MakePattern32(4, 4);
  SurfacePtr source16 = MakePattern16(4, 4);
  SurfacePtr dest = MakeBlank32(4, 4);
  const int16_t corners[8] = {0, 0, 4, 0, 4, 4, 0, 4};
  BLTPARAM hard_rule;  // a 16-bit slot only
  hard_rule.dwFlags = BLTOP_RULEHARD;
  BLTPARAM rule_without_image;
  rule_without_image.dwFlags = BLTOP_RULE;
  // A BLTOP_RULE without pRuleImage, a source of another depth, a null source and surfaces without
  // pixels must all return 0 and draw nothing.
  EXPECT_EQ(dest->DrawQuad(corners, source.get(), corners, nullptr, &hard_rule), 0);
  EXPECT_EQ(dest->DrawQuad(corners, source.get(), corners, nullptr, &rule_without_image), 0);
  EXPECT_EQ(dest->DrawQuad(corners, source16.get(), corners, nullptr, nullptr), 0) << "another depth";
  EXPECT_EQ(dest->DrawTriangle(corners, nullptr, corners, nullptr, nullptr), 0);
  // A surface made without Create has no pixels, whether it is used as the destination or as the
  // source.
  SurfacePtr empty(DxDraw::NewSurface(32));
  EXPECT_EQ(empty->DrawQuad(corners, source.get(), corners, nullptr, nullptr), 0);
  EXPECT_EQ(dest->DrawQuad(corners, empty.get(), corners, nullptr, nullptr), 0);
  ExpectMapped32(*dest, *source, [](int32_t, int32_t, int32_t*, int32_t*) { return false; });
  // Since nothing was drawn, the modified rectangle stays all zero.
  EXPECT_EQ(dest->GetModifiedRect(), (win::RECT{}));
}

}  // namespace
