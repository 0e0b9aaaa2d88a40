/*
 * Creates fonts from a LOGFONTW description and measures and draws UTF-16 text with them as
 * monochrome glyphs. A face name is matched through fontconfig, preferring scalable Japanese
 * faces, and the matched file is loaded with FreeType at the requested height. Font keeps the
 * FreeType face together with the ascent and cell height worked out once at creation. The text
 * calls use these to place the baseline and the opaque background. The FreeType library and
 * fontconfig are each set up once, lazily, through function-local statics, and MatchFace sets up
 * fontconfig before its first query. Fonts must be released with DeleteFont.
 */
#include "platform/fonts/font.h"

#include "platform/fonts/font_config.h"
#include "platform/system/text_codec.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdlib>
#include <string>

namespace Platform {

struct Font {
  FT_Face face = nullptr;
  std::string family;  // fontconfig's first family name of the face, UTF-8
  int32_t ascent = 0;  // pixels from the cell's top to the baseline
  // With a positive lfHeight, the cell height is that height. With a negative one, it is the
  // ascender minus the descender, rounded to pixels.
  int32_t cell_height = 0;
};

namespace {

// Heights beyond this are no text size; they are refused before FreeType sees them.
constexpr int32_t kMaxFontHeight = 4096;
// Used when lfHeight is 0.
constexpr int32_t kDefaultFontHeight = 16;

FT_Library Library() {
  // Set up only once: if FT_Init_FreeType fails, null is cached, and every later
  // CreateFontIndirect returns null without retrying.
  static FT_Library library = [] {
    FT_Library made = nullptr;
    if (FT_Init_FreeType(&made) != 0) return static_cast<FT_Library>(nullptr);
    return made;
  }();
  return library;
}

std::string FaceNameToUtf8(const char16_t* name) {
  int32_t length = 0;
  while (length < win::LF_FACESIZE && name[length] != 0) ++length;
  return Utf16ToUtf8(std::u16string_view(name, static_cast<size_t>(length)));
}

// Set when the desktop toolkit uses fontconfig too.
bool g_font_config_shared = false;


// The face names of the system's fixed-pitch Japanese fonts, which our fonts stand in for: each
// resolves to a fixed-pitch Japanese face of the same style when it is not installed itself.
struct FixedPitchName {
  // Compared exactly, case included, with the UTF-8 form of the requested face name.
  const char* name;
  // The generic fontconfig family searched for a substitute.
  const char* generic;
};
constexpr FixedPitchName kFixedPitchNames[] = {
    {"ＭＳ ゴシック", "sans-serif"}, {"MS Gothic", "sans-serif"}, {"ＭＳ 明朝", "serif"}, {"MS Mincho", "serif"}};

bool IsFixedPitch(FcPattern* font) {
  int spacing = FC_PROPORTIONAL;
  // Spacing values from FC_DUAL up count as fixed pitch; a face with no spacing counts as
  // proportional.
  return FcPatternGetInteger(font, FC_SPACING, 0, &spacing) == FcResultMatch && spacing >= FC_DUAL;
}

bool HasFamily(FcPattern* font, const std::string& family) {
  FcChar8* name = nullptr;
  // Every family name of the match is checked, ignoring case, so a request matching a face's
  // second name still counts as found.
  for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family.c_str())) == 0) return true;
  }
  return false;
}

