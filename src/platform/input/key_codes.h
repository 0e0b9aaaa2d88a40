// Key codes named once: the scan codes of the input devices (set 1; extended keys carry 0x80) and
// the virtual-key codes of key messages and accelerators. The event script, the toolkit's key
// mapping, the accelerators and the game's input map all spell keys with these.
#pragma once

#include <cstdint>

namespace Platform::Scan {

constexpr uint8_t kEscape = 0x01;
constexpr uint8_t k1 = 0x02;  // the main block's digits 1 .. 9, then 0, in order
constexpr uint8_t k2 = 0x03;
constexpr uint8_t k3 = 0x04;
constexpr uint8_t k4 = 0x05;
constexpr uint8_t k5 = 0x06;
constexpr uint8_t k6 = 0x07;
constexpr uint8_t k7 = 0x08;
constexpr uint8_t k8 = 0x09;
constexpr uint8_t k9 = 0x0A;
constexpr uint8_t k0 = 0x0B;
constexpr uint8_t kMinus = 0x0C;
constexpr uint8_t kEqual = 0x0D;
constexpr uint8_t kBackspace = 0x0E;
constexpr uint8_t kTab = 0x0F;
constexpr uint8_t kQ = 0x10;  // the top letter row Q .. P in order
constexpr uint8_t kW = 0x11;
constexpr uint8_t kE = 0x12;
constexpr uint8_t kR = 0x13;
constexpr uint8_t kT = 0x14;
constexpr uint8_t kY = 0x15;
constexpr uint8_t kU = 0x16;
constexpr uint8_t kI = 0x17;
constexpr uint8_t kO = 0x18;
constexpr uint8_t kP = 0x19;
constexpr uint8_t kBracketLeft = 0x1A;
constexpr uint8_t kBracketRight = 0x1B;
constexpr uint8_t kEnter = 0x1C;
constexpr uint8_t kLeftCtrl = 0x1D;
constexpr uint8_t kA = 0x1E;  // the middle letter row A .. L in order
constexpr uint8_t kS = 0x1F;
constexpr uint8_t kD = 0x20;
constexpr uint8_t kF = 0x21;
constexpr uint8_t kG = 0x22;
constexpr uint8_t kH = 0x23;
constexpr uint8_t kJ = 0x24;
constexpr uint8_t kK = 0x25;
constexpr uint8_t kL = 0x26;
constexpr uint8_t kSemicolon = 0x27;
constexpr uint8_t kApostrophe = 0x28;
constexpr uint8_t kZenkakuHankaku = 0x29;
constexpr uint8_t kLeftShift = 0x2A;
constexpr uint8_t kBackslash = 0x2B;
constexpr uint8_t kZ = 0x2C;  // the bottom letter row Z .. M in order
constexpr uint8_t kX = 0x2D;
constexpr uint8_t kC = 0x2E;
constexpr uint8_t kV = 0x2F;
constexpr uint8_t kB = 0x30;
constexpr uint8_t kN = 0x31;
constexpr uint8_t kM = 0x32;
constexpr uint8_t kComma = 0x33;
constexpr uint8_t kPeriod = 0x34;
constexpr uint8_t kSlash = 0x35;
constexpr uint8_t kRightShift = 0x36;
constexpr uint8_t kLeftAlt = 0x38;
constexpr uint8_t kSpace = 0x39;
constexpr uint8_t kCapsLock = 0x3A;
constexpr uint8_t kF1 = 0x3B;  // F1 .. F10 in order
constexpr uint8_t kF2 = 0x3C;
constexpr uint8_t kF3 = 0x3D;
constexpr uint8_t kF4 = 0x3E;
constexpr uint8_t kF5 = 0x3F;
constexpr uint8_t kF6 = 0x40;
constexpr uint8_t kF7 = 0x41;
constexpr uint8_t kF8 = 0x42;
constexpr uint8_t kF9 = 0x43;
constexpr uint8_t kF10 = 0x44;
constexpr uint8_t kPad7 = 0x47;
constexpr uint8_t kPad8 = 0x48;
constexpr uint8_t kPad9 = 0x49;
constexpr uint8_t kPad4 = 0x4B;
constexpr uint8_t kPad5 = 0x4C;
constexpr uint8_t kPad6 = 0x4D;
constexpr uint8_t kPad1 = 0x4F;
constexpr uint8_t kPad2 = 0x50;
constexpr uint8_t kPad3 = 0x51;
constexpr uint8_t kPad0 = 0x52;
constexpr uint8_t kPadDecimal = 0x53;
constexpr uint8_t kSecondBackslash = 0x56;
constexpr uint8_t kF11 = 0x57;
constexpr uint8_t kF12 = 0x58;
constexpr uint8_t kKatakanaHiragana = 0x70;
constexpr uint8_t kRo = 0x73;
constexpr uint8_t kHenkan = 0x79;
constexpr uint8_t kMuhenkan = 0x7B;
constexpr uint8_t kYen = 0x7D;
constexpr uint8_t kPadEquals = 0x8D;
constexpr uint8_t kPadEnter = 0x9C;
constexpr uint8_t kRightCtrl = 0x9D;
constexpr uint8_t kPadComma = 0xB3;
constexpr uint8_t kPadDivide = 0xB5;
constexpr uint8_t kPrintScreen = 0xB7;
constexpr uint8_t kRightAlt = 0xB8;
constexpr uint8_t kPause = 0xC5;
constexpr uint8_t kHome = 0xC7;
constexpr uint8_t kUp = 0xC8;
constexpr uint8_t kPageUp = 0xC9;
constexpr uint8_t kLeft = 0xCB;
constexpr uint8_t kRight = 0xCD;
constexpr uint8_t kEnd = 0xCF;
constexpr uint8_t kDown = 0xD0;
constexpr uint8_t kPageDown = 0xD1;
constexpr uint8_t kInsert = 0xD2;
constexpr uint8_t kDelete = 0xD3;
constexpr uint8_t kLeftWindows = 0xDB;
constexpr uint8_t kRightWindows = 0xDC;
constexpr uint8_t kApplication = 0xDD;

}  // namespace Platform::Scan

