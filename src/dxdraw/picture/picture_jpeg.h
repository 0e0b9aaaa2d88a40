// JPEG pictures decoded from memory with libjpeg.
#pragma once

#include <cstddef>

#include "platform/window/bitmap.h"

namespace DxDraw {

// A packed 24-bit DIB (free it with free) holding the decoded picture, or null when the data is not
// a JPEG picture it can decode. Grey pictures are widened to RGB. The library's fatal messages go
// to its message output (standard error).
win::BITMAPINFOHEADER* DecodeJpegToDib(const void* data, size_t size);

}  // namespace DxDraw
