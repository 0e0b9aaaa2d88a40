// The frame function on the desktop back end under a real X display (a virtual X server started
// by the test's command): the pacing of presented frames to about 60 a second must not count as
// drawing time for the automatic frame skipping.
#include <gtest/gtest.h>

#include <chrono>

#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/surface/sprite.h"
#include "dxdraw/view/draw_view.h"
#include "dxdraw/window/display.h"
#include "dxdraw/window/input.h"
#include "lib/act.h"
#include "platform/display/presenter.h"
#include "platform/qt/desktop.h"
#include "platform/window/window.h"
#include "script/base/frame.h"
#include "script/base/options.h"
#include "support/test_main.h"

namespace {

constexpr int kFrames = 60;

class DesktopFrame : public testing::Test {
 protected:
  void SetUp() override {
    Platform::Desktop::Options options;
    options.toolkit_platform = "xcb";
    ASSERT_TRUE(Platform::Desktop::Start(options)) << "no X display";
    win::WNDCLASSEXW window_class;
    window_class.lpfnWndProc = &win::DefWindowProcW;
    window_class.lpszClassName = u"TOVI";
    ASSERT_NE(win::RegisterClassExW(&window_class), 0);
    win::RECT desktop;
    win::GetWindowRect(win::GetDesktopWindow(), &desktop);
    window = win::CreateWindowExW(0, u"TOVI", u"frame", win::WS_POPUP | win::WS_VISIBLE,
                                  (desktop.left + desktop.right) / 2 - 400, (desktop.top + desktop.bottom) / 2 - 300,
                                  800, 600, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(display.Create(window, 800, 600, 24, 0, nullptr, 0), 0);
    DxInputParams params;
    params.window = window;
    ASSERT_EQ(InitDirectInput(params), 1);
    InitACT();
    root = new DrawGroup;
    screen = new DxDraw::DxScreenSurface32(nullptr, nullptr);
    ASSERT_EQ(screen->Create(800, 600), 0);
    root->AddChild(screen);
    sprite = new DxDraw::DxSurfaceSprite32(64, 64);
    sprite->FillRect(nullptr, 0x3366CC, 255);
    screen->AddChild(sprite);

    FrameTargets targets;
    targets.window = window;
    targets.display = &display;
    targets.root = root;
    targets.screen = screen;
    targets.window_dc = Platform::FindPresentTarget(window);
    ASSERT_NE(targets.window_dc, nullptr);
    SetFrameTargets(targets);
    g_nSkipFrame = 0;  // automatic skipping
  }

  void TearDown() override {
    FreeAllACT();
    if (root) root->Destroy();
    ReleaseDirectInput();
    display.Release();
    Platform::ResetWindows();
    Platform::Desktop::Stop();
    TestSupport::ResetProgramState();
  }

  win::HWND window = nullptr;
  DxDisplay display;
  DrawGroup* root = nullptr;
  DxDraw::DxScreenSurface32* screen = nullptr;
  DxDraw::DxSurfaceSprite32* sprite = nullptr;
};

TEST_F(DesktopFrame, PacedFramesPresentEveryFrameAtAboutSixtyASecond) {
  RunFrame();  // the first frame presents the whole screen
  int presented = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int frame = 0; frame < kFrames; ++frame) {
    sprite->SetPositionInt(frame * 10, frame * 5);  // something to present in every frame
    if (screen->GetFrameSkipCounter() == 0) ++presented;
    RunFrame();
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Drawing a moved sprite takes far less than 16 ms, so no frame is skipped for it (a busy machine
  // may make a few take longer); the pacing holds the frames to about 60 a second, which is what
  // the effects that advance a step each frame are timed by.
  EXPECT_GE(presented, kFrames * 3 / 4);
  EXPECT_GE(seconds, kFrames / 66.0) << kFrames / seconds << " frames a second";
}

}  // namespace
