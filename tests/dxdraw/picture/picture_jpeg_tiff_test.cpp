// JPEG and TIFF decoding into packed DIBs, and pictures these decoders cannot read.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdarg>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

#include "dxdraw/surface/image.h"
#include "dxdraw/picture/picture_dib.h"
#include "dxdraw/picture/picture_jpeg.h"
#include "dxdraw/picture/picture_tiff.h"
#include "dxdraw/picture/picture_fixtures.h"
#include "dxdraw/surface/surface_fixtures.h"

namespace DxDrawTest {
namespace {

// DIBs returned by the decoders are released with std::free.
struct FreeDib {
  void operator()(win::BITMAPINFOHEADER* dib) const { std::free(dib); }
};
using DibPtr = std::unique_ptr<win::BITMAPINFOHEADER, FreeDib>;

// Returns row y counted from the top of a bottom-up DIB. For a 16-row, 16-wide, 24-bit DIB, row 0
// starts 15 x 48 bytes past the bits.
const uint8_t* DibRow(win::BITMAPINFOHEADER* dib, int32_t y) {
  return DxDraw::DibBits(dib) + (dib->biHeight - 1 - y) * DxDraw::DxImage::StrideFor(dib->biWidth, dib->biBitCount);
}

// JPEG is lossy even at quality 100, so channels are compared within 3.
bool Near(int a, int b) { return std::abs(a - b) <= 3; }

TEST(JpegDecode, RowsBottomUpInBlueGreenRedWithZeroPadding) {
  // 16 x 16: the top half red, the bottom half blue (flat blocks survive quality 100 closely).
  Bytes rgb;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) rgb.insert(rgb.end(), {uint8_t(y < 8 ? 250 : 0), 0, uint8_t(y < 8 ? 0 : 250)});
  }
  const Bytes file = MakeJpeg(16, 16, 3, rgb);
  DibPtr dib(DxDraw::DecodeJpegToDib(file.data(), file.size()));
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->biBitCount, 24);
  EXPECT_EQ(dib->biHeight, 16);
  // Each 16-pixel row takes 48 bytes, which is already a multiple of 4, so there is no padding.
  EXPECT_EQ(dib->biSizeImage, 48u * 16);
  const uint8_t* top = DibRow(dib.get(), 0);
  // DIB bytes run blue, green, red, so the red of the top half lands in byte 2.
  EXPECT_TRUE(Near(top[2], 250) && Near(top[0], 0)) << int(top[0]) << " " << int(top[2]);
  const uint8_t* bottom = DibRow(dib.get(), 15);
  EXPECT_TRUE(Near(bottom[0], 250) && Near(bottom[2], 0));

  // A width of 5 pads each 15-byte row with a zero byte.
  const Bytes narrow_file = MakeJpeg(5, 1, 3, Bytes(15, 200));
  DibPtr narrow(DxDraw::DecodeJpegToDib(narrow_file.data(), narrow_file.size()));
  ASSERT_TRUE(narrow);
  EXPECT_EQ(DibRow(narrow.get(), 0)[15], 0);
}

TEST(JpegDecode, GreyPicturesAreWidenedToRgb) {
  const Bytes file = MakeJpeg(8, 8, 1, Bytes(64, 100));
  DibPtr dib(DxDraw::DecodeJpegToDib(file.data(), file.size()));
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->biBitCount, 24);
  const uint8_t* row = DibRow(dib.get(), 7);
  // Row 7 is the bottom row, and bytes 21 to 23 are the three channels of its eighth pixel.
  EXPECT_TRUE(Near(row[21], 100) && Near(row[22], 100) && Near(row[23], 100));
}

