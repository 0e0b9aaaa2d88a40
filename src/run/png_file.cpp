/*
 * Writes a screen capture as an 8-bit RGB PNG of the fixed screen size through libpng, turning
 * each packed pixel row into a byte row. A failure at any step, including the close, gives false.
 */
#include "run/png_file.h"

#include <png.h>

#include <cstdio>

#include "platform/display/screen_size.h"

bool WriteScreenPng(const std::filesystem::path& path, const std::vector<uint32_t>& pixels) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  bool written = false;
  const auto width = static_cast<size_t>(Platform::kScreenWidth);
  std::vector<png_byte> row(width * 3);
  // libpng reports errors by longjmp back here with a nonzero result, which skips to the cleanup
  // with written still false.
  if (info && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, file);
    png_set_IHDR(png, info, Platform::kScreenWidth, Platform::kScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (size_t y = 0; y < static_cast<size_t>(Platform::kScreenHeight); ++y) {
      for (size_t x = 0; x < width; ++x) {
        // pixels must hold at least kScreenWidth x kScreenHeight entries in row-major order. The
        // top byte is dropped, so 0xFF123456 writes red 0x12, green 0x34 and blue 0x56.
        const uint32_t pixel = pixels[y * width + x];
        row[x * 3] = static_cast<png_byte>(pixel >> 16);
        row[x * 3 + 1] = static_cast<png_byte>(pixel >> 8);
        row[x * 3 + 2] = static_cast<png_byte>(pixel);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    written = true;
  }
  png_destroy_write_struct(&png, &info);
  // The file is closed even after a failed write, and a failed close also gives false.
  return std::fclose(file) == 0 && written;
}
