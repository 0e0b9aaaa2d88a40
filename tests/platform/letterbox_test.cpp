/*
 * Checks FitLetterbox, which fits an 800x600 picture into a window, keeping its shape and centring
 * it. Also checks its ToPicture mapping from window points back to picture points, and the table
 * from toolkit keys to scan codes and virtual keys.
 */
#include "platform/display/letterbox.h"

#include <gtest/gtest.h>

#include "platform/qt/key_map.h"

namespace {

using Platform::FitLetterbox;

TEST(LetterboxTest, PictureFitsWithItsShapeKeptAndCentred) {
  struct Case {
    int32_t width;
    int32_t height;
    win::RECT target;
  };
  // These targets follow from scaling by the smaller ratio. 1600x900 gives 1.5, a 1200x900 picture
  // and (1600-1200)/2 = 200 on each side. 1280x1024 gives 1.6, a 1280x960 picture and 32 above and
  // below.
  const Case cases[] = {
      {800, 600, {0, 0, 800, 600}},        // same size
      {1600, 900, {200, 0, 1400, 900}},    // wide: bars left and right
      {1280, 1024, {0, 32, 1280, 992}},    // tall: bars above and below
      {1600, 1200, {0, 0, 1600, 1200}},    // twice the size
      {0, 600, {0, 0, 0, 0}},              // nothing to fit into
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FitLetterbox(800, 600, c.width, c.height).target, c.target) << c.width << " x " << c.height;
  }
}

TEST(LetterboxTest, WindowPointsMapBackToThePicture) {
  const Platform::Letterbox box = FitLetterbox(800, 600, 1600, 900);
  EXPECT_EQ(box.ToPicture({200, 0}), (win::POINT{0, 0}));
  // (1399-200)/1.5 = 799.3 maps to 799, the last column.
  EXPECT_EQ(box.ToPicture({1399, 899}), (win::POINT{799, 599}));
  EXPECT_EQ(box.ToPicture({800, 450}), (win::POINT{400, 300}));
  EXPECT_LT(box.ToPicture({100, 450}).x, 0) << "on the left bar";
  EXPECT_GE(box.ToPicture({1500, 450}).x, 800) << "on the right bar";
  // A window of no size maps every point to -1,-1.
  EXPECT_EQ(FitLetterbox(800, 600, 0, 0).ToPicture({5, 5}), (win::POINT{-1, -1}));
}

TEST(KeyMapTest, ToolkitKeysBecomeScanCodesAndVirtualKeys) {
  // Toolkit key values: letters and digits are their ASCII codes.
  constexpr int32_t kEscape = 0x01000000;
  constexpr int32_t kReturn = 0x01000004;
  constexpr int32_t kF1 = 0x01000030;
  constexpr int32_t kF12 = 0x0100003B;
  constexpr int32_t kShift = 0x01000020;
  struct Case {
    int32_t key;
    bool keypad;
    uint8_t scan_code;
    uint32_t virtual_key;
  };
  const Case cases[] = {
      {'A', false, 0x1E, 'A'},   {'Z', false, 0x2C, 'Z'},   {'Q', false, 0x10, 'Q'}, {'1', false, 0x02, '1'},
      {'0', false, 0x0B, '0'},   {'7', true, 0x47, '7'},    {'0', true, 0x52, '0'},  {kEscape, false, 0x01, 0x1B},
      {kReturn, false, 0x1C, 0x0D}, {kReturn, true, 0x9C, 0x0D}, {kF1, false, 0x3B, 0x70}, {kF12, false, 0x58, 0x7B},
      {kShift, false, 0x2A, 0x10}, {0x01FFFFFF, false, 0, 0},
  };
  // The keypad flag changes only the scan code: keypad 7 and Return get their own codes while the
  // virtual key stays the same. An unknown key gives 0 for both.
  for (const Case& c : cases) {
    EXPECT_EQ(Platform::ScanCodeForKey(c.key, c.keypad), c.scan_code) << std::hex << c.key;
    EXPECT_EQ(Platform::VirtualKeyForKey(c.key), c.virtual_key) << std::hex << c.key;
  }
}

}  // namespace
