// Text drawn one character at a time into 32-bit surfaces. A DxFont holds a font in two sizes: the
// normal one, drawn straight onto the surface, and one four times as high, drawn into a private 8-bit
// image and reduced by a 4 x 4 box filter into anti-aliased glyphs (17 coverage levels) that blend
// into the surface's colour and alpha. A DxTextContext is the pen: a text rectangle, a position in
// it, colours, effect flags and a callback; DxDraw::DxSurface32::PutChar draws with it. Colours are
// COLORREF (0x00BBGGRR). Main thread only.
#pragma once

#include <cstdint>

#include "lib/combase.h"
#include "platform/fonts/font.h"
#include "platform/system/win_types.h"

namespace DxDraw {
class DxImage;
class DxSurface;
}  // namespace DxDraw

// What a text context has selected into a device context while it is begun.
struct DxFontSelection {
  bool anti_alias = false;
  DxDraw::DxSurface* surface = nullptr;
  Platform::TextDC dc;  // dc.bitmap is null while nothing is selected
  uint32_t nesting = 0;
};

class DxFont : public RefCounted {
 public:
  // The default style: height 16, weight 400, character set 1, pitch and family 1, face "ＭＳ 明朝";
  // no font objects until CreateObjects.
  DxFont();
  DxFont(const DxFont&) = delete;
  DxFont& operator=(const DxFont&) = delete;

  // A font of the default style with the face (at most 32 units) and height, its objects made;
  // raises the error object when no font can be opened.
  static DxFont* Create(const char16_t* face, int32_t height);

  // Replaces the font objects: the normal font, the 4x font and the 8-bit image of
  // 4 x (height + height / 2) by 4 x height pixels. Refused (false) while the font is selected, since
  // the open selections use the objects; false too when a font cannot be opened.
  [[nodiscard]] bool CreateObjects(const win::LOGFONTW& logfont);

  // AddRef and Release of the counted base: made with one reference, destroyed with the last.

  // Selects the font into the state at its first nesting: the 4x font over the 8-bit image
  // (opaque, black background, text colour 0x0F0F0F) with anti-aliasing, else the normal font over
  // the surface's device context (transparent background).
  void Begin(DxFontSelection* state, DxDraw::DxSurface* surface, bool anti_alias);
  // Ends one nesting of the state; the last one gives its device context back.
  void End(DxFontSelection* state);

  // Draws one character with the top-left of its w x h box at (x, y) in the colour, through the
  // selection, and marks what it drew modified: monochrome straight onto the surface (where a
  // descender or an overhang may leave the box), or anti-aliased from the 4x glyph inside the box.
  void DrawGlyph(DxFontSelection* state, int32_t x, int32_t y, char32_t character, win::COLORREF colour,
                 int32_t w, int32_t h);

  const win::LOGFONTW& GetLogFont() const { return logfont_; }
  uint32_t GetBeginCount() const { return m_nBeginCount; }

 private:
  // Where a monochrome glyph may draw and where it does, relative to its box's top-left corner.
  struct InkBox {
    bool valid = false;
    char32_t character = 0;
    int32_t w = 0;
    int32_t h = 0;
    win::RECT window{};  // the box with a margin around it
    win::RECT ink{};     // the pixels the glyph covers inside the window
  };

  ~DxFont();
  void ReleaseObjects();
  // The ink of a character drawn with the normal font in a w x h box, measured in the coverage image
  // (the last character's is kept). Without that image the window and the ink are the box itself.
  const InkBox& MeasureInk(char32_t character, int32_t w, int32_t h);
  // Draws a monochrome glyph inside its measured window and marks its ink modified.
  void DrawMonochrome(DxFontSelection* state, int32_t x, int32_t y, char32_t character, win::COLORREF colour,
                      int32_t w, int32_t h);

  win::LOGFONTW logfont_{};
  DxDraw::DxImage* image_ = nullptr;  // 8-bit coverage image of the 4x glyphs
  Platform::Font* font_ = nullptr;
  Platform::Font* font4x_ = nullptr;
  uint32_t m_nBeginCount = 0;
  InkBox ink_;
};

// The pen of text output. Everything is 0 after construction except the text colour (white).
struct DxTextContext {
  // Flags.
  static constexpr uint32_t kBold = 0x1;
  static constexpr uint32_t kShadow = 0x2;
  static constexpr uint32_t kOutline = 0x4;
  static constexpr uint32_t kOutlineOnly = 0x8;  // an outline without the character itself
  static constexpr uint32_t kProportional = 0x10;
  static constexpr uint32_t kAntiAlias = 0x8000;

  // Callback events.
  static constexpr int32_t kBeforeChar = 0;  // a result of 1 skips the character
  static constexpr int32_t kAfterChar = 1;
  static constexpr int32_t kWrapped = 2;
  static constexpr int32_t kNewLine = 3;
  static constexpr int32_t kScroll = 4;  // a non-zero result: the callback has moved the pixels itself
  using Callback = int32_t (*)(DxTextContext* context, DxDraw::DxSurface* surface, int32_t event,
                               char32_t character);

  // Nested; the first Begin selects the font (anti-aliased with kAntiAlias), the last End releases it.
  void Begin(DxDraw::DxSurface* surface);
  void End();
  // Width and height of one character. The height is the font's (its size when negative). Fixed
  // widths: the height for characters from 256 on, except the half-width katakana U+FF61-U+FF9F,
  // half the height below. Proportional widths are measured on `hdc`, or on the context's own
  // selection when it is null (divided by 4 when anti-aliased).
  win::SIZE GetCharSize(const Platform::TextDC* hdc, char32_t character);
  // Sum over the code points of the text of width plus extra width.
  int32_t GetTextWidth(const Platform::TextDC* dc, const char16_t* text, int32_t length);

  int32_t extra_width = 0;   // added to each character's width in the wrap test and GetTextWidth
  int32_t extra_height = 0;  // added to the line height on wraps and scrolls
  uint32_t m_BeginCount = 0;
  DxFontSelection selection;
  win::RECT rect{};  // the text rectangle, in surface coordinates
  int32_t pen_x = 0;  // relative to the rectangle's top-left corner
  int32_t pen_y = 0;
  win::COLORREF text_colour = 0xFFFFFF;
  win::COLORREF shadow_colour = 0;
  win::COLORREF outline_colour = 0;
  uint32_t flags = 0;
  uint32_t reserved = 0;
  uintptr_t user = 0;  // the callback owner's word
  Callback callback = nullptr;
  DxFont* pFont = nullptr;
};

// Blends a w x h glyph whose top-left corner is at (glyph_x, glyph_y) into the part `box` of a
// 32-bit surface (box inside the surface): each pixel's coverage s (0-240) is the sum of the 4 x 4
// block of the 8-bit coverage image at 4 x its offset in the glyph; bytes past the image count 0.
// With the stored (inverted) alpha A, w = min(255, A + s); each channel becomes
// (old x (255 - w) + w x colour) / 255 and the stored alpha 255 - ((255 - A)(255 - s) + 255 s) / 255.
// Pixels of coverage 0 are left alone.
void BlendGlyph4x4(const DxDraw::DxImage& coverage, DxDraw::DxSurface* surface, const win::RECT& box,
                   int32_t glyph_x, int32_t glyph_y, win::COLORREF colour);
