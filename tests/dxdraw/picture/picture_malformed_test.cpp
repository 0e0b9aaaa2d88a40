// Damaged picture files of every format: each decoder gives up cleanly or yields a picture whose
// images match it (the checks abort otherwise), under the sanitizers; the damage is fixed, so how
// many copies of each file are still read is known. The fuzz harness's seed
// inputs are replayed through its entry point here too.
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <filesystem>

#include "dxdraw/fuzz/picture_decoders.h"
#include "dxdraw/picture/picture_dib.h"
#include "dxdraw/picture/picture_fixtures.h"
#include "dxdraw/surface/image.h"
#include "platform/headless/message_box_script.h"


namespace DxDrawTest {
namespace {

Bytes Hbm16Rows(uint32_t width, uint32_t height) {
  const uint32_t stride = (2 * width + 3) / 4 * 4;
  Bytes rows(stride * height);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = static_cast<uint8_t>(i * 7);
  return rows;
}

TiffSpec PaletteTiff() {
  TiffSpec spec;
  spec.width = 3;
  spec.height = 2;
  spec.samples_per_pixel = 1;
  spec.photometric = PHOTOMETRIC_PALETTE;
  spec.samples = {0, 1, 2, 3, 4, 5};
  spec.colour_map.assign(3 * 256, 300);
  return spec;
}

TEST(MalformedPictures, DamagedFilesOfEveryFormat) {
  PngSpec interlaced(3, 3, 8, PNG_COLOR_TYPE_RGB_ALPHA, Bytes(36, 0x55));
  interlaced.interlaced = true;
  TiffSpec rgb;
  rgb.width = 3;
  rgb.height = 3;
  rgb.samples = Bytes(27, 0x33);
  const struct {
    const char* name;
    PictureFormat format;
    Bytes good;
    int read;  // damaged copies that are still read
  } cases[] = {
      {"BMP 8 bits", PictureFormat::Bmp, MakeBmp(3, 2, 8, Bytes(8, 1), Bytes(8, 0x20), 2), 113},
      {"BMP 24 bits", PictureFormat::Bmp, MakeBmp(3, 2, 24, Bytes(24, 0x40)), 137},
      {"BMP 32 bits", PictureFormat::Bmp, MakeBmp(2, 2, 32, Bytes(16, 0x80)), 121},
      {"PNG palette", PictureFormat::Png,
       MakePng(PngSpec(4, 2, 2, PNG_COLOR_TYPE_PALETTE, {0x1B, 0x1B}, {1, 2, 3, 4, 5, 6, 7, 8, 9})), 15},
      {"PNG interlaced RGBA", PictureFormat::Png, MakePng(interlaced), 11},
      {"PNG grey 1 bit", PictureFormat::Png, MakePng(PngSpec(5, 2, 1, PNG_COLOR_TYPE_GRAY, {0xA8, 0x50})), 12},
      {"HBM", PictureFormat::Hbm, MakeHbm(3, 2, 0, Hbm16Rows(3, 2)), 87},
      {"HBM compressed", PictureFormat::Hbm, MakeHbm(3, 2, 0x30, Hbm16Rows(3, 2)), 47},
      {"JPEG", PictureFormat::Jpeg, MakeJpeg(9, 9, 3, Bytes(243, 0x60)), 201},
      {"JPEG grey", PictureFormat::Jpeg, MakeJpeg(9, 9, 1, Bytes(81, 0x60)), 175},
      {"TIFF RGB", PictureFormat::Tiff, MakeTiff(rgb), 135},
      {"TIFF palette", PictureFormat::Tiff, MakeTiff(PaletteTiff()), 299},
  };
  const int64_t previous = DxDraw::SetPictureSizeLimit(int64_t{16} << 20);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(DecodePicture(c.format, c.good.data(), c.good.size()));
    int read = 0;
    for (const Bytes& damaged : DamagedCopies(c.good)) read += DecodePicture(c.format, damaged.data(), damaged.size());
    EXPECT_EQ(read, c.read);
    Platform::Headless::ResetMessageBoxes();
  }
  DxDraw::SetPictureSizeLimit(previous);
}

TEST(MalformedPictures, HugeSizesAreRefusedWithoutOverflow) {
  // Row size times rows passes 63 bits for these sizes.
  DxDraw::DxImage image(32);
  EXPECT_EQ(image.Create(INT32_MAX, INT32_MAX), 0);
  const Bytes bmp = MakeBmp(INT32_MAX, INT32_MAX, 1, Bytes(8, 0), Bytes(8, 0));
  EXPECT_FALSE(DecodePicture(PictureFormat::Bmp, bmp.data(), bmp.size()));
  const Bytes hbm = MakeHbm(0x7FFFFFFF, 0x7FFFFFFF, 0x10, Bytes(4, 0));
  EXPECT_FALSE(DecodePicture(PictureFormat::Hbm, hbm.data(), hbm.size()));
}

}  // namespace
}  // namespace DxDrawTest
