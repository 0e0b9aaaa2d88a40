/*
 * Tests glyph blending and text drawing onto 32-bit surfaces. The free-standing tests check
 * BlendGlyph4x4 pixel by pixel against ReferenceBlend, fed with 4 x 4 block sums of an 8-bit
 * coverage image. The TextTest fixture creates a 16-pixel font and skips when it has no Japanese
 * glyph. It routes the context's callback to an EventLog through context.user, so tests can both
 * record events and script the callback's answers. Tests set the context's rect, pen, flags and
 * colours, then call PutChar or a Begin / measure / End sequence; Begin and End must balance,
 * which GetBeginCount checks. The last test swaps the assert handler to see which assertion fired.
 */
#include "dxdraw/text/glyph.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dxdraw/surface/image.h"
#include "dxdraw/surface/surface_fixtures.h"
#include "lib/error.h"

namespace {

using DxDrawTest::MakeSurface;
using DxDrawTest::Pixel32;
using DxDrawTest::SetPixel32;
using DxDrawTest::SurfacePtr;

// The top byte holds 255 minus the opacity, so 0xFF in it means fully clear; FillRect(nullptr, 0,
// 0) yields exactly this value.
constexpr uint32_t kTransparent = 0xFF000000;  // colour 0 at opacity 0

// The blend of one pixel by coverage s, computed from the documented formula.
uint32_t ReferenceBlend(uint32_t pixel, uint32_t s, win::COLORREF colour) {
  // Zero coverage returns the pixel untouched, which is what every pixel outside the glyph box
  // must equal.
  if (s == 0) return pixel;
  // This is the transparency byte: 255 for a clear pixel, 0 for an opaque one.
  const uint32_t alpha = pixel >> 24;
  // The weight of the new colour is the coverage plus the existing transparency, capped: a clear
  // pixel (alpha 255) takes the full colour for any s above 0.
  const uint32_t w = std::min<uint32_t>(255, alpha + s);
  // The COLORREF channels land reversed in the pixel: its bits 16-23 go to pixel byte 0, so
  // 0x00336699 is drawn as 0x00996633.
  const uint32_t wanted[3] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};
  // The opacity (255 - alpha) becomes opacity * (255 - s) / 255 + s and is stored inverted; a
  // clear pixel with s = 60 ends with top byte 195.
  uint32_t out = (255 - ((255 - alpha) * (255 - s) + 255 * s) / 255) << 24;
  for (int c = 0; c < 3; ++c) {
    const uint32_t old = (pixel >> (8 * c)) & 0xFF;
    // Each channel mixes old and wanted by w / 255 with truncating division; e.g. old 0, wanted
    // 255, w 15 gives 15.
    out |= ((old * (255 - w) + w * wanted[c]) / 255) << (8 * c);
  }
  return out;
}

// The sum of the 4 x 4 block of an 8-bit image at 4 x (x, y), bytes past the image counting 0.
uint32_t BlockSum(const DxDraw::DxImage& image, int32_t x, int32_t y) {
  uint32_t s = 0;
  // The bounds stop at the image's rows and width, so a block partly or wholly past the image sums
  // only what exists; with samples of 15 a full block gives 240.
  for (int32_t j = 4 * y; j < 4 * y + 4 && j < image.GetRows(); ++j) {
    for (int32_t i = 4 * x; i < 4 * x + 4 && i < image.GetWidth(); ++i) s += image.GetPixelAddress(i, j)[0];
  }
  return s;
}

// An 8-bit image of random monochrome 4x pixels (0 or 15).
std::unique_ptr<DxDraw::DxImage> RandomCoverage(int32_t width, int32_t height, std::mt19937* random) {
  auto image = std::make_unique<DxDraw::DxImage>(8);
  EXPECT_EQ(image->Create(width, height), 1);
  for (int32_t y = 0; y < height; ++y) {
    // About one sample in three is covered, and because samples are 0 or 15, block sums are
    // multiples of 15 that never exceed 240.
    for (int32_t x = 0; x < width; ++x) image->GetPixelAddress(x, y)[0] = ((*random)() % 3 == 0) ? 15 : 0;
  }
  return image;
}