// Fails only when there is no file path. A missing index becomes 0, and a missing family becomes
// an empty string.
bool TakeFile(FcPattern* font, std::string* file, int* index, std::string* family) {
  FcChar8* path = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &path) != FcResultMatch || !path) return false;
  *file = reinterpret_cast<const char*>(path);
  if (FcPatternGetInteger(font, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
  FcChar8* name = nullptr;
  *family = FcPatternGetString(font, FC_FAMILY, 0, &name) == FcResultMatch && name ? reinterpret_cast<const char*>(name) : "";
  return true;
}

bool HasFile(FcPattern* font) {
  FcChar8* path = nullptr;
  return FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch && path;
}

FcPattern* JapanesePattern(const std::string& family) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return nullptr;
  // An empty family leaves the choice of family to fontconfig's defaults.
  if (!family.empty()) FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // Substitution fills in the configuration's defaults before the pattern is matched or sorted.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

// The first fixed-pitch Japanese face in fontconfig's order for the generic family, or null.
FcPattern* MatchFixedPitchFace(const char* generic) {
  FcPattern* pattern = JapanesePattern(generic);
  if (!pattern) return nullptr;
  FcResult result = FcResultNoMatch;
  // Passing FcFalse for trimming keeps every font in the sorted set.
  FcFontSet* sorted = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  FcPattern* found = nullptr;
  if (sorted) {
    const FcChar8* japanese = reinterpret_cast<const FcChar8*>("ja");
    for (int i = 0; i < sorted->nfont && !found; ++i) {
      // The language is checked on the sorted font itself, and the fixed-pitch test on the
      // prepared pattern. Each prepared pattern that is not kept is destroyed here, and the one
      // returned belongs to the caller.
      FcPattern* font = FcFontRenderPrepare(nullptr, pattern, sorted->fonts[i]);
      if (!font) continue;
      FcLangSet* languages = nullptr;
      const bool speaks_japanese = FcPatternGetLangSet(sorted->fonts[i], FC_LANG, 0, &languages) == FcResultMatch &&
                                   FcLangSetHasLang(languages, japanese) == FcLangEqual;
      if (speaks_japanese && IsFixedPitch(font) && HasFile(font)) {
        found = font;
      } else {
        FcPatternDestroy(font);
      }
    }
    FcFontSetDestroy(sorted);
  }
  FcPatternDestroy(pattern);
  return found;
}

}  // namespace

// The caller owns the returned pattern and must destroy it with FcPatternDestroy. A substitute is
// searched for only when the match lacks the requested family, is proportional, and the request is
// one of the listed names; otherwise fontconfig's match is returned.
FcPattern* MatchFace(const char16_t* face_name) {
  if (!InitFontConfig()) return nullptr;
  const std::string family = FaceNameToUtf8(face_name);
  FcPattern* pattern = JapanesePattern(family);
  if (!pattern) return nullptr;
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match || HasFamily(match, family) || IsFixedPitch(match)) return match;
  for (const FixedPitchName& fixed : kFixedPitchNames) {
    if (family != fixed.name) continue;
    if (FcPattern* fixed_pitch = MatchFixedPitchFace(fixed.generic)) {
      FcPatternDestroy(match);
      return fixed_pitch;
    }
  }
  return match;
}

namespace {

// A code point of UTF-16 text; advances `i` past it. Lone surrogates read as U+FFFD.
char32_t NextCodePoint(const char16_t* text, int32_t length, int32_t* i) {
  size_t pos = static_cast<size_t>(*i);
  // ReadCodePoint moves pos past the code point, so a surrogate pair becomes one code point.
  const char32_t code_point = ReadCodePoint(std::u16string_view(text, static_cast<size_t>(length)), &pos);
  *i = static_cast<int32_t>(pos);
  return IsSurrogate(code_point) ? char32_t{0xFFFD} : code_point;
}

// Loads the monochrome glyph of a code point into the face's slot.
bool LoadMonoGlyph(const Font& font, char32_t code_point) {
  // The mono pixel mode is required because DrawSlot reads one bit per pixel; a glyph rendered any
  // other way is skipped.
  return FT_Load_Char(font.face, code_point, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME) == 0 &&
         font.face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
}

int32_t AdvanceOf(const Font& font, char32_t code_point) {
  if (FT_Load_Char(font.face, code_point, FT_LOAD_DEFAULT | FT_LOAD_TARGET_MONO) != 0) return 0;
  // The advance is in 26.6 fixed point: adding 32 and shifting by 6 rounds to the nearest pixel,
  // so 544 (8.5 pixels) becomes 9.
  return static_cast<int32_t>((font.face->glyph->advance.x + 32) >> 6);
}

// One pixel of the bitmap in the colour, as a GDI text output stores it.
void PutPixel(const BitmapDC& bitmap, int32_t x, int32_t y, win::COLORREF colour) {
  uint8_t* row = bitmap.top_row + static_cast<ptrdiff_t>(y) * bitmap.pitch;
  // A COLORREF keeps red in its low byte. Red (0x0000FF) is stored as 0x00FF0000 in 32 bits and as
  // 0x7C00 (five bits each, top bit clear) in 16 bits. Other depths are left unwritten.
  const uint32_t r = colour & 0xFF;
  const uint32_t g = (colour >> 8) & 0xFF;
  const uint32_t b = (colour >> 16) & 0xFF;
  switch (bitmap.bit_count) {
    case 32: reinterpret_cast<uint32_t*>(row)[x] = (r << 16) | (g << 8) | b; break;
    case 16: reinterpret_cast<uint16_t*>(row)[x] = static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)); break;
    case 8: row[x] = static_cast<uint8_t>((r + g + b) / 3); break;
    default: break;
  }
}

