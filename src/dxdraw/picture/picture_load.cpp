// Loading a picture file into an image: BMP, PNG or HBM, told by its first bytes.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "dxdraw/surface/image.h"
#include "dxdraw/picture/picture_bmp.h"
#include "dxdraw/picture/picture_dib.h"
#include "dxdraw/picture/picture_hbm.h"
#include "dxdraw/picture/picture_png.h"
#include "lib/archive/archive.h"
#include "lib/file_util.h"

namespace DxDraw {
namespace {

struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};

}  // namespace

int32_t DxImage::Load(IArchive* archive, const char16_t* path) {
  size_t size = 0;
  std::unique_ptr<uint8_t, FreeDeleter> data;
  if (archive) {
    uint64_t member_size = 0;
    data.reset(static_cast<uint8_t*>(ReadArchiveMember(archive, path, nullptr, &member_size)));
    size = static_cast<size_t>(member_size);
  } else {
    int64_t file_size = 0;
    data.reset(static_cast<uint8_t*>(ReadWholeFile(path, nullptr, 0, &file_size)));
    size = static_cast<size_t>(file_size);
  }
  if (!data) return 0;
  const uint8_t* bytes = data.get();

  if (ParseBmpFile(bytes, size)) {
    DibView view;
    const bool inside = ViewDib(bytes + kBmpFileHeaderBytes, size - kBmpFileHeaderBytes, nullptr, 0, &view);
    return inside ? CopyFromDibView(view) : 0;
  }
  if (size >= 4 && std::memcmp(bytes + 1, "PNG", 3) == 0) {
    std::unique_ptr<win::BITMAPINFOHEADER, FreeDeleter> dib(DecodePngToDib(bytes, size));
    return dib ? CopyFromDib(dib.get(), nullptr) : 0;
  }
  if (IsHbmFile(bytes, size)) {
    // Such a file on a 32-bit image fails like a missing one; the debug output says why.
    if (bit_count_ != 16) ReportHbmNotRead(path);
    return LoadHbm(bytes, size);
  }
  return 0;
}

}  // namespace DxDraw
