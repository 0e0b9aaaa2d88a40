/*
 * Checks the input waits by scheduling keys, clicks and window messages at frame numbers through
 * FrameFixture. Each test then calls WaitInputFrames, WaitInput or WaitClick and reads back the
 * returned mask, FramesRun() and the held and pressed masks left in g_Input. The flags decide what
 * ends a wait. With none, only an advance press or the frame count ends it; kWaitOnAdvance also
 * waits for every button to go up; kWaitOnSkipHold is not ended by an advance press. Timed waits
 * are also checked across the 32-bit wrap of the millisecond clock.
 */
#include "script/base/waits.h"

#include <gtest/gtest.h>

#include "platform/headless/virtual_clock.h"
#include "platform/system/clock.h"
#include "script/base/frame.h"
#include "script/base/frame_fixture.h"
#include "script/base/input_map.h"
#include "textscript/script_exception.h"

namespace {

using namespace FrameTest;

class Waits : public FrameFixture {};

TEST_F(Waits, UnlimitedWaitWithoutFlagsEndsOnTheAdvancePress) {
  Stroke(2, kNumpad1, 3);
  Click(4, kRightButton, 9);
  // The numpad stroke at frames 2 to 3 does not end the wait; the right press at frame 4 does,
  // while that button stays down until frame 9.
  EXPECT_EQ(WaitInputFrames(0, 0), GB_MOUSE_R);
  EXPECT_EQ(FramesRun(), 4) << "no wait for the release";
  EXPECT_EQ(g_Input.held, GB_MOUSE_R);
  EXPECT_EQ(g_Input.pressed, GB_NUM1 | GB_MOUSE_R) << "every press made during the wait";
}

TEST_F(Waits, UnlimitedWaitOnAdvanceEndsAfterTheRelease) {
  Key(2, kEnter, true);
  Click(3, kLeftButton, 6);
  Key(5, kEnter, false);
  // Enter goes up at 5 but the left button stays down until 6, so the wait ends at 6 and returns
  // Enter, the press that ended it.
  EXPECT_EQ(WaitInputFrames(0, kWaitOnAdvance), GB_ENTER);
  EXPECT_EQ(FramesRun(), 6);
  EXPECT_EQ(g_Input.pressed, GB_ENTER | GB_MOUSE_L);
  EXPECT_EQ(g_Input.held, 0u);
}

TEST_F(Waits, SkipHoldEndsWithTheHeldMask) {
  Key(2, kEnter, true);  // an advance press does not end a skip-only wait
  Key(3, kLeftCtrl, true);
  Key(4, kLeftShift, true);
  EXPECT_EQ(WaitInputFrames(0, kWaitOnSkipHold), GB_ENTER | GB_CTRL_L | GB_SHIFT_L);
  EXPECT_EQ(FramesRun(), 4);
  EXPECT_EQ(g_Input.pressed, GB_ENTER | GB_CTRL_L | GB_SHIFT_L);
}

TEST_F(Waits, FrameLimit) {
  struct Case {
    uint32_t frames;
    uint32_t flags;
    int press_frame;
    uint32_t result;
    int frames_run;
  };
  // In the second case the click at frame 3 ends a 5-frame advance wait at once with the left
  // button, although its release comes only at frame 13.
  const Case cases[] = {
      {5, 0, 2, 0, 5},                      // flags 0: only the count ends it
      {5, kWaitOnAdvance, 3, GB_MOUSE_L, 3},  // ends on the press, no release wait
      {5, kWaitOnAdvance, 7, 0, 5},           // the count runs out first
      {2, kWaitOnSkipHold, 1, 0, 2},          // a left click is no skip hold
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames, flags " << c.flags);
    Restart();
    Click(c.press_frame, kLeftButton, c.press_frame + 10);
    EXPECT_EQ(WaitInputFrames(c.frames, c.flags), c.result);
    EXPECT_EQ(FramesRun(), c.frames_run);
    // A press after the last frame run is never seen: a click at 7 in a 5-frame wait leaves
    // pressed at 0.
    EXPECT_EQ(g_Input.pressed, c.press_frame <= c.frames_run ? GB_MOUSE_L : 0u);
  }
}

TEST_F(Waits, TimedWaitWithoutMillisecondsIsTheUnlimitedFrameWait) {
  Click(2, kLeftButton, 5);
  EXPECT_EQ(WaitInput(0, kWaitOnAdvance), GB_MOUSE_L);
  EXPECT_EQ(FramesRun(), 5);
}

TEST_F(Waits, TimedWaitRunsFramesForItsTime) {
  Stroke(2, kEnter, 3);
  EXPECT_EQ(WaitInput(100, 0), 0u);
  EXPECT_EQ(FramesRun(), 100 / static_cast<int>(kFrameMs));
  EXPECT_EQ(g_Input.pressed, GB_ENTER);

  Click(2, kLeftButton, 3);
  EXPECT_EQ(WaitInput(100, kWaitOnAdvance), GB_MOUSE_L);
  EXPECT_EQ(FramesRun(), 7);
}

TEST_F(Waits, TimedWaitAcrossTheClockWrap) {
  Platform::Headless::SetClockMicroseconds((int64_t{1} << 32) * 1000 - 30'000);
  MsTimer timer;
  // The clock sits 30 ms before 2^32 ms, so Start reads 4294967266; after 100 ms it reads 70, and
  // IsElapsed still counts exactly 100 across the wrap.
  EXPECT_EQ(timer.Start(), 0xFFFFFFFFu - 29);
  EXPECT_EQ(WaitInput(100, 0), 0u);
  EXPECT_EQ(FramesRun(), 5);
  EXPECT_LT(Platform::GetMilliseconds(), 100u) << "the clock wrapped";
  EXPECT_TRUE(timer.IsElapsed(100));
  EXPECT_FALSE(timer.IsElapsed(101));
}

TEST_F(Waits, ClickWaitsForTheReleaseThenForEveryButton) {
  Key(1, kLeftCtrl, true);
  Stroke(2, kNumpad1, 3);
  Click(4, kLeftButton, 6);
  Key(9, kLeftCtrl, false);
  // The click ends at 6, but the wait goes on until Ctrl, still held, goes up at frame 9.
  EXPECT_EQ(WaitClick(), GB_MOUSE_L);
  EXPECT_EQ(FramesRun(), 9);
  EXPECT_EQ(g_Input.held, 0u);
  // The presses are kept also when the wait went on for the other buttons.
  EXPECT_EQ(g_Input.pressed, GB_CTRL_L | GB_NUM1 | GB_MOUSE_L);
}

TEST_F(Waits, RequestsAndTheQuitRequestPassThrough) {
  Message(3, win::WM_COMMAND, kRequestLoadSlot);
  try {
    WaitClick();
    ADD_FAILURE() << "no exception";
  } catch (const ScriptException& exception) {
    EXPECT_EQ(exception.code, kScriptExceptionLoadSlot);
  }
  // Besides the exception, the request is consumed: g_nRequest is back to kRequestNone.
  EXPECT_EQ(FramesRun(), 2);
  EXPECT_EQ(g_nRequest, kRequestNone);

  Key(2, kF12, true);
  ExpectQuitRequest([] { WaitInput(1000, 0); });
}

}  // namespace
