// Accelerator tables: key combinations that become menu commands. The pump hands each key message
// to TranslateAcceleratorW before dispatching it. Main thread only.
#pragma once

#include <cstdint>

#include "platform/input/key_codes.h"
#include "platform/window/window.h"

namespace win {

using HACCEL = struct AcceleratorTag*;

// Entry flags.
constexpr uint8_t FVIRTKEY = 0x01;
constexpr uint8_t FNOINVERT = 0x02;
constexpr uint8_t FSHIFT = 0x04;
constexpr uint8_t FCONTROL = 0x08;
constexpr uint8_t FALT = 0x10;

struct ACCEL {
  uint8_t fVirt = 0;  // FVIRTKEY and the modifiers that must be held
  uint16_t key = 0;   // virtual-key code (with FVIRTKEY) or character code
  uint16_t cmd = 0;   // command id
};

// A copy of the entries; null for no entries.
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int32_t count);
BOOL DestroyAcceleratorTable(HACCEL table);
// For a WM_KEYDOWN or WM_SYSKEYDOWN (Alt held) message: the first entry whose key matches with
// exactly its modifiers held (Ctrl and Shift as the shared input source holds them, Alt from the
// message) is chosen as a menu command of `window` (Platform::ChooseMenuCommand: a grayed item of
// the window's menu sends nothing) and the result is 1, so that the message is not dispatched; the
// key (the scan code of the key data) then reads as up in the polled keyboard until it is let go.
// Other messages and keys give 0. Entries without FVIRTKEY match WM_CHAR codes.
int32_t TranslateAcceleratorW(HWND window, HACCEL table, const MSG* msg);

}  // namespace win