void FillCell(const BitmapDC& bitmap, int32_t x, int32_t y, int32_t width, int32_t height, win::COLORREF colour) {
  const int32_t left = std::max(x, 0);
  // The rectangle is clipped to the bitmap, and the ends are summed in 64 bits so that x near
  // INT32_MAX cannot overflow.
  const int32_t right = static_cast<int32_t>(std::min<int64_t>(int64_t{x} + width, bitmap.width));
  const int32_t top = std::max(y, 0);
  const int32_t bottom = static_cast<int32_t>(std::min<int64_t>(int64_t{y} + height, bitmap.height));
  for (int32_t py = top; py < bottom; ++py) {
    for (int32_t px = left; px < right; ++px) PutPixel(bitmap, px, py, colour);
  }
}

// Draws the glyph in the face's slot with the pen's origin at (pen_x, baseline).
void DrawSlot(const BitmapDC& bitmap, const FT_GlyphSlot slot, int64_t pen_x, int64_t baseline,
              win::COLORREF colour) {
  const FT_Bitmap& glyph = slot->bitmap;
  const int64_t left = pen_x + slot->bitmap_left;
  const int64_t top = baseline - slot->bitmap_top;
  for (unsigned row = 0; row < glyph.rows; ++row) {
    const int64_t y = top + row;
    if (y < 0 || y >= bitmap.height) continue;
    const unsigned char* bits = glyph.buffer + static_cast<ptrdiff_t>(row) * glyph.pitch;
    for (unsigned column = 0; column < glyph.width; ++column) {
      const int64_t x = left + column;
      // The bits run from the most significant bit first: column 9 tests byte 1 with mask 0x40.
      if (x < 0 || x >= bitmap.width || !(bits[column >> 3] & (0x80 >> (column & 7)))) continue;
      PutPixel(bitmap, static_cast<int32_t>(x), static_cast<int32_t>(y), colour);
    }
  }
}

}  // namespace

void ShareFontConfigWithToolkit() { g_font_config_shared = true; }

// Loads fontconfig's configuration once and frees it again at exit, unless the desktop toolkit
// shares it: the toolkit holds its fonts to the end, and fontconfig aborts when freed under them.
bool InitFontConfig() {
  // atexit is registered only after a successful FcInit; a failure is cached and never retried.
  static const bool ready = [] {
    if (!FcInit()) return false;
    std::atexit([] {
      if (!g_font_config_shared) FcFini();
    });
    return true;
  }();
  return ready;
}