// The box is exactly 6 x 4 pixels, matching the 24 x 16 coverage image's 6 x 4 blocks.
TEST(BlendGlyph4x4, MatchesTheReferenceModelOnRandomPixels) {
  std::mt19937 random(7);
  const auto coverage = RandomCoverage(24, 16, &random);
  SurfacePtr surface = MakeSurface(32, 10, 8);
  for (int32_t y = 0; y < 8; ++y) {
    // Full 32-bit random values, so the transparency byte varies across the surface and every
    // branch of the blend is exercised.
    for (int32_t x = 0; x < 10; ++x) SetPixel32(*surface, x, y, random());
  }
  SurfacePtr before = MakeSurface(32, 10, 8);
  // An unblended copy kept as the input to the reference model.
  before->Blt(0, 0, surface.get(), nullptr, nullptr, nullptr);
  const win::RECT box{2, 1, 8, 5};  // the glyph's box, its top-left at (2, 1)
  // Surface pixel (x, y) inside the box is expected to use coverage block (x - 2, y - 1), as the
  // check below computes.
  BlendGlyph4x4(*coverage, surface.get(), box, 2, 1, 0x00336699);
  for (int32_t y = 0; y < 8; ++y) {
    for (int32_t x = 0; x < 10; ++x) {
      const bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
      // Pixels outside the box get s = 0 and must keep their old value.
      const uint32_t s = inside ? BlockSum(*coverage, x - 2, y - 1) : 0;
      ASSERT_EQ(Pixel32(*surface, x, y), ReferenceBlend(Pixel32(*before, x, y), s, 0x00336699)) << x << "," << y;
    }
  }
}

TEST(BlendGlyph4x4, SeventeenLevelsOnTransparentAndOpaqueBackgrounds) {
  // Block k has k covered samples: coverage 15 k, from 0 to 240.
  auto coverage = std::make_unique<DxDraw::DxImage>(8);
  // One row of 17 blocks, block k occupying columns 4 k to 4 k + 3.
  ASSERT_EQ(coverage->Create(4 * 17, 4), 1);
  for (int32_t k = 0; k <= 16; ++k) {
    // Samples fill block k row by row: sample % 4 is the column, sample / 4 the row.
    for (int32_t sample = 0; sample < k; ++sample) coverage->GetPixelAddress(4 * k + sample % 4, sample / 4)[0] = 15;
  }
  SurfacePtr clear = MakeSurface(32, 17, 1);
  clear->FillRect(nullptr, 0, 0);
  SurfacePtr opaque = MakeSurface(32, 17, 1);
  // Opaque black: the stored pixel is 0x00000000, so the blend reduces to colour * s / 255.
  opaque->FillRect(nullptr, 0x000000, 255);
  BlendGlyph4x4(*coverage, clear.get(), {0, 0, 17, 1}, 0, 0, 0xFFFFFF);
  BlendGlyph4x4(*coverage, opaque.get(), {0, 0, 17, 1}, 0, 0, 0xFFFFFF);
  EXPECT_EQ(Pixel32(*clear, 0, 0), kTransparent) << "coverage 0 leaves the pixel alone";
  for (uint32_t k = 1; k <= 16; ++k) {
    const uint32_t s = 15 * k;
    // On a clear pixel the weight caps at 255, so the colour is full white and only the top byte
    // varies; k = 16 gives s = 240 and top byte 15.
    EXPECT_EQ(Pixel32(*clear, k, 0), ((255 - s) << 24) | 0xFFFFFF) << "full colour, opacity s: " << k;
    // On opaque black alpha is 0, so w = s and each channel is s: k = 1 gives 0x0F0F0F.
    EXPECT_EQ(Pixel32(*opaque, k, 0), s * 0x010101) << "opaque, blended by s: " << k;
  }
}

