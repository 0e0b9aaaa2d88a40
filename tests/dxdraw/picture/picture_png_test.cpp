// PNG decoding: the DIB each colour type becomes, loading through an archive, and libpng's
// error box.
#include <gtest/gtest.h>
#include <png.h>

#include <atomic>
#include <cstdlib>
#include <thread>
#include <vector>
#include <memory>

#include "dxdraw/picture/picture_dib.h"
#include "dxdraw/picture/picture_fixtures.h"
#include "dxdraw/picture/picture_png.h"
#include "dxdraw/surface/image.h"
#include "dxdraw/surface/surface_fixtures.h"
#include "lib/archive/archive.h"
#include "platform/dialog/message_box.h"
#include "platform/headless/message_box_script.h"
#include "platform/system/text_codec.h"

namespace DxDrawTest {
namespace {

// Deleter for DibPtr, so that every DIB decoded in these tests is released with std::free when its
// DibPtr goes out of scope, including when an ASSERT ends a test early.
struct FreeDib {
  void operator()(win::BITMAPINFOHEADER* dib) const { std::free(dib); }
};
using DibPtr = std::unique_ptr<win::BITMAPINFOHEADER, FreeDib>;

// A null result from DecodePngToDib becomes an empty DibPtr, so ASSERT_TRUE(dib) and
// EXPECT_FALSE(Decode(...)) test whether decoding succeeded.
DibPtr Decode(const Bytes& file) { return DibPtr(DxDraw::DecodePngToDib(file.data(), file.size())); }

// The bytes of row y counted from the top of a bottom-up DIB.
const uint8_t* DibRow(win::BITMAPINFOHEADER* dib, int32_t y) {
  // DIB rows are stored bottom-up, so top row y sits biHeight-1-y strides from the bits; for a
  // height of 2, y=0 is the second stored row. StrideFor gives the padded row size for the width
  // and bit count.
  return DxDraw::DibBits(dib) + (dib->biHeight - 1 - y) * DxDraw::DxImage::StrideFor(dib->biWidth, dib->biBitCount);
}

// Packs an RGBQUAD into one word with blue in the low byte and the reserved byte on top; red 40,
// green 50, blue 60 gives 0x0028323C.
uint32_t PaletteWord(win::BITMAPINFOHEADER* dib, int i) {
  const win::RGBQUAD entry = DxDraw::DibPalette(dib)[i];
  return entry.rgbBlue | (entry.rgbGreen << 8) | (entry.rgbRed << 16) | (entry.rgbReserved << 24);
}

// Nine palette bytes make three entries, so biClrUsed is 3 rather than 256. The 2x2 rows
// {0,1},{2,0} must keep their top-down order after the bottom-up flip.
TEST(PngDecode, PaletteWithoutTransparencyKeepsTheFilePalette) {
  const PngSpec spec(2, 2, 8, PNG_COLOR_TYPE_PALETTE, {0, 1, 2, 0}, {10, 20, 30, 40, 50, 60, 70, 80, 90});
  DibPtr dib = Decode(MakePng(spec));
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->biBitCount, 8);
  EXPECT_EQ(dib->biHeight, 2);
  EXPECT_EQ(dib->biClrUsed, 3u);
  EXPECT_EQ(PaletteWord(dib.get(), 1), 0x0028323Cu);  // red 40, green 50, blue 60
  EXPECT_EQ(DibRow(dib.get(), 0)[1], 1);
  EXPECT_EQ(DibRow(dib.get(), 1)[0], 2);
}

// For depth 1 the byte is 0x80, for depth 2 it is 0x40 and for depth 4 it is 0x10. In each case
// the first pixel is index 1 and the second is 0, and the two palette entries give biClrUsed 2.
TEST(PngDecode, NarrowPalettePicturesBecomeEightBit) {
  for (int depth : {1, 2, 4}) {
    SCOPED_TRACE(depth);
    // Two pixels, indices 1 and 0, packed from the high bits.
    const auto packed = static_cast<uint8_t>(1 << (8 - depth));
    DibPtr dib = Decode(MakePng({2, 1, depth, PNG_COLOR_TYPE_PALETTE, {packed}, {0, 0, 0, 9, 8, 7}}));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->biBitCount, 8);
    EXPECT_EQ(dib->biClrUsed, 2u);
    EXPECT_EQ(DibRow(dib.get(), 0)[0], 1);
    EXPECT_EQ(DibRow(dib.get(), 0)[1], 0);
  }
}

