/*
 * Tests how each poll turns the headless keyboard, mouse, wheel and typed characters into the
 * global g_Input record. Each test changes the virtual device state first and then polls. It reads
 * held, pressed, repeat and released as edge and level words: a new key shows in all three of
 * held, pressed and repeat on its first poll, stays only in held after that, and shows in released
 * on the poll after it goes up. g_Input is shared across every poll in a test, so each expectation
 * depends on the polls before it.
 */
#include "script/base/input_map.h"

#include <gtest/gtest.h>

#include "platform/headless/virtual_clock.h"
#include "platform/input/input_device.h"
#include "platform/system/clock.h"
#include "script/base/frame.h"
#include "script/base/frame_fixture.h"

namespace {

using namespace FrameTest;
using Platform::InputSource::SetKey;
using Platform::InputSource::SetMouseButton;

class InputMap : public FrameFixture {
 protected:
  // One poll, a full repeat period after the last.
  void Poll(win::HWND from = nullptr) {
    Platform::Headless::AdvanceClock(kFrameMs);
    // A null argument falls back to the fixture's window. Passing one lets a test poll a window it
    // has already destroyed.
    PollInput(g_Input, from ? from : window);
  }
  void PlaceCursor(win::POINT client_point) {
    // SetCursorPos works in screen coordinates, so the client point is converted against the
    // fixture window first.
    win::ClientToScreen(window, &client_point);
    win::SetCursorPos(client_point.x, client_point.y);
  }
};

// Codes 256 to 258 are the mouse buttons.
void SetCode(int32_t code, bool down) {
  // Codes below 256 are cut to a byte for SetKey. 256, 257 and 258 become mouse buttons 0, 1 and
  // 2.
  if (code >= 256) {
    SetMouseButton(code - 256, down);
  } else {
    SetKey(static_cast<uint8_t>(code), down);
  }
}

TEST_F(InputMap, EveryKeyOfTheTableSetsItsButtonBit) {
  // Several codes share a bit, for example 0xC8 and 0x48 both give 0x1, so each code is tested
  // alone and fully released before the next.
  const KeyButton table[] = {
      {256, 0x1000}, {257, 0x2000}, {258, 0x4000}, {0xC8, 0x1},     {0xD0, 0x2},       {0xCB, 0x4},
      {0xCD, 0x8},   {0x48, 0x1},   {0x50, 0x2},   {0x4B, 0x4},     {0x4D, 0x8},       {0x9C, 0x10},
      {0x1C, 0x10},  {0x01, 0x20},  {0x52, 0x20},  {0x4F, 0x40},    {0x51, 0x80},      {0x47, 0x10000},
      {0x2A, 0x10000}, {0x49, 0x20000}, {0x36, 0x20000}, {0x58, 0x10000000}, {0x1D, 0x40000}, {0x9D, 0x80000},
  };
  for (const KeyButton& pair : table) {
    SCOPED_TRACE(pair.code);
    SetCode(pair.code, true);
    Poll();
    EXPECT_EQ(g_Input.held, pair.bit);
    EXPECT_EQ(g_Input.pressed, pair.bit);
    EXPECT_EQ(g_Input.repeat, pair.bit);
    EXPECT_EQ(g_Input.released, 0u);
    Poll();
    EXPECT_EQ(g_Input.held, pair.bit);
    EXPECT_EQ(g_Input.pressed, 0u);
    SetCode(pair.code, false);
    Poll();
    EXPECT_EQ(g_Input.held, 0u);
    EXPECT_EQ(g_Input.released, pair.bit);
  }
  // Every table key is up by now, so any bit here could only come from kKeyA.
  SetKey(kKeyA, true);
  Poll();
  EXPECT_EQ(g_Input.held, 0u) << "keys outside the table set nothing";
}

TEST_F(InputMap, KeysSharingABitSetItOnce) {
  SetKey(0x2A, true);  // left Shift
  SetKey(0x47, true);  // numpad 7
  SetKey(0x1C, true);  // Enter
  Poll();
  // 0x2A and 0x47 map to the same bit in the table, so three keys give only two bits.
  EXPECT_EQ(g_Input.held, GB_SHIFT_L | GB_ENTER);
  SetKey(0x2A, false);
  Poll();
  EXPECT_EQ(g_Input.held, GB_SHIFT_L | GB_ENTER) << "numpad 7 still holds the bit";
  EXPECT_EQ(g_Input.released, GB_SHIFT_L) << "a key of the bit went up";
}

TEST_F(InputMap, MouseButtonsCountOnlyInsideTheGameArea) {
  // This point reads back unchanged, so the poll counts it as inside the area.
  PlaceCursor({799, 599});
  Poll();
  EXPECT_EQ(g_Input.cursor_x, 799);
  EXPECT_EQ(g_Input.cursor_y, 599);

  PlaceCursor(kOutside);
  SetMouseButton(0, true);
  SetKey(kEnter, true);
  Poll();
  EXPECT_EQ(g_Input.held, GB_ENTER);
  EXPECT_EQ(g_Input.pressed, GB_ENTER);
  EXPECT_EQ(g_Input.repeat, GB_ENTER);
  EXPECT_EQ(g_Input.cursor_x, kOutside.x) << "the position outside is kept, the click is not";
  EXPECT_EQ(g_Input.cursor_y, kOutside.y);

  PlaceCursor(kInside);
  Poll();
  EXPECT_EQ(g_Input.held, GB_MOUSE_L | GB_ENTER) << "held inside, though pressed outside";
  // Moving inside makes no new press edge, so pressed stays empty.
  EXPECT_EQ(g_Input.pressed, 0u);
  EXPECT_EQ(g_Input.cursor_x, kInside.x);

  PlaceCursor({-1, 100});
  SetMouseButton(0, false);
  Poll();
  EXPECT_EQ(g_Input.released, GB_MOUSE_L) << "releases outside still count";
  EXPECT_EQ(g_Input.cursor_x, -1);
}

TEST_F(InputMap, ACursorThatCannotBeReadCountsAsOutside) {
  SetMouseButton(1, true);
  // Destroying the window makes its cursor position unreadable. Poll is then given the dead handle
  // explicitly.
  win::DestroyWindow(window);
  Poll(window);
  EXPECT_EQ(g_Input.held, 0u);
  EXPECT_EQ(g_Input.cursor_x, 0);
  EXPECT_EQ(g_Input.cursor_y, 0);
}

TEST_F(InputMap, WheelOfTheLastPoll) {
  Platform::InputSource::MoveMouse(3, 4, -120);
  Poll();
  // The wheel holds only the delta seen since the last poll, so it is back to 0 one poll later.
  EXPECT_EQ(g_Input.wheel, -120);
  Poll();
  EXPECT_EQ(g_Input.wheel, 0);
}

TEST_F(InputMap, TypedCharacterSetsTheCharacterBitForOnePoll) {
  Message(1, win::WM_CHAR, u'あ', 0x1E0001);
  // YieldFrame delivers the WM_CHAR message and then polls. That poll sets GB_CHAR as a level bit
  // only, consumes g_bCharTyped, and keeps the character and its key data.
  YieldFrame();
  EXPECT_EQ(g_Input.held, GB_CHAR);
  EXPECT_EQ(g_Input.pressed, 0u);
  EXPECT_EQ(g_Input.character, u'あ');
  EXPECT_EQ(g_Input.character_key_data, 0x1E0001u);
  EXPECT_EQ(g_bCharTyped, 0u);
  YieldFrame();
  EXPECT_EQ(g_Input.held, 0u);
  EXPECT_EQ(g_Input.character, u'あ') << "the last character stays";
}

}  // namespace