TEST(BlendGlyph4x4, BlocksPastTheCoverageImageCountZero) {
  // A glyph box wider and taller than the image holds (as a proportional glyph wider than one and
  // a half times the height would be) reads nothing past it.
  std::mt19937 random(3);
  const auto coverage = RandomCoverage(8, 8, &random);
  for (int32_t y = 0; y < 8; ++y) {
    // Overwrites the random samples so that both blocks in each direction hold 240.
    for (int32_t x = 0; x < 8; ++x) coverage->GetPixelAddress(x, y)[0] = 15;
  }
  SurfacePtr surface = MakeSurface(32, 6, 6);
  surface->FillRect(nullptr, 0, 0);
  // The 6 x 6 box spans 6 x 6 blocks, but the 8 x 8 image holds only 2 x 2 of them.
  BlendGlyph4x4(*coverage, surface.get(), {0, 0, 6, 6}, 0, 0, 0xFFFFFF);
  // Block (1, 1) is the last full block: coverage 240 on a clear pixel gives top byte 15 with
  // white.
  EXPECT_EQ(Pixel32(*surface, 1, 1), 0x0FFFFFFFu);
  // Block (2, 2) starts at sample (8, 8), past the image, so it sums 0 and the pixel is unchanged.
  EXPECT_EQ(Pixel32(*surface, 2, 2), kTransparent);
  EXPECT_EQ(Pixel32(*surface, 5, 0), kTransparent);
}

// ---- text drawn with an installed font ----

// A 32-bit surface of transparent pixels with nothing marked modified.
SurfacePtr MakeClear(int32_t width, int32_t height) {
  SurfacePtr surface = MakeSurface(32, width, height);
  surface->FillRect(nullptr, 0, 0);
  // Clearing the modified rectangle lets later GetModifiedRect checks see only what the text
  // drawing touched.
  surface->ClearModifiedRect();
  return surface;
}

struct FontReleaser {
  // Fonts are released through their Release method rather than deleted.
  void operator()(DxFont* font) const { font->Release(); }
};
using FontPtr = std::unique_ptr<DxFont, FontReleaser>;

// Counts the callback's events and answers with a scripted result per event.
struct EventLog {
  std::vector<std::pair<int32_t, char32_t>> events;
  // The callback indexes this array by event value, so every event it receives must lie in 0..4;
  // zeroed answers are the defaults.
  int32_t answer[5] = {};
};

int32_t LogEvent(DxTextContext* context, DxDraw::DxSurface*, int32_t event, char32_t character) {
  // user carries the address of the fixture's log, stored there in SetUp.
  auto* log = reinterpret_cast<EventLog*>(context->user);
  log->events.emplace_back(event, character);
  // A nonzero answer changes PutChar's behaviour: for kBeforeChar it skips the character, for
  // kScroll it leaves the pixel moving to the callback.
  return log->answer[event];
}

class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_.reset(DxFont::Create(u"ＭＳ 明朝", 16));
    // Probes a platform font built from the same LOGFONT; without あ the width and drawing checks
    // below would not hold.
    Platform::Font* probe = Platform::CreateFontIndirect(font_->GetLogFont());
    const bool japanese = Platform::FontHasGlyph(probe, U'あ');
    Platform::DeleteFont(probe);
    if (!japanese) GTEST_SKIP() << "no Japanese font installed";
    // 64 x 48 is four 16-pixel cells across and three lines down.
    surface_ = MakeClear(64, 48);
    context_.pFont = font_.get();
    context_.rect = {0, 0, 64, 48};
    context_.user = reinterpret_cast<uintptr_t>(&log_);
    context_.callback = LogEvent;
  }

  void Put(const std::u32string& text) {
    // PutChar returns 1 when it handled the character; an ASSERT failure here leaves only Put, not
    // the calling test.
    for (char32_t c : text) ASSERT_EQ(surface_->PutChar(&context_, c), 1);
  }

  // Pixels of the surface that are no longer transparent.
  int CountDrawn(const DxDraw::DxSurface& surface) const {
    int drawn = 0;
    for (int32_t y = 0; y < surface.GetRows(); ++y) {
      for (int32_t x = 0; x < surface.GetWidth(); ++x) drawn += Pixel32(surface, x, y) != kTransparent;
    }
    return drawn;
  }

  FontPtr font_;
  SurfacePtr surface_;
  DxTextContext context_;
  EventLog log_;
};

