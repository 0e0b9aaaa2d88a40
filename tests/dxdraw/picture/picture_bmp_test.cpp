// BMP pictures: loading through every bit count into 16-bit and 32-bit images, and writing images
// back as 24-bit and 32-bit BMP files.
#include <gtest/gtest.h>

#include <cstring>

#include "dxdraw/surface/image.h"
#include "dxdraw/picture/picture_bmp.h"
#include "dxdraw/picture/picture_fixtures.h"
#include "dxdraw/surface/surface_fixtures.h"
#include "platform/system/injected_failure.h"

namespace DxDrawTest {
namespace {

// Writes the bytes to a scratch file and loads them through Surface::Load into a new surface of
// the given depth. The surface is returned even when loading fails, so callers can inspect what
// was left.
SurfacePtr LoadPicture(int32_t bits, const Bytes& file, int32_t* result) {
  TempFolder folder;
  folder.WriteFile("picture", file);
  SurfacePtr surface(DxDraw::NewSurface(bits));
  *result = surface->Load(nullptr, folder.Wide("picture").c_str());
  return surface;
}

// A 2 x 2 picture, stored bottom row first: bottom row red, green; top row blue, white.
struct BmpCase {
  const char* name;
  int bit_count;
  // The stored rows, each already padded to four bytes, with the bottom row first.
  Bytes rows;
  // Four bytes an entry; it is empty for depths that carry their colours in the pixels.
  Bytes palette;
};

// Every depth stores the same four colours, so every case must load to identical pixels.
const BmpCase kBmpCases[] = {
    {"8 bits", 8, {0, 1, 0, 0, 2, 3, 0, 0}, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}},
    {"16 bits", 16, {0x00, 0x7C, 0xE0, 0x03, 0x1F, 0x00, 0xFF, 0x7F}, {}},
    {"24 bits", 24, {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}, {}},
    {"32 bits", 32, {0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255, 255, 255, 255, 255}, {}},
};

TEST(BmpLoad, EveryConvertedBitCountGivesTheSamePictureInBothDepths) {
  for (const BmpCase& c : kBmpCases) {
    SCOPED_TRACE(c.name);
    // The clr_used passed is the palette size over 4 bytes: 4 for the 8-bit case and 0 for the
    // others.
    const Bytes file = MakeBmp(2, 2, c.bit_count, c.rows, c.palette, static_cast<uint32_t>(c.palette.size() / 4));
    int32_t result = 0;
    SurfacePtr sixteen = LoadPicture(16, file, &result);
    ASSERT_EQ(result, 1);
    EXPECT_EQ(sixteen->GetWidth(), 2);
    EXPECT_EQ(sixteen->GetHeight(), 2);
    // y counts from the top, so row 0 is the blue-and-white row, which is stored last in the file.
    EXPECT_EQ(Pixel16(*sixteen, 0, 0), 0x001F);  // blue, top left
    EXPECT_EQ(Pixel16(*sixteen, 1, 0), 0x7FFF);
    EXPECT_EQ(Pixel16(*sixteen, 0, 1), 0x7C00);  // red, bottom left
    EXPECT_EQ(Pixel16(*sixteen, 1, 1), 0x03E0);
    EXPECT_EQ(sixteen->GetClipRect().right, 2);  // made through the surface's Create

    SurfacePtr thirty_two = LoadPicture(32, file, &result);
    ASSERT_EQ(result, 1);
    // The top byte holds the file's alpha inverted, so the 32-bit case's alpha of 255 and the
    // depths without alpha both give 0 there.
    EXPECT_EQ(Pixel32(*thirty_two, 0, 0), 0x000000FFu);
    EXPECT_EQ(Pixel32(*thirty_two, 1, 0), 0x00FFFFFFu);
    EXPECT_EQ(Pixel32(*thirty_two, 0, 1), 0x00FF0000u);
    EXPECT_EQ(Pixel32(*thirty_two, 1, 1), 0x0000FF00u);
  }
}

TEST(BmpLoad, AlphaAndTransparencyMeanings) {
  // 32-bit pixels with alpha 0 (transparent) and 0x80.
  const Bytes file = MakeBmp(2, 1, 32, {1, 2, 3, 0, 4, 5, 6, 0x80});
  int32_t result = 0;
  SurfacePtr sixteen = LoadPicture(16, file, &result);
  ASSERT_EQ(result, 1);
  // In 16 bits, only bit 15 records transparency: a file alpha of 0 sets it, while 0x80 leaves it
  // clear.
  EXPECT_EQ(Pixel16(*sixteen, 0, 0) & 0x8000, 0x8000);
  EXPECT_EQ(Pixel16(*sixteen, 1, 0) & 0x8000, 0);
  SurfacePtr thirty_two = LoadPicture(32, file, &result);
  // The file alpha 0 becomes 0xFF and 0x80 becomes 0x7F, that is 255 minus the file value. The
  // colour bytes keep file order, blue, green and red, from low to high.
  EXPECT_EQ(Pixel32(*thirty_two, 0, 0), 0xFF030201u);  // stored alpha inverted
  EXPECT_EQ(Pixel32(*thirty_two, 1, 0), 0x7F060504u);

  // A 16-bit DIB pixel with bit 15 set loads into 32 bits as stored alpha 0xFF, channels widened.
  const Bytes transparent = MakeBmp(1, 1, 16, {0x21, 0x84, 0, 0});  // 0x8421: every channel 1
  thirty_two = LoadPicture(32, transparent, &result);
  EXPECT_EQ(Pixel32(*thirty_two, 0, 0), 0xFF090909u);
}

TEST(BmpLoad, OneAndFourBitPicturesKeepTheNewPixels) {
  for (int bits : {1, 4}) {
    // Every pixel bit is set, so every index points at the last palette entry. The palette of 4u
    // << bits bytes gives 2 or 16 entries of 4 bytes, all 0x40.
    const Bytes file = MakeBmp(3, 2, bits, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, Bytes(4u << bits, 0x40));
    int32_t result = 0;
    SurfacePtr surface = LoadPicture(16, file, &result);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(surface->GetWidth(), 3);
    EXPECT_EQ(surface->GetRows(), 2);
    // The test expects the bottom-right pixel to read 0, not the palette colour that its set bits
    // select.
    EXPECT_EQ(Pixel16(*surface, 2, 1), 0);
  }
}

TEST(BmpLoad, IndexPastThePaletteReadsBlack) {
  // Two palette entries; the second pixel's index 7 would read past them.
  const Bytes file = MakeBmp(2, 1, 8, {1, 7, 0, 0}, {0, 0, 0, 0, 255, 255, 255, 0}, 2);
  int32_t result = 0;
  SurfacePtr surface = LoadPicture(32, file, &result);
  ASSERT_EQ(result, 1);
  EXPECT_EQ(Pixel32(*surface, 0, 0), 0x00FFFFFFu);
  EXPECT_EQ(Pixel32(*surface, 1, 0), 0u);
}

TEST(BmpLoad, RefusedFiles) {
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"rows cut short", [] {
         // 48 bytes are exactly four 12-byte rows, so dropping one byte leaves the last row short.
         Bytes file = MakeBmp(4, 4, 24, Bytes(48, 1));
         file.resize(file.size() - 1);
         return file;
       }()},
      {"palette past the end", MakeBmp(1, 1, 8, {0, 0, 0, 0}, {}, 0x10000)},
      {"zero width", MakeBmp(0, 1, 24, {0, 0, 0, 0})},
      {"zero height", MakeBmp(1, 0, 24, {})},
      {"header cut", Bytes{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, 40, 0}},
      {"unknown signature", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}},
      {"empty file", Bytes{}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Starting at -1 means a load that never writes the result cannot pass.
    int32_t result = -1;
    LoadPicture(16, c.file, &result);
    EXPECT_EQ(result, 0);
  }
  SurfacePtr surface(DxDraw::NewSurface(16));
  // A path that cannot be opened also gives 0.
  EXPECT_EQ(surface->Load(nullptr, u"/no/such/folder/picture.bmp"), 0);
}

