// Pictures as plain RGBA pixels, read from PNG and written as PNG, JPEG, TIFF, BMP or HBM, for the
// tools that make the demo game's data and the tests' fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace PicConv {

// The largest side of a picture the tool reads or makes.
constexpr int kMaxSide = 16384;

// Rows top first, four bytes per pixel: red, green, blue, alpha (255 opaque).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;

  Picture() = default;
  Picture(int w, int h) : width(w), height(h), rgba(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}
  uint8_t* At(int x, int y) { return &rgba[Offset(x, y)]; }
  const uint8_t* At(int x, int y) const { return &rgba[Offset(x, y)]; }
  // The first byte of the pixel at (x, y), which lies inside the picture.
  size_t Offset(int x, int y) const {
    return (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
  }
};

// Each reader and writer returns false and sets `error` when it fails (one sentence that names the
// file: "cannot read 'a.png': not a PNG picture", "cannot write b.bmp: No space left on device").
// A picture wider or taller than kMaxSide is refused before its pixels are read.
bool ReadPng(const std::string& path, Picture* picture, std::string* error);
bool WritePng(const std::string& path, const Picture& picture, std::string* error);
// Baseline JPEG of the colours (alpha dropped, no chroma subsampling), quality 1 to 100.
bool WriteJpeg(const std::string& path, const Picture& picture, int quality, std::string* error);
// Uncompressed RGB, or RGBA with unassociated alpha when `alpha` is set, one strip per 16 rows.
bool WriteTiff(const std::string& path, const Picture& picture, bool alpha, std::string* error);
// Bottom-up BMP of 24 bits, or of 32 bits with the alpha in the fourth byte.
bool WriteBmp(const std::string& path, const Picture& picture, int bits, std::string* error);
// HBM: 16-bit pixels (bit 15 set where alpha is below 128, RGB555), rows padded to 4 bytes, stored
// top row first or bottom row first, plain or as one zlib stream.
bool WriteHbm(const std::string& path, const Picture& picture, bool zlib, bool bottom_up, std::string* error);

// Each colour channel cut to 5 bits, as the game shows a JPEG picture, with an 8 x 8 ordered dither so
// that smooth gradients do not fall into bands. Each value lies in the middle of its 5-bit step, so the
// small errors of JPEG coding do not move it into the next one. Alpha is kept.
Picture Dither555(const Picture& source);

// The whole picture scaled to width x height by averaging the source pixels each target pixel covers.
Picture Scale(const Picture& source, int width, int height);
// Copies `part` into `target` with its top-left corner at (x, y), replacing the pixels (clipped).
void Paste(Picture* target, const Picture& part, int x, int y);

}  // namespace PicConv
