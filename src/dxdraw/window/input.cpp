/*
 * Polls the keyboard and mouse into bit sets indexed by input code, one bit per code, with the
 * most significant bit of each byte first. InitDirectInput creates the input system and both
 * devices in the single shared InputState. Each UpdateInput then reads the devices into a fresh
 * down set and derives the pressed and released sets by comparing it with the previous poll. It
 * also steps the auto-repeat counters, but at most once per frame period, timed with the
 * performance counter. ResetInputState takes the timer base, so it runs inside InitDirectInput
 * before the first poll.
 */
#include "dxdraw/window/input.h"

#include <algorithm>
#include <memory>

#include "lib/wide_format.h"
#include "platform/dialog/message_box.h"
#include "platform/input/input_device.h"
#include "platform/system/clock.h"

namespace {

constexpr int32_t kSetBytes = kInputCodeCount / 8;  // 33
// With one repeat step per frame period, a held key fires on its first step, stays quiet for the
// next 15, and from the 17th step on fires every 4th step.
constexpr int32_t kFirstRepeatDelay = 16;
constexpr int32_t kRepeatStep = 4;

using KeySet = uint8_t[kSetBytes];

// The default value is the state of a released key, so assigning RepeatCounters{} restarts the
// repeat timing.
struct RepeatCounters {
  int32_t first_delay = kFirstRepeatDelay;
  int32_t step = 0;
};

struct InputState {
  std::unique_ptr<Platform::InputSystem> system;
  std::unique_ptr<Platform::InputDevice> keyboard;
  std::unique_ptr<Platform::InputDevice> mouse;
  KeySet down{};
  KeySet pressed{};
  KeySet released{};
  KeySet repeat{};
  RepeatCounters counters[kInputCodeCount];
  int32_t mouse_x = 0;
  int32_t mouse_y = 0;
  int32_t mouse_wheel = 0;
  float frame_period = 1.0f / 60.0f;
  int64_t counter_frequency = 1;
  int64_t last_repeat_step = 0;
};

InputState g_input;

// Out-of-range codes read as clear, which is why the public queries accept any int. Example: code
// 10 is byte 1 with mask 0x80 >> 2 = 0x20.
bool TestBit(const KeySet& set, int32_t code) {
  if (code < 0 || code >= kInputCodeCount) return false;
  return (set[code / 8] & (0x80 >> (code % 8))) != 0;
}

// Has no range check, so callers pass only codes from 0 to kInputCodeCount - 1.
void SetBit(KeySet& set, int32_t code, bool on) {
  const uint8_t bit = static_cast<uint8_t>(0x80 >> (code % 8));
  if (on) {
    set[code / 8] |= bit;
  } else {
    set[code / 8] &= static_cast<uint8_t>(~bit);
  }
}

// Gives the message text for the failure codes that have one; null makes the caller show the code
// in hexadecimal instead.
const char16_t* InitFailureText(win::HRESULT hr) {
  switch (hr) {
    case win::E_OUTOFMEMORY: return u"メモリ不足です。";
    case win::E_INVALIDARG: return u"パラメータが不正です。";
    case Platform::DIERR_OLDDIRECTINPUTVERSION: return u"DirectInput のバージョンが古い可能性があります。";
    case Platform::DIERR_BETADIRECTINPUTVERSION: return u"DirectInput はベータバージョンです。";
    default: return nullptr;
  }
}

void ShowInitFailure(win::HWND window, win::HRESULT hr) {
  std::u16string text;
  if (const char16_t* known = InitFailureText(hr)) {
    text = known;
  } else {
    text = FormatToString(u"エラーコード：%X", static_cast<uint32_t>(hr));
  }
  Platform::MessageBox(window, text.c_str(), u"DirectInput Initialize", Platform::MB_OK);
}

// A device with the game's cooperative level, acquired; null when it cannot be made.
std::unique_ptr<Platform::InputDevice> MakeDevice(Platform::InputDeviceKind kind, win::HWND window) {
  std::unique_ptr<Platform::InputDevice> device;
  // When the create call or the cooperative-level call fails, the result is null and the game runs
  // without that device; ReadInputDevices skips null devices.
  if (win::FAILED(g_input.system->CreateDevice(kind, &device))) return nullptr;
  if (win::FAILED(device->SetCooperativeLevel(window, Platform::DISCL_NONEXCLUSIVE | Platform::DISCL_FOREGROUND))) {
    return nullptr;
  }
  device->Acquire();  // an inactive window acquires at the next poll
  return device;
}

// A device that fails to acquire or to read leaves its codes clear in the new set, so any key it
// held shows as released on this poll.
void ReadInputDevices() {
  KeySet now{};
  Platform::KeyboardState keys{};
  Platform::InputDevice* keyboard = g_input.keyboard.get();
  if (keyboard && win::SUCCEEDED(keyboard->Acquire()) && win::SUCCEEDED(keyboard->GetKeyboardState(&keys))) {
    // Only the high bit of each scan-code byte means the key is down.
    for (int32_t code = 0; code < 256; ++code) SetBit(now, code, (keys[static_cast<size_t>(code)] & 0x80) != 0);
  }
  // A mouse that cannot be read has not moved: the last poll's movement must not be seen again.
  g_input.mouse_x = g_input.mouse_y = g_input.mouse_wheel = 0;
  Platform::MouseState mouse{};
  Platform::InputDevice* mouse_device = g_input.mouse.get();
  if (mouse_device && win::SUCCEEDED(mouse_device->Acquire()) && win::SUCCEEDED(mouse_device->GetMouseState(&mouse))) {
    for (int32_t button = 0; button < 3; ++button) {
      SetBit(now, kMouseButtonCode + button, (mouse.buttons[button] & 0x80) != 0);
    }
    g_input.mouse_x = mouse.x;
    g_input.mouse_y = mouse.y;
    g_input.mouse_wheel = mouse.z;
  }
  // pressed is now AND NOT old down, and released is old down AND NOT now. Example: a byte with
  // old down 0b1100 and now 0b0110 gives pressed 0b0010 and released 0b1000.
  for (int32_t i = 0; i < kSetBytes; ++i) {
    g_input.pressed[i] = static_cast<uint8_t>(now[i] & ~g_input.down[i]);
    g_input.released[i] = static_cast<uint8_t>(g_input.down[i] & ~now[i]);
    g_input.down[i] = now[i];
  }
}

void UpdateKeyRepeat() {
  for (int32_t code = 0; code < kInputCodeCount; ++code) {
    RepeatCounters& counters = g_input.counters[code];
    if (!TestBit(g_input.down, code)) {
      SetBit(g_input.repeat, code, false);
      counters = RepeatCounters{};
    } else if (counters.first_delay > 0) {
      // Fires only on the step where first_delay is still 16, that is, the first step the key is
      // held.
      SetBit(g_input.repeat, code, counters.first_delay == kFirstRepeatDelay);
      --counters.first_delay;
    } else {
      const bool fire = counters.step == 0;
      SetBit(g_input.repeat, code, fire);
      // The step count is reset to 4 and decremented at once, so it reads 3, 2, 1 on the quiet
      // steps and 0 on the next firing step.
      if (fire) counters.step = kRepeatStep;
      --counters.step;
    }
  }
}

}  // namespace