TEST(PictureLoad, ImagesWithoutPixelMemoryGiveZero) {
  const Bytes files[] = {
      MakeBmp(2, 1, 24, Bytes(8, 1)),
      MakePng(PngSpec(2, 1, 8, 2 /* RGB */, Bytes(6, 1))),
      MakeHbm(2, 1, 0x10, Bytes(4, 1)),
  };
  for (const Bytes& file : files) {
    // Makes the next bitmap allocation fail, so the image each loader makes has no pixel memory;
    // every format must then report 0.
    Platform::FailNext(Platform::FailurePoint::BitmapAllocation);
    int32_t result = -1;
    SurfacePtr surface = LoadPicture(16, file, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(surface->GetBits(), nullptr);
  }
}

TEST(BmpParse, HeaderAfterTheFileHeader) {
  const Bytes file = MakeBmp(2, 1, 24, Bytes(8, 0));
  // ParseBmpFile returns the info header, which sits right after the 14-byte file header. 53
  // bytes, one short of the 54 bytes of both headers, gives null.
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(DxDraw::ParseBmpFile(file.data(), file.size())), file.data() + 14);
  EXPECT_EQ(DxDraw::ParseBmpFile(file.data(), 53), nullptr);
}

TEST(BmpCopyFromDib, BitsGivenApartFromTheHeader) {
  // Ten 32-bit words give the 40-byte info header aligned storage, with no palette after it.
  std::vector<uint32_t> header(10, 0);
  auto* info = reinterpret_cast<win::BITMAPINFOHEADER*>(header.data());
  *info = {40, 1, 2, 1, 24, 0, 0, 0, 0, 0, 0};
  const uint8_t bits[8] = {10, 20, 30, 0, 40, 50, 60, 0};  // bottom row, then top row
  SurfacePtr surface(DxDraw::NewSurface(32));
  ASSERT_EQ(surface->CopyFromDib(info, bits), 1);
  // Each 3-byte row is padded to 4, and the top row is the second one in memory. So (0, 0) reads
  // 40, 50 and 60 as blue, green and red, giving 0x003C3228.
  EXPECT_EQ(Pixel32(*surface, 0, 0), 0x003C3228u);
  EXPECT_EQ(Pixel32(*surface, 0, 1), 0x001E140Au);
  DxDraw::DxImage plain(8);
  // The same 24-bit DIB copied into an 8-bit DxImage is refused.
  EXPECT_EQ(plain.CopyFromDib(info, bits), 0);
  EXPECT_EQ(surface->CopyFromDib(nullptr, bits), 0);
}

