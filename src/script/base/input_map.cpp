#include "script/base/input_map.h"

#include "dxdraw/window/input.h"
#include "platform/display/screen_size.h"
#include "platform/input/key_codes.h"
#include "platform/window/window.h"

namespace Scan = Platform::Scan;

InputState g_Input;
uint32_t g_bCharTyped = 0;

const KeyButton kKeyButtons[kKeyButtonCount] = {
    {kMouseButtonCode + 0, GB_MOUSE_L},
    {kMouseButtonCode + 1, GB_MOUSE_R},
    {kMouseButtonCode + 2, GB_MOUSE_M},
    {Scan::kUp, GB_UP},
    {Scan::kDown, GB_DOWN},
    {Scan::kLeft, GB_LEFT},
    {Scan::kRight, GB_RIGHT},
    {Scan::kPad8, GB_UP},
    {Scan::kPad2, GB_DOWN},
    {Scan::kPad4, GB_LEFT},
    {Scan::kPad6, GB_RIGHT},
    {Scan::kPadEnter, GB_ENTER},
    {Scan::kEnter, GB_ENTER},
    {Scan::kEscape, GB_CANCEL},
    {Scan::kPad0, GB_CANCEL},
    {Scan::kPad1, GB_NUM1},
    {Scan::kPad3, GB_NUM3},
    {Scan::kPad7, GB_SHIFT_L},
    {Scan::kLeftShift, GB_SHIFT_L},
    {Scan::kPad9, GB_SHIFT_R},
    {Scan::kRightShift, GB_SHIFT_R},
    {Scan::kF12, GB_F12},
    {Scan::kLeftCtrl, GB_CTRL_L},
    {Scan::kRightCtrl, GB_CTRL_R},
};

namespace {

bool InGameArea(const win::POINT& point) {
  return point.x >= 0 && point.x < Platform::kScreenWidth && point.y >= 0 && point.y < Platform::kScreenHeight;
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