TEST_F(TextTest, FixedCellWidthsAndEvents) {
  struct Case {
    char32_t character;
    int32_t advance;
  };
  for (const Case& c : {Case{U'A', 8}, Case{U'漢', 16}, Case{U'ｱ', 8}, Case{U'ﾟ', 8}, Case{U'｡', 8}, Case{U'ー', 16},
                        Case{U'\U00020B9F', 16}}) {
    context_.pen_x = 0;
    context_.pen_y = 0;
    ASSERT_EQ(surface_->PutChar(&context_, c.character), 1);
    // In fixed mode the pen advances by the cell: 8 for ASCII and half-width kana, 16 for
    // full-width forms, including U+20B9F beyond the BMP.
    EXPECT_EQ(context_.pen_x, c.advance) << std::hex << uint32_t(c.character);
  }
  // The first character logs a before event and then an after event, both carrying the character.
  EXPECT_EQ(log_.events.front(), std::make_pair(DxTextContext::kBeforeChar, char32_t{U'A'}));
  EXPECT_EQ(log_.events[1], std::make_pair(DxTextContext::kAfterChar, char32_t{U'A'}));

  // extra_width is added once per character.
  context_.extra_width = 2;
  context_.Begin(surface_.get());
  // The UTF-16 length is 4 because U+20B9F is a surrogate pair, yet it is measured as one 16-wide
  // character: 8 + 2 + 16 + 2 + 16 + 2 = 46.
  EXPECT_EQ(context_.GetTextWidth(nullptr, u"Aあ\U00020B9F", 4), 8 + 2 + 16 + 2 + 16 + 2) << "a pair is one character";
  context_.End();
}

TEST_F(TextTest, MonochromeGlyphsInTheTextColour) {
  context_.text_colour = 0x00336699;
  Put(U"永");
  int drawn = 0;
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      const uint32_t pixel = Pixel32(*surface_, x, y);
      if (pixel == kTransparent) continue;
      ++drawn;
      // Without anti-aliasing every drawn pixel is fully opaque text colour, channels reversed as
      // in the blend.
      EXPECT_EQ(pixel, 0x00996633u) << x << "," << y;
      EXPECT_TRUE(x < 16 && y < 16) << x << "," << y;
    }
  }
  EXPECT_GT(drawn, 10);
  // The modified rectangle is exactly the one 16 x 16 cell.
  EXPECT_EQ(surface_->GetModifiedRect(), (win::RECT{0, 0, 16, 16}));
}

TEST_F(TextTest, AntiAliasedGlyphsAreTheBoxFilterOfTheLargeMonochromeGlyph) {
  // The reference: the 4x font drawn monochrome by the platform layer, summed over 4 x 4 blocks.
  win::LOGFONTW large = font_->GetLogFont();
  // The reference glyph is drawn at four times the height, so each 4 x 4 block of it gives one
  // output pixel.
  large.lfHeight *= 4;
  Platform::Font* font4x = Platform::CreateFontIndirect(large);
  DxDraw::DxImage reference(8);
  // 96 x 64 holds 24 x 16 blocks, enough for the 16-pixel cell.
  ASSERT_EQ(reference.Create(96, 64), 1);
  // Drawing in 0x0F0F0F makes each covered sample read 15, as in the coverage images above, so
  // block sums stay multiples of 15.
  Platform::TextOutW({reference.GetDC(), font4x, 0x0F0F0F}, 0, 0, u"あ", 1);
  reference.ReleaseDC();
  Platform::DeleteFont(font4x);

  context_.flags = DxTextContext::kAntiAlias;
  // The rectangle's corner moves the cell to x 3..18, y 5..20, the range the inside test uses.
  context_.rect = {3, 5, 64, 48};
  Put(U"あ");
  std::vector<int> levels(17);
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      const bool inside = x >= 3 && x < 19 && y >= 5 && y < 21;
      const uint32_t s = inside ? BlockSum(reference, x - 3, y - 5) : 0;
      // Drawn on a clear surface in white, so each pixel must be full white with top byte 255 - s.
      ASSERT_EQ(Pixel32(*surface_, x, y), ReferenceBlend(kTransparent, s, 0xFFFFFF)) << x << "," << y;
      ASSERT_EQ(s % 15, 0u);
      ++levels[s / 15];
    }
  }
  int shades = 0;
  // Counts the levels strictly between empty and full, to show edges are not just thresholded.
  for (int k = 1; k < 16; ++k) shades += levels[k] > 0;
  EXPECT_GT(shades, 3) << "edges get intermediate levels";
}