namespace win {

// Virtual-key codes (letters and digits are their ASCII capitals).
constexpr uint16_t VK_BACK = 0x08;
constexpr uint16_t VK_TAB = 0x09;
constexpr uint16_t VK_RETURN = 0x0D;
constexpr uint16_t VK_SHIFT = 0x10;
constexpr uint16_t VK_CONTROL = 0x11;
constexpr uint16_t VK_MENU = 0x12;
constexpr uint16_t VK_CAPITAL = 0x14;
constexpr uint16_t VK_ESCAPE = 0x1B;
constexpr uint16_t VK_SPACE = 0x20;
constexpr uint16_t VK_PRIOR = 0x21;
constexpr uint16_t VK_NEXT = 0x22;
constexpr uint16_t VK_END = 0x23;
constexpr uint16_t VK_HOME = 0x24;
constexpr uint16_t VK_LEFT = 0x25;
constexpr uint16_t VK_UP = 0x26;
constexpr uint16_t VK_RIGHT = 0x27;
constexpr uint16_t VK_DOWN = 0x28;
constexpr uint16_t VK_INSERT = 0x2D;
constexpr uint16_t VK_DELETE = 0x2E;
constexpr uint16_t VK_F1 = 0x70;  // F1 .. F12 in order
constexpr uint16_t VK_F2 = 0x71;
constexpr uint16_t VK_F3 = 0x72;
constexpr uint16_t VK_F4 = 0x73;
constexpr uint16_t VK_F5 = 0x74;
constexpr uint16_t VK_F6 = 0x75;
constexpr uint16_t VK_F7 = 0x76;
constexpr uint16_t VK_F8 = 0x77;
constexpr uint16_t VK_F9 = 0x78;
constexpr uint16_t VK_F10 = 0x79;
constexpr uint16_t VK_F11 = 0x7A;
constexpr uint16_t VK_F12 = 0x7B;
constexpr uint16_t VK_OEM_1 = 0xBA;  // ;
constexpr uint16_t VK_OEM_PLUS = 0xBB;
constexpr uint16_t VK_OEM_COMMA = 0xBC;
constexpr uint16_t VK_OEM_MINUS = 0xBD;
constexpr uint16_t VK_OEM_PERIOD = 0xBE;
constexpr uint16_t VK_OEM_2 = 0xBF;  // /
constexpr uint16_t VK_OEM_4 = 0xDB;  // [
constexpr uint16_t VK_OEM_5 = 0xDC;  // backslash
constexpr uint16_t VK_OEM_6 = 0xDD;  // ]
constexpr uint16_t VK_OEM_7 = 0xDE;  // '

}  // namespace win

namespace Platform {

// The key data of a key message: the repeat count 1, the scan code in bits 16 to 23 and the
// extended-key flag (bit 24) for the scan codes from 0x80 on.
constexpr uint32_t KeyDataForScanCode(uint8_t scan_code) {
  return 1u | (uint32_t{scan_code & 0x7Fu} << 16) | ((scan_code & 0x80) ? 1u << 24 : 0u);
}

// The scan code that a key message's key data carries (the inverse of KeyDataForScanCode).
constexpr uint8_t ScanCodeOfKeyData(uint32_t key_data) {
  return static_cast<uint8_t>(((key_data >> 16) & 0x7Fu) | ((key_data & (1u << 24)) ? 0x80u : 0u));
}

}  // namespace Platform
