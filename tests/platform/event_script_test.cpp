/*
 * Drives the headless event script: events carry due times on a 32-bit millisecond clock and are
 * handed out only when the message queue is read. Window messages go into the queue, and key
 * presses go into the keyboard state. Each test scripts events, moves the virtual clock, then
 * drains the queue with Pump. TearDown resets windows, input and the clock so nothing carries into
 * the next test.
 */
#include "platform/headless/event_script.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/headless/virtual_clock.h"
#include "platform/input/input_device.h"
#include "platform/system/clock.h"

namespace {

using namespace Platform;
using Headless::ScriptedEvent;

class EventScriptTest : public testing::Test {
 protected:
  void SetUp() override {
    win::WNDCLASSEXW window_class;
    window_class.lpfnWndProc = &win::DefWindowProcW;
    window_class.lpszClassName = u"TEST";
    win::RegisterClassExW(&window_class);
    // The window sits at screen point 100,100, so the cursor check below has to convert screen
    // coordinates back to client ones.
    window_ = win::CreateWindowExW(0, u"TEST", nullptr, win::WS_OVERLAPPEDWINDOW, 100, 100, 400, 300, nullptr,
                                   nullptr, nullptr, nullptr);
  }
  void TearDown() override {
    Platform::ResetWindows();
    Platform::ResetInput();
    Headless::SetClockMicroseconds(0);
  }

  std::vector<uint32_t> Pump() {
    std::vector<uint32_t> messages;
    win::MSG msg;
    while (win::PeekMessageW(&msg, nullptr, 0, 0, win::PM_REMOVE)) messages.push_back(msg.message);
    return messages;
  }

  // Opens a fresh input system and keyboard on each call and reads one scan code's state byte,
  // where the high bit 0x80 marks a pressed key.
  static bool KeyDown(uint8_t scan_code) {
    std::unique_ptr<InputSystem> system;
    std::unique_ptr<InputDevice> keyboard;
    EXPECT_EQ(InputSystem::Create(nullptr, kInputVersion, &system), win::S_OK);
    EXPECT_EQ(system->CreateDevice(InputDeviceKind::Keyboard, &keyboard), win::S_OK);
    keyboard->Acquire();
    KeyboardState keys{};
    keyboard->GetKeyboardState(&keys);
    return keys[scan_code] & 0x80;
  }

  win::HWND window_ = nullptr;
};

TEST_F(EventScriptTest, EventsArriveWhenTheirTimeHasComeAndTheQueueIsLookedAt) {
  // Listed out of time order: delivery follows due times, and the three events due at 10 come out
  // in the order given.
  Headless::ScriptEvents({
      ScriptedEvent::MessageAt(20, window_, win::WM_USER + 1, 0, 0),
      ScriptedEvent::KeyAt(10, 0x1C, true),
      ScriptedEvent::MoveAt(10, window_, {30, 40}),
      ScriptedEvent::ButtonAt(10, window_, 0, true),
      ScriptedEvent::KeyAt(30, 0x1C, false),
  });
  EXPECT_TRUE(Pump().empty());
  EXPECT_FALSE(KeyDown(0x1C));

  Headless::AdvanceClock(10);
  EXPECT_FALSE(KeyDown(0x1C)) << "delivered only when the queue is looked at";
  EXPECT_EQ(Pump(), (std::vector<uint32_t>{win::WM_MOUSEMOVE, win::WM_LBUTTONDOWN}));
  EXPECT_TRUE(KeyDown(0x1C));
  win::POINT cursor;
  win::GetCursorPos(&cursor);
  win::ScreenToClient(window_, &cursor);
  EXPECT_EQ(cursor, (win::POINT{30, 40}));

  // The clock is now 35, so the message due at 20 and the key release due at 30 both arrive, and
  // the key reads as up again.
  Headless::AdvanceClock(25);
  EXPECT_EQ(Pump(), (std::vector<uint32_t>{win::WM_USER + 1}));
  EXPECT_FALSE(KeyDown(0x1C));
  EXPECT_EQ(Headless::PendingScriptedEvents(), 0u);
}

TEST_F(EventScriptTest, DueTimesHoldAcrossTheClockWrap) {
  Headless::SetClockMicroseconds((int64_t{1} << 32) * 1000 - 5000);  // 5 ms before the wrap
  Headless::ScriptEvents({ScriptedEvent::MessageAt(3, window_, win::WM_USER, 0, 0)});
  EXPECT_TRUE(Pump().empty()) << "3 ms after the wrap is still to come";
  // The clock reads 2^32 ms minus 5 ms, so 8 ms later its millisecond count has wrapped to 3 and
  // the event is due.
  Headless::AdvanceClock(8);
  EXPECT_EQ(Pump(), (std::vector<uint32_t>{win::WM_USER}));
}

}  // namespace
