/*
 * Draws single characters onto 32-bit surfaces with a font held at two sizes. DxFont's Begin and
 * End, wrapped by DxTextContext's nested Begin and End, set up one of two device contexts: the 4x
 * font over the private 8-bit coverage image, or the normal font over the surface's device
 * context. DrawGlyph must run between Begin and End. Anti-aliased glyphs are rendered into the
 * coverage image and reduced by BlendGlyph4x4. Monochrome glyphs are drawn through a window sized
 * by MeasureInk, which caches its last measurement. DxSurface32::PutChar wraps and scrolls the
 * context's pen, and DrawCharWithEffects then layers shadow, outline and bold passes, each through
 * DrawTextGlyph.
 */
#include "dxdraw/text/glyph.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "dxdraw/geometry/rect_util.h"
#include "dxdraw/surface/image.h"
#include "dxdraw/surface/surface.h"
#include "lib/counted_ptr.h"
#include "lib/error.h"
#include "lib/utf16.h"

namespace {

// A fully covered 4 x 4 block sums to 16 x 15 = 240, which still fits a one-byte weight.
constexpr win::COLORREF kCoverageColour = 0x0F0F0F;  // each covered 4x pixel adds 15

int32_t Notify(DxTextContext* context, DxDraw::DxSurface* surface, int32_t event, char32_t character) {
  // Without a callback every event reports 0, so no character is skipped and PutChar does the
  // scrolling itself.
  return context->callback ? context->callback(context, surface, event, character) : 0;
}

// A device context over the part `area` (inside the bitmap) of a bitmap's context.
Platform::BitmapDC SubBitmap(const Platform::BitmapDC& dc, const win::RECT& area) {
  // The byte offset is area.top rows of pitch bytes plus area.left pixels of bit_count / 8 bytes.
  // For example, pitch 96 at 8 bits with area left 2 and top 3 starts 3 x 96 + 2 = 290 bytes in.
  // The result keeps the parent's pitch, so its rows step over the full bitmap.
  uint8_t* top_left = dc.top_row + static_cast<ptrdiff_t>(area.top) * dc.pitch +
                      static_cast<ptrdiff_t>(area.left) * (dc.bit_count / 8);
  return {top_left, dc.pitch, area.right - area.left, area.bottom - area.top, dc.bit_count};
}

// The bounding box of the non-zero pixels of an 8-bit bitmap; empty when there are none.
win::RECT InkBounds(const Platform::BitmapDC& dc) {
  // Starts inverted (left at width, right at 0) so the first inked pixel sets all four edges; with
  // no ink it stays empty.
  win::RECT ink{dc.width, dc.height, 0, 0};
  for (int32_t y = 0; y < dc.height; ++y) {
    const uint8_t* row = dc.top_row + static_cast<ptrdiff_t>(y) * dc.pitch;
    for (int32_t x = 0; x < dc.width; ++x) {
      if (!row[x]) continue;
      ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1), std::max(ink.bottom, y + 1)};
    }
  }
  // The untouched inverted start is empty and becomes an all-zero rectangle.
  return DxDraw::IsRectEmpty(ink) ? win::RECT{} : ink;
}

}  // namespace

// ---- DxFont ----

DxFont::DxFont() {
  logfont_.lfHeight = 16;
  logfont_.lfWeight = win::FW_NORMAL;
  logfont_.lfCharSet = 1;
  logfont_.lfPitchAndFamily = 1;
  const char16_t face[] = u"ＭＳ 明朝";
  std::copy(std::begin(face), std::end(face), logfont_.lfFaceName);
}

DxFont::~DxFont() {
  // Destroying a font that a selection still holds is an assertion failure; the objects are
  // released regardless.
  TOVI_ASSERT(m_nBeginCount==0);
  ReleaseObjects();
}

DxFont* DxFont::Create(const char16_t* face, int32_t height) {
  counted_ptr<DxFont> font(new DxFont);
  font->logfont_.lfHeight = height;
  // The face name is cleared before copying, so a shorter or null face leaves no old units behind.
  std::fill(std::begin(font->logfont_.lfFaceName), std::end(font->logfont_.lfFaceName), u'\0');
  for (int32_t i = 0; face && i < win::LF_FACESIZE && face[i]; ++i) font->logfont_.lfFaceName[i] = face[i];
  // The reference is dropped before raising, so the half-made font is destroyed; on success
  // release hands the caller the single reference.
  if (!font->CreateObjects(font->logfont_)) {
    font.reset();
    TOVI_RAISE(u"no font can be opened for '%s'", face ? face : u"");
  }
  return font.release();
}

