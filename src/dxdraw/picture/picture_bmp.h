// BMP files: a 14-byte file header ("BM", file size, two reserved words, offset of the bits)
// followed by a packed DIB.
#pragma once

#include <cstddef>

#include "platform/window/bitmap.h"

namespace DxDraw {

constexpr size_t kBmpFileHeaderBytes = 14;

// The bitmap header that follows the file header of a BMP file image of `size` bytes; null when
// the image does not start with "BM" or is too short to hold both headers. The header inside the
// file need not be aligned: read it through a DibView.
const win::BITMAPINFOHEADER* ParseBmpFile(const void* data, size_t size);

}  // namespace DxDraw
