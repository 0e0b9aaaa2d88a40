// JPEG decoding through libjpeg from a memory image. The library reports fatal errors by jumping
// back to the recovery point set here, so this function holds no objects with destructors.
#include "dxdraw/picture/picture_jpeg.h"

#include <cstdio>  // jpeglib.h needs FILE
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>

#include "dxdraw/surface/image.h"
#include "dxdraw/picture/picture_dib.h"

namespace DxDraw {
namespace {

struct ErrorManager {
  jpeg_error_mgr standard;
  std::jmp_buf recovery;
};

[[noreturn]] void OnFatalError(j_common_ptr info) {
  (*info->err->output_message)(info);
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->recovery, 1);
}

// The memory source: the whole image is handed over at once. Past its end the decoder is given an
// end-of-image marker, as libjpeg's own sources do, rather than the image again.
struct MemorySource {
  jpeg_source_mgr manager;
  const JOCTET* data;
  size_t size;
};

const JOCTET kEndOfImage[2] = {0xFF, JPEG_EOI};

void InitSource(j_decompress_ptr) {}
void TermSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr info) {
  auto* source = reinterpret_cast<MemorySource*>(info->src);
  if (source->data) {
    source->manager.next_input_byte = source->data;
    source->manager.bytes_in_buffer = source->size;
    source->data = nullptr;  // handed over once
  } else {
    WARNMS(info, JWRN_JPEG_EOF);
    source->manager.next_input_byte = kEndOfImage;
    source->manager.bytes_in_buffer = sizeof kEndOfImage;
  }
  return TRUE;
}

void SkipInputData(j_decompress_ptr info, long count) {
  if (count <= 0) return;
  auto* source = reinterpret_cast<MemorySource*>(info->src);
  if (source->data && source->manager.bytes_in_buffer == 0) FillInputBuffer(info);
  jpeg_source_mgr& manager = source->manager;
  if (static_cast<size_t>(count) > manager.bytes_in_buffer) {
    // Past the end of the data: the next read gives the end marker.
    manager.next_input_byte += manager.bytes_in_buffer;
    manager.bytes_in_buffer = 0;
    return;
  }
  manager.next_input_byte += count;
  manager.bytes_in_buffer -= static_cast<size_t>(count);
}

}  // namespace

win::BITMAPINFOHEADER* DecodeJpegToDib(const void* data, size_t size) {
  if (!data || size == 0) return nullptr;
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  MemorySource source{};
  win::BITMAPINFOHEADER* volatile dib = nullptr;
  info.err = jpeg_std_error(&errors.standard);
  errors.standard.error_exit = OnFatalError;
  if (setjmp(errors.recovery)) {
    jpeg_destroy_decompress(&info);
    std::free(dib);
    return nullptr;
  }
  jpeg_create_decompress(&info);
  source.manager.init_source = InitSource;
  source.manager.fill_input_buffer = FillInputBuffer;
  source.manager.skip_input_data = SkipInputData;
  source.manager.resync_to_restart = jpeg_resync_to_restart;
  source.manager.term_source = TermSource;
  source.data = static_cast<const JOCTET*>(data);
  source.size = size;
  info.src = &source.manager;

  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_RGB;  // grey pictures are widened to RGB
  // Pictures past the size limit, or whose DIB cannot be had, give null without a message; the
  // library's own working memory is held to the same limit.
  dib = NewPackedDib(static_cast<int32_t>(info.image_width), static_cast<int32_t>(info.image_height), 24, 0);
  if (!dib) std::longjmp(errors.recovery, 1);
  info.mem->max_memory_to_use = GetPictureSizeLimit();
  jpeg_start_decompress(&info);
  if (info.output_components != 3 || info.output_width != info.image_width ||
      info.output_height != info.image_height) {
    ERREXIT(&info, JERR_CONVERSION_NOTIMPL);
  }
  const auto stride = static_cast<size_t>(DxImage::StrideFor(dib->biWidth, 24));
  dib->biSizeImage = static_cast<uint32_t>(stride * info.output_height);
  JSAMPARRAY sample_row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                                    info.output_width * 3, 1);
  uint8_t* pixels = DibBits(dib);
  // Rows go from the bottom of the DIB upwards, red-green-blue turned into blue-green-red; the
  // padding stays zero.
  while (info.output_scanline < info.output_height) {
    uint8_t* out = pixels + (info.output_height - 1 - info.output_scanline) * stride;
    jpeg_read_scanlines(&info, sample_row, 1);
    const JSAMPLE* in = sample_row[0];
    for (JDIMENSION x = 0; x < info.output_width; ++x, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return dib;
}

}  // namespace DxDraw
