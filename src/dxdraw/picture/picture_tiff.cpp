// TIFF decoding through libtiff, reading from a memory image strip by strip.
#include "dxdraw/picture/picture_tiff.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "dxdraw/picture/picture_dib.h"
#include "dxdraw/surface/image.h"
#include "platform/system/debug_output.h"
#include "platform/system/text_codec.h"

namespace DxDraw {
namespace {

// The memory image libtiff reads through the callbacks below; `position` can be moved past `size`
// by a seek, and then reads copy nothing.
struct MemoryStream {
  const uint8_t* start;
  uint64_t size;
  uint64_t position;
};

MemoryStream* StreamOf(thandle_t handle) { return static_cast<MemoryStream*>(handle); }

// Copies what is left up to `count` bytes; the count, or 0 when fewer bytes were left.
tmsize_t ReadStream(thandle_t handle, void* out, tmsize_t count) {
  MemoryStream* stream = StreamOf(handle);
  if (count <= 0) return 0;
  // Bytes left are taken as 0 once the position is at or past the end, so the copy below never
  // starts outside the image.
  const uint64_t left = stream->position < stream->size ? stream->size - stream->position : 0;
  const uint64_t copied = std::min<uint64_t>(left, static_cast<uint64_t>(count));
  std::memcpy(out, stream->start + stream->position, static_cast<size_t>(copied));
  stream->position += copied;
  // A short read still copies what was left and moves the position, but reports 0: with 10 bytes
  // left and 16 asked, 10 are copied and 0 is returned.
  return copied == static_cast<uint64_t>(count) ? count : 0;
}

// The offset is taken from the start, the current position or the end, depending on the origin;
// the new position is not held to the size.
toff_t SeekStream(thandle_t handle, toff_t offset, int origin) {
  MemoryStream* stream = StreamOf(handle);
  if (origin == SEEK_CUR) offset += stream->position;
  if (origin == SEEK_END) offset += stream->size;
  stream->position = offset;
  return stream->position;
}

toff_t SizeOfStream(thandle_t handle) { return StreamOf(handle)->size; }
tmsize_t WriteNothing(thandle_t, void*, tmsize_t) { return 0; }
int CloseNothing(thandle_t) { return 0; }
// Returning 0 here means no mapped view is given, so libtiff takes every byte through ReadStream.
int MapNothing(thandle_t, void**, toff_t*) { return 0; }
void UnmapNothing(thandle_t, void*, toff_t) {}

// libtiff's warnings and errors become lines of debug output: "libtiff error: module: message".
int ReportToDebugOutput(const char* kind, const char* module, const char* format, va_list arguments) {
  // Longer messages are cut to 511 characters plus the terminator.
  char message[512];
  std::vsnprintf(message, sizeof(message), format ? format : "", arguments);
  std::string line = std::string("libtiff ") + kind + ": ";
  if (module && module[0]) line += std::string(module) + ": ";
  line += message;
  line += "\n";
  Platform::DebugOutput(Platform::Utf8ToUtf16(line).c_str());
  return 1;  // handled: libtiff's own handlers stay silent
}

int OnTiffError(TIFF*, void*, const char* module, const char* format, va_list arguments) {
  return ReportToDebugOutput("error", module, format, arguments);
}

int OnTiffWarning(TIFF*, void*, const char* module, const char* format, va_list arguments) {
  return ReportToDebugOutput("warning", module, format, arguments);
}

struct TiffOptionsDeleter {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};

// Rounds the bits of a pixel up to a DIB depth: 1 stays 1, 2 to 4 give 4, 5 to 8 give 8, 9 to 24
// give 24, and more give 32. For example, 8 bits by 3 samples gives 24, and 16-bit grey gives 24.
int32_t DibBitCount(uint64_t bits) {
  if (bits < 2) return 1;
  if (bits < 5) return 4;
  if (bits <= 8) return 8;
  if (bits <= 24) return 24;
  return 32;
}

// Fills the palette from the ColorMap; maps with any value of 256 or more are taken as 16-bit.
void FillColourMap(TIFF* tiff, uint16_t bits_per_sample, win::BITMAPINFOHEADER* dib) {
  uint16_t* red = nullptr;
  uint16_t* green = nullptr;
  uint16_t* blue = nullptr;
  // Without a ColorMap the palette keeps the zeros NewPackedDib filled it with.
  if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue)) return;
  // The map has 2^bits-per-sample entries; the DIB's palette may be larger or smaller.
  const uint32_t entries =
      std::min<uint32_t>(dib->biClrUsed, bits_per_sample < 16 ? 1u << bits_per_sample : dib->biClrUsed);
  bool sixteen_bit = false;
  // 16-bit maps are scaled down, so 65535 gives 255 and 32768 gives 127; otherwise the values are
  // used as they are.
  for (uint32_t i = 0; i < entries; ++i) sixteen_bit |= red[i] >= 256 || green[i] >= 256 || blue[i] >= 256;
  auto scale = [sixteen_bit](uint16_t value) {
    return static_cast<uint8_t>(sixteen_bit ? value * 255u / 65535u : value);
  };
  win::RGBQUAD* palette = DibPalette(dib);
  for (uint32_t i = 0; i < entries; ++i) palette[i] = {scale(blue[i]), scale(green[i]), scale(red[i]), 0};
}

