#include "platform/key_map.h"

#include <Qt>

namespace Platform {
namespace {

struct KeyCodes {
  int32_t key;
  uint8_t scan_code;
  uint32_t virtual_key;
};

// Keys outside the letters and digits.
constexpr KeyCodes kKeys[] = {
    {Qt::Key_Escape, 0x01, 0x1B},   {Qt::Key_Minus, 0x0C, 0xBD},     {Qt::Key_Equal, 0x0D, 0xBB},
    {Qt::Key_Backspace, 0x0E, 0x08}, {Qt::Key_Tab, 0x0F, 0x09},      {Qt::Key_BracketLeft, 0x1A, 0xDB},
    {Qt::Key_BracketRight, 0x1B, 0xDD}, {Qt::Key_Return, 0x1C, 0x0D}, {Qt::Key_Enter, 0x1C, 0x0D},
    {Qt::Key_Control, 0x1D, 0x11},  {Qt::Key_Semicolon, 0x27, 0xBA}, {Qt::Key_Apostrophe, 0x28, 0xDE},
    {Qt::Key_Shift, 0x2A, 0x10},    {Qt::Key_Backslash, 0x2B, 0xDC}, {Qt::Key_Comma, 0x33, 0xBC},
    {Qt::Key_Period, 0x34, 0xBE},   {Qt::Key_Slash, 0x35, 0xBF},     {Qt::Key_Alt, 0x38, 0x12},
    {Qt::Key_Space, 0x39, 0x20},    {Qt::Key_CapsLock, 0x3A, 0x14},  {Qt::Key_F11, 0x57, 0x7A},
    {Qt::Key_F12, 0x58, 0x7B},      {Qt::Key_Home, 0xC7, 0x24},      {Qt::Key_Up, 0xC8, 0x26},
    {Qt::Key_PageUp, 0xC9, 0x21},   {Qt::Key_Left, 0xCB, 0x25},      {Qt::Key_Right, 0xCD, 0x27},
    {Qt::Key_End, 0xCF, 0x23},      {Qt::Key_Down, 0xD0, 0x28},      {Qt::Key_PageDown, 0xD1, 0x22},
    {Qt::Key_Insert, 0xD2, 0x2D},   {Qt::Key_Delete, 0xD3, 0x2E},
};

// Letter rows of the keyboard, in scan-code order.
constexpr struct {
  const char* letters;
  uint8_t first_scan_code;
} kLetterRows[] = {{"QWERTYUIOP", 0x10}, {"ASDFGHJKL", 0x1E}, {"ZXCVBNM", 0x2C}};

// Numeric-pad scan codes of the digits 0 to 9.
constexpr uint8_t kKeypadDigits[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};

// What the numeric-pad keys give while NumLock is off.
constexpr struct {
  int32_t key;
  uint8_t scan_code;
} kKeypadNavigation[] = {
    {Qt::Key_Home, 0x47},   {Qt::Key_Up, 0x48},   {Qt::Key_PageUp, 0x49},   {Qt::Key_Left, 0x4B},
    {Qt::Key_Clear, 0x4C},  {Qt::Key_Right, 0x4D}, {Qt::Key_End, 0x4F},     {Qt::Key_Down, 0x50},
    {Qt::Key_PageDown, 0x51}, {Qt::Key_Insert, 0x52}, {Qt::Key_Delete, 0x53},
};

// The X keyboard's key codes are the kernel's plus this.
constexpr uint32_t kNativeKeyOffset = 8;
// Kernel key codes that are the scan codes themselves: Esc 1 to numeric-pad '.' 0x53, and the
// second backslash 0x56, F11 0x57 and F12 0x58.
constexpr bool IsPlainKernelKey(uint32_t kernel_key) {
  return kernel_key <= 0x53 || (kernel_key >= 0x56 && kernel_key <= 0x58);
}
constexpr struct {
  uint32_t kernel_key;
  uint8_t scan_code;
} kKernelKeys[] = {
    {85, 0x29},   // zenkaku/hankaku
    {89, 0x73},   // ro
    {92, 0x79},   // henkan
    {93, 0x70},   // katakana/hiragana
    {94, 0x7B},   // muhenkan
    {95, 0xB3},   // numeric-pad comma
    {96, 0x9C},   // numeric-pad Enter
    {97, 0x9D},   // right Ctrl
    {98, 0xB5},   // numeric-pad '/'
    {99, 0xB7},   // print screen
    {100, 0xB8},  // right Alt
    {102, 0xC7},  // Home
    {103, 0xC8},  // up
    {104, 0xC9},  // page up
    {105, 0xCB},  // left
    {106, 0xCD},  // right
    {107, 0xCF},  // End
    {108, 0xD0},  // down
    {109, 0xD1},  // page down
    {110, 0xD2},  // Insert
    {111, 0xD3},  // Delete
    {117, 0x8D},  // numeric-pad '='
    {119, 0xC5},  // Pause
    {124, 0x7D},  // yen
    {125, 0xDB},  // left Windows
    {126, 0xDC},  // right Windows
    {127, 0xDD},  // menu
};

}  // namespace

uint8_t ScanCodeForNativeKey(uint32_t native_key) {
  if (native_key <= kNativeKeyOffset) return 0;
  const uint32_t kernel_key = native_key - kNativeKeyOffset;
  if (IsPlainKernelKey(kernel_key)) return static_cast<uint8_t>(kernel_key);
  for (const auto& entry : kKernelKeys) {
    if (entry.kernel_key == kernel_key) return entry.scan_code;
  }
  return 0;
}

uint8_t ScanCodeForKeyEvent(uint32_t native_key, int32_t toolkit_key, bool keypad) {
  const uint8_t physical = ScanCodeForNativeKey(native_key);
  return physical ? physical : ScanCodeForKey(toolkit_key, keypad);
}

uint32_t KeyDataForScanCode(uint8_t scan_code) {
  return 1u | (uint32_t{scan_code & 0x7Fu} << 16) | ((scan_code & 0x80) ? 1u << 24 : 0u);
}

uint8_t ScanCodeOfKeyData(uint32_t key_data) {
  return static_cast<uint8_t>(((key_data >> 16) & 0x7Fu) | ((key_data & (1u << 24)) ? 0x80u : 0u));
}

uint8_t ScanCodeForKey(int32_t toolkit_key, bool keypad) {
  if (toolkit_key >= Qt::Key_0 && toolkit_key <= Qt::Key_9) {
    const int32_t digit = toolkit_key - Qt::Key_0;
    if (keypad) return kKeypadDigits[digit];
    return static_cast<uint8_t>(digit == 0 ? 0x0B : 0x01 + digit);
  }
  if (keypad && (toolkit_key == Qt::Key_Enter || toolkit_key == Qt::Key_Return)) return 0x9C;
  if (keypad) {
    for (const auto& entry : kKeypadNavigation) {
      if (entry.key == toolkit_key) return entry.scan_code;
    }
  }
  if (toolkit_key >= Qt::Key_F1 && toolkit_key <= Qt::Key_F10) {
    return static_cast<uint8_t>(0x3B + (toolkit_key - Qt::Key_F1));
  }
  for (const auto& row : kLetterRows) {
    for (int32_t i = 0; row.letters[i]; ++i) {
      if (toolkit_key == row.letters[i]) return static_cast<uint8_t>(row.first_scan_code + i);
    }
  }
  for (const KeyCodes& codes : kKeys) {
    if (codes.key == toolkit_key) return codes.scan_code;
  }
  return 0;
}

uint32_t VirtualKeyForKey(int32_t toolkit_key) {
  if ((toolkit_key >= Qt::Key_0 && toolkit_key <= Qt::Key_9) || (toolkit_key >= Qt::Key_A && toolkit_key <= Qt::Key_Z)) {
    return static_cast<uint32_t>(toolkit_key);  // the same ASCII values
  }
  if (toolkit_key >= Qt::Key_F1 && toolkit_key <= Qt::Key_F12) return 0x70u + static_cast<uint32_t>(toolkit_key - Qt::Key_F1);
  for (const KeyCodes& codes : kKeys) {
    if (codes.key == toolkit_key) return codes.virtual_key;
  }
  return 0;
}

}  // namespace Platform
