// The frame's input state: the input devices' keys and mouse buttons mapped onto the game's button
// bits (several keys share a bit), with the last typed character, the cursor inside the screen's
// game area and the wheel. Filled once per frame by the frame function; main thread only.
#pragma once

#include <cstdint>

#include "platform/system/win_types.h"

// Game-button bits.
constexpr uint32_t GB_UP = 0x1;            // cursor up, numpad 8
constexpr uint32_t GB_DOWN = 0x2;          // cursor down, numpad 2
constexpr uint32_t GB_LEFT = 0x4;          // cursor left, numpad 4
constexpr uint32_t GB_RIGHT = 0x8;         // cursor right, numpad 6
constexpr uint32_t GB_ENTER = 0x10;        // Enter, numpad Enter
constexpr uint32_t GB_CANCEL = 0x20;       // Esc, numpad 0
constexpr uint32_t GB_NUM1 = 0x40;         // numpad 1
constexpr uint32_t GB_NUM3 = 0x80;         // numpad 3
constexpr uint32_t GB_MOUSE_L = 0x1000;    // left mouse button
constexpr uint32_t GB_MOUSE_R = 0x2000;    // right mouse button
constexpr uint32_t GB_MOUSE_M = 0x4000;    // middle mouse button
constexpr uint32_t GB_SHIFT_L = 0x10000;   // left Shift, numpad 7
constexpr uint32_t GB_SHIFT_R = 0x20000;   // right Shift, numpad 9
constexpr uint32_t GB_CTRL_L = 0x40000;    // left Ctrl
constexpr uint32_t GB_CTRL_R = 0x80000;    // right Ctrl
constexpr uint32_t GB_F12 = 0x10000000;    // F12
constexpr uint32_t GB_CHAR = 0x40000000;   // a character was typed since the last poll (held only)

constexpr uint32_t GB_MOUSE = GB_MOUSE_L | GB_MOUSE_R | GB_MOUSE_M;
// The buttons that advance: both mouse buttons, Enter and Esc.
constexpr uint32_t GB_ADVANCE = GB_MOUSE_L | GB_MOUSE_R | GB_ENTER | GB_CANCEL;
// The buttons whose holding skips: the right mouse button and both Shift bits.
constexpr uint32_t GB_SKIPHOLD = GB_MOUSE_R | GB_SHIFT_L | GB_SHIFT_R;

struct InputState {
  uint32_t held = 0;      // bits whose key or button is down at this poll
  uint32_t pressed = 0;   // bits whose key went down at this poll
  uint32_t released = 0;  // bits whose key went up at this poll
  uint32_t repeat = 0;    // bits whose key repeats at this poll
  char16_t character = 0;         // the last typed character
  uint32_t character_key_data = 0;  // the key data that came with it
  int32_t cursor_x = 0;  // the cursor in client coordinates, also outside the game area (the last
  int32_t cursor_y = 0;  // position read when it cannot be read)
  int32_t wheel = 0;     // wheel movement of the last poll
  friend bool operator==(const InputState&, const InputState&) = default;
};

extern InputState g_Input;
// Set on each typed character, cleared by the next poll (which then sets GB_CHAR in held).
extern uint32_t g_bCharTyped;

// One pair of the key-to-bit table: an input-device key code and the game-button bit it sets.
struct KeyButton {
  int32_t code;
  uint32_t bit;
};
constexpr int kKeyButtonCount = 24;
extern const KeyButton kKeyButtons[kKeyButtonCount];

// Fills the state from one poll of the input devices, reading the cursor in client coordinates of
// `window`. Mouse buttons count only while the cursor is inside the game area; a cursor that cannot
// be read counts as outside it.
void PollInput(InputState& state, win::HWND window);

// What the window procedure does with a character message: keeps the character (low 16 bits of
// wParam) and its key data, and sets the typed-character flag.
void StoreTypedCharacter(uintptr_t wparam, intptr_t lparam);