void DxFont::ReleaseObjects() {
  // The image's device context is given back before the image is deleted.
  if (image_) {
    image_->ReleaseDC();
    delete image_;
    image_ = nullptr;
  }
  Platform::DeleteFont(font_);
  Platform::DeleteFont(font4x_);
  font_ = nullptr;
  font4x_ = nullptr;
  // The cached measurement belonged to the old font, so it is discarded.
  ink_ = {};
}

bool DxFont::CreateObjects(const win::LOGFONTW& logfont) {
  if (m_nBeginCount > 0) return false;
  ReleaseObjects();
  logfont_ = logfont;
  win::LOGFONTW large = logfont;
  // The 4x height is computed in 64 bits and clamped, so a huge height saturates instead of
  // wrapping; a negative height stays negative.
  large.lfHeight = static_cast<int32_t>(std::clamp<int64_t>(int64_t{logfont.lfHeight} * 4, INT32_MIN, INT32_MAX));
  font4x_ = Platform::CreateFontIndirect(large);
  font_ = Platform::CreateFontIndirect(logfont);
  // The coverage image holds one 4x glyph of up to one and a half times the height in width.
  const int64_t height = std::llabs(int64_t{logfont.lfHeight});
  image_ = new DxDraw::DxImage(8);
  // Heights above INT32_MAX / 8 are refused so that 4 x 1.5 x height fits int32. Any failure
  // leaves image_ null, which turns off anti-aliased drawing and ink measurement but does not fail
  // CreateObjects.
  if (height == 0 || height > INT32_MAX / 8 ||
      !image_->Create(static_cast<int32_t>(4 * (height + height / 2)), static_cast<int32_t>(4 * height)) ||
      !image_->GetDC()) {
    delete image_;
    image_ = nullptr;
  }
  // Success depends only on the two fonts, not on the image.
  return font_ && font4x_;
}

void DxFont::Begin(DxFontSelection* state, DxDraw::DxSurface* surface, bool anti_alias) {
  // The font's count rises on every call, nested or not, to match End. Only the state's first
  // nesting records the surface and builds the device context.
  ++m_nBeginCount;
  if (state->nesting++ > 0) return;
  state->anti_alias = anti_alias;
  state->surface = surface;
  state->dc = {};
  if (anti_alias) {
    Platform::BitmapDC* bitmap = image_ ? image_->GetDC() : nullptr;
    state->dc = {bitmap, font4x_, kCoverageColour, true, 0};
  } else {
    // A null surface or a failed GetDC leaves dc.bitmap null, which DrawGlyph treats as nothing to
    // draw on.
    Platform::BitmapDC* bitmap = surface ? surface->GetDC() : nullptr;
    state->dc = {bitmap, font_, 0, false, 0xFFFFFF};
  }
}

void DxFont::End(DxFontSelection* state) {
  TOVI_ASSERT(m_nBeginCount);
  // Unbalanced calls return without changing either count.
  if (m_nBeginCount == 0 || state->nesting == 0) return;
  --m_nBeginCount;
  if (--state->nesting > 0) return;
  // The device context goes back to whichever of the image or the surface Begin took it from, and
  // only if Begin got one.
  if (state->dc.bitmap) {
    if (state->anti_alias) {
      if (image_) image_->ReleaseDC();
    } else if (state->surface) {
      state->surface->ReleaseDC();
    }
  }
  state->dc = {};
}