TEST_F(TextTest, ProportionalWidthsAreMeasuredAndAntiAliasedOnesQuartered) {
  context_.flags = DxTextContext::kProportional;
  context_.Begin(surface_.get());
  const win::SIZE normal = context_.GetCharSize(nullptr, U'A');
  context_.End();
  Platform::Font* reference = Platform::CreateFontIndirect(font_->GetLogFont());
  // With kProportional the width of A is the platform's own measure at this font, while the height
  // stays at 16.
  EXPECT_EQ(normal.cx, Platform::GetTextExtentPoint32W({nullptr, reference}, u"A", 1).cx);
  EXPECT_EQ(normal.cy, 16);
  Platform::DeleteFont(reference);

  context_.flags = DxTextContext::kProportional | DxTextContext::kAntiAlias;
  context_.Begin(surface_.get());
  const win::SIZE quartered = context_.GetCharSize(nullptr, U'A');
  context_.End();
  win::LOGFONTW large = font_->GetLogFont();
  large.lfHeight *= 4;
  Platform::Font* font4x = Platform::CreateFontIndirect(large);
  // Anti-aliased proportional widths are measured at four times the height and divided by 4 with
  // truncation, so a large width of 35 gives 8.
  EXPECT_EQ(quartered.cx, Platform::GetTextExtentPoint32W({nullptr, font4x}, u"A", 1).cx / 4);
  Platform::DeleteFont(font4x);
}

TEST_F(TextTest, WrapNewLineAndSkippedCharacters) {
  context_.rect = {0, 0, 20, 48};
  context_.extra_height = 3;
  // Two 8-wide A's fill 16 of the 20 pixels; the third would end at 24, so it goes to the next
  // line and ends at x 8.
  Put(U"AAA");  // the third no longer fits in 20 pixels
  EXPECT_EQ(context_.pen_x, 8);
  // The line step adds extra_height to the 16-pixel height.
  EXPECT_EQ(context_.pen_y, 16 + 3);
  // The first two characters log four events, so the wrap is the sixth entry.
  EXPECT_EQ(log_.events[5], std::make_pair(DxTextContext::kWrapped, char32_t{U'A'}));

  log_.events.clear();
  Put(U"\n");
  EXPECT_EQ(context_.pen_x, 0);
  // 19 + 16 = 35: a new line does not add extra_height.
  EXPECT_EQ(context_.pen_y, 16 + 3 + 16) << "a new line adds the height alone";
  EXPECT_EQ(log_.events[1], std::make_pair(DxTextContext::kNewLine, char32_t{10}));

  // Answering 1 to kBeforeChar makes PutChar skip the character while still returning 1, with no
  // advance and nothing drawn.
  log_.answer[DxTextContext::kBeforeChar] = 1;
  const int drawn = CountDrawn(*surface_);
  Put(U"漢");
  EXPECT_EQ(context_.pen_x, 0);
  EXPECT_EQ(CountDrawn(*surface_), drawn) << "the callback skipped it";
}

