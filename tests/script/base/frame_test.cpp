#include "script/base/frame.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "dxdraw/view/draw_context.h"
#include "lib/act.h"
#include "platform/display/display_device.h"
#include "platform/headless/virtual_clock.h"
#include "platform/system/clock.h"
#include "platform/window/window_backend.h"
#include "script/base/frame_fixture.h"
#include "script/base/input_map.h"
#include "script/base/options.h"
#include "textscript/script_exception.h"

namespace {

using namespace FrameTest;

std::vector<std::string> g_trace;

// A view under the root that writes its update and drawing into the trace, keeps the context it
// was drawn with and can make its drawing take time.
class ProbeView : public ssView {
 public:
  void Update() override { g_trace.push_back("update"); }
  void Draw(DrawContext* context) override {
    g_trace.push_back("draw");
    seen = *context;
    // What the back surface was while it was drawn into: the windowed back surface is a plain
    // off-screen one, the full-screen one the back buffer of the flipping primary.
    seen_back_caps = 0;
    if (auto* back = static_cast<Platform::DisplaySurface*>(context->display_back_surface)) {
      Platform::SurfaceDesc desc;
      if (win::SUCCEEDED(back->GetSurfaceDesc(&desc))) seen_back_caps = desc.caps;
    }
    Platform::Headless::AdvanceClock(draw_ms);
  }

  DrawContext seen;
  uint32_t seen_back_caps = 0;
  uint32_t draw_ms = 0;
};

intptr_t TraceTask(ACT* act, uint32_t message, intptr_t, intptr_t) {
  if (message == ACTMSG_RUN) g_trace.push_back("L" + std::to_string(act->user));
  return 0;
}

class Frame : public FrameFixture {
 protected:
  void SetUp() override {
    FrameFixture::SetUp();
    g_trace.clear();
    probe = new ProbeView;
    root->AddChild(probe);
  }

  size_t Presentations() const { return presenter.FrameLog().size(); }

  ProbeView* probe = nullptr;
};

TEST_F(Frame, RunsTheLevelsAroundUpdateAndDrawing) {
  for (int level = 0; level < 15; ++level) AttachACT(level, MakeACT(&TraceTask, level));
  YieldFrame();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"L0", "L1", "update", "L2", "draw", "L3", "L4", "L5", "L6", "L7",
                                               "L8", "L9", "L10", "L11", "L12", "L13", "L14"}));
  EXPECT_EQ(Presentations(), 1u);
  EXPECT_EQ(probe->seen.display, &display);
  EXPECT_EQ(probe->seen.display_back_surface, display.GetBackSurface());
  EXPECT_EQ(probe->seen.window, &presenter);
}

TEST_F(Frame, ContextIsMadeAfterTheMessagesThatMaySwitchTheDisplay) {
  // A command of this frame's messages switches the display to full screen, replacing its surfaces.
  FrameTargets targets = GetFrameTargets();
  targets.translate_accelerator = [](win::HWND, const win::MSG& message) {
    if (message.message != win::WM_USER) return false;
    GetFrameTargets().display->SetFullScreen(1);
    return true;
  };
  SetFrameTargets(targets);
  YieldFrame();
  EXPECT_EQ(probe->seen_back_caps & Platform::DDSCAPS_BACKBUFFER, 0u);
  Message(1, win::WM_USER);
  YieldFrame();
  // Drawn into the full-screen back buffer, which exists only after this frame's messages.
  EXPECT_NE(probe->seen_back_caps & Platform::DDSCAPS_BACKBUFFER, 0u);
  EXPECT_EQ(probe->seen.display_back_surface, display.GetBackSurface());
}

TEST_F(Frame, PresentsToTheWindowOnlyWhenTheDisplayCopiesToIt) {
  display.SetCopyToWindow(0);
  YieldFrame();
  EXPECT_EQ(Presentations(), 0u);
  EXPECT_EQ(probe->seen.window, nullptr);
  display.SetCopyToWindow(1);
  YieldFrame();
  EXPECT_EQ(Presentations(), 1u);
}

TEST_F(Frame, MenuRequestIsThrownAtTheNextFrameAndCleared) {
  struct Case {
    uint32_t request;
    uint32_t code;
  };
  for (const Case& c : {Case{kRequestTitle, kScriptExceptionTitle}, Case{kRequestLoadSlot, kScriptExceptionLoadSlot},
                        Case{kRequestStepBack, kScriptExceptionStepBack}}) {
    SCOPED_TRACE(c.request);
    YieldFrame();
    Message(1, win::WM_COMMAND, c.request);  // the menu, in the middle of a wait
    const int frames_before = FramesRun();
    try {
      YieldFrame();
      ADD_FAILURE() << "no exception";
    } catch (const ScriptException& exception) {
      EXPECT_EQ(exception.code, c.code);
    }
    EXPECT_EQ(g_nRequest, kRequestNone);
    EXPECT_EQ(FramesRun(), frames_before) << "the frame ends at the request";
    EXPECT_NO_THROW(YieldFrame()) << "a caught request does not come back";
  }
}

TEST_F(Frame, HeldF12QuitsInTheFrameWhosePollSeesIt) {
  Key(2, kF12, true);
  EXPECT_NO_THROW(YieldFrame());
  ExpectQuitRequest([] { YieldFrame(); });
  EXPECT_EQ(FramesRun(), 1);
}

TEST_F(Frame, F12TappedForOneFrameKeepsQuitting) {
  Key(1, kF12, true);
  Key(2, kF12, false);
  ExpectQuitRequest([] { YieldFrame(); });
  EXPECT_EQ(g_bQuit, 1u);
  // Whoever caught the first one meets the quit again in the next frame, before its input is read.
  ExpectQuitRequest([] { YieldFrame(); });
}