void DxFont::DrawGlyph(DxFontSelection* state, int32_t x, int32_t y, char32_t character, win::COLORREF colour,
                       int32_t w, int32_t h) {
  DxDraw::DxSurface* surface = state->surface;
  if (!surface || !state->dc.bitmap) return;
  // The box is clipped to the surface, with its right and bottom edges saturated at INT32_MAX. A
  // glyph wholly off the surface stops here, before anything is rendered.
  const win::RECT box = DxDraw::IntersectRects(
      {x, y, static_cast<int32_t>(std::min<int64_t>(int64_t{x} + w, INT32_MAX)),
       static_cast<int32_t>(std::min<int64_t>(int64_t{y} + h, INT32_MAX))},
      surface->GetBoundsRect());
  if (DxDraw::IsRectEmpty(box)) return;
  if (!state->anti_alias) {
    DrawMonochrome(state, x, y, character, colour, w, h);
    return;
  }
  if (!image_) return;
  char16_t text[2];
  const int32_t length = EncodeUtf16(text, character);
  // The whole coverage image is zeroed for each glyph, one byte per 8-bit pixel per row. Otherwise
  // the previous glyph's coverage would blend in.
  for (int32_t row = 0; row < image_->GetRows(); ++row) {
    std::memset(image_->GetPixelAddress(0, row), 0, static_cast<size_t>(image_->GetWidth()));
  }
  // The glyph is drawn at the image origin, so image pixel (4i, 4j) lines up with surface pixel (x
  // + i, y + j) in BlendGlyph4x4.
  Platform::TextOutW(state->dc, 0, 0, text, length);
  BlendGlyph4x4(*image_, surface, box, x, y, colour);
  // Only the clipped box is marked here; the monochrome path marks its measured ink instead.
  surface->UpdateModifiedRect(&box);
}

const DxFont::InkBox& DxFont::MeasureInk(char32_t character, int32_t w, int32_t h) {
  // A one-entry cache keyed by character and box size, so repeated characters of one size skip
  // rendering.
  if (ink_.valid && ink_.character == character && ink_.w == w && ink_.h == h) return ink_;
  ink_ = {true, character, w, h, {0, 0, w, h}, {0, 0, w, h}};
  Platform::BitmapDC* scratch = image_ ? image_->GetDC() : nullptr;
  if (!scratch) return ink_;  // unmeasured: the glyph stays inside its box
  // The window reaches a margin of half the height past the box on every side, as far as the
  // coverage image (six by four heights) holds it.
  const int32_t margin = h / 2 + 1;
  const win::RECT window{0, 0, static_cast<int32_t>(std::min<int64_t>(int64_t{w} + 2 * int64_t{margin}, scratch->width)),
                         static_cast<int32_t>(std::min<int64_t>(int64_t{h} + 2 * int64_t{margin}, scratch->height))};
  Platform::BitmapDC part = SubBitmap(*scratch, window);
  for (int32_t row = 0; row < part.height; ++row) {
    std::memset(part.top_row + static_cast<ptrdiff_t>(row) * part.pitch, 0, static_cast<size_t>(part.width));
  }
  char16_t text[2];
  const int32_t length = EncodeUtf16(text, character);
  // Drawn in white with the normal font at (margin, margin), so any non-zero byte is ink and the
  // box's top-left corner sits at the margin.
  Platform::TextOutW({&part, font_, 0xFFFFFF}, margin, margin, text, length);
  // The offset makes both rectangles relative to the box; the window above becomes (-9, -9, 17,
  // 25).
  ink_.window = DxDraw::OffsetRect(window, -margin, -margin);
  ink_.ink = DxDraw::OffsetRect(InkBounds(part), -margin, -margin);
  // Pairs with the GetDC above.
  image_->ReleaseDC();
  return ink_;
}