TEST(BmpCopyFromDib, HeadersOfUnusableSizesAreRefused) {
  // Row size times rows passes 63 bits, or the size is no picture at all.
  const win::BITMAPINFOHEADER headers[] = {
      {40, INT32_MAX, INT32_MAX, 1, 0xFFFF, 0, 0, 0, 0, 0, 0},
      {40, INT32_MAX, INT32_MIN, 1, 0xFFFF, 0, 0, 0, 0, 0, 0},
      {40, -5, 2, 1, 24, 0, 0, 0, 0, 0, 0},
  };
  const uint8_t bits[8] = {};
  for (const win::BITMAPINFOHEADER& header : headers) {
    SCOPED_TRACE(header.biHeight);
    SurfacePtr surface(DxDraw::NewSurface(32));
    EXPECT_EQ(surface->CopyFromDib(&header, bits), 0);
    // Null bits, which take the pixels from a packed DIB, are refused for these headers as well.
    EXPECT_EQ(surface->CopyFromDib(&header, nullptr), 0);
  }
}

// The written file: headers, then rows in memory order padded with zeros.
Bytes ExpectedBmp(int32_t width, int32_t stored_height, int bits, const Bytes& rows) {
  // The writer's output must match MakeBmp byte for byte, with the palette empty and clr_used
  // zero.
  Bytes file = MakeBmp(width, stored_height, bits, rows);
  return file;
}

