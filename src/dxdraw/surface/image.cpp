/*
 * Manages a bitmap's header and pixels. Create builds the header through MakeHeader, fills a grey
 * palette and allocates the pixels. The accessors derive the stride, row order and pixel addresses
 * from the stored header. GetDC and ReleaseDC count loans of one device context over the pixels,
 * and Create refuses while any loan is open.
 */
#include "dxdraw/surface/image.h"

namespace DxDraw {
namespace {

// Pictures larger than this are refused rather than allocated.
constexpr int64_t kMaxImageBytes = int64_t{1} << 30;

int32_t PaletteEntries(int32_t bit_count) {
  switch (bit_count) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

}  // namespace

DxImage::DxImage(int32_t bit_count) : bit_count_(bit_count) {}

DxImage::~DxImage() {
  // A context still lent is deleted before the pixels it points into are freed.
  if (dc_) Platform::DeleteBitmapDC(dc_);
  FreePixels();
}

void DxImage::FreePixels() {
  Platform::FreeBitmapBits(bits_);
  bits_ = nullptr;
  header_.clear();
}

int64_t DxImage::StrideFor(int32_t width, int32_t bit_count) {
  // Example: width 3 at 24 bits is 72 bits, and (72 + 31) / 32 = 3 words, so each row takes 12
  // bytes.
  return (static_cast<int64_t>(width) * bit_count + 31) / 32 * 4;
}

int64_t DxImage::MakeHeader(int32_t width, int32_t height, int32_t bit_count, int32_t palette_entries,
                           std::vector<uint32_t>* header) {
  header->clear();
  // The height is widened before negating, so the most negative height cannot overflow.
  const int64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;
  if (width <= 0 || rows == 0 || bit_count <= 0 || bit_count > 32) return 0;
  const int64_t stride = StrideFor(width, bit_count);
  if (stride > kMaxImageBytes / rows) return 0;  // checked before multiplying: no overflow
  const int64_t bytes = stride * rows;
  header->assign(10 + static_cast<size_t>(palette_entries), 0);  // 40 bytes, then 4 per entry
  auto* info = reinterpret_cast<win::BITMAPINFOHEADER*>(header->data());
  info->biSize = 40;
  info->biWidth = width;
  info->biHeight = height;
  info->biPlanes = 1;
  info->biBitCount = static_cast<uint16_t>(bit_count);
  return bytes;
}

int32_t DxImage::Create(int32_t width, int32_t height) {
  if (dc_count_ > 0) return 0;  // the lent context still points at the pixels
  FreePixels();
  const int32_t entries = PaletteEntries(bit_count_);
  const int64_t bytes = MakeHeader(width, height, bit_count_, entries, &header_);
  if (bytes == 0) return 0;
  // A grey ramp palette.
  const int32_t step = entries == 2 ? 255 : entries == 16 ? 17 : 1;
  auto* palette = reinterpret_cast<win::RGBQUAD*>(header_.data() + 10);
  for (int32_t i = 0; i < entries; ++i) {
    const auto grey = static_cast<uint8_t>(i * step);
    palette[i] = {grey, grey, grey, 0};
  }

  bits_ = static_cast<uint8_t*>(Platform::AllocateBitmapBits(static_cast<size_t>(bytes)));
  if (!bits_) {
    header_.clear();
    return 0;
  }
  return 1;
}

int32_t DxImage::GetRows() const {
  const int32_t height = GetHeight();
  return height < 0 ? -height : height;
}

int32_t DxImage::GetStride() const {
  return header() ? static_cast<int32_t>(StrideFor(GetWidth(), GetBitCount())) : 0;
}

// Bottom-up rows lie backward in memory, so their pitch is negative.
int32_t DxImage::GetPitch() const { return GetHeight() < 0 ? GetStride() : -GetStride(); }

uint8_t* DxImage::GetPixelAddress(int32_t x, int32_t y) const {
  if (!bits_) return nullptr;
  // Bottom-up images store the top row last: with 10 rows, y = 0 is stored row 9.
  const int64_t row = GetHeight() < 0 ? y : GetRows() - 1 - y;
  return bits_ + static_cast<int64_t>(x) * bit_count_ / 8 + row * GetStride();
}

Platform::BitmapDC* DxImage::GetDC() {
  if (dc_count_ > 0) {
    ++dc_count_;
    return dc_;
  }
  if (!bits_) return nullptr;
  // Starting at pixel (0, 0) and stepping by the pitch, the context sees rows top-down either way.
  dc_ = Platform::CreateBitmapDC(GetPixelAddress(0, 0), GetPitch(), GetWidth(), GetRows(), GetBitCount());
  if (!dc_) return nullptr;
  dc_count_ = 1;
  return dc_;
}

uint32_t DxImage::ReleaseDC() {
  // An unmatched release leaves the count at zero.
  if (!dc_ || dc_count_ == 0) return dc_count_;
  if (--dc_count_ == 0) {
    Platform::DeleteBitmapDC(dc_);
    dc_ = nullptr;
  }
  return dc_count_;
}

}  // namespace DxDraw
