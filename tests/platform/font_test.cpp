/*
 * Checks the font layer: fonts made from LOGFONTW descriptions, their cell sizes and widths, and
 * glyphs drawn into memory bitmaps of 8, 16 and 32 bits per pixel. Describe builds the
 * description, and OpenJapaneseFont keeps a font only if it has a glyph for あ. FontTest opens one
 * 16-pixel font per test or skips. TestBitmap fills its buffer with 0xA5 bytes before wrapping it
 * in a BitmapDC, so any byte that differs afterwards was written by the drawing code.
 */
#include "platform/fonts/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

win::LOGFONTW Describe(const char16_t* face, int32_t height) {
  win::LOGFONTW logfont{};
  logfont.lfHeight = height;
  logfont.lfWeight = win::FW_NORMAL;
  // Stops one unit short of LF_FACESIZE, and the value-initialised rest leaves the name
  // terminated.
  for (int i = 0; face[i] && i < win::LF_FACESIZE - 1; ++i) logfont.lfFaceName[i] = face[i];
  return logfont;
}

// A font that can draw Japanese text, or null (the test then skips).
Platform::Font* OpenJapaneseFont(int32_t height) {
  Platform::Font* font = Platform::CreateFontIndirect(Describe(u"ＭＳ 明朝", height));
  if (font && !Platform::FontHasGlyph(font, U'あ')) {
    Platform::DeleteFont(font);
    font = nullptr;
  }
  return font;
}

// A top-down bitmap of one depth, filled with a sentinel byte pattern.
struct TestBitmap {
  // Rows are padded to a multiple of 4 bytes: 6 pixels at 32 bits give 24, and 5 pixels at 8 bits
  // give (5+3)&~3 = 8.
  TestBitmap(int32_t width, int32_t height, int32_t bit_count)
      : stride((width * bit_count / 8 + 3) & ~3), pixels(static_cast<size_t>(stride) * height, 0xA5) {
    dc = Platform::CreateBitmapDC(pixels.data(), stride, width, height, bit_count);
  }
  ~TestBitmap() { Platform::DeleteBitmapDC(dc); }
  // Only for 32-bit bitmaps: reads 4 bytes at x*4 in native byte order, through memcpy so the read
  // need not be aligned.
  uint32_t Pixel32(int32_t x, int32_t y) const {
    uint32_t value;
    std::memcpy(&value, &pixels[static_cast<size_t>(y) * stride + x * 4], 4);
    return value;
  }
  int32_t stride;
  std::vector<uint8_t> pixels;
  Platform::BitmapDC* dc;
};

constexpr uint32_t kSentinel32 = 0xA5A5A5A5;

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = OpenJapaneseFont(16);
    if (!font_) GTEST_SKIP() << "no Japanese font installed";
  }
  void TearDown() override { Platform::DeleteFont(font_); }
  Platform::Font* font_ = nullptr;
};

TEST_F(FontTest, GlyphsAreMonochromeInTheTextColourInsideTheirCell) {
  TestBitmap bitmap(64, 32, 32);
  Platform::TextDC dc{bitmap.dc, font_, 0x00336699};  // COLORREF: red 0x99, green 0x66, blue 0x33
  ASSERT_TRUE(Platform::TextOutW(dc, 4, 8, u"永", 1));
  const win::SIZE cell = Platform::GetTextExtentPoint32W(dc, u"永", 1);
  EXPECT_EQ(cell.cy, 16);
  int drawn = 0;
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 64; ++x) {
      const uint32_t pixel = bitmap.Pixel32(x, y);
      if (pixel == kSentinel32) continue;
      ++drawn;
      // COLORREF 0x00336699 comes back as 0x00996633 when the four stored bytes are read
      // little-endian: blue, green, red, then a zero byte.
      EXPECT_EQ(pixel, 0x00996633u) << "only the text colour, opaque, no shades: " << x << "," << y;
      EXPECT_TRUE(x >= 4 && x < 4 + cell.cx && y >= 8 && y < 8 + cell.cy) << x << "," << y;
    }
  }
  EXPECT_GT(drawn, 10);
}

TEST_F(FontTest, CellHeightAndWidthsOfAFixedPitchFont) {
  Platform::TextDC dc{nullptr, font_};
  const win::SIZE one = Platform::GetTextExtentPoint32W(dc, u"A", 1);
  const win::SIZE wide = Platform::GetTextExtentPoint32W(dc, u"あ", 1);
  EXPECT_EQ(one.cy, 16);
  EXPECT_GT(one.cx, 0);
  EXPECT_EQ(Platform::GetTextExtentPoint32W(dc, u"AAA", 3).cx, 3 * one.cx);
  EXPECT_GT(wide.cx, one.cx);
  // A surrogate pair is measured as one character, a lone surrogate as another.
  EXPECT_EQ(Platform::GetTextExtentPoint32W(dc, u"\U00020B9F", 2).cx,
            Platform::GetTextExtentPoint32W(dc, u"\U00020B9FA", 3).cx - one.cx);
  EXPECT_GE(Platform::GetTextExtentPoint32W(dc, u"\xD800", 1).cx, 0);
}