TEST(JpegDecode, CutPicturesEndWithoutReadingPastTheData) {
  const Bytes file = MakeJpeg(32, 32, 3, Bytes(32 * 32 * 3, 77));
  // These keep half the data, all but the last two bytes, and 200 bytes. Each may decode or be
  // refused, but any DIB that comes back must keep the 32-pixel width.
  for (size_t keep : {file.size() / 2, file.size() - 2, size_t{200}}) {
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(keep));
    DibPtr dib(DxDraw::DecodeJpegToDib(cut.data(), cut.size()));  // decoded with a warning, or refused
    if (dib) {
      EXPECT_EQ(dib->biWidth, 32);
    }
  }
  // Without its end marker the picture still decodes whole: the end of the data reads as the
  // marker, not as the start of the picture again.
  const Bytes no_end(file.begin(), file.end() - 2);
  DibPtr dib(DxDraw::DecodeJpegToDib(no_end.data(), no_end.size()));
  ASSERT_TRUE(dib);
  // Byte 93 is the first channel of the last pixel of the bottom row, 31 x 3 bytes in.
  EXPECT_TRUE(Near(DibRow(dib.get(), 31)[93], 77));
  const Bytes header_only(file.begin(), file.begin() + 20);
  // Twenty bytes hold no complete picture, so nothing decodes.
  EXPECT_FALSE(DxDraw::DecodeJpegToDib(header_only.data(), header_only.size()));
  const Bytes not_jpeg{'H', 'B', 'M', 0};
  EXPECT_FALSE(DxDraw::DecodeJpegToDib(not_jpeg.data(), not_jpeg.size()));
}

DibPtr DecodeTiff(const TiffSpec& spec) {
  const Bytes file = MakeTiff(spec);
  return DibPtr(DxDraw::LoadTiffToDib(file.data(), file.size()));
}

TEST(TiffDecode, RgbAndRgbaAcrossStrips) {
  TiffSpec rgb;
  rgb.width = 2;
  rgb.height = 3;
  rgb.rows_per_strip = 2;  // the last strip holds one row
  rgb.samples = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
  DibPtr dib = DecodeTiff(rgb);
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->biBitCount, 24);
  EXPECT_EQ(dib->biXPelsPerMeter, 2834);
  // The expected size works out to 24 x 2 x 3 / 8 = 18 bytes.
  EXPECT_EQ(dib->biSizeImage, 24u * 2 * 3 / 8);
  // Samples arrive red, green, blue and are swapped to blue, green, red. Row 0 ends in two zero
  // padding bytes, which make 6 bytes up to 8.
  EXPECT_EQ(Bytes(DibRow(dib.get(), 0), DibRow(dib.get(), 0) + 8), (Bytes{3, 2, 1, 6, 5, 4, 0, 0}));
  EXPECT_EQ(Bytes(DibRow(dib.get(), 2), DibRow(dib.get(), 2) + 6), (Bytes{15, 14, 13, 18, 17, 16}));

  TiffSpec rgba;
  rgba.samples_per_pixel = 4;
  rgba.samples = {1, 2, 3, 4};
  dib = DecodeTiff(rgba);
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->biBitCount, 32);
  // The fourth sample stays the fourth DIB byte, after the swapped colours.
  EXPECT_EQ(Bytes(DibRow(dib.get(), 0), DibRow(dib.get(), 0) + 4), (Bytes{3, 2, 1, 4}));
}

TEST(TiffDecode, PalettesOfEightAndSixteenBitValues) {
  for (bool sixteen_bit : {false, true}) {
    SCOPED_TRACE(sixteen_bit);
    TiffSpec spec;
    spec.samples_per_pixel = 1;
    spec.photometric = PHOTOMETRIC_PALETTE;
    spec.samples = {1};
    spec.colour_map.assign(3 * 256, 0);
    // Multiplying by 257 puts the value in both bytes of a 16-bit map entry. Either scale must
    // give the same 8-bit palette.
    const uint16_t scale = sixteen_bit ? 257 : 1;
    spec.colour_map[1] = 200 * scale;        // red of entry 1
    spec.colour_map[256 + 1] = 100 * scale;  // green
    spec.colour_map[512 + 1] = 50 * scale;   // blue
    DibPtr dib = DecodeTiff(spec);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->biBitCount, 8);
    const win::RGBQUAD entry = DxDraw::DibPalette(dib.get())[1];
    EXPECT_EQ(entry.rgbRed, 200);
    EXPECT_EQ(entry.rgbGreen, 100);
    EXPECT_EQ(entry.rgbBlue, 50);
    SurfacePtr surface(DxDraw::NewSurface(32));
    // Null bits make CopyFromDib take the pixels from the packed DIB itself.
    ASSERT_EQ(surface->CopyFromDib(dib.get(), nullptr), 1);
    // 0xC8, 0x64 and 0x32 are 200, 100 and 50: entry 1's red, green and blue.
    EXPECT_EQ(Pixel32(*surface, 0, 0), 0x00C86432u);
  }
}

