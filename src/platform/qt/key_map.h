// From the desktop toolkit's key events to the system's two key spaces: the keyboard scan codes of
// the polled keyboard state (DIK values) and the virtual-key codes of key messages.
#pragma once

#include <cstdint>

#include "platform/input/key_codes.h"  // KeyDataForScanCode

namespace Platform {

// The scan code of the physical key that a native key code names: the X keyboard's key codes
// (the kernel's key codes plus 8), as the toolkit reports them under X11 and Wayland. They tell
// the right Shift and Ctrl from the left ones, and the numeric pad from the keys that it doubles
// while NumLock is off. 0 for unknown codes and for 0 (no native code).
uint8_t ScanCodeForNativeKey(uint32_t native_key);
// The scan code for a toolkit key code, for events without a native code: 0 for keys the keyboard
// state does not know. `keypad` selects the numeric-pad codes of digits, Enter and the keys that
// the numeric pad gives while NumLock is off (cursor keys, Home, End, page keys, Insert, Delete).
uint8_t ScanCodeForKey(int32_t toolkit_key, bool keypad);
// The native code if it is known, else the toolkit key code.
uint8_t ScanCodeForKeyEvent(uint32_t native_key, int32_t toolkit_key, bool keypad);
// 0 for keys without a virtual-key code.
uint32_t VirtualKeyForKey(int32_t toolkit_key);

}  // namespace Platform