// Expected words written out: palette entry 0 is red 10, green 20, blue 30, and its tRNS alpha is
// 0x80, so the bytes are 0x1E, 0x14, 0x0A, 0x80, read as 0x800A141E. The 16-bit RGBA pixel keeps
// only the high byte of each sample, so it matches the 8-bit one.
TEST(PngDecode, TransparencyAndAlphaBecomeThirtyTwoBitBlueGreenRed) {
  const struct {
    const char* name;
    PngSpec spec;
    uint32_t top_left;  // blue, green, red, alpha as a little-endian word
  } cases[] = {
      {"palette with tRNS", {1, 1, 8, PNG_COLOR_TYPE_PALETTE, {0}, {10, 20, 30}, {0x80}}, 0x800A141Eu},
      {"grey with a key", {1, 1, 8, PNG_COLOR_TYPE_GRAY, {0}, {}, {}, true}, 0x00000000u},
      {"grey and alpha", {1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {0x40, 0x90}}, 0x90404040u},
      {"RGB with a key", {1, 1, 8, PNG_COLOR_TYPE_RGB, {1, 2, 3}, {}, {}, true}, 0xFF010203u},
      {"RGBA", {1, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, {1, 2, 3, 4}}, 0x04010203u},
      {"RGBA 16 bits", {1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, {1, 0, 2, 0, 3, 0, 4, 0}}, 0x04010203u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    DibPtr dib = Decode(MakePng(c.spec));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->biBitCount, 32);
    const uint8_t* p = DibRow(dib.get(), 0);
    // p[3] is widened to uint32_t before the shift by 24, so an alpha byte of 0x80 or more does
    // not shift into the sign bit of an int.
    EXPECT_EQ(p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24), c.top_left);
  }
}

// A 2x1 RGB row is 6 bytes padded to a stride of 8, so the check also requires the two padding
// bytes to be zero. Interlacing must not change the result.
TEST(PngDecode, RgbIsTwentyFourBitBlueGreenRed) {
  PngSpec spec(2, 1, 8, PNG_COLOR_TYPE_RGB, {1, 2, 3, 4, 5, 6});
  spec.interlaced = true;
  DibPtr dib = Decode(MakePng(spec));
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->biBitCount, 24);
  EXPECT_EQ(Bytes(DibRow(dib.get(), 0), DibRow(dib.get(), 0) + 8), (Bytes{3, 2, 1, 6, 5, 4, 0, 0}));
}

// Entry 1 of the ramp is 255/(entries-1) in each channel: 256 entries give 0x010101, 16 give
// 0x111111, 4 give 0x555555 and 2 give 0xFFFFFF. Sixteen-bit grey also ends up with 256 entries.
TEST(PngDecode, GreyPicturesGetARampOfTheirDepth) {
  const struct {
    int depth;
    Bytes rows;
    int bit_count;
    uint32_t entries;
  } cases[] = {
      {8, {7}, 8, 256},
      {16, {0x12, 0x34}, 8, 256},
      {2, {0xC0}, 8, 4},  // widened to one byte a pixel
      {4, {0xF0}, 8, 16},
      {1, {0x80}, 8, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    DibPtr dib = Decode(MakePng({1, 1, c.depth, PNG_COLOR_TYPE_GRAY, c.rows}));
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->biBitCount, c.bit_count);
    EXPECT_EQ(dib->biClrUsed, c.entries);
    EXPECT_EQ(PaletteWord(dib.get(), 1), 0x010101u * (255 / (c.entries - 1)));
  }
  // The 2-bit pixel 0xC0 stays index 3 in the widened byte; it is not scaled to 255, because the
  // palette ramp carries the brightness.
  DibPtr two_bit = Decode(MakePng({1, 1, 2, PNG_COLOR_TYPE_GRAY, {0xC0}}));
  EXPECT_EQ(DibRow(two_bit.get(), 0)[0], 3);
}