TEST(TiffDecode, SmallColourMapsAndWideSamplesStayInsideTheirBuffers) {
  // 2 bits a sample: a map of 4 entries for a 16-entry DIB palette.
  TiffSpec two_bit;
  two_bit.width = 1;  // one byte a row: one "sample" of 2 bits, so a 4-bit DIB
  two_bit.samples_per_pixel = 1;
  two_bit.bits_per_sample = 2;
  two_bit.photometric = PHOTOMETRIC_PALETTE;
  // 0xC0 puts index 3 in the top two bits.
  two_bit.samples = {0xC0};
  two_bit.colour_map = {10, 20, 30, 40, 0, 0, 0, 0, 0, 0, 0, 0};
  DibPtr dib = DecodeTiff(two_bit);
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->biBitCount, 4);
  // Entries beyond the map's 4 stay zero in the 16-entry palette.
  EXPECT_EQ(DxDraw::DibPalette(dib.get())[3].rgbRed, 40);
  EXPECT_EQ(DxDraw::DibPalette(dib.get())[4].rgbRed, 0);

  // 16 bits a sample: 6 bytes a pixel, more than the 32-bit DIB row holds.
  TiffSpec wide;
  wide.width = 3;
  wide.bits_per_sample = 16;
  // Three pixels of three 16-bit samples are 18 bytes, while the 32-bit DIB row holds 12.
  wide.samples = Bytes(18, 0x11);
  dib = DecodeTiff(wide);
  ASSERT_TRUE(dib);
  EXPECT_EQ(dib->biBitCount, 32);
  // Byte 11, the last of the DIB row, is still filled from the samples.
  EXPECT_EQ(DibRow(dib.get(), 0)[11], 0x11);
}

TEST(TiffDecode, NarrowSamplesKeepTheirBitCountAtAnyWidth) {
  // Rows of narrow samples hold fewer bytes than pixels; the bit count still comes from the samples.
  struct Case {
    int bits_per_sample;
    uint32_t width;
    Bytes row;
    uint16_t bit_count;
  };
  // Each case is bits a sample, width, packed row and expected bit count. For example, 3 pixels at
  // 4 bits or 9 pixels at 1 bit both fit in 2 bytes.
  const Case cases[] = {
      {4, 4, {0x12, 0x30}, 4},
      {4, 3, {0x12, 0x30}, 4},
      {1, 9, {0xA5, 0x80}, 1},
      {8, 3, {1, 2, 0}, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bits_per_sample);
    SCOPED_TRACE(c.width);
    TiffSpec spec;
    spec.width = c.width;
    spec.samples_per_pixel = 1;
    spec.bits_per_sample = c.bits_per_sample;
    spec.photometric = PHOTOMETRIC_PALETTE;
    spec.samples = c.row;
    // There are 2 to the power of bits entries. Reds come first in the map, so index entries - 1
    // is the red of the last entry.
    const size_t entries = size_t{1} << c.bits_per_sample;
    spec.colour_map.assign(3 * entries, 0);
    spec.colour_map[entries - 1] = 255;  // red of the last entry
    DibPtr dib = DecodeTiff(spec);
    ASSERT_TRUE(dib);
    EXPECT_EQ(dib->biBitCount, c.bit_count);
    EXPECT_EQ(dib->biClrUsed, entries);
    EXPECT_EQ(DxDraw::DibPalette(dib.get())[entries - 1].rgbRed, 255);
    // The packed sample bytes must be copied into the DIB row unchanged.
    EXPECT_EQ(Bytes(DibRow(dib.get(), 0), DibRow(dib.get(), 0) + c.row.size()), c.row);
  }
}

TEST(TiffDecode, GreyPicturesGetARamp) {
  for (int photometric : {PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_MINISWHITE}) {
    TiffSpec spec;
    spec.samples_per_pixel = 1;
    spec.photometric = photometric;
    spec.samples = {10};
    DibPtr dib = DecodeTiff(spec);
    ASSERT_TRUE(dib);
    EXPECT_EQ(DibRow(dib.get(), 0)[0], 10);
    // MINISWHITE ramps downward, so value 10 maps to 255 - 10 = 245.
    EXPECT_EQ(DxDraw::DibPalette(dib.get())[10].rgbGreen, photometric == PHOTOMETRIC_MINISBLACK ? 10 : 245);
  }
}