TEST(BmpSave, SixteenAndThirtyTwoBitImagesInBothFileDepths) {
  TempFolder folder;
  SurfacePtr sixteen = MakeSurface(16, 2, 1);
  // In the 24-bit file, red 31 and blue 1 widen to 255 and 9.
  SetPixel16(*sixteen, 0, 0, 0x7C01);         // red 31, blue 1
  SetPixel16(*sixteen, 1, 0, 0x8000 | 0x3E0);  // transparent green
  ASSERT_EQ(sixteen->SaveBmp24(folder.Wide("a.bmp").c_str()), 1);
  // Each row of two 24-bit pixels is 6 bytes, padded to 8. The transparent pixel's colour is still
  // written.
  EXPECT_EQ(ReadFileBytes(folder.Path() / "a.bmp"), ExpectedBmp(2, 1, 24, {9, 0, 255, 0, 255, 0, 0, 0}));
  ASSERT_EQ(sixteen->SaveBmp32(folder.Wide("b.bmp").c_str()), 1);
  // In the 32-bit file the fourth byte is alpha: 255 for the opaque 16-bit pixel, and 0 where bit
  // 15 marks the pixel as transparent.
  EXPECT_EQ(ReadFileBytes(folder.Path() / "b.bmp"), ExpectedBmp(2, 1, 32, {9, 0, 255, 255, 0, 255, 0, 0}));

  SurfacePtr thirty_two = MakeSurface(32, 1, -2);  // top-down: the stored height is written as it is
  SetPixel32(*thirty_two, 0, 0, 0x00112233);
  // A stored top byte of 0xFF becomes alpha 0 in the 32-bit file, the inverse of what loading
  // does.
  SetPixel32(*thirty_two, 0, 1, 0xFF445566);
  ASSERT_EQ(thirty_two->SaveBmp24(folder.Wide("c.bmp").c_str()), 1);
  Bytes expected = ExpectedBmp(1, -2, 24, {0x33, 0x22, 0x11, 0, 0x66, 0x55, 0x44, 0});
  EXPECT_EQ(ReadFileBytes(folder.Path() / "c.bmp"), expected);
  ASSERT_EQ(thirty_two->SaveBmp32(folder.Wide("d.bmp").c_str()), 1);
  EXPECT_EQ(ReadFileBytes(folder.Path() / "d.bmp"), ExpectedBmp(1, -2, 32, {0x33, 0x22, 0x11, 0xFF, 0x66, 0x55, 0x44, 0}));
  // The file size counts the rows even though the stored height is negative.
  EXPECT_EQ(expected[2], 62);
}

TEST(BmpSave, SavedFileLoadsBackToTheSamePixels) {
  TempFolder folder;
  SurfacePtr original = MakePattern32(5, 3);
  SetPixel32(*original, 4, 2, 0xFF123456);
  ASSERT_EQ(original->SaveBmp32(folder.Wide("p.bmp").c_str()), 1);
  SurfacePtr loaded(DxDraw::NewSurface(32));
  ASSERT_EQ(loaded->Load(nullptr, folder.Wide("p.bmp").c_str()), 1);
  // The pixel with a nonzero top byte must come back unchanged, so saving and loading must invert
  // alpha the same way.
  EXPECT_TRUE(SamePixels(*original, *loaded));
}

TEST(BmpSave, FilesThatCannotBeMadeOrWrittenGiveZero) {
  SurfacePtr surface = MakeSurface(32, 4, 4);
  EXPECT_EQ(surface->SaveBmp24(u"/no/such/folder/out.bmp"), 0);
  // /dev/full opens but fails every write, so this checks that write failures, and not only open
  // failures, give 0.
  if (std::filesystem::exists("/dev/full")) {
    EXPECT_EQ(surface->SaveBmp24(u"/dev/full"), 0);
    EXPECT_EQ(surface->SaveBmp32(u"/dev/full"), 0);
  }
}

}  // namespace
}  // namespace DxDrawTest