TEST_F(TextTest, WritingPastTheBottomScrollsTheRectangle) {
  struct Case {
    const char* name;
    int32_t answer;  // of the scroll event
    bool moved;
  };
  for (const Case& c : {Case{"scrolled here", 0, true}, Case{"scrolled by the callback", 1, false}}) {
    SCOPED_TRACE(c.name);
    surface_->FillRect(nullptr, 0, 0);
    SetPixel32(*surface_, 40, 20, 0x00112233);  // in the second line of the rectangle
    SetPixel32(*surface_, 40, 45, 0x00445566);  // below the rectangle
    // 32 pixels tall, so pen_y 32 is one line past the bottom line and the next character forces a
    // scroll.
    context_.rect = {0, 4, 64, 36};             // two lines of 16
    context_.pen_x = 0;
    context_.pen_y = 32;
    log_.answer[DxTextContext::kScroll] = c.answer;
    surface_->ClearModifiedRect();
    Put(U"A");
    EXPECT_EQ(context_.pen_y, 16);
    // A scroll moves the rectangle up by one line, taking y 20 to y 4; when the callback answers 1
    // nothing is moved.
    EXPECT_EQ(Pixel32(*surface_, 40, 4), c.moved ? 0x00112233u : kTransparent);
    // The character occupies x 0..7 only, so x 40 shows the clearing of the bottom line in both
    // cases.
    EXPECT_EQ(Pixel32(*surface_, 40, 20), kTransparent) << "the new bottom line is cleared";
    EXPECT_EQ(Pixel32(*surface_, 40, 45), 0x00445566u) << "outside the rectangle";
    // A scroll marks the whole text rectangle modified.
    EXPECT_EQ(surface_->GetModifiedRect(), context_.rect);
  }

  // A rectangle lower than one line clears only inside itself.
  surface_->FillRect(nullptr, 0x123456, 255);
  // Ten pixels tall, shorter than one line: the clearing stays inside y 20..29 and leaves y 19
  // opaque.
  context_.rect = {0, 20, 64, 30};
  context_.pen_y = 10;
  log_.answer[DxTextContext::kScroll] = 0;
  Put(U"A");
  EXPECT_EQ(Pixel32(*surface_, 60, 19), 0x00123456u);
  EXPECT_EQ(Pixel32(*surface_, 60, 20), kTransparent);

  // A rectangle reaching past the surface scrolls the part that exists.
  surface_->FillRect(nullptr, 0, 0);
  SetPixel32(*surface_, 50, 40, 0x00778899);
  // The rectangle is 64 tall, four lines, and overhangs the 64 x 48 surface on every side but the
  // top.
  context_.rect = {-10, 8, 80, 72};
  context_.pen_x = 0;
  context_.pen_y = 64;
  Put(U"A");
  // y 40 scrolls up one line to y 24 even though the rectangle's lower part lies off the surface.
  EXPECT_EQ(Pixel32(*surface_, 50, 24), 0x00778899u);
}

TEST_F(TextTest, EffectPassesAndTheirBoxes) {
  // Monochrome passes in distinct colours: the main glyph's pixels P, its shadow P + (1, 1), the
  // outline the eight neighbours of P.
  SurfacePtr plain = MakeClear(64, 48);
  DxTextContext reference;
  reference.pFont = font_.get();
  reference.rect = {10, 10, 64, 48};
  plain->PutChar(&reference, U'口');
  // Samples of the plain glyph's pixels P; any point off the surface counts as not drawn.
  const auto glyph = [&](int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < 64 && y < 48 && Pixel32(*plain, x, y) != kTransparent;
  };
  struct Case {
    uint32_t flags;
    win::RECT box;
  };
  // The boxes are the union of the passes' 16 x 16 boxes.
  for (const Case& c : {Case{DxTextContext::kShadow, {10, 10, 27, 27}}, Case{DxTextContext::kOutline, {9, 9, 27, 27}},
                        Case{DxTextContext::kOutlineOnly, {9, 9, 27, 27}},
                        Case{DxTextContext::kBold | DxTextContext::kShadow, {10, 10, 28, 27}}}) {
    SCOPED_TRACE(c.flags);
    surface_->FillRect(nullptr, 0, 0);
    surface_->ClearModifiedRect();
    context_.flags = c.flags;
    context_.rect = {10, 10, 64, 48};
    context_.pen_x = context_.pen_y = 0;
    context_.text_colour = 0x0000FF;
    context_.shadow_colour = 0x00FF00;
    context_.outline_colour = 0xFF0000;
    Put(U"口");
    const bool bold = c.flags & DxTextContext::kBold;
    for (int32_t y = 0; y < 48; ++y) {
      for (int32_t x = 0; x < 64; ++x) {
        // Bold repeats the glyph one pixel to the right; kOutlineOnly drops the main pass.
        const bool main = !(c.flags & DxTextContext::kOutlineOnly) && (glyph(x, y) || (bold && glyph(x - 1, y)));
        bool ring = false;
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) ring |= (dx || dy) && glyph(x - dx, y - dy);
        }
        ring &= (c.flags & (DxTextContext::kOutline | DxTextContext::kOutlineOnly)) != 0;
        const bool shadow = (c.flags & DxTextContext::kShadow) && (glyph(x - 1, y - 1) || (bold && glyph(x - 2, y - 1)));
        // Passes overlap in priority main, outline, shadow; the colours appear channel-reversed,
        // so text 0x0000FF reads as 0x00FF0000.
        const uint32_t want = main ? 0x00FF0000u : ring ? 0x000000FFu : shadow ? 0x0000FF00u : kTransparent;
        ASSERT_EQ(Pixel32(*surface_, x, y), want) << x << "," << y;
      }
    }
    EXPECT_EQ(surface_->GetModifiedRect(), c.box);
  }
}

