/*
 * Makes and holds a bitmap for drawing. Create first discards any earlier bitmap through Free,
 * then checks the size and builds the 40-byte header and its palette as 32-bit words in header_,
 * then asks the platform for the pixel memory. GetHeader and GetPalette point into header_, so
 * they last only until the next Create or the destructor.
 */
#include "dxdraw/dib_section.h"

#include "dxdraw/image.h"

namespace DxDraw {
namespace {

constexpr int64_t kMaxImageBytes = int64_t{1} << 30;

}  // namespace

DibSection::~DibSection() { Free(); }

void DibSection::Free() {
  Platform::FreeBitmapBits(bits_);
  bits_ = nullptr;
  header_.clear();
  row_size_ = 0;
  image_size_ = 0;
  palette_count_ = 0;
}

bool DibSection::Create(int32_t width, int32_t height, int32_t bit_count) {
  Free();
  // The height is widened before negation, so any negative int32 height, which asks for top-down
  // rows, gives a positive row count.
  const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
  if (width <= 0 || rows == 0 || bit_count <= 0 || bit_count > 32) return false;
  const int64_t row_size = DxImage::StrideFor(width, bit_count);
  // Example: 800 pixels at 24 bits give 2400-byte rows, and 600 rows give 1,440,000 bytes, far
  // under the 1 GiB cap.
  if (row_size * rows > kMaxImageBytes) return false;

  // Below 16 bits the palette has 2^bits entries, one word each: 8 bits give 256 entries and a
  // header_ of 266 words.
  const int32_t entries = bit_count < 16 ? 1 << bit_count : 0;
  header_.assign(10 + static_cast<size_t>(entries), 0);
  auto* info = reinterpret_cast<win::BITMAPINFOHEADER*>(header_.data());
  info->biSize = 40;
  info->biWidth = width;
  info->biHeight = height;
  info->biPlanes = 1;
  info->biBitCount = static_cast<uint16_t>(bit_count);
  bits_ = static_cast<uint8_t*>(Platform::AllocateBitmapBits(static_cast<size_t>(row_size * rows)));
  if (!bits_) {
    Free();
    return false;
  }
  row_size_ = static_cast<int32_t>(row_size);
  image_size_ = static_cast<uint32_t>(row_size * rows);
  palette_count_ = entries;
  return true;
}

const win::BITMAPINFOHEADER* DibSection::GetHeader() const {
  return header_.empty() ? nullptr : reinterpret_cast<const win::BITMAPINFOHEADER*>(header_.data());
}

win::RGBQUAD* DibSection::GetPalette() {
  return palette_count_ ? reinterpret_cast<win::RGBQUAD*>(header_.data() + 10) : nullptr;
}

}  // namespace DxDraw
