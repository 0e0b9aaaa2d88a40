// Runs one picture decoder over outside data the way the game does, shared by the fuzz harness
// and the malformed-input tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace DxDrawTest {

enum class PictureFormat : uint8_t { Bmp, Png, Hbm, Jpeg, Tiff, Count };

// Decodes the data as the format and converts what the decoder gives into a 16-bit and a 32-bit
// image. Aborts when an image does not match what was decoded. True when the picture was read.
bool DecodePicture(PictureFormat format, const uint8_t* data, size_t size);

}  // namespace DxDrawTest
