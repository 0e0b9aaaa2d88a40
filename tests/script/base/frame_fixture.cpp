/*
 * SetUp registers a window class whose procedure records every message and plays the game window's
 * part, then builds the display, input, ACT lists and screen and passes them to SetFrameTargets. A
 * clock task attached on ACT level 15 runs once per frame, counting frames and advancing the
 * virtual clock by the current step. The input helpers stamp each scripted event with FrameTime,
 * so it lands in the frame the test names. File-level counters hold the shared state; SetUp resets
 * them, and the sound fixture adds a second task that mixes audio and services channels.
 */
#include "script/base/frame_fixture.h"

#include "dxdraw/window/input.h"
#include "lib/act.h"
#include "platform/display/display_device.h"
#include "platform/headless/message_box_script.h"
#include "platform/headless/pulled_audio.h"
#include "platform/headless/virtual_clock.h"
#include "support/headless_reset.h"
#include "platform/input/input_device.h"
#include "platform/system/clock.h"
#include "script/base/frame.h"
#include "script/base/game_data.h"
#include "script/base/input_map.h"
#include "script/base/options.h"
#include "sound/sound_engine.h"
#include "sound/sound_test_util.h"
#include "textscript/script_exception.h"
#include "support/test_main.h"

namespace FrameTest {
namespace {

using Platform::Headless::ScriptedEvent;

constexpr const char16_t* kClassName = u"FRAMETEST";

// The frame counter and the step are reset by FrameFixture::SetUp. The byte counts are reset only
// by SoundFrameFixture::SetUp.
int g_frames_run = 0;
uint32_t g_frame_step = kFrameMs;
size_t g_mixed_bytes = 0;
size_t g_audible_bytes = 0;

// The game window's part in the frame: characters for the input state, a close that is confirmed
// at once, the activation flag and commands that set the request word.
win::LRESULT TestWindowProc(win::HWND window, uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  // WM_PAINT is left out, so the recorded list does not depend on how often painting happens.
  if (message != win::WM_PAINT) Dispatched().push_back(message);
  switch (message) {
    case win::WM_CHAR:
      StoreTypedCharacter(wparam, lparam);
      return 0;
    case win::WM_CLOSE:
      // The close is confirmed at once by setting g_bQuit. Because it returns without calling
      // DefWindowProcW, the window is not destroyed.
      g_bQuit = 1;
      return 0;
    case win::WM_ACTIVATEAPP:
      g_bAppActive = wparam != 0;
      return 0;
    case win::WM_COMMAND:
      // The whole wparam becomes the request word, so a posted WM_COMMAND with a given code shows
      // that same code in g_nRequest.
      g_nRequest = static_cast<uint32_t>(wparam);
      return 0;
    default:
      return win::DefWindowProcW(window, message, wparam, lparam);
  }
}

// Each run advances the clock by g_frame_step, which is the spacing FrameTime assumes between
// frames.
intptr_t ClockTask(ACT*, uint32_t message, intptr_t, intptr_t) {
  if (message == ACTMSG_RUN) {
    ++g_frames_run;
    Platform::Headless::AdvanceClock(g_frame_step);
  }
  return 0;
}

// Mixes the audio of one frame step and services the channels, as the device and the sound thread
// would while the frame ran.
intptr_t AudioClockTask(ACT*, uint32_t message, intptr_t, intptr_t) {
  if (message == ACTMSG_RUN) {
    const std::vector<uint8_t> mix =
        Platform::Headless::AdvanceAudio(SoundFrameFixture::kAudioRate * g_frame_step / 1000);
    g_mixed_bytes += mix.size();
    // Any nonzero byte counts as audible.
    for (uint8_t byte : mix) g_audible_bytes += byte != 0;
    RunSoundServicePass();
  }
  return 0;
}

}  // namespace

// The function-local static exists before the window procedure first records into it.
std::vector<uint32_t>& Dispatched() {
  static std::vector<uint32_t> messages;
  return messages;
}

void FrameFixture::SetUp() {
  g_frames_run = 0;
  // The step is reset because SetFrameStep lasts beyond the test that set it.
  g_frame_step = kFrameMs;

  win::WNDCLASSEXW window_class;
  window_class.lpfnWndProc = &TestWindowProc;
  window_class.lpszClassName = kClassName;
  ASSERT_NE(win::RegisterClassExW(&window_class), 0);
  window = win::CreateWindowExW(0, kClassName, u"frame", win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE, 40, 30, 816,
                                680, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(display.Create(window, 800, 600, 24, 0, nullptr, 0), 0);
  DxInputParams params;
  params.window = window;
  ASSERT_EQ(InitDirectInput(params), 1);
  InitACT();
  AttachACT(15, MakeACT(&ClockTask, 0));

  root = new DrawGroup;
  screen = new DxDraw::DxScreenSurface32(nullptr, nullptr);
  ASSERT_EQ(screen->Create(800, 600), 0);
  root->AddChild(screen);

  FrameTargets targets;
  targets.window = window;
  targets.display = &display;
  targets.root = root;
  targets.screen = screen;
  targets.window_dc = &presenter;
  SetFrameTargets(targets);

  // The cursor starts at kInside in client coordinates, over the window.
  win::POINT cursor = kInside;
  win::ClientToScreen(window, &cursor);
  win::SetCursorPos(cursor.x, cursor.y);
  // The list is cleared last, so messages sent while the window and devices were created are not
  // counted.
  Dispatched().clear();
}

void FrameFixture::TearDown() {
  // The frame targets are cleared before the root is destroyed, so the frame is left with no
  // pointer to freed surfaces.
  SetFrameTargets(FrameTargets{});
  FreeAllACT();
  if (root) root->Destroy();
  root = nullptr;
  ReleaseDirectInput();
  display.Release();
  // The game's state goes as the program's shutdown leaves it.
  TestSupport::ResetProgramState();
}

void FrameFixture::Restart() {
  TearDown();
  // The headless platform is reset between TearDown and SetUp, so the new world starts as a fresh
  // test would.
  TestSupport::ResetHeadlessPlatform();
  SetUp();
}

int FrameFixture::FramesRun() { return g_frames_run; }

uint32_t FrameFixture::FrameTime(int n) const {
  // Frame 1 takes its input at the current time, and each later frame one step after. With a 20 ms
  // step, frame 3 is at now + 40.
  return Platform::GetMilliseconds() + static_cast<uint32_t>(n - 1) * g_frame_step;
}

void FrameFixture::SetFrameStep(uint32_t milliseconds) { g_frame_step = milliseconds; }

void FrameFixture::Key(int frame, uint8_t scan_code, bool down) {
  Platform::Headless::ScriptEvents({ScriptedEvent::KeyAt(FrameTime(frame), scan_code, down)});
}

void FrameFixture::Button(int frame, int32_t button, bool down) {
  Platform::Headless::ScriptEvents({ScriptedEvent::ButtonAt(FrameTime(frame), window, button, down)});
}

void FrameFixture::MoveCursor(int frame, win::POINT client_point) {
  Platform::Headless::ScriptEvents({ScriptedEvent::MoveAt(FrameTime(frame), window, client_point)});
}

void FrameFixture::Message(int frame, uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  Platform::Headless::ScriptEvents({ScriptedEvent::MessageAt(FrameTime(frame), window, message, wparam, lparam)});
}

void FrameFixture::Click(int frame, int32_t button, int release_frame) {
  Button(frame, button, true);
  Button(release_frame, button, false);
}

void FrameFixture::Stroke(int frame, uint8_t scan_code, int release_frame) {
  Key(frame, scan_code, true);
  Key(release_frame, scan_code, false);
}

// Beyond the quit type, the test checks the fixed message, source and pointer of the quit error.
void FrameFixture::ExpectQuitRequest(const std::function<void()>& body) {
  try {
    body();
    ADD_FAILURE() << "no quit request";
  } catch (const ErrorObject& error) {
    EXPECT_EQ(error.Type, kErrorTypeQuit);
    EXPECT_EQ(std::u16string(error.Message), u"Quit");
    EXPECT_EQ(std::u16string(error.Source), u"main");
    EXPECT_EQ(error.Ptr, 0);
  }
}

void FrameFixture::ExpectScriptRequest(uint32_t code, const std::function<void()>& body) {
  try {
    body();
    ADD_FAILURE() << "no request";
  } catch (const ScriptException& request) {
    EXPECT_EQ(request.code, code);
  }
}

void SoundFrameFixture::SetUp() {
  FrameFixture::SetUp();
  // The fixture stops here if the base setup already failed, so sound is never started on a
  // half-built world.
  if (HasFatalFailure()) return;
  SetStreamSize(1);
  SoundInitParam param{1, kAudioRate, 2, 16, Platform::DSSCL_PRIORITY, 0, 0};
  ASSERT_EQ(InitSound(nullptr, &param), win::S_OK);
  g_mixed_bytes = 0;
  g_audible_bytes = 0;
  AttachACT(15, MakeACT(&AudioClockTask, 0));
  g_GameData.sound = OpenDirArchive(sounds.Wide().c_str());
  ASSERT_NE(g_GameData.sound, nullptr);
}

void SoundFrameFixture::TearDown() {
  // All channels are stopped before the archive they read from is released.
  for (int channel = 0; channel < kSoundChannelCount; ++channel) StopSoundChannel(channel);
  if (g_GameData.sound) g_GameData.sound->Release();
  g_GameData.sound = nullptr;
  FrameFixture::TearDown();
}

void SoundFrameFixture::WriteSound(const std::string& path, const std::vector<uint8_t>& bytes) {
  sounds.WriteFile(path, bytes);
}

std::vector<uint8_t> SoundFrameFixture::Tone(uint32_t milliseconds) {
  // The sample count is the rate times the length, so 500 ms gives 8000 * 500 / 1000 = 4000
  // samples.
  return SoundTest::EncodeOgg(1, kAudioRate, kAudioRate * milliseconds / 1000);
}

size_t SoundFrameFixture::MixedBytes() { return g_mixed_bytes; }
size_t SoundFrameFixture::AudibleBytes() { return g_audible_bytes; }

}  // namespace FrameTest