// Depth 2 worked through: 0x1B is 00 01 10 11, so the top row is 0,1,2. 0xE4 is 11 10 01 00, so
// the bottom row is 3,2,1. At depth 4, three pixels take two bytes a row: 0x0F,0x70 gives 0,15,7.
TEST(PngDecode, NarrowGreyPixelsAreWidenedKeepingTheirValues) {
  const struct {
    int depth;
    Bytes rows;  // 3 x 2 pixels, each row packed from the high bits
    Bytes top;
    Bytes bottom;
  } cases[] = {
      {1, {0xA0, 0x40}, {1, 0, 1}, {0, 1, 0}},
      {2, {0x1B, 0xE4}, {0, 1, 2}, {3, 2, 1}},
      {4, {0x0F, 0x70, 0x9A, 0x00}, {0, 15, 7}, {9, 10, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.depth);
    DibPtr dib = Decode(MakePng({3, 2, c.depth, PNG_COLOR_TYPE_GRAY, c.rows}));
    ASSERT_TRUE(dib);
    ASSERT_EQ(dib->biBitCount, 8);
    EXPECT_EQ(Bytes(DibRow(dib.get(), 0), DibRow(dib.get(), 0) + 3), c.top);
    EXPECT_EQ(Bytes(DibRow(dib.get(), 1), DibRow(dib.get(), 1) + 3), c.bottom);
  }
}

// Pixel values: 0x40 is 1-bit pixels 0 and 1, giving black and white. 0x5F is 4-bit pixels 5 and
// 15, giving 5*0x11=0x55 and 0xFF. In 16 bits, 0x55>>3 is 10, and multiplying by 0x0421 copies it
// into all three 5-bit fields. A null archive makes Load take a file path, and 1 means loaded.
TEST(PngLoad, NarrowGreyPicturesShowTheirGreysInBothDepths) {
  // One-bit black and white, and the 16 greys of four bits (0x11 apart).
  TempFolder folder;
  folder.WriteFile("mono.png", MakePng({2, 1, 1, PNG_COLOR_TYPE_GRAY, {0x40}}));
  folder.WriteFile("grey.png", MakePng({2, 1, 4, PNG_COLOR_TYPE_GRAY, {0x5F}}));
  for (const int bits : {16, 32}) {
    SCOPED_TRACE(bits);
    SurfacePtr mono(DxDraw::NewSurface(bits));
    SurfacePtr grey(DxDraw::NewSurface(bits));
    ASSERT_EQ(mono->Load(nullptr, Platform::Utf8ToUtf16((folder.Path() / "mono.png").string()).c_str()), 1);
    ASSERT_EQ(grey->Load(nullptr, Platform::Utf8ToUtf16((folder.Path() / "grey.png").string()).c_str()), 1);
    if (bits == 32) {
      EXPECT_EQ(Pixel32(*mono, 0, 0), 0x00000000u);
      EXPECT_EQ(Pixel32(*mono, 1, 0), 0x00FFFFFFu);
      EXPECT_EQ(Pixel32(*grey, 0, 0), 0x00555555u);
      EXPECT_EQ(Pixel32(*grey, 1, 0), 0x00FFFFFFu);
    } else {
      EXPECT_EQ(Pixel16(*mono, 1, 0), 0x7FFF);
      EXPECT_EQ(Pixel16(*grey, 0, 0), (0x55 >> 3) * 0x0421);
    }
  }
}

// Odd threads decode the RGB file, expecting 24 bits, and even threads the grey one, expecting 8
// bits, forty times each over shared read-only bytes. Failures go into an atomic counter and are
// checked once all threads have joined.
TEST(PngDecode, DecodesOnSeveralThreadsAtOnce) {
  // Each decode reads through its own position in its own data.
  const Bytes red = MakePng({8, 8, 8, PNG_COLOR_TYPE_RGB, Bytes(192, 0)});
  Bytes grey_rows(64);
  for (size_t i = 0; i < grey_rows.size(); ++i) grey_rows[i] = static_cast<uint8_t>(i);
  const Bytes grey = MakePng({8, 8, 8, PNG_COLOR_TYPE_GRAY, grey_rows});
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 40; ++i) {
        const Bytes& file = t % 2 ? red : grey;
        DibPtr dib = Decode(file);
        if (!dib || dib->biBitCount != (t % 2 ? 24 : 8)) ++wrong;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

// Pixel 0 is opaque red and pixel 1 is blue with alpha 0. In 16 bits these read 0x7C00 and 0x801F,
// with bit 15 set only for the transparent pixel. Both "BG.PNG" and "bg.png" find the same archive
// entry. A missing name gives 0.
TEST(PngLoad, ThroughAnArchiveIntoBothDepths) {
  TempFolder folder;
  folder.WriteFile("bg.png", MakePng({2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, {255, 0, 0, 255, 0, 0, 255, 0}}));
  IArchive* archive = OpenDirArchive(Platform::Utf8ToUtf16(folder.Path().string()).c_str());
  ASSERT_NE(archive, nullptr);
  SurfacePtr sixteen(DxDraw::NewSurface(16));
  EXPECT_EQ(sixteen->Load(archive, u"BG.PNG"), 1);
  EXPECT_EQ(Pixel16(*sixteen, 0, 0), 0x7C00);
  EXPECT_EQ(Pixel16(*sixteen, 1, 0), 0x801F);
  SurfacePtr thirty_two(DxDraw::NewSurface(32));
  EXPECT_EQ(thirty_two->Load(archive, u"bg.png"), 1);
  EXPECT_EQ(Pixel32(*thirty_two, 1, 0), 0xFF0000FFu);
  EXPECT_EQ(thirty_two->Load(archive, u"missing.png"), 0);
  archive->Release();
}

// Cutting 20 bytes ends the file inside the picture data, so libpng fails. That shows one error
// box whose text ends with the fixed "\n\nOnMemory:\n" suffix, and the decode gives null. The same
// cut file loaded into a surface gives 0. The boxes are cleared so later tests start with an empty
// transcript.
TEST(PngDecode, ErrorsShowLibpngsBoxAndGiveNull) {
  Platform::Headless::ResetMessageBoxes();
  Bytes file = MakePng({4, 4, 8, PNG_COLOR_TYPE_RGB, Bytes(48, 9)});
  file.resize(file.size() - 20);  // into the picture data
  EXPECT_FALSE(Decode(file));
  const auto boxes = Platform::Headless::MessageBoxTranscript();
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back().caption, u"libpng error");
  EXPECT_EQ(boxes.back().style, uint32_t{Platform::MB_ICONERROR});
  const std::u16string suffix = u"\n\nOnMemory:\n";
  ASSERT_GT(boxes.back().text.size(), suffix.size());
  EXPECT_EQ(boxes.back().text.substr(boxes.back().text.size() - suffix.size()), suffix);
  Platform::Headless::ResetMessageBoxes();

  SurfacePtr surface(DxDraw::NewSurface(16));
  TempFolder folder;
  folder.WriteFile("cut.png", file);
  EXPECT_EQ(surface->Load(nullptr, folder.Wide("cut.png").c_str()), 0);
  Platform::Headless::ResetMessageBoxes();
}

// The limit is one byte below the 64*64*3 = 12288 bytes of pixel data, so the decode is refused
// before libpng reports anything. The previous limit is restored before the box check, because the
// limit is global and later tests decode under it; the final decode shows that only the limit
// caused the refusal.
TEST(PngDecode, PicturesPastTheSizeLimitGiveNullWithoutABox) {
  Platform::Headless::ResetMessageBoxes();
  const Bytes file = MakePng({64, 64, 8, PNG_COLOR_TYPE_RGB, Bytes(64 * 64 * 3, 1)});
  const int64_t previous = DxDraw::SetPictureSizeLimit(64 * 64 * 3 - 1);
  EXPECT_FALSE(Decode(file));
  DxDraw::SetPictureSizeLimit(previous);
  EXPECT_TRUE(Platform::Headless::MessageBoxTranscript().empty());
  EXPECT_TRUE(Decode(file));
}

}  // namespace
}  // namespace DxDrawTest
