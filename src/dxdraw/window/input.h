// Keyboard and mouse input, read once per frame into four bit sets over one key-code space: keys
// down, keys that went down at the last poll, keys that went up, and keys whose auto-repeat fires.
// Codes 0 to 255 are keyboard scan codes, 256 to 258 the left, right and middle mouse buttons;
// 259 to 263 exist and are always clear. Process-wide state, main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/system/state_entry.h"
#include "platform/system/win_types.h"

constexpr int32_t kInputCodeCount = 264;
constexpr int32_t kMouseButtonCode = 256;  // + 0 left, + 1 right, + 2 middle

struct DxInputParams {
  void* instance = nullptr;
  win::HWND window = nullptr;
  float frame_period = 1.0f / 60.0f;  // seconds between repeat steps
};

// Creates the input system and the keyboard and mouse devices (non-exclusive, foreground) on the
// window and acquires them. 1 on success; 0 after a message box has explained the failure.
[[nodiscard]] int32_t InitDirectInput(const DxInputParams& params);
// Clears every set and the mouse movement and restarts the repeat timing.
void ResetInputState();
// One poll: reads the devices, updates the sets and, at most once a frame period, the repeats.
void UpdateInput();
// The code's bit in each set; codes outside 0 to 263 are never set.
bool IsKeyDown(int32_t code);
bool IsKeyPressed(int32_t code);
bool IsKeyReleased(int32_t code);
bool IsKeyRepeat(int32_t code);
// The x, y and wheel movement of the last poll.
void GetMouseDelta(int32_t* x, int32_t* y, int32_t* wheel);
// Acquires both devices again (after the application is reactivated).
void AcquireInput();
// Releases the devices and the input system (they otherwise live until the process ends).
void ReleaseDirectInput();
// The input's entry of the program-wide state (dxdraw/window/dxdraw_state.h): no device held.
std::vector<StateEntry> DirectInputState();
