// The fuzz entry point for the picture decoders: the first input byte chooses the format (BMP,
// PNG, HBM, JPEG, TIFF), the rest is the file.
#include <cstddef>
#include <cstdint>

#include "dxdraw/picture/picture_dib.h"
#include "picture_decoders.h"
#include "platform/headless/message_box_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Large claimed sizes are refused early, so that each input stays quick.
  const int64_t previous = DxDraw::SetPictureSizeLimit(int64_t{16} << 20);
  const auto format = static_cast<DxDrawTest::PictureFormat>(
      data[0] % static_cast<uint8_t>(DxDrawTest::PictureFormat::Count));
  DxDrawTest::DecodePicture(format, data + 1, size - 1);
  DxDraw::SetPictureSizeLimit(previous);
  // libpng's boxes are recorded by the headless back end; forget them.
  Platform::Headless::ResetMessageBoxes();
  return 0;
}
