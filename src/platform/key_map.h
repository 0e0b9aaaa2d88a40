// From the desktop toolkit's key codes to the system's two key spaces: the keyboard scan codes of
// the polled keyboard state (DIK values) and the virtual-key codes of key messages.
#pragma once

#include <cstdint>

namespace Platform {

// 0 for keys the keyboard state does not know. `keypad` selects the numeric-pad codes of digits
// and Enter.
uint8_t ScanCodeForKey(int32_t toolkit_key, bool keypad);
// 0 for keys without a virtual-key code.
uint32_t VirtualKeyForKey(int32_t toolkit_key);

}  // namespace Platform