TEST_F(Frame, ConfirmedCloseQuitsRightAfterItsMessage) {
  Message(1, win::WM_CLOSE);
  Message(1, win::WM_USER);
  ExpectQuitRequest([] { YieldFrame(); });
  EXPECT_EQ(Dispatched(), std::vector<uint32_t>{win::WM_CLOSE}) << "the rest of the queue waits";
  EXPECT_EQ(FramesRun(), 0);
}

TEST_F(Frame, CloseConfirmedOutsideThePumpQuitsWithAnEmptyQueue) {
  YieldFrame();  // the window's first paint is done: nothing is queued any more
  // As when the closing question was answered inside a dialog's own message loop.
  g_bQuit = 1;
  ExpectQuitRequest([] { YieldFrame(); });
}

// What a toolkit callback raised comes out of the frame's pump, before anything is updated or
// drawn, to the game code that turned the frame (and so to the error box); the next frame runs.
TEST_F(Frame, AnExceptionKeptByAToolkitCallbackLeavesTheFrameAtItsPump) {
  Platform::KeepCallbackException(std::make_exception_ptr(std::runtime_error("callback failed")));
  EXPECT_THROW(YieldFrame(), std::runtime_error);
  EXPECT_TRUE(g_trace.empty());
  YieldFrame();
  EXPECT_EQ(g_trace, (std::vector<std::string>{"update", "draw"}));
}

TEST_F(Frame, InactiveApplicationRunsNoFrameUntilReactivated) {
  static int idle_turns;
  idle_turns = 0;
  SetInactiveIdle([] {
    ++idle_turns;
    Platform::Headless::AdvanceClock(1);
  });
  Message(1, win::WM_ACTIVATEAPP, 0);
  Platform::Headless::ScriptEvents(
      {Platform::Headless::ScriptedEvent::MessageAt(FrameTime(1) + 100, window, win::WM_ACTIVATEAPP, 1, 0)});
  YieldFrame();
  EXPECT_EQ(idle_turns, 100);
  EXPECT_EQ(FramesRun(), 1);
  EXPECT_EQ(g_trace, (std::vector<std::string>{"update", "draw"}));
  YieldFrame();
  EXPECT_EQ(idle_turns, 100) << "active again: no more idling";

  Message(1, win::WM_ACTIVATEAPP, 0);
  Platform::Headless::ScriptEvents(
      {Platform::Headless::ScriptedEvent::MessageAt(FrameTime(1) + 50, window, win::WM_CLOSE, 0, 0)});
  ExpectQuitRequest([] { YieldFrame(); });
  EXPECT_EQ(FramesRun(), 2);
}

TEST_F(Frame, AutomaticSkippingFollowsTheDrawingTimeOfPresentingFrames) {
  g_nSkipFrame = 0;
  probe->draw_ms = 40;  // two skipped frames
  YieldFrame();
  EXPECT_EQ(screen->GetFrameSkip(), 2);
  EXPECT_EQ(screen->GetFrameSkipCounter(), 2);
  probe->draw_ms = 0;
  std::vector<size_t> presentations;
  for (int frame = 0; frame < 4; ++frame) {
    YieldFrame();
    presentations.push_back(Presentations());
  }
  EXPECT_EQ(presentations, (std::vector<size_t>{1, 1, 2, 3})) << "quick drawing: no more skipping";
  EXPECT_EQ(screen->GetFrameSkip(), 0);

  g_nSkipFrame = 2;
  screen->SetFrameSkip(1);
  probe->draw_ms = 100;
  YieldFrame();
  EXPECT_EQ(screen->GetFrameSkip(), 1) << "a fixed setting is kept";
}

TEST_F(Frame, AcceleratorsTakeTheirMessagesBeforeDispatch) {
  static std::vector<std::pair<win::HWND, uint32_t>> offered;
  offered.clear();
  FrameTargets targets = GetFrameTargets();
  targets.translate_accelerator = [](win::HWND main_window, const win::MSG& message) {
    if (message.message != win::WM_PAINT) offered.emplace_back(main_window, message.message);
    return message.message == win::WM_USER + 1;
  };
  SetFrameTargets(targets);
  Message(1, win::WM_USER + 1);
  Message(1, win::WM_USER + 2);
  YieldFrame();
  EXPECT_EQ(offered, (std::vector<std::pair<win::HWND, uint32_t>>{{window, win::WM_USER + 1},
                                                                  {window, win::WM_USER + 2}}));
  EXPECT_EQ(Dispatched(), std::vector<uint32_t>{win::WM_USER + 2});
}

TEST_F(Frame, WithoutTargetsAFrameStillPumpsAndPolls) {
  SetFrameTargets(FrameTargets{});
  Key(1, kEnter, true);
  Message(1, win::WM_USER);
  YieldFrame();
  EXPECT_EQ(Dispatched(), std::vector<uint32_t>{win::WM_USER});
  EXPECT_EQ(g_Input.held, GB_ENTER);
  EXPECT_TRUE(g_trace.empty());
  EXPECT_EQ(FramesRun(), 1);
}

TEST_F(Frame, ScriptHostTurnsFramesAndReportsTheHeldButtons) {
  FrameScriptHost host;
  Key(1, kLeftCtrl, true);
  host.YieldFrame();
  EXPECT_EQ(FramesRun(), 1);
  EXPECT_EQ(host.HeldButtons(), GB_CTRL_L);
}

}  // namespace