int32_t InitDirectInput(const DxInputParams& params) {
  // Stored before anything can fail, so the period holds even when 0 is returned.
  g_input.frame_period = params.frame_period;
  ReleaseDirectInput();  // the devices of an earlier start, which a failure would otherwise leave polling
  if (win::HRESULT hr = Platform::InputSystem::Create(params.instance, Platform::kInputVersion, &g_input.system);
      win::FAILED(hr)) {
    ShowInitFailure(params.window, hr);
    return 0;
  }
  // A device that cannot be made stays null, and the function still returns 1.
  g_input.keyboard = MakeDevice(Platform::InputDeviceKind::Keyboard, params.window);
  g_input.mouse = MakeDevice(Platform::InputDeviceKind::Mouse, params.window);
  // Clears whatever an earlier start left in the sets and takes the timer base from now.
  ResetInputState();
  return 1;
}

void ResetInputState() {
  std::fill(std::begin(g_input.down), std::end(g_input.down), 0);
  std::fill(std::begin(g_input.pressed), std::end(g_input.pressed), 0);
  std::fill(std::begin(g_input.released), std::end(g_input.released), 0);
  std::fill(std::begin(g_input.repeat), std::end(g_input.repeat), 0);
  std::fill(std::begin(g_input.counters), std::end(g_input.counters), RepeatCounters{});
  g_input.mouse_x = g_input.mouse_y = g_input.mouse_wheel = 0;
  g_input.counter_frequency = Platform::QueryPerformanceFrequency();
  g_input.last_repeat_step = Platform::QueryPerformanceCounter();
}

void UpdateInput() {
  ReadInputDevices();
  const int64_t now = Platform::QueryPerformanceCounter();
  // The max guards the division against a zero frequency.
  const double elapsed = static_cast<double>(now - g_input.last_repeat_step) /
                         static_cast<double>(std::max<int64_t>(g_input.counter_frequency, 1));
  // Within one period the repeat set is cleared and the step time is kept, so each repeat fire is
  // seen by one poll only.
  if (elapsed < g_input.frame_period) {
    std::fill(std::begin(g_input.repeat), std::end(g_input.repeat), 0);
    return;
  }
  UpdateKeyRepeat();
  g_input.last_repeat_step = now;
}

bool IsKeyDown(int32_t code) { return TestBit(g_input.down, code); }
bool IsKeyPressed(int32_t code) { return TestBit(g_input.pressed, code); }
bool IsKeyReleased(int32_t code) { return TestBit(g_input.released, code); }
bool IsKeyRepeat(int32_t code) { return TestBit(g_input.repeat, code); }

void GetMouseDelta(int32_t* x, int32_t* y, int32_t* wheel) {
  if (x) *x = g_input.mouse_x;
  if (y) *y = g_input.mouse_y;
  if (wheel) *wheel = g_input.mouse_wheel;
}

void AcquireInput() {
  if (g_input.keyboard) g_input.keyboard->Acquire();
  if (g_input.mouse) g_input.mouse->Acquire();
}

void ReleaseDirectInput() {
  // The devices are reset before the input system that created them.
  g_input.keyboard.reset();
  g_input.mouse.reset();
  g_input.system.reset();
}

std::vector<StateEntry> DirectInputState() {
  // The check is true only when the system and both devices are null, which ReleaseDirectInput
  // brings about.
  return {{"input.cpp:g_input", &ReleaseDirectInput, [] { return !g_input.system && !g_input.keyboard && !g_input.mouse; }}};
}
