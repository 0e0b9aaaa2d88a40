/*
 * Checks DxSurface drawing on 32- and 16-bit surfaces made by the fixture helpers: Blt and
 * BltSprite, Fill and FillRect, SetOpacity, Duplicate and StretchBlt. Most tests are tables of
 * cases; each case fills a fresh destination with a known value, runs one call and then checks the
 * call's result, the modified rectangle and every pixel. Cases that reach the raster kernels run
 * under both MmxSwitch settings, so the faster and the plain kernels must give the same pixels.
 * Platform::FailNext makes bitmap allocation fail to reach the paths of surfaces without pixels.
 */
#include "dxdraw/surface/surface.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "dxdraw/geometry/rect_util.h"
#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/surface_fixtures.h"
#include "platform/system/injected_failure.h"
#include "platform/window/bitmap.h"

namespace {

using namespace DxDrawTest;
using DxDraw::DxSurface;

// FillRect at opacity 255 stores a 32-bit pixel with a zero top byte, so a background filled with
// this value reads back unchanged.
constexpr uint32_t kBackground = 0x00ABCDEF;

TEST(SurfaceBlt, CopyCutsRectanglesAndMovesTheDestinationAlike) {
  struct Case {
    const char* name;
    int32_t x, y;
    std::optional<win::RECT> source_rect;
    std::optional<win::RECT> clip;
    int32_t result;
    win::RECT drawn;  // where the source lands (empty: nowhere)
  };
  // Cutting the source moves the destination with it: with source rectangle {-2, 0, 2, 4} at (0,
  // 0) the two missing columns are skipped and source column 0 lands at x = 2; at (-2, -1) source
  // pixel (2, 1) lands at (0, 0). A blt landing wholly outside still returns 1, while an empty,
  // inverted or outside source rectangle returns 0.
  const Case cases[] = {
      {"whole source", 2, 2, {}, {}, 1, {2, 2, 6, 6}},
      {"past the right and bottom", 6, 6, {}, {}, 1, {6, 6, 8, 8}},
      {"past the left and top", -2, -1, {}, {}, 1, {0, 0, 2, 3}},
      {"wholly outside", 20, 20, {}, {}, 1, {}},
      {"clip argument", 2, 2, {}, win::RECT{3, 3, 5, 5}, 1, {3, 3, 5, 5}},
      {"clip argument cut to the surface", 6, 6, {}, win::RECT{-5, -5, 100, 100}, 1, {6, 6, 8, 8}},
      {"source rectangle inside", 0, 0, win::RECT{1, 1, 3, 4}, {}, 1, {0, 0, 2, 3}},
      {"source rectangle past the source's right", 0, 0, win::RECT{2, 2, 6, 6}, {}, 1, {0, 0, 2, 2}},
      {"source rectangle past the source's left", 0, 0, win::RECT{-2, 0, 2, 4}, {}, 1, {2, 0, 4, 4}},
      {"source rectangle outside the source", 0, 0, win::RECT{4, 0, 8, 4}, {}, 0, {}},
      {"inverted source rectangle", 0, 0, win::RECT{3, 3, 1, 1}, {}, 0, {}},
      {"empty source rectangle", 0, 0, win::RECT{1, 1, 1, 3}, {}, 0, {}},
  };
  for (const Case& c : cases) {
    for (int32_t height : {8, -8}) {  // bottom-up and top-down destinations
      SurfacePtr dest = MakeSurface(32, 8, height);
      dest->FillRect(nullptr, kBackground, 255);
      dest->ClearModifiedRect();
      SurfacePtr source = MakePattern32(4, 4);
      // A drawn pixel maps back to the source by subtracting the position and adding the source
      // rectangle's corner: for 'source rectangle inside', (0, 0) reads source (1, 1).
      const win::RECT wanted = c.source_rect.value_or(win::RECT{0, 0, 4, 4});
      EXPECT_EQ(dest->Blt(c.x, c.y, source.get(), c.source_rect ? &*c.source_rect : nullptr,
                          c.clip ? &*c.clip : nullptr, nullptr),
                c.result)
          << c.name;
      // The modified rectangle grows by exactly the drawn area and stays empty when nothing
      // landed.
      EXPECT_EQ(dest->GetModifiedRect(), c.drawn) << c.name;
      for (int32_t py = 0; py < 8; ++py) {
        for (int32_t px = 0; px < 8; ++px) {
          const bool inside = px >= c.drawn.left && px < c.drawn.right && py >= c.drawn.top && py < c.drawn.bottom;
          const uint32_t expected = inside ? Pixel32(*source, px - c.x + wanted.left, py - c.y + wanted.top)
                                           : (kBackground | 0u);
          ASSERT_EQ(Pixel32(*dest, px, py), expected) << c.name << " at " << px << "," << py << " height " << height;
        }
      }
    }
  }
}

TEST(SurfaceBlt, NullSourceAndMismatchedDepthsFail) {
  SurfacePtr dest16 = MakeSurface(16, 4, 4);
  SurfacePtr dest32 = MakeSurface(32, 4, 4);
  SurfacePtr source32 = MakePattern32(2, 2);
  EXPECT_EQ(dest32->Blt(0, 0, nullptr, nullptr, nullptr, nullptr), 0);
  // A 32-bit source into a 16-bit destination is refused and marks nothing; the opposite direction
  // is allowed further down.
  EXPECT_EQ(dest16->Blt(0, 0, source32.get(), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(dest16->GetModifiedRect(), (win::RECT{}));
}

TEST(SurfaceBlt, ExtremeCoordinatesStayWellDefined) {
  constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
  constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
  SurfacePtr dest = MakeSurface(32, 8, 8);
  SurfacePtr source = MakePattern32(4, 4);
  const win::RECT huge{kMin, kMin, kMax, kMax};
  // Both calls return 1 although nothing lands, as with 'wholly outside'; the extreme sums must
  // not bring anything onto the surface.
  EXPECT_EQ(dest->Blt(kMax, kMin, source.get(), &huge, &huge, nullptr), 1);
  EXPECT_EQ(dest->Fill(kMax, kMax, kMax, kMax, 0, 255), 1);
  EXPECT_EQ(dest->GetModifiedRect(), (win::RECT{})) << "nothing reached the surface";
  // The source's pixel 0 lies at x - source left = 0.
  EXPECT_EQ(dest->Blt(kMin, kMin, source.get(), &huge, nullptr, nullptr), 1);
  EXPECT_EQ(dest->GetModifiedRect(), (win::RECT{0, 0, 4, 4}));
  EXPECT_EQ(Pixel32(*dest, 3, 3), Pixel32(*source, 3, 3));
}

TEST(SurfaceBlt, OriginOffsetMovesOnlyThePixels) {
  SurfacePtr dest = MakeSurface(32, 8, 8);
  dest->FillRect(nullptr, kBackground, 255);
  dest->ClearModifiedRect();
  // SetOrigin shifts where pixels land by (3, 1) but not the modified rectangle: source (0, 0)
  // lands at (2 + 3, 2 + 1) = (5, 3), only columns 5..7 fit the 8-wide surface, so three columns
  // are drawn and the rectangle is {2, 2, 5, 6} in unshifted coordinates.
  dest->SetOrigin(3, 1);
  SurfacePtr source = MakePattern32(4, 4);
  EXPECT_EQ(dest->Blt(2, 2, source.get(), nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(Pixel32(*dest, 5, 3), Pixel32(*source, 0, 0));
  EXPECT_EQ(Pixel32(*dest, 7, 5), Pixel32(*source, 2, 2)) << "cut where the shifted pixels end";
  EXPECT_EQ(dest->GetModifiedRect(), (win::RECT{2, 2, 5, 6}));
}

TEST(SurfaceBlt, SurfacesWithoutPixelsDrawNothing) {
  // The failed allocation makes Create(8, 8) return 0 with an empty clip rectangle; every drawing
  // call on this surface, or with it as source, then returns 0 and marks nothing.
  Platform::FailNext(Platform::FailurePoint::BitmapAllocation);
  SurfacePtr broken(DxDraw::NewSurface(32));
  EXPECT_EQ(broken->Create(8, 8), 0);
  EXPECT_EQ(broken->GetClipRect(), (win::RECT{}));
  EXPECT_EQ(broken->Create(0, 0), 0);
  SurfacePtr source = MakePattern32(4, 4);
  EXPECT_EQ(broken->Blt(0, 0, source.get(), nullptr, nullptr, nullptr), 0);
  SurfacePtr broken16 = MakeSurface(16, 0, 0);
  EXPECT_EQ(broken16->Blt(0, 0, MakeSurface(16, 2, 2).get(), nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(broken->FillRect(nullptr, 0, 255), 0);
  EXPECT_EQ(broken->SetOpacity(nullptr, 0), 0);
  EXPECT_EQ(broken->GetModifiedRect(), (win::RECT{}));
  SurfacePtr dest = MakeSurface(32, 8, 8);
  EXPECT_EQ(dest->Blt(0, 0, broken.get(), nullptr, nullptr, nullptr), 0) << "an empty source";
  EXPECT_EQ(broken->Duplicate(DxDraw::DUPLICATE_COPY, nullptr), nullptr);
}

TEST(SurfaceBlt, ARefusedCreateLeavesALentSurfaceDrawable) {
  SurfacePtr surface = MakeSurface(32, 4, 4);
  surface->Fill(0, 0, 1, 1, 0, 255);
  // GetDC lends the pixels out; while lent, Create refuses and keeps the old size, clip and
  // modified rectangles, and blts still draw. ReleaseDC returns them at the end.
  ASSERT_NE(surface->GetDC(), nullptr);
  EXPECT_EQ(surface->Create(8, 8), 0) << "the lent pixels stay";
  EXPECT_EQ(surface->GetClipRect(), (win::RECT{0, 0, 4, 4}));
  EXPECT_EQ(surface->GetModifiedRect(), (win::RECT{0, 0, 1, 1}));
  SurfacePtr source = MakePattern32(2, 2);
  EXPECT_EQ(surface->Blt(2, 2, source.get(), nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(Pixel32(*surface, 3, 3), Pixel32(*source, 1, 1));
  surface->ReleaseDC();
}

TEST(SurfaceBlt, KernelSelectionAndLevels32) {
  struct Case {
    const char* name;
    uint32_t flags;
    int16_t level;
    int32_t result;
    bool modified;  // whether the modified rectangle was touched
    std::optional<uint32_t> pixel;  // the destination pixel afterwards
  };
  const uint32_t src = 0x00406080;
  const uint32_t dst = 0x00204060;
  // At level 0 BLTOP_BLEND takes a shortcut that writes nothing, returns 1 and leaves the modified
  // rectangle empty; BLT_NOSHORTCUT runs the kernel instead, giving the same pixels but marking
  // them. Levels are clamped to 0..512, so -40 acts as 0 and 3000 as 512, which yields white.
  // Slots with no 32-bit kernel return 0 and touch nothing.
  const Case cases[] = {
      {"blend at level 0 draws nothing", BLTOP_BLEND, 0, 1, false, dst},
      {"blend at level 256 copies", BLTOP_BLEND, 256, 1, true, src},
      {"no shortcut at level 0 runs the blend", BLTOP_BLEND | BLT_NOSHORTCUT, 0, 1, true, dst},
      {"no shortcut at level 256 runs the blend", BLTOP_BLEND | BLT_NOSHORTCUT, 256, 1, true, src},
      {"level below the range is held at 0", BLTOP_BLEND, -40, 1, false, dst},
      {"level above the range is held at 512: white", BLTOP_BLEND, 3000, 1, true, 0x00FFFFFF},
      {"rule-hard slot does not exist in 32 bits", BLTOP_RULEHARD, 32, 0, false, dst},
      {"AND slot does not exist in 32 bits", BLTOP_AND, 0, 0, false, dst},
      {"slot 14 is empty", 14, 0, 0, false, dst},
      {"row 4 does not exist", 0x40, 0, 0, false, dst},
      {"destination blend shares one kernel in every row", BLTOP_DESTBLEND | BLTALPHA_KEEP, 256, 1, true, src},
  };
  for (const Case& c : cases) {
    // Each case runs with MmxSwitch off and on; the switch restores the previous choice at the end
    // of each pass.
    for (win::BOOL mmx : {0, 1}) {
      MmxSwitch use(mmx);
      SurfacePtr dest = MakeSurface(32, 3, 1);
      dest->FillRect(nullptr, dst, 255);
      dest->ClearModifiedRect();
      SurfacePtr source = MakeSurface(32, 3, 1);
      source->FillRect(nullptr, src, 255);
      BLTPARAM param;
      param.dwFlags = c.flags;
      param.nLevel = c.level;
      EXPECT_EQ(dest->Blt(0, 0, source.get(), nullptr, nullptr, &param), c.result) << c.name;
      EXPECT_EQ(!DxDraw::IsRectEmpty(dest->GetModifiedRect()), c.modified) << c.name;
      for (int32_t x = 0; x < 3; ++x) EXPECT_EQ(Pixel32(*dest, x, 0), *c.pixel) << c.name << " mmx " << mmx << " x " << x;
    }
  }
}

TEST(SurfaceBlt, KernelSelectionAndLevels16) {
  SurfacePtr source = MakeSurface(16, 2, 2);
  // In 16 bits opacity 1 clears the top bit and 0 sets it, as SurfaceFill shows; the set bit marks
  // a pixel transparent.
  source->FillRect(nullptr, 0x1234, 1);
  struct Case {
    const char* name;
    uint32_t flags;
    int16_t level;
    int16_t same_as_level;  // the clamped level gives the same pixels
  };
  // Each 16-bit operation clamps its level to its own range; instead of predicting pixels, the
  // case draws again at the clamped level and requires identical surfaces, so brightness at 500
  // must equal brightness at 64.
  const Case cases[] = {
      {"brightness above 64", BLTOP_BRIGHTNESS, 500, 64},
      {"blend above 32", BLTOP_BLEND, 99, 32},
      {"add below 0", BLTOP_ADD, -3, 0},
  };
  for (const Case& c : cases) {
    SurfacePtr a = MakeSurface(16, 2, 2);
    SurfacePtr b = MakeSurface(16, 2, 2);
    a->FillRect(nullptr, 0x0421, 1);
    b->FillRect(nullptr, 0x0421, 1);
    BLTPARAM param;
    param.dwFlags = c.flags;
    param.nLevel = c.level;
    EXPECT_EQ(a->Blt(0, 0, source.get(), nullptr, nullptr, &param), 1) << c.name;
    param.nLevel = c.same_as_level;
    b->Blt(0, 0, source.get(), nullptr, nullptr, &param);
    EXPECT_TRUE(SamePixels(*a, *b)) << c.name;
  }
  SurfacePtr dest = MakeSurface(16, 2, 2);
  BLTPARAM empty_slot;
  empty_slot.dwFlags = 15;
  // Slot 15 has no 16-bit kernel, so the blt returns 0 and marks nothing.
  EXPECT_EQ(dest->Blt(0, 0, source.get(), nullptr, nullptr, &empty_slot), 0);
  EXPECT_EQ(dest->GetModifiedRect(), (win::RECT{}));
}

TEST(SurfaceBlt, DispatchersAdjustTheirOwnCopyOfTheParameters) {
  struct Case {
    const char* name;
    int32_t bits;
    uint32_t flags;
    uint32_t colour;  // dwColor as the caller passes it
    uint32_t source, dest, expected;
  };
  // The source 0xFF406080 has the top byte that SetOpacity(…, 0) gives, so BLT_TRANSPARENT keeps
  // the destination even with BLT_RULEINVERT set. dwColor is ignored without BLT_COLORKEY; with
  // it, it masks the source colours while the alpha passes, 0x80406080 under 0x0000FF00 giving
  // 0x80006000. The 16-bit AND keeps the source's top bit: 0x83FF gives 0x801F.
  const Case cases[] = {
      {"32-bit: a left-over rule inversion does not hide the transparency", 32,
       BLTOP_COPY | BLTALPHA_KEEP | BLT_TRANSPARENT | BLT_RULEINVERT, 0, 0xFF406080, 0x00204060, 0x00204060},
      {"32-bit: the colour mask applies only with the colour key", 32, BLTOP_COPY, 0x00000012, 0x00406080, 0, 0x00406080},
      {"32-bit: the colour key masks the colours and keeps the alpha", 32, BLTOP_COPY | BLT_COLORKEY, 0x0000FF00,
       0x80406080, 0, 0x80006000},
      {"16-bit: a left-over rule inversion does not hide the transparency", 16,
       BLTOP_COPY | BLT_TRANSPARENT | BLT_RULEINVERT, 0, 0x801F, 0x03E0, 0x03E0},
      {"16-bit: AND keeps the source's transparency bit", 16, BLTOP_AND, 0x001F, 0x83FF, 0, 0x801F},
  };
  for (const Case& c : cases) {
    for (win::BOOL mmx : {0, 1}) {
      MmxSwitch use(mmx);
      SurfacePtr source = MakeSurface(c.bits, 2, 1);
      SurfacePtr dest = MakeSurface(c.bits, 2, 1);
      for (int32_t x = 0; x < 2; ++x) {  // two pixels: the paired 16-bit paths run too
        c.bits == 32 ? SetPixel32(*source, x, 0, c.source) : SetPixel16(*source, x, 0, uint16_t(c.source));
        c.bits == 32 ? SetPixel32(*dest, x, 0, c.dest) : SetPixel16(*dest, x, 0, uint16_t(c.dest));
      }
      BLTPARAM param;
      param.dwFlags = c.flags;
      param.dwColor = c.colour;
      EXPECT_EQ(dest->Blt(0, 0, source.get(), nullptr, nullptr, &param), 1) << c.name;
      for (int32_t x = 0; x < 2; ++x) {
        const uint32_t pixel = c.bits == 32 ? Pixel32(*dest, x, 0) : Pixel16(*dest, x, 0);
        EXPECT_EQ(pixel, c.expected) << c.name << " mmx " << mmx << " x " << x;
      }
      EXPECT_EQ(param.dwFlags, c.flags) << "the caller's block is left alone";
      EXPECT_EQ(param.dwColor, c.colour);
    }
  }
}

TEST(SurfaceBlt, RuleImagesAreReadAtTheSourceCoordinates) {
  SurfacePtr source = MakeSurface(32, 4, 1);
  source->FillRect(nullptr, 0x00FF0000, 255);
  SurfacePtr rule = MakeSurface(32, 4, 1);
  for (int32_t x = 0; x < 4; ++x) SetPixel32(*rule, x, 0, x < 2 ? 0 : 255);  // blue 0 on the left, 255 on the right
  SurfacePtr small_rule = MakeSurface(32, 3, 1);
  SurfacePtr rule16 = MakeSurface(16, 4, 1);

  struct Case {
    const char* name;
    DxDraw::DxImage* rule;
    int32_t result;
  };
  // A missing rule, one of another depth, or one narrower than the source (3 against 4) makes Blt
  // return 0 and leaves the blue destination.
  const Case cases[] = {{"missing", nullptr, 0}, {"other depth", rule16.get(), 0},
                        {"smaller than the source", small_rule.get(), 0}, {"fitting", rule.get(), 1}};
  for (const Case& c : cases) {
    SurfacePtr dest = MakeSurface(32, 2, 1);
    dest->FillRect(nullptr, 0x000000FF, 255);
    BLTPARAM param;
    param.dwFlags = BLTOP_RULE;
    param.nLevel = 256;  // t = the rule's blue byte
    param.pRuleImage = c.rule;
    // The source's right half sits on rule columns 2..3, which hold 255, while destination columns
    // 0..1 would read 0; reading the rule at destination coordinates would leave the destination
    // blue.
    const win::RECT right_half{2, 0, 4, 1};
    EXPECT_EQ(dest->Blt(0, 0, source.get(), &right_half, nullptr, &param), c.result) << c.name;
    // The rule under the right half of the source is 255 there: the source shows fully.
    EXPECT_EQ(Pixel32(*dest, 0, 0), c.result ? 0x00FF0000u : 0x000000FFu) << c.name;
  }
}

TEST(SurfaceBlt, InvertedRuleOf16BitsEqualsTheComplementedRule) {
  SurfacePtr source = MakeSurface(16, 4, 4);
  source->FillRect(nullptr, 0x7C00, 1);
  SurfacePtr rule = MakeSurface(16, 4, 4);
  SurfacePtr complement = MakeSurface(16, 4, 4);
  for (int32_t y = 0; y < 4; ++y) {
    for (int32_t x = 0; x < 4; ++x) {
      const auto value = static_cast<uint16_t>(x * 8 + y);
      SetPixel16(*rule, x, y, value);
      SetPixel16(*complement, x, y, static_cast<uint16_t>(~value));
    }
  }
  // For both rule slots, BLT_RULEINVERT with a rule must give the same pixels as no inversion with
  // the bitwise complement of that rule.
  for (uint32_t slot : {BLTOP_RULE, BLTOP_RULEHARD}) {
    SurfacePtr inverted = MakeSurface(16, 4, 4);
    SurfacePtr plain = MakeSurface(16, 4, 4);
    inverted->FillRect(nullptr, 0x001F, 1);
    plain->FillRect(nullptr, 0x001F, 1);
    BLTPARAM param;
    param.dwFlags = slot | BLT_RULEINVERT;
    param.nLevel = 16;
    param.pRuleImage = rule.get();
    EXPECT_EQ(inverted->Blt(0, 0, source.get(), nullptr, nullptr, &param), 1);
    param.dwFlags = slot;
    param.pRuleImage = complement.get();
    plain->Blt(0, 0, source.get(), nullptr, nullptr, &param);
    EXPECT_TRUE(SamePixels(*inverted, *plain)) << "slot " << slot;
  }
}

TEST(SurfaceBlt, SixteenBitSourcesAreConvertedForThirtyTwoBitDestinations) {
  SurfacePtr source = MakeSurface(16, 4, 1);
  SetPixel16(*source, 0, 0, 0x7FFF);           // white
  SetPixel16(*source, 1, 0, 0x8000 | 0x001F);  // transparent blue
  SetPixel16(*source, 2, 0, 0x0421);           // 1 in each channel
  SetPixel16(*source, 3, 0, 0x7C00 | 0x0010);  // red 31, blue 16
  SurfacePtr dest = MakeSurface(32, 4, 1);
  dest->FillRect(nullptr, 0x00123456, 255);
  EXPECT_EQ(dest->Blt(0, 0, source.get(), nullptr, nullptr, nullptr), 1);
  // The 5-bit channels widen as these cases expect: 31 becomes 0xFF, 16 becomes 0x80 and 1 becomes
  // 0x09, and the source's transparency bit becomes the top byte 0xFF.
  EXPECT_EQ(Pixel32(*dest, 0, 0), 0x00FFFFFFu);
  EXPECT_EQ(Pixel32(*dest, 1, 0), 0xFF0000FFu);
  EXPECT_EQ(Pixel32(*dest, 2, 0), 0x00090909u);
  EXPECT_EQ(Pixel32(*dest, 3, 0), 0x00FF0080u);

  // Composed with transparency (keeping the destination's alpha), the transparent pixel leaves the
  // destination alone.
  dest->FillRect(nullptr, 0x00123456, 255);
  BLTPARAM param;
  param.dwFlags = BLTOP_COPY | BLTALPHA_KEEP | BLT_TRANSPARENT;
  const win::RECT part{1, 0, 3, 1};
  // The part {1, 0, 3, 1} drawn at x = 1 puts source pixel 1, the transparent one, on destination
  // pixel 1, which keeps its value, and source pixel 2 on destination pixel 2.
  EXPECT_EQ(dest->Blt(1, 0, source.get(), &part, nullptr, &param), 1);
  EXPECT_EQ(Pixel32(*dest, 1, 0), 0x00123456u);
  EXPECT_EQ(Pixel32(*dest, 2, 0), 0x00090909u);
}

TEST(SurfaceBlt, OddWidthsUnderTheFasterKernelsMatchThePlainOnes) {
  SurfacePtr source = MakePattern32(5, 3);
  // Widths 1, 2 and 5 give a lone pixel, an even run and an odd one; the last column is also
  // compared to the source, so a dropped final pixel shows even if both kernels dropped it.
  for (int32_t width : {1, 2, 5}) {
    SurfacePtr fast = MakeSurface(32, 5, 3);
    SurfacePtr plain = MakeSurface(32, 5, 3);
    const win::RECT part{0, 0, width, 3};
    {
      MmxSwitch use(1);
      EXPECT_EQ(fast->Blt(0, 0, source.get(), &part, nullptr, nullptr), 1);
    }
    {
      MmxSwitch use(0);
      plain->Blt(0, 0, source.get(), &part, nullptr, nullptr);
    }
    EXPECT_TRUE(SamePixels(*fast, *plain)) << "width " << width;
    EXPECT_EQ(Pixel32(*fast, width - 1, 2), Pixel32(*source, width - 1, 2)) << "width " << width;
  }
}

TEST(SurfaceBlt, BltSpriteUsesTheAnchor) {
  SurfacePtr source = MakePattern32(4, 4);
  SurfacePtr dest = MakeSurface(32, 8, 8);
  DxDraw::SPRITEINFO info;
  info.width = 2;
  info.height = 2;
  info.anchor_x = 1;
  info.anchor_y = 2;
  info.rect = {2, 2, 4, 4};
  // BltSprite subtracts the anchor from the position, (5 - 1, 5 - 2) = (4, 3), and the 2 x 2
  // rectangle starting at source (2, 2) lands at {4, 3, 6, 5}.
  EXPECT_EQ(dest->BltSprite(5, 5, source.get(), &info, nullptr, nullptr), 1);
  EXPECT_EQ(dest->GetModifiedRect(), (win::RECT{4, 3, 6, 5}));
  EXPECT_EQ(Pixel32(*dest, 4, 3), Pixel32(*source, 2, 2));
}

TEST(SurfaceFill, StoredValuesAndRectangles) {
  struct Case {
    const char* name;
    int32_t bits;
    std::optional<win::RECT> rect;
    uint32_t colour;
    int32_t opacity;
    uint32_t stored;  // the value of every filled pixel
    win::RECT filled;
  };
  // In 32 bits the colour's own top byte is dropped and the stored top byte follows the opacity
  // read as a byte: 255 gives 0x00, 128 gives 0x7F, and 0x100, read as 0, gives 0xFF. An inverted
  // rectangle still returns 1 but fills nothing.
  const Case cases[] = {
      {"32-bit opaque", 32, win::RECT{1, 1, 3, 2}, 0xFF112233, 255, 0x00112233, {1, 1, 3, 2}},
      {"32-bit half", 32, win::RECT{0, 0, 5, 4}, 0x00112233, 128, 0x7F112233, {0, 0, 5, 4}},
      {"32-bit opacity taken as a byte", 32, win::RECT{0, 0, 1, 1}, 0x000000FF, 0x100, 0xFF0000FF, {0, 0, 1, 1}},
      {"32-bit cut to the surface", 32, win::RECT{-3, 2, 9, 9}, 0x00445566, 255, 0x00445566, {0, 2, 5, 4}},
      {"32-bit odd width", 32, win::RECT{1, 0, 4, 1}, 0x00010203, 255, 0x00010203, {1, 0, 4, 1}},
      {"32-bit inverted: nothing", 32, win::RECT{3, 3, 1, 1}, 0x00FFFFFF, 255, 0, {}},
      {"16-bit opaque", 16, win::RECT{0, 0, 3, 1}, 0xFFFF, 1, 0x7FFF, {0, 0, 3, 1}},
      {"16-bit transparent", 16, win::RECT{0, 0, 2, 2}, 0x001F, 0, 0x801F, {0, 0, 2, 2}},
      {"16-bit cut to the surface", 16, win::RECT{4, 3, 10, 10}, 0x0001, 1, 0x0001, {4, 3, 5, 4}},
  };
  for (const Case& c : cases) {
    for (win::BOOL mmx : {0, 1}) {
      MmxSwitch use(mmx);
      SurfacePtr surface = MakeSurface(c.bits, 5, 4);
      EXPECT_EQ(surface->FillRect(c.rect ? &*c.rect : nullptr, c.colour, c.opacity), 1) << c.name;
      EXPECT_EQ(surface->GetModifiedRect(), c.filled) << c.name;
      for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 5; ++x) {
          const bool inside = x >= c.filled.left && x < c.filled.right && y >= c.filled.top && y < c.filled.bottom;
          const uint32_t pixel = c.bits == 32 ? Pixel32(*surface, x, y) : Pixel16(*surface, x, y);
          // Pixels outside the filled area must read 0, what these cases expect of a new surface.
          ASSERT_EQ(pixel, inside ? c.stored : 0u) << c.name << " at " << x << "," << y << " mmx " << mmx;
        }
      }
    }
  }
}

TEST(SurfaceFill, WholeSurfaceFillMarksEverythingModified) {
  SurfacePtr surface = MakeSurface(32, 6, 6);
  // Fill takes x, y, width and height, so (1, 1, 2, 2) marks {1, 1, 3, 3}; FillRect with a null
  // rectangle then marks the whole 6 x 6 surface.
  surface->Fill(1, 1, 2, 2, 0, 255);
  EXPECT_EQ(surface->GetModifiedRect(), (win::RECT{1, 1, 3, 3}));
  surface->FillRect(nullptr, 0, 255);
  EXPECT_EQ(surface->GetModifiedRect(), (win::RECT{0, 0, 6, 6}));
}

TEST(SurfaceOpacity, ChangesOnlyTransparency) {
  SurfacePtr surface32 = MakeSurface(32, 3, 1);
  surface32->FillRect(nullptr, 0x00102030, 255);
  const win::RECT first{0, 0, 1, 1};
  const win::RECT second{1, 0, 2, 1};
  surface32->SetOpacity(&first, 0);
  surface32->SetOpacity(&second, 255);
  // SetOpacity changes only the top byte: opacity 0 gives 0xFF and 255 gives 0x00, while the
  // colour 0x102030 stays.
  EXPECT_EQ(Pixel32(*surface32, 0, 0), 0xFF102030u);
  EXPECT_EQ(Pixel32(*surface32, 1, 0), 0x00102030u);

  SurfacePtr surface16 = MakeSurface(16, 3, 1);
  surface16->FillRect(nullptr, 0x1234, 1);
  surface16->ClearModifiedRect();
  surface16->SetOpacity(&first, 0);
  // In 16 bits opacity 0 sets the top bit, 0x1234 to 0x9234, and marks only that rectangle; a null
  // rectangle covers the surface, and a nonzero opacity such as 7 clears the bit again.
  EXPECT_EQ(Pixel16(*surface16, 0, 0), 0x9234);
  EXPECT_EQ(surface16->GetModifiedRect(), first);
  surface16->SetOpacity(nullptr, 7);
  EXPECT_EQ(Pixel16(*surface16, 0, 0), 0x1234);
  const win::RECT inverted{2, 1, 0, 0};
  // An inverted rectangle returns 1 and changes no pixel.
  EXPECT_EQ(surface16->SetOpacity(&inverted, 0), 1);
  EXPECT_EQ(Pixel16(*surface16, 1, 0), 0x1234);
}

TEST(SurfaceDuplicate, SharesBlanksAndCopies) {
  // A negative height gives a top-down surface; a BLANK duplicate keeps the height with its sign.
  SurfacePtr source = MakePattern32(4, -3);
  // DUPLICATE_SHARE returns the same surface with one more reference, so releasing it leaves 1.
  DxSurface* shared = source->Duplicate(DxDraw::DUPLICATE_SHARE, nullptr);
  EXPECT_EQ(shared, source.get());
  EXPECT_EQ(source->GetRefCount(), 2u);
  EXPECT_EQ(shared->Release(), 1u) << "the first reference keeps it";

  SurfacePtr blank(source->Duplicate(DxDraw::DUPLICATE_BLANK, nullptr));
  EXPECT_EQ(blank->GetHeight(), -3) << "the stored height, sign included";
  EXPECT_EQ(blank->GetBitCount(), 32);

  SurfacePtr whole(source->Duplicate(DxDraw::DUPLICATE_COPY, nullptr));
  EXPECT_TRUE(SamePixels(*whole, *source));
  const win::RECT part{1, 1, 3, 3};
  SurfacePtr copy(source->Duplicate(DxDraw::DUPLICATE_COPY, &part));
  EXPECT_EQ(copy->GetWidth(), 2);
  EXPECT_EQ(Pixel32(*copy, 0, 0), Pixel32(*source, 1, 1));
  // A copy, of the whole or of a part, is a new surface holding one reference.
  EXPECT_EQ(copy->GetRefCount(), 1u);

  // An unknown mode and the unsupported depth of 24 bits both give null.
  EXPECT_EQ(source->Duplicate(7, nullptr), nullptr);
  EXPECT_EQ(DxDraw::NewSurface(24), nullptr);
}

TEST(SurfaceStretch, ResamplesAndCuts) {
  SurfacePtr source = MakeSurface(32, 4, 2);
  for (int32_t x = 0; x < 4; ++x) {
    SetPixel32(*source, x, 0, 0x00000010u * (x + 1));
    SetPixel32(*source, x, 1, 0x00001000u * (x + 1));
  }
  struct Case {
    const char* name;
    win::RECT dest;
    std::optional<win::RECT> source_rect;
    int32_t result;
    std::vector<std::pair<win::POINT, uint32_t>> pixels;
  };
  // Row 0 of the source holds 0x10 times (x + 1) and row 1 0x1000 times (x + 1). Halving the width
  // averages pairs, (0x10 + 0x20) / 2 = 0x18; doubling the height repeats the nearest row. With
  // source rectangle {2, 0, 6, 2} only columns 2..3 exist, so the destination shrinks to the
  // matching half, 0..4: x = 0 reads 0x30, x = 3 reads 0x40 and x = 4 stays 0.
  const Case cases[] = {
      {"equal sizes copy", {1, 1, 5, 3}, {}, 1, {{{1, 1}, 0x10}, {{4, 2}, 0x4000}}},
      {"half width: means of pairs", {0, 0, 2, 2}, {}, 1, {{{0, 0}, 0x18}, {{1, 0}, 0x38}}},
      {"double height: nearest rows", {0, 0, 4, 4}, {}, 1, {{{0, 1}, 0x10}, {{0, 2}, 0x1000}}},
      {"source cut: destination shrinks alike", {0, 0, 8, 2}, win::RECT{2, 0, 6, 2}, 1,
       {{{0, 0}, 0x30}, {{3, 0}, 0x40}, {{4, 0}, 0}}},
      {"empty destination", {2, 2, 2, 4}, {}, 0, {}},
      {"source outside", {0, 0, 4, 4}, win::RECT{4, 0, 8, 2}, 0, {}},
  };
  for (const Case& c : cases) {
    SurfacePtr dest = MakeSurface(32, 8, 4);
    EXPECT_EQ(dest->StretchBlt(&c.dest, source.get(), c.source_rect ? &*c.source_rect : nullptr), c.result) << c.name;
    for (const auto& [point, value] : c.pixels) {
      EXPECT_EQ(Pixel32(*dest, point.x, point.y), value) << c.name << " at " << point.x << "," << point.y;
    }
  }
  SurfacePtr dest16 = MakeSurface(16, 4, 4);
  const win::RECT whole{0, 0, 4, 4};
  // Stretching a 32-bit source into a 16-bit destination is refused.
  EXPECT_EQ(dest16->StretchBlt(&whole, source.get(), nullptr), 0);
}

}  // namespace