// Evenly spaced greys, one for each entry: 16 entries give 0, 17, 34 and so on up to 255.
// `white_first` reverses the order, so entry 0 is white.
void FillGreyRamp(bool white_first, win::BITMAPINFOHEADER* dib) {
  const uint32_t entries = dib->biClrUsed;
  win::RGBQUAD* palette = DibPalette(dib);
  for (uint32_t i = 0; i < entries; ++i) {
    auto grey = static_cast<uint8_t>(i * 255 / (entries - 1));
    if (white_first) grey = static_cast<uint8_t>(255 - grey);
    palette[i] = {grey, grey, grey, 0};
  }
}

// One decoded row into a DIB row of `room` bytes: 3 samples become blue-green-red, 4 samples
// blue-green-red-alpha, anything else is copied as it is.
void ConvertRow(const uint8_t* in, uint8_t* out, uint64_t samples, uint64_t bytes, uint64_t room) {
  // Never more than the DIB row holds; row padding past `count` keeps its zeros.
  const auto count = static_cast<size_t>(std::min(bytes, room));
  if (samples != 3 && samples != 4) {
    std::memcpy(out, in, count);
    return;
  }
  // Only whole pixels are swapped; a tail shorter than one pixel is left out.
  for (size_t i = 0; i + samples <= count; i += samples) {
    out[i] = in[i + 2];
    out[i + 1] = in[i + 1];
    out[i + 2] = in[i];
    if (samples == 4) out[i + 3] = in[i + 3];
  }
}

}  // namespace