TEST_F(TextTest, TheModifiedRectangleCoversEveryPixelDrawn) {
  // Every combination of the effect flags, monochrome and anti-aliased, with characters whose
  // descenders reach below their box; the text rectangle starts at the surface's edge too.
  constexpr uint32_t kEffects[] = {DxTextContext::kBold, DxTextContext::kShadow, DxTextContext::kOutline,
                                   DxTextContext::kOutlineOnly};
  for (const uint32_t smoothing : {0u, DxTextContext::kAntiAlias}) {
    // Each bit of combination picks one entry of kEffects, covering all 16 sets; with both
    // smoothings and both rectangles that makes 64 runs.
    for (uint32_t combination = 0; combination < 16; ++combination) {
      // The second rectangle starts one pixel off the surface, so outline and shadow passes are
      // clipped at the edge.
      for (const win::RECT& rect : {win::RECT{10, 7, 64, 48}, win::RECT{-1, -1, 64, 48}}) {
        uint32_t flags = smoothing;
        for (int bit = 0; bit < 4; ++bit) flags |= (combination >> bit) & 1 ? kEffects[bit] : 0;
        SCOPED_TRACE(::testing::Message() << "flags " << std::hex << flags << std::dec << ", left " << rect.left);
        surface_->FillRect(nullptr, 0, 0);
        surface_->ClearModifiedRect();
        context_.flags = flags;
        context_.rect = rect;
        context_.pen_x = context_.pen_y = 0;
        context_.shadow_colour = 0x00FF00;
        context_.outline_colour = 0xFF0000;
        Put(U"口gjy_");
        const win::RECT modified = surface_->GetModifiedRect();
        int drawn = 0;
        for (int32_t y = 0; y < 48; ++y) {
          for (int32_t x = 0; x < 64; ++x) {
            if (Pixel32(*surface_, x, y) == kTransparent) continue;
            ++drawn;
            // Any non-transparent pixel, descenders and effects included, must lie within the
            // modified rectangle.
            ASSERT_TRUE(x >= modified.left && x < modified.right && y >= modified.top && y < modified.bottom)
                << x << "," << y << " lies outside the modified rectangle";
          }
        }
        // Guards against a run that draws nothing and so checks nothing.
        EXPECT_GT(drawn, 20);
      }
    }
  }
}

