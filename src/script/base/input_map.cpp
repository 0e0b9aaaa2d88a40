#include "script/base/input_map.h"

#include "dxdraw/window/input.h"
#include "platform/window.h"

InputState g_Input;
uint32_t g_bCharTyped = 0;

const KeyButton kKeyButtons[kKeyButtonCount] = {
    {kMouseButtonCode + 0, GB_MOUSE_L},
    {kMouseButtonCode + 1, GB_MOUSE_R},
    {kMouseButtonCode + 2, GB_MOUSE_M},
    {0xC8, GB_UP},      // cursor up
    {0xD0, GB_DOWN},    // cursor down
    {0xCB, GB_LEFT},    // cursor left
    {0xCD, GB_RIGHT},   // cursor right
    {0x48, GB_UP},      // numpad 8
    {0x50, GB_DOWN},    // numpad 2
    {0x4B, GB_LEFT},    // numpad 4
    {0x4D, GB_RIGHT},   // numpad 6
    {0x9C, GB_ENTER},   // numpad Enter
    {0x1C, GB_ENTER},   // Enter
    {0x01, GB_CANCEL},  // Esc
    {0x52, GB_CANCEL},  // numpad 0
    {0x4F, GB_NUM1},    // numpad 1
    {0x51, GB_NUM3},    // numpad 3
    {0x47, GB_SHIFT_L}, // numpad 7
    {0x2A, GB_SHIFT_L}, // left Shift
    {0x49, GB_SHIFT_R}, // numpad 9
    {0x36, GB_SHIFT_R}, // right Shift
    {0x58, GB_F12},     // F12
    {0x1D, GB_CTRL_L},  // left Ctrl
    {0x9D, GB_CTRL_R},  // right Ctrl
};

namespace {

bool InGameArea(const win::POINT& point) {
  return point.x >= 0 && point.x < kGameAreaWidth && point.y >= 0 && point.y < kGameAreaHeight;
}

// The cursor in client coordinates of the window, or false when it cannot be read.
bool ReadCursor(win::HWND window, win::POINT* point) {
  return win::GetCursorPos(point) && win::ScreenToClient(window, point);
}

}  // namespace

void PollInput(InputState& state, win::HWND window) {
  UpdateInput();

  state.held = state.pressed = state.released = state.repeat = 0;
  for (const KeyButton& pair : kKeyButtons) {
    if (IsKeyDown(pair.code)) state.held |= pair.bit;
    if (IsKeyPressed(pair.code)) state.pressed |= pair.bit;
    if (IsKeyReleased(pair.code)) state.released |= pair.bit;
    if (IsKeyRepeat(pair.code)) state.repeat |= pair.bit;
  }

  // A cursor outside the game area is stored too, so that a button lit under it goes dark when it
  // leaves through the window's edge or the menu bar, as over an empty part of the screen.
  win::POINT cursor{};
  const bool read = ReadCursor(window, &cursor);
  const bool inside = read && InGameArea(cursor);
  if (read) {
    state.cursor_x = cursor.x;
    state.cursor_y = cursor.y;
  }

  int32_t dx = 0, dy = 0;
  GetMouseDelta(&dx, &dy, &state.wheel);

  // Clicks outside the game area do not count; their releases still do.
  if (!inside) {
    state.held &= ~GB_MOUSE;
    state.pressed &= ~GB_MOUSE;
    state.repeat &= ~GB_MOUSE;
  }

  if (g_bCharTyped) {
    state.held |= GB_CHAR;
    g_bCharTyped = 0;
  }
}

void StoreTypedCharacter(uintptr_t wparam, intptr_t lparam) {
  g_Input.character = static_cast<char16_t>(wparam & 0xFFFF);
  g_Input.character_key_data = static_cast<uint32_t>(lparam);
  g_bCharTyped = 1;
}
