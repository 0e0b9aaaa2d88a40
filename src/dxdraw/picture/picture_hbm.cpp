// HBM files: the system's own 16-bit pictures.
//   0  "HBM", then one byte that is not read
//   4  width, 8 height (unsigned, little-endian)
//   12 flags: 0x10 the pixels are a zlib stream, 0x20 the rows are stored bottom row first
//   16 the rows; or, compressed, the stream's size at 16 and the stream from 20
// Rows hold 16-bit pixels padded to 4 bytes.
#include "dxdraw/picture/picture_hbm.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "dxdraw/surface/image.h"
#include "dxdraw/picture/picture_dib.h"
#include "lib/debug_print.h"

namespace DxDraw {
namespace {

constexpr uint32_t kHbmCompressed = 0x10;
constexpr uint32_t kHbmBottomUp = 0x20;
constexpr size_t kHbmHeaderBytes = 16;

// Inflates a zlib stream into `out`; true when the stream ended. What was inflated stays in `out`.
bool InflateInto(const uint8_t* in, size_t in_size, uint8_t* out, size_t out_size) {
  z_stream stream{};
  if (inflateInit(&stream) != Z_OK) return false;
  stream.next_in = const_cast<uint8_t*>(in);
  stream.avail_in = static_cast<uInt>(in_size);
  stream.next_out = out;
  stream.avail_out = static_cast<uInt>(out_size);
  int result = Z_OK;
  while (result == Z_OK) result = inflate(&stream, Z_NO_FLUSH);
  inflateEnd(&stream);
  return result == Z_STREAM_END;
}

// Swaps row i with row rows - 1 - i for each i below rows / 2.
void ReverseRows(uint8_t* bits, int32_t rows, size_t stride) {
  std::vector<uint8_t> swap(stride);
  for (int32_t i = 0; i < rows / 2; ++i) {
    uint8_t* top = bits + static_cast<size_t>(i) * stride;
    uint8_t* bottom = bits + static_cast<size_t>(rows - 1 - i) * stride;
    std::memcpy(swap.data(), top, stride);
    std::memcpy(top, bottom, stride);
    std::memcpy(bottom, swap.data(), stride);
  }
}

}  // namespace

bool IsHbmFile(const void* data, size_t size) {
  return data != nullptr && size >= 3 && std::memcmp(data, "HBM", 3) == 0;
}

void ReportHbmNotRead(const char16_t* path) {
  DebugPrint(u"%s: an HBM picture is read only onto a 16-bit surface\n", path ? path : u"");
}

int32_t DxImage::LoadHbm(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (bit_count_ != 16 || size < kHbmHeaderBytes || !IsHbmFile(bytes, size)) return 0;
  const uint32_t width = ReadLittle32(bytes + 4);
  const uint32_t height = ReadLittle32(bytes + 8);
  const uint32_t flags = ReadLittle32(bytes + 12);
  if (width == 0 || width > INT32_MAX || height == 0 || height > INT32_MAX) return 0;
  // Sizes the file cannot back are refused before the image is made anew.
  const int64_t stride_needed = StrideFor(static_cast<int32_t>(width), 16);
  if (!FitsPictureSizeLimit(stride_needed, height)) return 0;
  const int64_t needed = stride_needed * height;
  if (!(flags & kHbmCompressed) && size - kHbmHeaderBytes < static_cast<uint64_t>(needed)) return 0;
  if (!Create(static_cast<int32_t>(width), static_cast<int32_t>(height))) return 0;

  const auto stride = static_cast<size_t>(GetStride());
  const auto rows = static_cast<size_t>(GetRows());
  const size_t pixel_bytes = stride * rows;
  // The file's first row is the top one unless 0x20 is set; the image's first row in memory is
  // the top one when its pitch is positive.
  const bool file_bottom_up = (flags & kHbmBottomUp) != 0;
  const bool reverse = file_bottom_up == (GetPitch() > 0);
  uint8_t* bits = GetBits();

  if (flags & kHbmCompressed) {
    if (size < kHbmHeaderBytes + 4) return 0;
    const size_t stored = ReadLittle32(bytes + kHbmHeaderBytes);
    const size_t available = size - kHbmHeaderBytes - 4;
    if (!InflateInto(bytes + kHbmHeaderBytes + 4, stored < available ? stored : available, bits, pixel_bytes)) {
      return 0;
    }
    if (reverse) ReverseRows(bits, static_cast<int32_t>(rows), stride);
    return 1;
  }

  const uint8_t* in = bytes + kHbmHeaderBytes;
  if (!reverse) {
    std::memcpy(bits, in, pixel_bytes);
  } else {
    for (size_t row = 0; row < rows; ++row) std::memcpy(bits + (rows - 1 - row) * stride, in + row * stride, stride);
  }
  return 1;
}

}  // namespace DxDraw
