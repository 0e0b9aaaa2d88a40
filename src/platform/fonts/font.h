// Fonts and text output into bitmaps. A font is chosen by its logical description (face name,
// height) from the installed fonts; its glyphs are always drawn monochrome: a pixel is either
// covered and written in the text colour, or left alone. Smoothing is the callers' business.
#pragma once

#include <cstdint>
#include <string>

#include "platform/system/win_types.h"
#include "platform/window/bitmap.h"

namespace win {

inline constexpr int32_t LF_FACESIZE = 32;
inline constexpr int32_t FW_NORMAL = 400;

// A font's logical description with its documented field order.
struct LOGFONTW {
  int32_t lfHeight;  // > 0: cell height (ascent plus descent); < 0: em height; 0: default
  int32_t lfWidth;
  int32_t lfEscapement;
  int32_t lfOrientation;
  int32_t lfWeight;
  uint8_t lfItalic;
  uint8_t lfUnderline;
  uint8_t lfStrikeOut;
  uint8_t lfCharSet;
  uint8_t lfOutPrecision;
  uint8_t lfClipPrecision;
  uint8_t lfQuality;
  uint8_t lfPitchAndFamily;
  char16_t lfFaceName[LF_FACESIZE];
};

}  // namespace win

namespace Platform {

// An opened font at one size.
struct Font;

// Called by the desktop back end, whose toolkit uses fontconfig as well: fontconfig is then left to
// the end of the process instead of being freed at exit.
void ShareFontConfigWithToolkit();

// The installed font that best matches the description (a Japanese one when the face is unknown), or
// null when no font can be opened. Width, weight, italics and the other styles are not applied.
Font* CreateFontIndirect(const win::LOGFONTW& logfont);
void DeleteFont(Font* font);

// True when the font has a glyph of its own for the code point.
bool FontHasGlyph(const Font* font, char32_t code_point);
// The pixel height of the font's cell (ascent plus descent).
int32_t GetFontCellHeight(const Font* font);
// The family name (UTF-8) of the installed face the font was resolved to, e.g. "IPAGothic"; the
// face names of the system's fixed-pitch Japanese fonts ("ＭＳ ゴシック", "ＭＳ 明朝") resolve to a
// fixed-pitch Japanese face when they are not installed. Empty without a font.
std::string GetFontFamily(const Font* font);

// A device context with a font selected and text colours set, over a bitmap's memory context.
struct TextDC {
  BitmapDC* bitmap = nullptr;
  Font* font = nullptr;
  win::COLORREF text_colour = 0;
  bool opaque = false;  // fill the cell of each character with the background colour first
  win::COLORREF back_colour = 0xFFFFFF;
};

// The advance width of the UTF-16 text (surrogate pairs read as one character) and the cell height.
// (0, 0) without a font.
win::SIZE GetTextExtentPoint32W(const TextDC& dc, const char16_t* text, int32_t length);

// Writes the text with its cell's top-left corner at (x, y), clipped to the bitmap. A 32-bit bitmap
// gets 0x00RRGGBB (an opaque pixel), a 16-bit one RGB555 with bit 15 clear, an 8-bit one (a grey
// ramp palette) the mean of red, green and blue. False without a font or a bitmap.
bool TextOutW(const TextDC& dc, int32_t x, int32_t y, const char16_t* text, int32_t length);

}  // namespace Platform
