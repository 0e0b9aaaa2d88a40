// A plain device-independent bitmap with its header, palette and pixels, independent of the
// surfaces (the save thumbnails use it).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/bitmap.h"

namespace DxDraw {

class DibSection {
 public:
  DibSection() = default;
  DibSection(const DibSection&) = delete;
  DibSection& operator=(const DibSection&) = delete;
  virtual ~DibSection();

  // Makes a zeroed bitmap with a zeroed palette of 2^bits entries below 16 bits per pixel. False
  // (and nothing kept) when the size is unusable or the pixels cannot be allocated.
  [[nodiscard]] bool Create(int32_t width, int32_t height, int32_t bit_count);

  const win::BITMAPINFOHEADER* GetHeader() const;
  uint32_t GetHeaderSize() const { return static_cast<uint32_t>(header_.size() * 4); }
  int32_t GetRowSize() const { return row_size_; }
  uint8_t* GetBits() const { return bits_; }
  uint32_t GetImageSize() const { return image_size_; }
  win::RGBQUAD* GetPalette();
  int32_t GetPaletteCount() const { return palette_count_; }

 private:
  void Free();

  std::vector<uint32_t> header_;  // header and palette, 4-byte aligned
  int32_t row_size_ = 0;
  uint8_t* bits_ = nullptr;
  uint32_t image_size_ = 0;
  int32_t palette_count_ = 0;
};

}  // namespace DxDraw
