// Reading the header of BMP files, and writing images as 24-bit and 32-bit BMP files.
#include "dxdraw/picture/picture_bmp.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "dxdraw/surface/image.h"
#include "dxdraw/picture/picture_dib.h"
#include "lib/file_util.h"

namespace DxDraw {
namespace {

constexpr size_t kInfoHeaderBytes = 40;
constexpr uint32_t kBitsOffset = kBmpFileHeaderBytes + kInfoHeaderBytes;

void Put16(std::vector<uint8_t>* out, uint32_t value) {
  out->push_back(static_cast<uint8_t>(value));
  out->push_back(static_cast<uint8_t>(value >> 8));
}

void Put32(std::vector<uint8_t>* out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// Both headers of a BMP file with `rows` rows of `row_size` bytes.
std::vector<uint8_t> BmpHeaders(int32_t width, int32_t stored_height, int32_t rows, int32_t bit_count,
                                int64_t row_size) {
  std::vector<uint8_t> out;
  out.push_back('B');
  out.push_back('M');
  Put32(&out, static_cast<uint32_t>(kBitsOffset + rows * row_size));
  Put16(&out, 0);
  Put16(&out, 0);
  Put32(&out, kBitsOffset);
  Put32(&out, kInfoHeaderBytes);
  Put32(&out, static_cast<uint32_t>(width));
  Put32(&out, static_cast<uint32_t>(stored_height));
  Put16(&out, 1);
  Put16(&out, static_cast<uint32_t>(bit_count));
  for (int field = 0; field < 6; ++field) Put32(&out, 0);
  return out;
}

// Writes the headers and then each row in memory order as `convert_row` turns it into file bytes.
// 0 when the file cannot be created or a write fails.
template <typename ConvertRow>
int32_t WriteBmp(const DxImage& image, const char16_t* path, int32_t file_bit_count, ConvertRow convert_row) {
  const int32_t rows = image.GetRows();
  const int64_t row_size = DxImage::StrideFor(image.GetWidth(), file_bit_count);
  const FileHandle file = CreateFileForWrite(path);
  if (file == kInvalidFile) return 0;
  std::vector<uint8_t> bytes = BmpHeaders(image.GetWidth(), image.GetHeight(), rows, file_bit_count, row_size);
  bool written = Platform::WriteFile(file, bytes.data(), bytes.size()) == static_cast<int64_t>(bytes.size());
  bytes.assign(static_cast<size_t>(row_size), 0);
  for (int32_t row = 0; row < rows && written; ++row) {
    convert_row(image.GetBits() + static_cast<int64_t>(row) * image.GetStride(), bytes.data());
    written = Platform::WriteFile(file, bytes.data(), bytes.size()) == row_size;
  }
  Platform::CloseFile(file);
  return written ? 1 : 0;
}

// Blue, green and red of a 16-bit pixel, widened to 8 bits each; returns the pixel.
uint16_t Widen555(const uint8_t* in, uint8_t* out) {
  const uint16_t pixel = ReadLittle16(in);
  out[0] = ExpandChannel5(pixel & 31);
  out[1] = ExpandChannel5((pixel >> 5) & 31);
  out[2] = ExpandChannel5((pixel >> 10) & 31);
  return pixel;
}

// Writes a 16-bit or 32-bit image as a BMP file of 24 or 32 bits: channels of 16-bit pixels
// widened, and in 32-bit files ordinary alpha (255 opaque) from the transparency bit or the
// inverted stored alpha byte.
int32_t SaveBmpFile(const DxImage& image, int32_t image_bit_count, const char16_t* path, int32_t file_bit_count) {
  if (image_bit_count != 16 && image_bit_count != 32) return 0;
  const int32_t width = image.GetWidth();
  const int32_t out_bytes = file_bit_count / 8;
  return WriteBmp(image, path, file_bit_count, [&](const uint8_t* in, uint8_t* out) {
    for (int32_t x = 0; x < width; ++x, out += out_bytes) {
      uint8_t alpha;
      if (image_bit_count == 16) {
        alpha = (Widen555(in + 2 * x, out) & 0x8000) ? 0 : 255;
      } else {
        std::memcpy(out, in + 4 * x, 3);
        alpha = static_cast<uint8_t>(in[4 * x + 3] ^ 0xFF);
      }
      if (out_bytes == 4) out[3] = alpha;
    }
  });
}

}  // namespace

const win::BITMAPINFOHEADER* ParseBmpFile(const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (!bytes || size < kBitsOffset || bytes[0] != 'B' || bytes[1] != 'M') return nullptr;
  return reinterpret_cast<const win::BITMAPINFOHEADER*>(bytes + kBmpFileHeaderBytes);
}

int32_t DxImage::SaveBmp24(const char16_t* path) { return SaveBmpFile(*this, bit_count_, path, 24); }
int32_t DxImage::SaveBmp32(const char16_t* path) { return SaveBmpFile(*this, bit_count_, path, 32); }

}  // namespace DxDraw
