// PNG decoding through libpng, reading from a memory image. libpng reports errors by jumping back
// to the recovery point set here, so this function holds no objects with destructors.
#include "dxdraw/picture/picture_png.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <string>

#include "dxdraw/picture/picture_dib.h"
#include "dxdraw/surface/image.h"
#include "lib/utf16.h"
#include "platform/dialog/message_box.h"

namespace DxDraw {
namespace {

struct MemoryReader {
  const uint8_t* position;
  size_t left;
};

void ShowLibpngMessage(png_const_charp message, const char16_t* caption, uint32_t icon) {
  const std::u16string text = AnsiToWideString(message ? message : "") + u"\n\nOnMemory:\n";
  Platform::MessageBox(nullptr, text.c_str(), caption, Platform::MB_OK | icon);
}

[[noreturn]] void OnLibpngError(png_structp png, png_const_charp message) {
  ShowLibpngMessage(message, u"libpng error", Platform::MB_ICONERROR);
  png_longjmp(png, 1);
}

void OnLibpngWarning(png_structp, png_const_charp message) {
  ShowLibpngMessage(message, u"libpng warning", Platform::MB_ICONWARNING);
}

// Copies the bytes libpng asks for; asking past the end of the image is an error.
void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (count > reader->left) png_error(png, "Read Error");
  std::memcpy(out, reader->position, count);
  reader->position += count;
  reader->left -= count;
}

// The transformations for the colour type; returns the output's bits per pixel and palette entries.
int32_t ChooseOutput(png_structp png, png_infop info, int depth, int colour_type, uint32_t* palette_entries) {
  const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
  if (depth == 16) png_set_strip_16(png);
  *palette_entries = 0;
  switch (colour_type) {
    case PNG_COLOR_TYPE_PALETTE:
      if (transparency) {
        png_set_palette_to_rgb(png);
        png_set_tRNS_to_alpha(png);
        return 32;
      } else {
        png_colorp palette = nullptr;
        int entries = 0;
        png_get_PLTE(png, info, &palette, &entries);
        *palette_entries = static_cast<uint32_t>(entries);
        if (depth < 8) png_set_packing(png);  // palette pictures are always 8-bit DIBs
        return 8;
      }
    case PNG_COLOR_TYPE_GRAY:
      if (transparency) {
        png_set_gray_to_rgb(png);
        png_set_tRNS_to_alpha(png);
        return 32;
      }
      // Grey pictures are 8-bit DIBs too: narrower pixels are widened to one byte each, keeping
      // their values, with a ramp of as many entries as the depth has values.
      if (depth < 8) png_set_packing(png);
      *palette_entries = 1u << (depth == 16 ? 8 : depth);
      return 8;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
      png_set_gray_to_rgb(png);
      return 32;
    case PNG_COLOR_TYPE_RGB:
      if (transparency) {
        png_set_tRNS_to_alpha(png);
        return 32;
      }
      return 24;
    default:
      return 32;
  }
}

void FillPalette(png_structp png, png_infop info, int colour_type, win::BITMAPINFOHEADER* dib) {
  win::RGBQUAD* palette = DibPalette(dib);
  const uint32_t entries = dib->biClrUsed;
  if (colour_type == PNG_COLOR_TYPE_PALETTE) {
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    for (uint32_t i = 0; i < entries; ++i) palette[i] = {colours[i].blue, colours[i].green, colours[i].red, 0};
  } else {
    for (uint32_t i = 0; i < entries; ++i) {
      const auto grey = static_cast<uint8_t>(i * 255 / (entries - 1));
      palette[i] = {grey, grey, grey, 0};
    }
  }
}

}  // namespace

win::BITMAPINFOHEADER* DecodePngToDib(const void* data, size_t size) {
  if (!data) return nullptr;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnLibpngError, OnLibpngWarning);
  if (!png) return nullptr;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return nullptr;
  }
  MemoryReader reader{static_cast<const uint8_t*>(data), size};
  win::BITMAPINFOHEADER* volatile dib = nullptr;
  png_bytep* volatile rows = nullptr;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::free(rows);
    std::free(dib);
    return nullptr;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_read_info(png, info);
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int depth = 0;
  int colour_type = 0;
  png_get_IHDR(png, info, &width, &height, &depth, &colour_type, nullptr, nullptr, nullptr);
  uint32_t palette_entries = 0;
  const int32_t bits = ChooseOutput(png, info, depth, colour_type, &palette_entries);
  if (bits >= 24) png_set_bgr(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);

  // A failed allocation gives null without a message.
  dib = NewPackedDib(static_cast<int32_t>(width), static_cast<int32_t>(height), bits, palette_entries);
  if (!dib) png_longjmp(png, 1);
  const auto stride = static_cast<size_t>(DxImage::StrideFor(dib->biWidth, bits));
  if (png_get_rowbytes(png, info) > stride) png_error(png, "unexpected row size");
  FillPalette(png, info, colour_type, dib);
  rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
  if (!rows) png_longjmp(png, 1);
  uint8_t* pixels = DibBits(dib);
  for (png_uint_32 i = 0; i < height; ++i) rows[i] = pixels + (height - 1 - i) * stride;
  png_read_image(png, rows);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::free(rows);
  return dib;
}

}  // namespace DxDraw