void DxFont::DrawMonochrome(DxFontSelection* state, int32_t x, int32_t y, char32_t character, win::COLORREF colour,
                            int32_t w, int32_t h) {
  // A glyph may reach past its box (a descender, an overhang): it is drawn inside a window around the
  // box, measured beforehand, so that exactly the part it inks is marked modified.
  const InkBox& measured = MeasureInk(character, w, h);
  // Maps a box-relative rectangle to surface coordinates, clamping each edge to int32.
  const auto at = [&](const win::RECT& r) {
    const auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    return win::RECT{clamp(int64_t{x} + r.left), clamp(int64_t{y} + r.top), clamp(int64_t{x} + r.right),
                     clamp(int64_t{y} + r.bottom)};
  };
  // The measured window, cut to the surface, becomes a sub-bitmap of the surface's device context,
  // and text output is given only that area.
  const win::RECT window = DxDraw::IntersectRects(at(measured.window), state->surface->GetBoundsRect());
  if (DxDraw::IsRectEmpty(window)) return;
  Platform::BitmapDC part = SubBitmap(*state->dc.bitmap, window);
  // A copy of the selection with the sub-bitmap and colour swapped in, which leaves state->dc as
  // it was for later glyphs.
  Platform::TextDC dc = state->dc;
  dc.bitmap = &part;
  dc.text_colour = colour;
  char16_t text[2];
  const int32_t length = EncodeUtf16(text, character);
  // The glyph's position is moved into the sub-bitmap's coordinates.
  Platform::TextOutW(dc, static_cast<int32_t>(int64_t{x} - window.left), static_cast<int32_t>(int64_t{y} - window.top),
                     text, length);
  // Only the measured ink within the drawn window is marked modified.
  const win::RECT inked = DxDraw::IntersectRects(at(measured.ink), window);
  if (!DxDraw::IsRectEmpty(inked)) state->surface->UpdateModifiedRect(&inked);
}

// ---- blending ----

void BlendGlyph4x4(const DxDraw::DxImage& coverage, DxDraw::DxSurface* surface, const win::RECT& box,
                   int32_t glyph_x, int32_t glyph_y, win::COLORREF colour) {
  const win::RECT area = DxDraw::IntersectRects(box, surface->GetBoundsRect());
  // Only 32-bit surfaces with 8-bit coverage images are handled; any other pair draws nothing.
  if (DxDraw::IsRectEmpty(area) || surface->GetBitCount() != 32 || coverage.GetBitCount() != 8) return;
  // COLORREF keeps red in the low byte, so the channels are reordered to match the surface's blue,
  // green, red bytes.
  const uint32_t channel[3] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};  // blue, green, red
  const int64_t image_width = coverage.GetWidth();
  const int64_t image_rows = coverage.GetRows();
  for (int32_t py = area.top; py < area.bottom; ++py) {
    // Surface row py reads image rows 4(py - glyph_y) through 4(py - glyph_y) + 3; for example, py
    // = glyph_y + 2 reads rows 8 to 11.
    const int64_t block_y = (int64_t{py} - glyph_y) * 4;
    for (int32_t px = area.left; px < area.right; ++px) {
      const int64_t block_x = (int64_t{px} - glyph_x) * 4;
      uint32_t s = 0;
      // Rows and columns outside the image are skipped, so blocks at negative offsets or past the
      // edges add nothing.
      for (int64_t y = std::max<int64_t>(block_y, 0); y < std::min(block_y + 4, image_rows); ++y) {
        const uint8_t* row = coverage.GetPixelAddress(0, static_cast<int32_t>(y));
        for (int64_t x = std::max<int64_t>(block_x, 0); x < std::min(block_x + 4, image_width); ++x) s += row[x];
      }
      if (s == 0) continue;
      s = std::min<uint32_t>(s, 255);
      uint8_t* pixel = surface->GetPixelAddress(px, py);
      const uint32_t alpha = pixel[3];
      const uint32_t weight = std::min<uint32_t>(255, alpha + s);
      for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>((pixel[c] * (255 - weight) + weight * channel[c]) / 255);
      // For example, A 100 and s 120 give weight 220 and a stored alpha of 255 - (155 x 135 + 255
      // x 120) / 255 = 53. A stored alpha of 0 always stays 0.
      pixel[3] = static_cast<uint8_t>(255 - ((255 - alpha) * (255 - s) + 255 * s) / 255);
    }
  }
}

// ---- DxTextContext ----

void DxTextContext::Begin(DxDraw::DxSurface* surface) {
  // Only the first nesting selects the font; with a null pFont no selection is made.
  if (m_BeginCount++ == 0 && pFont) pFont->Begin(&selection, surface, (flags & kAntiAlias) != 0);
}

void DxTextContext::End() {
  TOVI_ASSERT(m_BeginCount);
  if (m_BeginCount == 0) return;
  // The selection is ended only if it was begun.
  if (--m_BeginCount == 0 && pFont && selection.nesting > 0) pFont->End(&selection);
}

