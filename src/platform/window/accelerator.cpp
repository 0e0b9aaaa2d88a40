#include "platform/window/accelerator.h"

#include <vector>

#include "platform/input/input_device.h"
#include "platform/input/key_codes.h"
#include "platform/window/menu.h"

namespace win {
namespace {

struct AcceleratorTable {
  std::vector<ACCEL> entries;
};

bool CtrlHeld() {
  return Platform::InputSource::IsKeyDown(Platform::Scan::kLeftCtrl) ||
         Platform::InputSource::IsKeyDown(Platform::Scan::kRightCtrl);
}

bool ShiftHeld() {
  return Platform::InputSource::IsKeyDown(Platform::Scan::kLeftShift) ||
         Platform::InputSource::IsKeyDown(Platform::Scan::kRightShift);
}

}  // namespace

HACCEL CreateAcceleratorTableW(const ACCEL* entries, int32_t count) {
  if (!entries || count <= 0) return nullptr;
  auto* table = new AcceleratorTable{std::vector<ACCEL>(entries, entries + count)};
  return reinterpret_cast<HACCEL>(table);
}

BOOL DestroyAcceleratorTable(HACCEL table) {
  if (!table) return 0;
  delete reinterpret_cast<AcceleratorTable*>(table);
  return 1;
}

int32_t TranslateAcceleratorW(HWND window, HACCEL table, const MSG* msg) {
  if (!table || !msg || !IsWindow(window)) return 0;
  const bool key = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
  if (!key && msg->message != WM_CHAR) return 0;
  // Alt is given by the message itself (bit 29 of the key data), as the toolkit reports it.
  const bool alt = (static_cast<uintptr_t>(msg->lParam) & (1u << 29)) != 0;
  const bool ctrl = CtrlHeld();
  const bool shift = ShiftHeld();
  for (const ACCEL& entry : reinterpret_cast<AcceleratorTable*>(table)->entries) {
    if (entry.fVirt & FVIRTKEY) {
      if (!key || entry.key != msg->wParam) continue;
      if (((entry.fVirt & FCONTROL) != 0) != ctrl || ((entry.fVirt & FSHIFT) != 0) != shift ||
          ((entry.fVirt & FALT) != 0) != alt) {
        continue;
      }
    } else if (msg->message != WM_CHAR || entry.key != msg->wParam) {
      continue;
    }
    // The press is the command's alone: the polled keyboard does not see it (Alt+Enter must not
    // also advance the story). A grayed item swallows its key without a command, as Windows does.
    if (key) Platform::InputSource::TakeKey(Platform::ScanCodeOfKeyData(static_cast<uint32_t>(msg->lParam)));
    Platform::ChooseMenuCommand(window, entry.cmd);
    return 1;
  }
  return 0;
}

}  // namespace win
