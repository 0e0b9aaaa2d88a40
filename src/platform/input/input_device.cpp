/*
 * Backs polled keyboard and mouse devices with one program-wide input source. Back ends write
 * keys, buttons and movement into it through InputSource, and each acquired device reads from it.
 * A keyboard read copies the key array, while a mouse read hands out the gathered movement and
 * wheel and then zeroes them. Each device call first takes any injected failure, then checks its
 * cooperative flags and whether it is acquired.
 */
#include "platform/input/input_device.h"

#include <algorithm>
#include <bitset>

#include "platform/system/injected_failure.h"

namespace Platform {
namespace {

struct SourceState {
  KeyboardState keys{};
  std::bitset<256> taken;  // keys whose press went elsewhere, until their release
  uint8_t buttons[4] = {};
  int32_t dx = 0;
  int32_t dy = 0;
  int32_t wheel = 0;
  // Starts true, so foreground devices can be acquired until a back end reports the focus lost.
  bool foreground = true;
};

SourceState& Source() {
  static SourceState state;
  return state;
}

}  // namespace

win::HRESULT InputDevice::SetCooperativeLevel(win::HWND, uint32_t flags) {
  if (win::HRESULT hr = TakeInjectedFailure(FailurePoint::InputSetCooperativeLevel); win::FAILED(hr)) return hr;
  // Exactly one of exclusive or nonexclusive, and exactly one of foreground or background, must be
  // set. For example, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND gives E_INVALIDARG,
  // and so do flags of 0.
  const bool one_mode = ((flags & DISCL_EXCLUSIVE) != 0) != ((flags & DISCL_NONEXCLUSIVE) != 0);
  const bool one_scope = ((flags & DISCL_FOREGROUND) != 0) != ((flags & DISCL_BACKGROUND) != 0);
  if (!one_mode || !one_scope) return win::E_INVALIDARG;
  flags_ = flags;
  return win::S_OK;
}

win::HRESULT InputDevice::Acquire() {
  if (win::HRESULT hr = TakeInjectedFailure(FailurePoint::InputAcquire); win::FAILED(hr)) {
    acquired_ = false;
    return hr;
  }
  // Only a foreground device depends on the source's foreground flag; a background device is
  // acquired regardless of it.
  if ((flags_ & DISCL_FOREGROUND) && !Source().foreground) {
    acquired_ = false;
    return DIERR_OTHERAPPHASPRIO;
  }
  const bool was_acquired = acquired_;
  acquired_ = true;
  // S_FALSE reports a repeated acquire, which still succeeds.
  return was_acquired ? win::S_FALSE : win::S_OK;
}

win::HRESULT InputDevice::Unacquire() {
  const bool was_acquired = acquired_;
  acquired_ = false;
  return was_acquired ? win::S_OK : win::S_FALSE;
}

win::HRESULT InputDevice::GetKeyboardState(KeyboardState* keys) {
  if (kind_ != InputDeviceKind::Keyboard || !keys) return win::E_INVALIDARG;
  if (win::HRESULT hr = TakeInjectedFailure(FailurePoint::InputGetState); win::FAILED(hr)) return hr;
  if (!acquired_) return DIERR_NOTACQUIRED;
  *keys = Source().keys;
  return win::S_OK;
}

win::HRESULT InputDevice::GetMouseState(MouseState* state) {
  if (kind_ != InputDeviceKind::Mouse || !state) return win::E_INVALIDARG;
  if (win::HRESULT hr = TakeInjectedFailure(FailurePoint::InputGetState); win::FAILED(hr)) return hr;
  if (!acquired_) return DIERR_NOTACQUIRED;
  SourceState& source = Source();
  state->x = source.dx;
  state->y = source.dy;
  state->z = source.wheel;
  for (int i = 0; i < 4; ++i) state->buttons[i] = source.buttons[i];
  // Reading clears the deltas, so the movement between two reads is delivered once. The buttons
  // keep their state.
  source.dx = source.dy = source.wheel = 0;
  return win::S_OK;
}

win::HRESULT InputSystem::Create(void*, uint32_t version, std::unique_ptr<InputSystem>* system) {
  if (!system) return win::E_POINTER;
  // The out pointer is cleared before any failure, so a caller never keeps an earlier object.
  system->reset();
  if (win::HRESULT hr = TakeInjectedFailure(FailurePoint::InputCreateSystem); win::FAILED(hr)) return hr;
  if (version > kInputVersion) return DIERR_OLDDIRECTINPUTVERSION;
  *system = std::make_unique<InputSystem>();
  return win::S_OK;
}

win::HRESULT InputSystem::CreateDevice(InputDeviceKind kind, std::unique_ptr<InputDevice>* device) {
  if (!device) return win::E_POINTER;
  device->reset();
  if (win::HRESULT hr = TakeInjectedFailure(FailurePoint::InputCreateDevice); win::FAILED(hr)) return hr;
  *device = std::make_unique<InputDevice>(kind);
  return win::S_OK;
}

namespace InputSource {

void SetKey(uint8_t scan_code, bool down) {
  SourceState& source = Source();
  // A release clears the taken mark first, so the next press counts again. A press of a taken key
  // stays at 0 while it repeats.
  if (!down) source.taken.reset(scan_code);
  source.keys[scan_code] = down && !source.taken.test(scan_code) ? 0x80 : 0;
}

void TakeKey(uint8_t scan_code) {
  Source().taken.set(scan_code);
  Source().keys[scan_code] = 0;
}

bool IsKeyDown(uint8_t scan_code) { return (Source().keys[scan_code] & 0x80) != 0; }

void SetMouseButton(int button, bool down) {
  if (button >= 0 && button < 4) Source().buttons[button] = down ? 0x80 : 0;
}

void MoveMouse(int32_t dx, int32_t dy, int32_t wheel) {
  SourceState& source = Source();
  source.dx += dx;
  source.dy += dy;
  source.wheel += wheel;
}

void SetForeground(bool foreground) { Source().foreground = foreground; }

void ReleaseAll() {
  // The foreground flag is kept because it reflects the window, not held input.
  const bool foreground = Source().foreground;
  Source() = SourceState{};
  Source().foreground = foreground;
}

}  // namespace InputSource

void ResetInput() {
  Source() = SourceState{};
}

std::vector<StateEntry> InputState() {
  const auto released = [] {
    const SourceState& state = Source();
    const SourceState fresh;
    // Fresh means equal to a default SourceState in every field, so a lost foreground also makes
    // the state not fresh.
    return state.keys == fresh.keys && state.taken.none() && std::ranges::equal(state.buttons, fresh.buttons) &&
           state.dx == 0 && state.dy == 0 && state.wheel == 0 && state.foreground;
  };
  return {{"input_device.cpp:Platform::Source()::state", &ResetInput, released}};
}

}  // namespace Platform
