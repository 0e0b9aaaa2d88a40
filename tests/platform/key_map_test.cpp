#include "platform/qt/key_map.h"

#include <gtest/gtest.h>

namespace {

using namespace Platform;

// The toolkit's key codes used below.
constexpr int32_t kToolkitHome = 0x01000010;
constexpr int32_t kToolkitEnd = 0x01000011;
constexpr int32_t kToolkitUp = 0x01000013;
constexpr int32_t kToolkitPageUp = 0x01000016;
constexpr int32_t kToolkitInsert = 0x01000006;
constexpr int32_t kToolkitClear = 0x0100000b;
constexpr int32_t kToolkitEnter = 0x01000005;

TEST(KeyMap, NativeCodesNameThePhysicalKeys) {
  // X keyboard codes: the kernel's key codes plus 8.
  struct Case {
    uint32_t native_key;
    uint8_t scan_code;
  };
  const Case cases[] = {
      {9, 0x01},    // Esc
      {36, 0x1C},   // Enter
      {37, 0x1D},   // left Ctrl
      {50, 0x2A},   // left Shift
      {62, 0x36},   // right Shift
      {79, 0x47},   // numeric-pad 7 (Home while NumLock is off)
      {81, 0x49},   // numeric-pad 9
      {87, 0x4F},   // numeric-pad 1
      {90, 0x52},   // numeric-pad 0
      {96, 0x58},   // F12
      {104, 0x9C},  // numeric-pad Enter
      {105, 0x9D},  // right Ctrl
      {108, 0xB8},  // right Alt
      {110, 0xC7},  // Home
      {111, 0xC8},  // cursor up
      {116, 0xD0},  // cursor down
      {132, 0x7D},  // yen
      {0, 0},       // no native code
      {8, 0},
      {92, 0},      // kernel key 84: no key
      {255, 0},     // unknown
  };
  for (const Case& c : cases) EXPECT_EQ(ScanCodeForNativeKey(c.native_key), c.scan_code) << c.native_key;
}

TEST(KeyMap, ToolkitCodesServeEventsWithoutANativeCode) {
  EXPECT_EQ(ScanCodeForKey('A', false), 0x1E);
  EXPECT_EQ(ScanCodeForKey('7', false), 0x08);
  EXPECT_EQ(ScanCodeForKey('7', true), 0x47);
  EXPECT_EQ(ScanCodeForKey(kToolkitEnter, true), 0x9C);
  // The numeric pad while NumLock is off, and the keys it doubles.
  struct Case {
    int32_t toolkit_key;
    uint8_t keypad;
    uint8_t own_key;
  };
  const Case cases[] = {{kToolkitHome, 0x47, 0xC7},   {kToolkitUp, 0x48, 0xC8},     {kToolkitPageUp, 0x49, 0xC9},
                        {kToolkitEnd, 0x4F, 0xCF},    {kToolkitInsert, 0x52, 0xD2}, {kToolkitClear, 0x4C, 0x00}};
  for (const Case& c : cases) {
    EXPECT_EQ(ScanCodeForKey(c.toolkit_key, true), c.keypad) << std::hex << c.toolkit_key;
    EXPECT_EQ(ScanCodeForKey(c.toolkit_key, false), c.own_key) << std::hex << c.toolkit_key;
  }
  // A known native code wins; an unknown one leaves the toolkit's code.
  EXPECT_EQ(ScanCodeForKeyEvent(111, kToolkitHome, true), 0xC8);
  EXPECT_EQ(ScanCodeForKeyEvent(255, kToolkitHome, true), 0x47);
}

TEST(KeyMap, KeyDataCarriesTheScanCodeAndTheExtendedFlag) {
  EXPECT_EQ(KeyDataForScanCode(0x1D), 0x001D0001u);
  EXPECT_EQ(KeyDataForScanCode(0x9D), 0x011D0001u);
  EXPECT_EQ(KeyDataForScanCode(0), 1u);
}

}  // namespace
