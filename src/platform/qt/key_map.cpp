/*
 * Maps toolkit key events into scan codes and virtual-key codes with constant tables searched in
 * order. ScanCodeForKeyEvent prefers the native code, which ScanCodeForNativeKey turns into a
 * kernel key code and then a scan code, directly or through kKernelKeys; when that gives 0 it
 * falls back to ScanCodeForKey, which tries digits, numeric-pad keys, F1 to F10, the letter rows
 * and kKeys in turn. VirtualKeyForKey uses kKeys for keys that are not digits, letters or function
 * keys. Every lookup gives 0 when nothing matches.
 */
#include "platform/qt/key_map.h"

#include <Qt>

#include "platform/input/key_codes.h"

namespace Platform {
namespace {

// Duplicate scan codes are allowed, as Return and Enter both give Scan::kEnter, since lookups run
// only from toolkit key to codes.
struct KeyCodes {
  int32_t key;
  uint8_t scan_code;
  uint32_t virtual_key;
};

// Keys outside the letters and digits.
constexpr KeyCodes kKeys[] = {
    {Qt::Key_Escape, Scan::kEscape, win::VK_ESCAPE},
    {Qt::Key_Minus, Scan::kMinus, win::VK_OEM_MINUS},
    {Qt::Key_Equal, Scan::kEqual, win::VK_OEM_PLUS},
    {Qt::Key_Backspace, Scan::kBackspace, win::VK_BACK},
    {Qt::Key_Tab, Scan::kTab, win::VK_TAB},
    {Qt::Key_BracketLeft, Scan::kBracketLeft, win::VK_OEM_4},
    {Qt::Key_BracketRight, Scan::kBracketRight, win::VK_OEM_6},
    {Qt::Key_Return, Scan::kEnter, win::VK_RETURN},
    {Qt::Key_Enter, Scan::kEnter, win::VK_RETURN},
    {Qt::Key_Control, Scan::kLeftCtrl, win::VK_CONTROL},
    {Qt::Key_Semicolon, Scan::kSemicolon, win::VK_OEM_1},
    {Qt::Key_Apostrophe, Scan::kApostrophe, win::VK_OEM_7},
    {Qt::Key_Shift, Scan::kLeftShift, win::VK_SHIFT},
    {Qt::Key_Backslash, Scan::kBackslash, win::VK_OEM_5},
    {Qt::Key_Comma, Scan::kComma, win::VK_OEM_COMMA},
    {Qt::Key_Period, Scan::kPeriod, win::VK_OEM_PERIOD},
    {Qt::Key_Slash, Scan::kSlash, win::VK_OEM_2},
    {Qt::Key_Alt, Scan::kLeftAlt, win::VK_MENU},
    {Qt::Key_Space, Scan::kSpace, win::VK_SPACE},
    {Qt::Key_CapsLock, Scan::kCapsLock, win::VK_CAPITAL},
    {Qt::Key_F11, Scan::kF11, win::VK_F11},
    {Qt::Key_F12, Scan::kF12, win::VK_F12},
    {Qt::Key_Home, Scan::kHome, win::VK_HOME},
    {Qt::Key_Up, Scan::kUp, win::VK_UP},
    {Qt::Key_PageUp, Scan::kPageUp, win::VK_PRIOR},
    {Qt::Key_Left, Scan::kLeft, win::VK_LEFT},
    {Qt::Key_Right, Scan::kRight, win::VK_RIGHT},
    {Qt::Key_End, Scan::kEnd, win::VK_END},
    {Qt::Key_Down, Scan::kDown, win::VK_DOWN},
    {Qt::Key_PageDown, Scan::kPageDown, win::VK_NEXT},
    {Qt::Key_Insert, Scan::kInsert, win::VK_INSERT},
    {Qt::Key_Delete, Scan::kDelete, win::VK_DELETE},
};

// Letter rows of the keyboard, in scan-code order.
constexpr struct {
  // Letter i of the row gets first_scan_code + i, so a row's scan codes must be consecutive.
  const char* letters;
  uint8_t first_scan_code;
} kLetterRows[] = {{"QWERTYUIOP", Scan::kQ}, {"ASDFGHJKL", Scan::kA}, {"ZXCVBNM", Scan::kZ}};

// Numeric-pad scan codes of the digits 0 to 9.
constexpr uint8_t kKeypadDigits[] = {Scan::kPad0, Scan::kPad1, Scan::kPad2, Scan::kPad3, Scan::kPad4,
                                     Scan::kPad5, Scan::kPad6, Scan::kPad7, Scan::kPad8, Scan::kPad9};

// What the numeric-pad keys give while NumLock is off.
constexpr struct {
  int32_t key;
  uint8_t scan_code;
} kKeypadNavigation[] = {
    {Qt::Key_Home, Scan::kPad7},     {Qt::Key_Up, Scan::kPad8},     {Qt::Key_PageUp, Scan::kPad9},
    {Qt::Key_Left, Scan::kPad4},     {Qt::Key_Clear, Scan::kPad5},  {Qt::Key_Right, Scan::kPad6},
    {Qt::Key_End, Scan::kPad1},      {Qt::Key_Down, Scan::kPad2},   {Qt::Key_PageDown, Scan::kPad3},
    {Qt::Key_Insert, Scan::kPad0},   {Qt::Key_Delete, Scan::kPadDecimal},
};

// The X keyboard's key codes are the kernel's plus this.
constexpr uint32_t kNativeKeyOffset = 8;
// Kernel key codes that are the scan codes themselves: Esc to numeric-pad '.', and the second
// backslash, F11 and F12.
constexpr bool IsPlainKernelKey(uint32_t kernel_key) {
  // Kernel codes in either range pass through unchanged; all others go to kKernelKeys.
  return kernel_key <= Scan::kPadDecimal || (kernel_key >= Scan::kSecondBackslash && kernel_key <= Scan::kF12);
}
// Kernel codes whose scan codes differ from them; a kernel code in neither place gives 0.
constexpr struct {
  uint32_t kernel_key;
  uint8_t scan_code;
} kKernelKeys[] = {
    {85, Scan::kZenkakuHankaku},
    {89, Scan::kRo},
    {92, Scan::kHenkan},
    {93, Scan::kKatakanaHiragana},
    {94, Scan::kMuhenkan},
    {95, Scan::kPadComma},
    {96, Scan::kPadEnter},
    {97, Scan::kRightCtrl},
    {98, Scan::kPadDivide},
    {99, Scan::kPrintScreen},
    {100, Scan::kRightAlt},
    {102, Scan::kHome},
    {103, Scan::kUp},
    {104, Scan::kPageUp},
    {105, Scan::kLeft},
    {106, Scan::kRight},
    {107, Scan::kEnd},
    {108, Scan::kDown},
    {109, Scan::kPageDown},
    {110, Scan::kInsert},
    {111, Scan::kDelete},
    {117, Scan::kPadEquals},
    {119, Scan::kPause},
    {124, Scan::kYen},
    {125, Scan::kLeftWindows},
    {126, Scan::kRightWindows},
    {127, Scan::kApplication},
};

}  // namespace

uint8_t ScanCodeForNativeKey(uint32_t native_key) {
  // Covers 0 (no native code) and keeps the unsigned subtraction below from wrapping.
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

uint8_t ScanCodeForKey(int32_t toolkit_key, bool keypad) {
  if (toolkit_key >= Qt::Key_0 && toolkit_key <= Qt::Key_9) {
    // E.g. Qt::Key_5 gives digit 5 and, off the keypad, Scan::k1 + 4; 0 has its own code rather
    // than k1 − 1.
    const int32_t digit = toolkit_key - Qt::Key_0;
    if (keypad) return kKeypadDigits[digit];
    return static_cast<uint8_t>(digit == 0 ? Scan::k0 : Scan::k1 + digit - 1);
  }
  // Checked before kKeys, which sends both Enter and Return to Scan::kEnter.
  if (keypad && (toolkit_key == Qt::Key_Enter || toolkit_key == Qt::Key_Return)) return Scan::kPadEnter;
  if (keypad) {
    // Runs before kKeys, so a keypad Home gives Scan::kPad7, not Scan::kHome; Qt::Key_Clear has a
    // code only here.
    for (const auto& entry : kKeypadNavigation) {
      if (entry.key == toolkit_key) return entry.scan_code;
    }
  }
  // E.g. Qt::Key_F3 gives Scan::kF1 + 2; F11 and F12 lie outside this range and come from kKeys.
  if (toolkit_key >= Qt::Key_F1 && toolkit_key <= Qt::Key_F10) {
    return static_cast<uint8_t>(Scan::kF1 + (toolkit_key - Qt::Key_F1));
  }
  for (const auto& row : kLetterRows) {
    // Qt's letter key codes are the uppercase ASCII letters, so Qt::Key_S matches index 1 of
    // "ASDFGHJKL" and gives Scan::kA + 1.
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
  // E.g. Qt::Key_F3 gives VK_F1 + 2; there is no keypad flag, so numeric-pad digits get the digit
  // row's codes.
  if (toolkit_key >= Qt::Key_F1 && toolkit_key <= Qt::Key_F12) return win::VK_F1 + static_cast<uint32_t>(toolkit_key - Qt::Key_F1);
  for (const KeyCodes& codes : kKeys) {
    if (codes.key == toolkit_key) return codes.virtual_key;
  }
  return 0;
}

}  // namespace Platform