win::SIZE DxTextContext::GetCharSize(const Platform::TextDC* hdc, char32_t character) {
  TOVI_ASSERT(hdc!=NULL || m_BeginCount!=0);
  // A negative height (the em square's) measures as its size.
  const int32_t height = pFont ? static_cast<int32_t>(std::min<int64_t>(std::llabs(pFont->GetLogFont().lfHeight), INT32_MAX)) : 0;
  if (!(flags & kProportional)) {
    // For example, height 16 gives width 16 for a two-cell character and 8 otherwise.
    return {CodePointCells(character) == 2 ? height : height / 2, height};
  }
  char16_t text[2];
  const int32_t length = EncodeUtf16(text, character);
  const win::SIZE extent = Platform::GetTextExtentPoint32W(hdc ? *hdc : selection.dc, text, length);
  // The anti-aliased selection holds the 4x font, hence the division by 4, which applies even when
  // hdc is given.
  return {(flags & kAntiAlias) ? extent.cx / 4 : extent.cx, height};
}

int32_t DxTextContext::GetTextWidth(const Platform::TextDC* dc, const char16_t* text, int32_t length) {
  int64_t width = 0;
  // A null text or a non-positive length gives width 0.
  const char16_t* end = text ? text + std::max(length, 0) : nullptr;
  uint32_t code_point = 0;
  for (const char16_t* at = text; at && at < end;) {
    // Consumes one or two units for each code point and is given only the remaining length.
    at = DecodeUtf16(at, static_cast<int>(end - at), &code_point);
    width += GetCharSize(dc, code_point).cx + extra_width;
  }
  // Summed in 64 bits and clamped, so long text saturates instead of wrapping.
  return static_cast<int32_t>(std::clamp<int64_t>(width, INT32_MIN, INT32_MAX));
}

// ---- surfaces ----

namespace DxDraw {
namespace {

struct Offset {
  int8_t x;
  int8_t y;
};

// Where the passes of one character go, relative to its position.
constexpr Offset kShadow[] = {{1, 1}};
// The shadow's outline is the outline pattern shifted by (1, 1): the eight neighbours of the
// shadow position.
constexpr Offset kShadowOutlined[] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}};
// Each bold set adds a column one pixel right of its pattern, widening it as the main glyph is
// widened.
constexpr Offset kShadowOutlinedBold[] = {{3, 0}, {3, 1}, {3, 2}};
constexpr Offset kShadowBold[] = {{2, 1}};
constexpr Offset kOutline[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
constexpr Offset kOutlineBold[] = {{2, -1}, {2, 0}, {2, 1}};
constexpr Offset kMain[] = {{0, 0}};
constexpr Offset kMainBold[] = {{1, 0}};

// Moves the rectangle's pixels (cut to the surface) up by `lines` rows.
void ScrollUp(DxSurface* surface, const win::RECT& rect, int32_t lines) {
  const win::RECT area = IntersectRects(rect, surface->GetBoundsRect());
  if (IsRectEmpty(area) || lines <= 0) return;
  // Rows are copied as 4 bytes per pixel of the clipped width.
  const size_t bytes = static_cast<size_t>(area.right - area.left) * 4;
  for (int64_t y = area.top; y + lines < area.bottom; ++y) {
    std::memmove(surface->GetPixelAddress(area.left, static_cast<int32_t>(y)),
                 surface->GetPixelAddress(area.left, static_cast<int32_t>(y + lines)), bytes);
  }
}

// Draws the character and its effects at the pen and moves the pen on. 0 when the surface's device
// context cannot be had.
int32_t DrawCharWithEffects(DxSurface* surface, DxTextContext* context, char32_t character, int32_t w, int32_t h) {
  // The surface's device context is held across all passes; each pass still begins and ends the
  // context inside DrawTextGlyph.
  if (!surface->GetDC()) return 0;
  // A line feed moves the pen down by the character height and back to the start, draws nothing,
  // and still reports one character.
  if (character == 10) {
    context->pen_x = 0;
    context->pen_y += h;
    Notify(context, surface, DxTextContext::kNewLine, character);
    surface->ReleaseDC();
    return 1;
  }
  const uint32_t flags = context->flags;
  const bool bold = flags & DxTextContext::kBold;
  const bool shadow = flags & DxTextContext::kShadow;
  // kOutlineOnly also draws the outline.
  const bool outline = flags & (DxTextContext::kOutline | DxTextContext::kOutlineOnly);
  const int32_t x = context->rect.left + context->pen_x;
  const int32_t y = context->rect.top + context->pen_y;
  // The box of every pass goes into the modified rectangle.
  win::RECT box{};
  const auto passes = [&](const auto& offsets, win::COLORREF colour) {
    for (const Offset& at : offsets) {
      surface->DrawTextGlyph(context, x + at.x, y + at.y, character, colour);
      box = UnionRects(box, {x + at.x, y + at.y, x + at.x + w, y + at.y + h});
    }
  };
  // Order matters because later passes paint over earlier ones: shadow, then outline, then the
  // character. With shadow, outline and bold this is 12 shadow passes, 11 outline passes and 2
  // main passes.
  if (shadow) {
    passes(kShadow, context->shadow_colour);
    if (outline) {
      passes(kShadowOutlined, context->shadow_colour);
      if (bold) passes(kShadowOutlinedBold, context->shadow_colour);
    } else if (bold) {
      passes(kShadowBold, context->shadow_colour);
    }
  }
  if (outline) {
    passes(kOutline, context->outline_colour);
    if (bold) passes(kOutlineBold, context->outline_colour);
  }
  if (!(flags & DxTextContext::kOutlineOnly)) {
    passes(kMain, context->text_colour);
    if (bold) passes(kMainBold, context->text_colour);
  }

  // The pen moves by the plain width; extra_width only affects PutChar's wrap test and
  // GetTextWidth.
  context->pen_x += w;
  surface->UpdateModifiedRect(&box);
  Notify(context, surface, DxTextContext::kAfterChar, character);
  surface->ReleaseDC();
  return 1;
}

}  // namespace

