/*
 * Holds a bitmap's header, palette and pixels. Create frees the earlier bitmap, lets
 * DxImage::MakeHeader check the size and write header_ with its zeroed palette, then takes the
 * pixel memory from the platform. Any failure leaves the object empty.
 */
#include "dxdraw/picture/dib_section.h"

#include "dxdraw/surface/image.h"

namespace DxDraw {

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
  // The bit count is checked before the shift so that zero or negative counts are never shifted
  // by; 4 bits give 16 entries.
  const int32_t entries = bit_count > 0 && bit_count < 16 ? 1 << bit_count : 0;
  const int64_t bytes = DxImage::MakeHeader(width, height, bit_count, entries, &header_);
  if (bytes == 0) return false;
  bits_ = static_cast<uint8_t*>(Platform::AllocateBitmapBits(static_cast<size_t>(bytes)));
  if (!bits_) {
    Free();
    return false;
  }
  // StrideFor rounds each row up to 4 bytes: 33 pixels at 8 bits give 36.
  row_size_ = static_cast<int32_t>(DxImage::StrideFor(width, bit_count));
  image_size_ = static_cast<uint32_t>(bytes);
  palette_count_ = entries;
  return true;
}

const win::BITMAPINFOHEADER* DibSection::GetHeader() const {
  return header_.empty() ? nullptr : reinterpret_cast<const win::BITMAPINFOHEADER*>(header_.data());
}

win::RGBQUAD* DibSection::GetPalette() {
  // The palette starts after the ten 32-bit words of the 40-byte header.
  return palette_count_ ? reinterpret_cast<win::RGBQUAD*>(header_.data() + 10) : nullptr;
}

}  // namespace DxDraw