Font* CreateFontIndirect(const win::LOGFONTW& logfont) {
  FT_Library library = Library();
  if (!library) return nullptr;
  // llabs works on a 64-bit value, so an lfHeight of INT32_MIN does not overflow before the size
  // check.
  const int64_t height = logfont.lfHeight == 0 ? kDefaultFontHeight : std::llabs(int64_t{logfont.lfHeight});
  if (height > kMaxFontHeight) return nullptr;

  std::string file;
  int index = 0;
  std::string family;
  FcPattern* face = MatchFace(logfont.lfFaceName);
  const bool found = face && TakeFile(face, &file, &index, &family);
  // The match is freed once its path and family have been copied into strings.
  if (face) FcPatternDestroy(face);
  if (!found) return nullptr;
  auto* font = new Font;
  font->family = family;
  if (FT_New_Face(library, file.c_str(), index, &font->face) != 0) {
    delete font;
    return nullptr;
  }
  FT_Select_Charmap(font->face, FT_ENCODING_UNICODE);
  // A positive height is the whole cell, a negative one the em square.
  FT_Size_RequestRec request{};
  // REAL_DIM makes ascender minus descender equal the height, while NOMINAL sets the em square.
  // Shifting by 6 turns pixels into 26.6 fixed point.
  request.type = logfont.lfHeight > 0 ? FT_SIZE_REQUEST_TYPE_REAL_DIM : FT_SIZE_REQUEST_TYPE_NOMINAL;
  request.height = static_cast<FT_Long>(height << 6);
  if (FT_Request_Size(font->face, &request) != 0) {
    // DeleteFont also releases the face opened above.
    DeleteFont(font);
    return nullptr;
  }
  const FT_Size_Metrics& metrics = font->face->size->metrics;
  font->ascent = static_cast<int32_t>((metrics.ascender + 32) >> 6);
  font->cell_height = logfont.lfHeight > 0 ? static_cast<int32_t>(height)
                                           : static_cast<int32_t>((metrics.ascender - metrics.descender + 32) >> 6);
  return font;
}

void DeleteFont(Font* font) {
  if (!font) return;
  if (font->face) FT_Done_Face(font->face);
  delete font;
}

bool FontHasGlyph(const Font* font, char32_t code_point) {
  // FreeType returns glyph index 0 for a missing glyph.
  return font && FT_Get_Char_Index(font->face, code_point) != 0;
}

int32_t GetFontCellHeight(const Font* font) { return font ? font->cell_height : 0; }

std::string GetFontFamily(const Font* font) { return font ? font->family : std::string(); }

win::SIZE GetTextExtentPoint32W(const TextDC& dc, const char16_t* text, int32_t length) {
  if (!dc.font || !text) return {0, 0};
  int64_t width = 0;
  // The width is summed in 64 bits and clamped to INT32_MAX. The height is always the cell height,
  // even for empty text.
  for (int32_t i = 0; i < length;) width += AdvanceOf(*dc.font, NextCodePoint(text, length, &i));
  return {static_cast<int32_t>(std::min<int64_t>(width, INT32_MAX)), dc.font->cell_height};
}

bool TextOutW(const TextDC& dc, int32_t x, int32_t y, const char16_t* text, int32_t length) {
  if (!dc.font || !dc.bitmap || !dc.bitmap->top_row || !text) return false;
  int64_t pen_x = x;
  for (int32_t i = 0; i < length;) {
    const char32_t code_point = NextCodePoint(text, length, &i);
    const int32_t advance = AdvanceOf(*dc.font, code_point);
    // Taking pen_x < INT32_MAX keeps the narrowing to int32_t exact. The background cell starts at
    // y, the top of the cell, and is filled before the glyph so the glyph lands on top of it.
    if (dc.opaque && pen_x < INT32_MAX) {
      FillCell(*dc.bitmap, static_cast<int32_t>(pen_x), y, advance, dc.font->cell_height, dc.back_colour);
    }
    if (LoadMonoGlyph(*dc.font, code_point)) {
      DrawSlot(*dc.bitmap, dc.font->face->glyph, pen_x, int64_t{y} + dc.font->ascent, dc.text_colour);
    }
    // The pen advances even when the glyph could not be drawn.
    pen_x += advance;
  }
  return true;
}

}  // namespace Platform