TEST_F(TextTest, ContextsSharingAFontDrawOntoTheirOwnSurfaces) {
  SurfacePtr other = MakeClear(64, 48);
  DxTextContext second;
  second.pFont = font_.get();
  second.rect = {0, 0, 64, 48};
  context_.Begin(surface_.get());
  second.Begin(other.get());
  // Each Begin on the shared font counts once.
  EXPECT_EQ(font_->GetBeginCount(), 2u);
  ASSERT_EQ(other->PutChar(&second, U'永'), 1);
  second.End();
  context_.End();
  EXPECT_EQ(font_->GetBeginCount(), 0u);
  EXPECT_GT(CountDrawn(*other), 10);
  // Drawing through the second context must not reach the first context's surface.
  EXPECT_EQ(CountDrawn(*surface_), 0);
  // After End neither surface holds a device context.
  EXPECT_EQ(surface_->GetDCCount(), 0u);
  EXPECT_EQ(other->GetDCCount(), 0u);
}

TEST_F(TextTest, FontObjectsAreNotReplacedWhileSelected) {
  win::LOGFONTW larger = font_->GetLogFont();
  larger.lfHeight = 24;
  context_.Begin(surface_.get());
  // While a context has the font begun, CreateObjects refuses and the LOGFONT keeps height 16.
  EXPECT_FALSE(font_->CreateObjects(larger));
  EXPECT_EQ(font_->GetLogFont().lfHeight, 16);
  Put(U"A");
  context_.End();
  EXPECT_TRUE(font_->CreateObjects(larger));
  context_.pen_x = 0;
  Put(U"漢");
  // After End the objects are replaced, and a full-width character advances by the new height, 24.
  EXPECT_EQ(context_.pen_x, 24);
}

TEST_F(TextTest, NegativeHeightsGiveAnAntiAliasingImageToo) {
  // A negative height, the LOGFONT convention for character rather than cell height, must still
  // give a usable anti-aliased proportional font.
  FontPtr em(DxFont::Create(u"ＭＳ 明朝", -16));
  context_.pFont = em.get();
  context_.flags = DxTextContext::kAntiAlias | DxTextContext::kProportional;
  Put(U"永");
  EXPECT_GT(context_.pen_x, 0);
  EXPECT_GT(CountDrawn(*surface_), 10);
}

const char* g_last_assertion = nullptr;
// Keeps only the expression text, so the test can check which assertion fired.
void RecordAssertion(const char* expression, const char*, int) { g_last_assertion = expression; }

TEST(Text, AssertionsAndSurfacesThatCannotDrawText) {
  const AssertHandler previous = SetAssertHandler(RecordAssertion);
  DxTextContext context;
  // End without a matching Begin asserts.
  context.End();
  EXPECT_STREQ(g_last_assertion, "m_BeginCount");
  // Measuring with no device context outside Begin asserts.
  context.GetCharSize(nullptr, U'A');
  EXPECT_STREQ(g_last_assertion, "hdc!=NULL || m_BeginCount!=0");

  SurfacePtr surface = MakeSurface(32, 8, 8);
  // PutChar with no font asserts and returns 0.
  EXPECT_EQ(surface->PutChar(&context, U'A'), 0);
  EXPECT_STREQ(g_last_assertion, "pData->pFont");

  FontPtr font(new DxFont);  // no objects: draws nothing, but measures its fixed widths
  DxFontSelection selection;
  font->End(&selection);
  EXPECT_STREQ(g_last_assertion, "m_nBeginCount");
  // The previous handler is back in place before the calls that must succeed without asserting.
  SetAssertHandler(previous);

  context.pFont = font.get();
  context.rect = {0, 0, 8, 8};
  SurfacePtr text16 = MakeSurface(16, 8, 8);
  // A 16-bit surface returns 0 for any character.
  EXPECT_EQ(text16->PutChar(&context, U'A'), 0) << "16-bit surfaces draw no text";
  SurfacePtr empty(DxDraw::NewSurface(32));
  // A surface with no pixels created yields no device context, so PutChar returns 0.
  EXPECT_EQ(empty->PutChar(&context, U'A'), 0) << "no device context to draw with";
  EXPECT_EQ(surface->PutChar(&context, U'A'), 1);
  // The object-less font still advances the pen by its fixed width of 8.
  EXPECT_EQ(context.pen_x, 8);
}

}  // namespace
