// A registered window class for the window frame and display tests (the test main resets the
// headless platform before each test).
#pragma once

#include <gtest/gtest.h>

#include "dxdraw/window/window_frame.h"
#include "platform/display/display_device.h"
#include "platform/headless/message_box_script.h"
#include "platform/input/input_device.h"
#include "platform/window/window.h"
#include "support/test_main.h"

class WindowFixture : public testing::Test {
 protected:
  static constexpr win::RECT kWindowRect{40, 30, 848, 680};
  static constexpr uint32_t kWindowStyle = win::WS_OVERLAPPEDWINDOW | win::WS_VISIBLE;

  void SetUp() override {
    TWindowClass window_class;
    window_class.InitDefault(u"TOVI");
    ASSERT_NE(window_class.Register(), 0);
  }
  // A display set up and released leaves its format and mode table, as the program's would until
  // its shutdown: the fixture ends as that does.
  void TearDown() override { TestSupport::ResetProgramState(); }
  // The texts of the message boxes shown so far, with their captions.
  static std::vector<std::pair<std::u16string, std::u16string>> Boxes() {
    std::vector<std::pair<std::u16string, std::u16string>> boxes;
    for (const auto& record : Platform::Headless::MessageBoxTranscript()) boxes.emplace_back(record.caption, record.text);
    return boxes;
  }
};