// The base surface draws no characters and reports 0.
int32_t DxSurface::PutChar(DxTextContext*, char32_t) { return 0; }

void DxSurface::DrawTextGlyph(DxTextContext* context, int32_t x, int32_t y, char32_t character,
                              win::COLORREF colour) {
  // Nested inside any outer Begin, so the font is selected once for all of a character's passes.
  context->Begin(this);
  // A null context measures on the selection that Begin has just set up.
  const win::SIZE size = context->GetCharSize(nullptr, character);
  if (context->pFont) context->pFont->DrawGlyph(&context->selection, x, y, character, colour, size.cx, size.cy);
  context->End();
}

int32_t DxSurface32::PutChar(DxTextContext* pData, char32_t character) {
  if (!pData) return 0;
  DxTextContext* context = pData;
  // A kBeforeChar result of 1 skips the character but reports it as drawn.
  if (Notify(context, this, DxTextContext::kBeforeChar, character) == 1) return 1;
  context->Begin(this);
  const win::SIZE size = context->GetCharSize(nullptr, character);
  const int32_t line_height = size.cy + context->extra_height;
  const win::RECT& rect = context->rect;
  // Computed in 64 bits. For example, rect width 100, pen_x 96 and width 8 give 104 > 100, which
  // wraps to the next line.
  if (int64_t{context->pen_x} + size.cx + context->extra_width > int64_t{rect.right} - rect.left) {
    context->pen_y += line_height;
    context->pen_x = 0;
    Notify(context, this, DxTextContext::kWrapped, character);
  }
  // Once the pen reaches the bottom it moves up one line and the bottom strip is cleared, whether
  // or not the callback moved the pixels.
  if (int64_t{context->pen_y} >= int64_t{rect.bottom} - rect.top) {
    if (Notify(context, this, DxTextContext::kScroll, character) == 0) ScrollUp(this, rect, line_height);
    context->pen_y -= line_height;
    // The new bottom line, never above the rectangle.
    const win::RECT strip{rect.left, std::max(rect.top, rect.bottom - line_height), rect.right, rect.bottom};
    FillRect(&strip, 0, 0);
    // The whole rectangle is marked modified, since every row may have moved.
    UpdateModifiedRect(&rect);
  }
  TOVI_ASSERT(pData->pFont);
  int32_t result = 0;
  // Without a font nothing is drawn and 0 is returned; End still balances Begin.
  if (context->pFont) result = DrawCharWithEffects(this, context, character, size.cx, size.cy);
  context->End();
  return result;
}

}  // namespace DxDraw