TEST(TiffDecode, RefusedData) {
  TiffSpec spec;
  spec.width = 4;
  spec.height = 4;
  spec.samples = Bytes(48, 3);
  const Bytes file = MakeTiff(spec);
  // The first 20 bytes alone, a BMP signature and a null pointer must all give null.
  const Bytes cut(file.begin(), file.begin() + 20);
  EXPECT_FALSE(DxDraw::LoadTiffToDib(cut.data(), cut.size()));
  const Bytes not_tiff{'B', 'M', 0, 0};
  EXPECT_FALSE(DxDraw::LoadTiffToDib(not_tiff.data(), not_tiff.size()));
  EXPECT_FALSE(DxDraw::LoadTiffToDib(nullptr, 0));
}

// A one-pixel, 8-bit grey TIFF written by hand, with a tag libtiff does not know (0xFDE8) and its
// strip at `strip_offset`.
Bytes MakeTiffWithUnknownTag(uint32_t strip_offset) {
  // A little-endian classic TIFF header whose first directory starts at byte 8.
  Bytes file{'I', 'I', 42, 0, 8, 0, 0, 0};
  const auto put16 = [&](uint32_t v) {
    file.push_back(static_cast<uint8_t>(v));
    file.push_back(static_cast<uint8_t>(v >> 8));
  };
  const auto put32 = [&](uint32_t v) {
    put16(v & 0xFFFF);
    put16(v >> 16);
  };
  const struct {
    uint16_t tag;
    uint16_t type;  // 3 SHORT, 4 LONG
    uint32_t value;
  } entries[] = {{256, 3, 1}, {257, 3, 1}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1}, {273, 4, strip_offset},
                 {277, 3, 1}, {278, 3, 1}, {279, 4, 1}, {0xFDE8, 3, 7}};
  // The directory starts with its entry count, here 10.
  put16(std::size(entries));
  for (const auto& entry : entries) {
    put16(entry.tag);
    put16(entry.type);
    // Each value has count 1 and fits the 4-byte field inline, with SHORT values in the low two
    // bytes.
    put32(1);
    put32(entry.value);
  }
  put32(0);  // no further directory
  file.push_back(0x5A);  // the pixel
  return file;
}

// Counts calls to libtiff's process-wide handlers, which decoding must not reach.
int g_global_tiff_reports = 0;
void CountGlobalTiffReport(const char*, const char*, va_list) { ++g_global_tiff_reports; }

TEST(TiffDecode, WarningsAndErrorsGoToTheDebugOutput) {
  // libtiff's process-wide handlers are left alone and not called.
  const TIFFErrorHandler previous_error = TIFFSetErrorHandler(CountGlobalTiffReport);
  const TIFFErrorHandler previous_warning = TIFFSetWarningHandler(CountGlobalTiffReport);
  g_global_tiff_reports = 0;

  // The 8-byte header, 2-byte count, ten 12-byte entries and 4-byte next offset make 134, where
  // the pixel byte is appended.
  const Bytes readable = MakeTiffWithUnknownTag(8 + 2 + 10 * 12 + 4);
  testing::internal::CaptureStderr();
  DibPtr dib(DxDraw::LoadTiffToDib(readable.data(), readable.size()));
  const std::string warnings = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(dib);
  EXPECT_EQ(DibRow(dib.get(), 0)[0], 0x5A);
  EXPECT_NE(warnings.find("libtiff warning: "), std::string::npos) << warnings;
  // The tag must appear in decimal (0xFDE8 is 65000), which shows that the message arguments were
  // formatted.
  EXPECT_NE(warnings.find("65000"), std::string::npos) << "libtiff's text, formatted: " << warnings;

  // A strip at offset 4000 lies past the end of the file, so reading it fails with an error.
  const Bytes strip_past_the_end = MakeTiffWithUnknownTag(4000);
  testing::internal::CaptureStderr();
  EXPECT_FALSE(DxDraw::LoadTiffToDib(strip_past_the_end.data(), strip_past_the_end.size()));
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_NE(errors.find("libtiff error: "), std::string::npos) << errors;

  EXPECT_EQ(g_global_tiff_reports, 0);
  // Setting the handlers back returns the counter, so decoding left the process-wide handlers as
  // the test set them.
  EXPECT_EQ(TIFFSetErrorHandler(previous_error), CountGlobalTiffReport);
  EXPECT_EQ(TIFFSetWarningHandler(previous_warning), CountGlobalTiffReport);
}

}  // namespace
}  // namespace DxDrawTest