// Opens the memory image through the stream callbacks, reads the size and layout tags, makes a
// bottom-up DIB of the rounded depth, fills its palette, then decodes strip by strip into the DIB
// rows. Null on any failure, and the unique_ptrs free what was made.
win::BITMAPINFOHEADER* LoadTiffToDib(const void* data, size_t size) {
  if (!data) return nullptr;
  // The handlers belong to this open alone; other users of libtiff keep theirs.
  std::unique_ptr<TIFFOpenOptions, TiffOptionsDeleter> options(TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), OnTiffError, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), OnTiffWarning, nullptr);
  MemoryStream stream{static_cast<const uint8_t*>(data), size, 0};
  std::unique_ptr<TIFF, TiffCloser> tiff(TIFFClientOpenExt("", "ru", &stream, ReadStream, WriteNothing, SeekStream,
                                                           CloseNothing, SizeOfStream, MapNothing, UnmapNothing,
                                                           options.get()));
  if (!tiff) return nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  // Defaults stand when a tag is absent; a missing Photometric stays 0, which is
  // PHOTOMETRIC_MINISWHITE in libtiff.
  uint16_t bits_per_sample = 1;
  uint16_t samples_per_pixel = 1;
  uint32_t rows_per_strip = 0;
  uint16_t photometric = 0;
  TIFFGetField(tiff.get(), TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff.get(), TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_BITSPERSAMPLE, &bits_per_sample);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_SAMPLESPERPIXEL, &samples_per_pixel);
  TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ROWSPERSTRIP, &rows_per_strip);
  TIFFGetField(tiff.get(), TIFFTAG_PHOTOMETRIC, &photometric);
  // Only strip images are read; tiled ones give null.
  if (width == 0 || width > INT32_MAX || height == 0 || height > INT32_MAX || TIFFIsTiled(tiff.get())) {
    return nullptr;
  }
  const uint64_t scanline = TIFFScanlineSize64(tiff.get());
  // Bytes of a pixel, which decide how rows are reordered; samples narrower than a byte give 0.
  const uint64_t samples = scanline / width;
  const int32_t bit_count = DibBitCount(uint64_t{bits_per_sample} * samples_per_pixel);
  // Depths of 1, 4 and 8 get 2, 16 and 256 palette entries; deeper pictures get none.
  const uint32_t palette_entries = bit_count <= 8 ? 1u << bit_count : 0;
  std::unique_ptr<win::BITMAPINFOHEADER, FreeDeleter> dib(
      NewPackedDib(static_cast<int32_t>(width), static_cast<int32_t>(height), bit_count, palette_entries));
  if (!dib) return nullptr;
  // Counted from the bits alone, without row padding: a 24-bit picture 3 wide and 2 high gives 18.
  dib->biSizeImage = static_cast<uint32_t>(uint64_t{static_cast<uint32_t>(bit_count)} * width * height / 8);
  dib->biXPelsPerMeter = 2834;
  dib->biYPelsPerMeter = 2834;
  if (photometric == PHOTOMETRIC_PALETTE && palette_entries) FillColourMap(tiff.get(), bits_per_sample, dib.get());
  // Covers PHOTOMETRIC_MINISWHITE (0) and PHOTOMETRIC_MINISBLACK (1). A ColorMap picture never
  // reaches this ramp.
  if (photometric <= PHOTOMETRIC_MINISBLACK && palette_entries) {
    FillGreyRamp(photometric == PHOTOMETRIC_MINISWHITE, dib.get());
  }

  const uint64_t strip_size = TIFFStripSize64(tiff.get());
  // A defaulted count can be huge and a stored one can be 0; the clamp keeps it between 1 and the
  // height.
  rows_per_strip = std::clamp<uint32_t>(rows_per_strip, 1, height);
  // The strip buffer is held to the picture limit, and a whole strip of scanlines must fit in it,
  // so the row offsets below stay inside the buffer.
  if (strip_size == 0 || strip_size > static_cast<uint64_t>(GetPictureSizeLimit()) ||
      scanline * rows_per_strip > strip_size) {
    return nullptr;
  }
  std::unique_ptr<uint8_t, FreeDeleter> strip(static_cast<uint8_t*>(std::calloc(1, strip_size)));
  if (!strip) return nullptr;
  const auto stride = static_cast<uint64_t>(DxImage::StrideFor(dib->biWidth, bit_count));
  uint8_t* pixels = DibBits(dib.get());
  // The last strip may be short: 10 rows in strips of 4 are read as 4, 4 and 2 rows.
  for (uint32_t row = 0; row < height; row += rows_per_strip) {
    const uint32_t rows = std::min(rows_per_strip, height - row);
    const tstrip_t index = TIFFComputeStrip(tiff.get(), row, 0);
    // One failed strip drops the whole picture.
    if (TIFFReadEncodedStrip(tiff.get(), index, strip.get(), static_cast<tmsize_t>(strip_size)) < 0) return nullptr;
    for (uint32_t i = 0; i < rows; ++i) {
      // The picture's top row is the DIB's last row in memory.
      uint8_t* out = pixels + (height - 1 - (row + i)) * stride;
      ConvertRow(strip.get() + i * scanline, out, samples, scanline, stride);
    }
  }
  // The caller now owns the DIB and frees it with free.
  return dib.release();
}

}  // namespace DxDraw
