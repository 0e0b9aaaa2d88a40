/*
 * Decodes a byte buffer as one picture format and checks the result. Decoded DIBs are viewed and
 * converted to 16- and 32-bit images, whose sizes must match and whose last pixel byte is read. A
 * broken check aborts, while input the code rejects returns false.
 */
#include "picture_decoders.h"

#include <cstdlib>
#include <memory>

#include "dxdraw/surface/image.h"
#include "dxdraw/picture/picture_bmp.h"
#include "dxdraw/picture/picture_dib.h"
#include "dxdraw/picture/picture_jpeg.h"
#include "dxdraw/picture/picture_png.h"
#include "dxdraw/picture/picture_tiff.h"

namespace DxDrawTest {
namespace {

// Deleter for decoder-returned DIBs, which are released with std::free.
struct FreeDib {
  void operator()(win::BITMAPINFOHEADER* dib) const { std::free(dib); }
};

// Aborts instead of returning, so a failed check ends the process.
void Require(bool condition) {
  if (!condition) std::abort();
}

// Both depths take the DIB; each image must have its size, and every pixel must be readable.
bool ConvertBothDepths(const DxDraw::DibView& view) {
  bool converted = true;
  for (int32_t bits : {16, 32}) {
    DxDraw::DxImage image(bits);
    if (!image.CopyFromDibView(view)) {
      converted = false;
      continue;
    }
    Require(image.GetWidth() == view.header.biWidth && image.GetRows() == view.rows);
    // Reads the last byte of the bottom-right pixel, at offset 3 for 32 bits; volatile keeps the
    // read.
    volatile uint8_t last = *(image.GetPixelAddress(image.GetWidth() - 1, image.GetRows() - 1) + bits / 8 - 1);
    (void)last;
  }
  return converted;
}

bool ConvertDecoded(win::BITMAPINFOHEADER* decoded) {
  std::unique_ptr<win::BITMAPINFOHEADER, FreeDib> dib(decoded);
  if (!dib) return false;
  DxDraw::DibView view;
  // A decoded DIB must be viewable, so a failure here aborts rather than counting as rejected
  // input.
  Require(DxDraw::ViewDib(dib.get(), DxDraw::PackedDibSize(dib.get()), nullptr, 0, &view));
  return ConvertBothDepths(view);
}

}  // namespace

bool DecodePicture(PictureFormat format, const uint8_t* data, size_t size) {
  switch (format) {
    case PictureFormat::Bmp: {
      if (!DxDraw::ParseBmpFile(data, size)) return false;
      DxDraw::DibView view;
      const size_t header = DxDraw::kBmpFileHeaderBytes;
      // The DIB starts after the file header.
      return DxDraw::ViewDib(data + header, size - header, nullptr, 0, &view) && ConvertBothDepths(view);
    }
    case PictureFormat::Png:
      return ConvertDecoded(DxDraw::DecodePngToDib(data, size));
    case PictureFormat::Hbm: {
      DxDraw::DxImage image(16);
      // Only a return of exactly 1 counts as loaded.
      const bool loaded = image.LoadHbm(data, size) == 1;
      if (loaded) Require(image.GetBits() != nullptr);
      return loaded;
    }
    case PictureFormat::Jpeg:
      return ConvertDecoded(DxDraw::DecodeJpegToDib(data, size));
    case PictureFormat::Tiff:
      return ConvertDecoded(DxDraw::LoadTiffToDib(data, size));
    // Count names no format and falls through to false.
    case PictureFormat::Count:
      break;
  }
  return false;
}

}  // namespace DxDrawTest
