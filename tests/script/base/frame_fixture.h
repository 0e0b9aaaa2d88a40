// The frame function's world, headless: a main window whose procedure plays the game window's part
// (characters, the confirmed close, activation, commands), a display, input devices, the ACT lists
// and a root group holding an 800 x 600 screen surface that presents into a framebuffer. A task on
// the last ACT level moves the virtual clock on by kFrameMs (or the step a test sets) at the end of
// every frame, so scripted input becomes due frame by frame. SoundFrameFixture adds the sound engine
// on the headless audio device, whose mix moves on with the clock, and a sound archive. TearDown
// takes the world down and ends with the game's program-wide state reset, as the program's shutdown
// does (script/app/global_state.h).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/view/draw_view.h"
#include "dxdraw/window/display.h"
#include "lib/error.h"
#include "platform/headless/event_script.h"
#include "platform/headless/framebuffer_presenter.h"
#include "platform/window/window.h"
#include "temp_folder.h"

namespace FrameTest {

constexpr uint32_t kFrameMs = 20;
constexpr win::POINT kInside{100, 100};
constexpr win::POINT kOutside{810, 100};

// Scan codes used by the tests.
constexpr uint8_t kEsc = 0x01;
constexpr uint8_t kEnter = 0x1C;
constexpr uint8_t kLeftCtrl = 0x1D;
constexpr uint8_t kLeftShift = 0x2A;
constexpr uint8_t kNumpad1 = 0x4F;
constexpr uint8_t kF12 = 0x58;
constexpr uint8_t kKeyA = 0x1E;

constexpr int32_t kLeftButton = 0;
constexpr int32_t kRightButton = 1;

// Messages that reached the main window's procedure (WM_PAINT left out).
std::vector<uint32_t>& Dispatched();

class FrameFixture : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Between the cases of one test: takes the world down and makes it again on a platform and game
  // state as a new test finds them.
  void Restart();

  // Frames run since SetUp.
  static int FramesRun();
  // The virtual time at which the n-th frame from now (1 = the next) takes its messages and input.
  uint32_t FrameTime(int n) const;
  // The milliseconds the clock moves on per frame from now on (kFrameMs after SetUp).
  static void SetFrameStep(uint32_t milliseconds);

  // Scripted input that the n-th frame from now sees.
  void Key(int frame, uint8_t scan_code, bool down);
  void Button(int frame, int32_t button, bool down);
  void MoveCursor(int frame, win::POINT client_point);
  void Message(int frame, uint32_t message, win::WPARAM wparam = 0, win::LPARAM lparam = 0);
  // A press in one frame and the release in a later one.
  void Click(int frame, int32_t button, int release_frame);
  void Stroke(int frame, uint8_t scan_code, int release_frame);

  // Runs `body`, expecting the quit request to come out of it.
  static void ExpectQuitRequest(const std::function<void()>& body);
  // Runs `body`, expecting a script request with the given code to come out of it.
  static void ExpectScriptRequest(uint32_t code, const std::function<void()>& body);

  win::HWND window = nullptr;
  DxDisplay display;
  DrawGroup* root = nullptr;
  DxDraw::DxScreenSurface32* screen = nullptr;
  Platform::Headless::FramebufferPresenter presenter;
};

// The frame fixture with the sound engine started on the headless audio device at kAudioRate, 16-bit
// stereo. A task on the last ACT level mixes one frame step of audio and runs a service pass after
// every frame. g_GameData.sound is a folder archive over a temporary folder.
class SoundFrameFixture : public FrameFixture {
 public:
  static constexpr uint32_t kAudioRate = 8000;

 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes a sound into the sound archive's folder (e.g. "voice/v001.ogg").
  void WriteSound(const std::string& path, const std::vector<uint8_t>& bytes);
  // An Ogg Vorbis stream of a tone of `milliseconds`, mono at kAudioRate.
  static std::vector<uint8_t> Tone(uint32_t milliseconds);
  // Bytes of the mix since SetUp, and how many of them were not silent.
  static size_t MixedBytes();
  static size_t AudibleBytes();

  TestSupport::TempFolder sounds;
};

}  // namespace FrameTest
