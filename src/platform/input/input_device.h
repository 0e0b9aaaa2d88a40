// Keyboard and mouse devices read by polling, in the manner of the system's input layer: a
// 256-byte keyboard state indexed by scan code (bit 0x80 = down) and a mouse state with the
// movement since the last read. The back end feeds one shared input source: the headless back end
// from the tests' script, the desktop back end from the window's key and mouse events.
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/system/state_entry.h"
#include "platform/system/win_types.h"

namespace Platform {

constexpr uint32_t kInputVersion = 0x0700;

constexpr win::HRESULT DIERR_OLDDIRECTINPUTVERSION = static_cast<win::HRESULT>(0x8007047Eu);
constexpr win::HRESULT DIERR_BETADIRECTINPUTVERSION = static_cast<win::HRESULT>(0x80070481u);
constexpr win::HRESULT DIERR_NOTACQUIRED = static_cast<win::HRESULT>(0x8007000Cu);
constexpr win::HRESULT DIERR_OTHERAPPHASPRIO = static_cast<win::HRESULT>(0x80070005u);

constexpr uint32_t DISCL_EXCLUSIVE = 0x1;
constexpr uint32_t DISCL_NONEXCLUSIVE = 0x2;
constexpr uint32_t DISCL_FOREGROUND = 0x4;
constexpr uint32_t DISCL_BACKGROUND = 0x8;

// The mouse record: relative movement and four buttons (bit 0x80 = down).
struct MouseState {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;  // wheel
  uint8_t buttons[4] = {};
};

using KeyboardState = std::array<uint8_t, 256>;

enum class InputDeviceKind { Keyboard, Mouse };

class InputDevice {
 public:
  explicit InputDevice(InputDeviceKind kind) : kind_(kind) {}
  InputDeviceKind Kind() const { return kind_; }

  win::HRESULT SetCooperativeLevel(win::HWND window, uint32_t flags);
  // Fails with DIERR_OTHERAPPHASPRIO while a foreground device's window is not in the foreground.
  win::HRESULT Acquire();
  win::HRESULT Unacquire();
  // DIERR_NOTACQUIRED unless acquired; the wrong kind of device gives E_INVALIDARG.
  win::HRESULT GetKeyboardState(KeyboardState* keys);
  // Hands out the movement gathered since the last read and starts gathering anew.
  win::HRESULT GetMouseState(MouseState* state);

 private:
  InputDeviceKind kind_;
  uint32_t flags_ = DISCL_NONEXCLUSIVE | DISCL_BACKGROUND;
  bool acquired_ = false;
};

class InputSystem {
 public:
  // The system object, or the failure (E_OUTOFMEMORY, E_INVALIDARG, DIERR_OLDDIRECTINPUTVERSION ...).
  [[nodiscard]] static win::HRESULT Create(void* instance, uint32_t version, std::unique_ptr<InputSystem>* system);
  [[nodiscard]] win::HRESULT CreateDevice(InputDeviceKind kind, std::unique_ptr<InputDevice>* device);
};

// The shared input source that back ends feed.
namespace InputSource {

void SetKey(uint8_t scan_code, bool down);
bool IsKeyDown(uint8_t scan_code);
// The key's press went to an accelerator or the menu: the key reads as up until it is let go, even
// while it repeats, so that the game does not also take the press.
void TakeKey(uint8_t scan_code);
void SetMouseButton(int button, bool down);  // 0 left, 1 right, 2 middle, 3 fourth
void MoveMouse(int32_t dx, int32_t dy, int32_t wheel);
// Whether the game window is in the foreground (foreground devices can be acquired only then).
void SetForeground(bool foreground);
// All keys and buttons up, no movement (a lost focus drops what was held).
void ReleaseAll();

}  // namespace InputSource

// Releases every key and puts the window in the foreground.
void ResetInput();
// The input's state, as a program-wide state entry: fresh while everything is released.
std::vector<StateEntry> InputState();

}  // namespace Platform
