// TIFF pictures decoded from memory with libtiff.
#pragma once

#include <cstddef>

#include "platform/window/bitmap.h"

namespace DxDraw {

// A packed DIB (free it with free) holding the picture, or null. RGB becomes 24-bit, RGBA 32-bit,
// palette pictures keep their palette; grey ones get a grey ramp (white first when the file says
// so). Striped pictures only. libtiff's warnings are switched off; its errors go to standard error.
win::BITMAPINFOHEADER* LoadTiffToDib(const void* data, size_t size);

}  // namespace DxDraw