TEST_F(FontTest, DepthsStoreTheColourAsTheirPixelsDo) {
  struct Case {
    int32_t bit_count;
    win::COLORREF colour;
    uint32_t expected;
  };
  // The 8-bit expectations equal the mean of the three channels, (255+0+0)/3 = 85. The 16-bit ones
  // put 5-bit blue in bits 0-4 and 5-bit red in bits 10-14, so 31<<10 = 0x7C00.
  for (const Case& c : {Case{8, 0x0F0F0F, 15}, Case{8, 0x0000FF, 85}, Case{16, 0x00FF0000, 0x001F},
                        Case{16, 0x000000FF, 0x7C00}}) {
    SCOPED_TRACE(c.bit_count);
    TestBitmap bitmap(32, 20, c.bit_count);
    ASSERT_TRUE(Platform::TextOutW({bitmap.dc, font_, c.colour}, 0, 0, u"■", 1));
    bool found = false;
    for (int32_t y = 0; y < 20; ++y) {
      for (int32_t x = 0; x < 32; ++x) {
        const uint8_t* at = &bitmap.pixels[static_cast<size_t>(y) * bitmap.stride + x * c.bit_count / 8];
        // 16-bit pixels are read as two little-endian bytes, and 8-bit ones as a single byte.
        const uint32_t value = c.bit_count == 8 ? at[0] : uint32_t(at[0] | (at[1] << 8));
        if (value == (c.bit_count == 8 ? 0xA5u : 0xA5A5u)) continue;
        found = true;
        EXPECT_EQ(value, c.expected);
      }
    }
    EXPECT_TRUE(found);
  }
}

TEST_F(FontTest, OpaqueOutputFillsTheCellWithTheBackground) {
  TestBitmap bitmap(40, 20, 8);
  // Opaque output with background 0: inside the measured cell of both glyphs each byte is either 0
  // or the text's 15, and bytes outside stay 0xA5.
  Platform::TextDC dc{bitmap.dc, font_, 0x0F0F0F, true, 0};
  const win::SIZE cell = Platform::GetTextExtentPoint32W(dc, u"あい", 2);
  ASSERT_TRUE(Platform::TextOutW(dc, 1, 2, u"あい", 2));
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      const uint8_t value = bitmap.pixels[static_cast<size_t>(y) * bitmap.stride + x];
      const bool inside = x >= 1 && x < 1 + cell.cx && y >= 2 && y < 2 + cell.cy;
      if (inside) {
        EXPECT_TRUE(value == 0 || value == 15) << x << "," << y;
      } else {
        EXPECT_EQ(value, 0xA5) << x << "," << y;
      }
    }
  }
}

TEST_F(FontTest, OutputIsClippedToTheBitmap) {
  // Positions that put the glyph partly or wholly outside a small bitmap write nothing outside it
  // (the sanitizers watch the buffer).
  for (const win::POINT at : {win::POINT{-8, -8}, win::POINT{2, 2}, win::POINT{-100, 0}, win::POINT{0, 1000},
                              win::POINT{INT32_MAX - 4, INT32_MIN + 4}}) {
    TestBitmap bitmap(6, 5, 32);
    // Every position still returns true. The last point sits near the int32 limits, so offsets
    // added to it must not wrap into the buffer.
    EXPECT_TRUE(Platform::TextOutW({bitmap.dc, font_, 0xFFFFFF, true, 0}, at.x, at.y, u"漢字AB", 4));
  }
}

TEST(Font, RefusalsAndMissingPieces) {
  // Heights of 2^30 and INT32_MIN are both refused and give null.
  EXPECT_EQ(Platform::CreateFontIndirect(Describe(u"ＭＳ 明朝", 1 << 30)), nullptr) << "no such text size";
  EXPECT_EQ(Platform::CreateFontIndirect(Describe(u"ＭＳ 明朝", INT32_MIN)), nullptr);
  win::LOGFONTW unterminated = Describe(u"", 16);
  for (char16_t& unit : unterminated.lfFaceName) unit = u'Ｍ';  // all 32 units used, no terminator
  // Only needs to run without harm: whatever comes back, null included, is passed to DeleteFont,
  // which accepts null.
  Platform::DeleteFont(Platform::CreateFontIndirect(unterminated));
  Platform::DeleteFont(nullptr);
  EXPECT_FALSE(Platform::FontHasGlyph(nullptr, U'A'));
  // A default TextDC has no font and measures 0 by 0.
  const win::SIZE none = Platform::GetTextExtentPoint32W({}, u"A", 1);
  EXPECT_EQ(none.cx, 0);
  EXPECT_EQ(none.cy, 0);
  uint8_t pixels[16] = {};
  Platform::BitmapDC* bitmap = Platform::CreateBitmapDC(pixels, 16, 4, 1, 32);
  EXPECT_FALSE(Platform::TextOutW({bitmap, nullptr}, 0, 0, u"A", 1));
  Platform::DeleteBitmapDC(bitmap);
}

TEST(Font, NegativeHeightsAskForTheEmSquare) {
  Platform::Font* font = Platform::CreateFontIndirect(Describe(u"ＭＳ ゴシック", -16));
  if (!font) GTEST_SKIP() << "no font installed";
  // A negative height asks for the em square, so the cell is at least 16 tall.
  EXPECT_GE(Platform::GetFontCellHeight(font), 16);
  Platform::DeleteFont(font);
}

}  // namespace
