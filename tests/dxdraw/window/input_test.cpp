/*
 * Tests the polled input layer. InputSource sets the headless keyboard, mouse and foreground
 * state; PollAfter advances the virtual clock and calls UpdateInput, and then the down, pressed,
 * released and repeat sets and the mouse delta are read. Keyboard codes come first, and mouse
 * buttons follow from kMouseButtonCode on. SetUp starts input; TearDown releases it and resets the
 * headless input and message boxes, so each test starts with nothing held.
 */
#include "dxdraw/window/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/message_box_script.h"
#include "platform/headless/virtual_clock.h"
#include "platform/input/input_device.h"
#include "platform/system/clock.h"
#include "platform/system/injected_failure.h"

namespace {

using namespace Platform;

constexpr int32_t kKeyA = 0x1E;
// One 60 Hz frame rounded up to 16667 microseconds; a poll at least this long after the last
// counts as a repeat step.
constexpr int64_t kFrameMicroseconds = 16667;

class InputTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(InitDirectInput(DxInputParams{}), 1);
  }
  void TearDown() override {
    ReleaseDirectInput();
    Platform::ResetInput();
    Headless::ResetMessageBoxes();
  }

  // The clock moves before the poll, since repeat steps depend on the time elapsed.
  static void PollAfter(int64_t microseconds) {
    Headless::AdvanceClockMicroseconds(microseconds);
    UpdateInput();
  }
};

// Pressed and released hold only for the poll that saw the change; down holds for as long as the
// key or button is held.
TEST_F(InputTest, PressHoldAndReleaseOfKeysAndButtons) {
  InputSource::SetKey(kKeyA, true);
  InputSource::SetMouseButton(1, true);
  PollAfter(kFrameMicroseconds);
  EXPECT_TRUE(IsKeyDown(kKeyA));
  EXPECT_TRUE(IsKeyPressed(kKeyA));
  EXPECT_TRUE(IsKeyDown(kMouseButtonCode + 1));
  EXPECT_TRUE(IsKeyPressed(kMouseButtonCode + 1));
  // Button 1 reads as kMouseButtonCode + 1, so kMouseButtonCode itself, button 0, stays up.
  EXPECT_FALSE(IsKeyDown(kMouseButtonCode));

  PollAfter(kFrameMicroseconds);
  EXPECT_TRUE(IsKeyDown(kKeyA));
  EXPECT_FALSE(IsKeyPressed(kKeyA));
  EXPECT_FALSE(IsKeyReleased(kKeyA));

  InputSource::SetKey(kKeyA, false);
  InputSource::SetMouseButton(1, false);
  PollAfter(kFrameMicroseconds);
  EXPECT_FALSE(IsKeyDown(kKeyA));
  EXPECT_TRUE(IsKeyReleased(kKeyA));
  EXPECT_TRUE(IsKeyReleased(kMouseButtonCode + 1));
}

TEST_F(InputTest, HeldKeyRepeatsAtFirstStepThenAfterSixteenThenEveryFour) {
  InputSource::SetKey(kKeyA, true);
  std::vector<int> fired;
  for (int poll = 1; poll <= 30; ++poll) {
    PollAfter(kFrameMicroseconds);
    if (IsKeyRepeat(kKeyA)) fired.push_back(poll);
  }
  // Repeat fires on the first poll, again 16 steps later at poll 17, and then every 4 steps: 21,
  // 25, 29.
  EXPECT_EQ(fired, (std::vector<int>{1, 17, 21, 25, 29}));
}

TEST_F(InputTest, PollsFasterThanTheFramePeriodClearTheRepeatSet) {
  InputSource::SetKey(kKeyA, true);
  PollAfter(kFrameMicroseconds);
  EXPECT_TRUE(IsKeyRepeat(kKeyA));
  PollAfter(1000);  // too soon: no repeat step
  EXPECT_FALSE(IsKeyRepeat(kKeyA));
  EXPECT_TRUE(IsKeyDown(kKeyA));
  // The early poll did not count as a step: 15 more full steps, then the second repeat.
  int steps = 0;
  do {
    PollAfter(kFrameMicroseconds);
    ++steps;
  } while (!IsKeyRepeat(kKeyA) && steps < 40);
  EXPECT_EQ(steps, 16);
}

// Only the state at poll time is read, so a press and release between two polls leaves no trace in
// any set.
TEST_F(InputTest, KeyPressedAndReleasedBetweenPollsIsNeverSeen) {
  PollAfter(kFrameMicroseconds);
  InputSource::SetKey(kKeyA, true);
  InputSource::SetKey(kKeyA, false);
  PollAfter(kFrameMicroseconds);
  EXPECT_FALSE(IsKeyDown(kKeyA));
  EXPECT_FALSE(IsKeyPressed(kKeyA));
  EXPECT_FALSE(IsKeyReleased(kKeyA));
}

// Every keyboard code and four buttons are set; codes up to 258 can read down, while 259 and above
// and negative codes read false in every set.
TEST_F(InputTest, CodesOutsideTheDevicesAreNeverSet) {
  for (int code = 0; code < 256; ++code) InputSource::SetKey(static_cast<uint8_t>(code), true);
  for (int button = 0; button < 4; ++button) InputSource::SetMouseButton(button, true);
  PollAfter(kFrameMicroseconds);
  EXPECT_TRUE(IsKeyDown(255));
  EXPECT_TRUE(IsKeyDown(258));
  for (int code : {259, 263, 264, 1000, -1}) {
    EXPECT_FALSE(IsKeyDown(code)) << code;
    EXPECT_FALSE(IsKeyPressed(code)) << code;
    EXPECT_FALSE(IsKeyRepeat(code)) << code;
  }
}

// Movements between two polls add up (5 + 1, -3 + 1, 120 + 0); the next poll with no movement
// reports zeros.
TEST_F(InputTest, MouseMovementOfTheLastPoll) {
  InputSource::MoveMouse(5, -3, 120);
  InputSource::MoveMouse(1, 1, 0);
  PollAfter(kFrameMicroseconds);
  int32_t x = 0, y = 0, wheel = 0;
  GetMouseDelta(&x, &y, &wheel);
  EXPECT_EQ(x, 6);
  EXPECT_EQ(y, -2);
  EXPECT_EQ(wheel, 120);
  PollAfter(kFrameMicroseconds);
  GetMouseDelta(&x, &y, &wheel);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(wheel, 0);
}

// Losing the foreground reads every key up, so a held key shows as released; on return, the next
// poll reads it as down and pressed again.
TEST_F(InputTest, InactiveWindowReadsAllUpAndTheNextPollAcquiresAgain) {
  InputSource::SetKey(kKeyA, true);
  PollAfter(kFrameMicroseconds);
  InputSource::SetForeground(false);
  PollAfter(kFrameMicroseconds);
  EXPECT_FALSE(IsKeyDown(kKeyA));
  EXPECT_TRUE(IsKeyReleased(kKeyA));
  InputSource::SetForeground(true);
  PollAfter(kFrameMicroseconds);
  EXPECT_TRUE(IsKeyPressed(kKeyA));

  // A read that fails as not acquired also reads every key up for that poll.
  Platform::FailNext(Platform::FailurePoint::InputGetState, DIERR_NOTACQUIRED);
  PollAfter(kFrameMicroseconds);
  EXPECT_FALSE(IsKeyDown(kKeyA));
}

// A mouse that cannot be read writes zeros over the caller's values rather than leaving them as
// they were.
TEST_F(InputTest, MouseThatCannotBeReadReportsNoMovement) {
  InputSource::MoveMouse(4, 2, 120);
  PollAfter(kFrameMicroseconds);
  InputSource::SetForeground(false);
  PollAfter(kFrameMicroseconds);
  int32_t x = -1, y = -1, wheel = -1;
  GetMouseDelta(&x, &y, &wheel);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(wheel, 0);
}

// ResetInputState empties every set at once, without a poll.
TEST_F(InputTest, ResetClearsEverySet) {
  InputSource::SetKey(kKeyA, true);
  PollAfter(kFrameMicroseconds);
  ResetInputState();
  EXPECT_FALSE(IsKeyDown(kKeyA));
  EXPECT_FALSE(IsKeyPressed(kKeyA));
  EXPECT_FALSE(IsKeyRepeat(kKeyA));
}

// A failed second start keeps nothing of the first start's devices: a key pressed afterwards never
// reads down.
TEST(InputInitTest, FailedRestartLeavesNoDevicesOfTheEarlierStart) {
  Platform::ResetInput();
  ASSERT_EQ(InitDirectInput(DxInputParams{}), 1);
  Platform::FailNext(Platform::FailurePoint::InputCreateSystem, win::E_OUTOFMEMORY);
  EXPECT_EQ(InitDirectInput(DxInputParams{}), 0);
  InputSource::SetKey(kKeyA, true);
  Headless::AdvanceClockMicroseconds(kFrameMicroseconds);
  UpdateInput();
  EXPECT_FALSE(IsKeyDown(kKeyA));
  // This test has no fixture, so it releases and resets the input by hand.
  ReleaseDirectInput();
  Platform::ResetInput();
  Headless::ResetMessageBoxes();
}

// Each failure code shows one box captioned DirectInput Initialize with its own text; a code with
// no text of its own is shown by its value.
TEST(InputInitTest, FailuresShowTheirTextAndReadAllUp) {
  struct Case {
    win::HRESULT result;
    const char16_t* text;
  };
  const Case cases[] = {
      {win::E_OUTOFMEMORY, u"メモリ不足です。"},
      {win::E_INVALIDARG, u"パラメータが不正です。"},
      {DIERR_OLDDIRECTINPUTVERSION, u"DirectInput のバージョンが古い可能性があります。"},
      {DIERR_BETADIRECTINPUTVERSION, u"DirectInput はベータバージョンです。"},
      {static_cast<win::HRESULT>(0x80041234u), u"エラーコード：80041234"},
  };
  for (const auto& c : cases) {
    Platform::ResetInput();
    Headless::ResetMessageBoxes();
    Platform::FailNext(Platform::FailurePoint::InputCreateSystem, c.result);
    EXPECT_EQ(InitDirectInput(DxInputParams{}), 0);
    auto transcript = Headless::MessageBoxTranscript();
    ASSERT_EQ(transcript.size(), 1u);
    EXPECT_EQ(transcript[0].caption, u"DirectInput Initialize");
    EXPECT_EQ(transcript[0].text, c.text);
  }
  // After the failed starts no device is read, so a held key stays up.
  InputSource::SetKey(kKeyA, true);
  Headless::AdvanceClockMicroseconds(kFrameMicroseconds);
  UpdateInput();
  EXPECT_FALSE(IsKeyDown(kKeyA));
  Platform::ResetInput();
  Headless::ResetMessageBoxes();
}

}  // namespace
