/*
 * Checks the headless display device along with the virtual clock and the input system. The
 * fixture creates a popup window for cooperative levels and a device on the default driver.
 * MakePrimary asks for a primary surface, either flipping with one back buffer or plain, and keeps
 * the HRESULT in last_result_ so a test can check why creation failed. TearDown drops the device
 * before resetting the display and window state.
 */
#include "platform/display/display_device.h"

#include <gtest/gtest.h>

#include "platform/headless/virtual_clock.h"
#include "platform/input/input_device.h"
#include "platform/system/clock.h"
#include "platform/system/injected_failure.h"
#include "platform/window/window.h"

namespace {

using namespace Platform;

class DisplayDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    win::WNDCLASSEXW window_class;
    window_class.lpfnWndProc = &win::DefWindowProcW;
    window_class.lpszClassName = u"TEST";
    win::RegisterClassExW(&window_class);
    window_ = win::CreateWindowExW(0, u"TEST", nullptr, win::WS_POPUP, 0, 0, 800, 600, nullptr, nullptr, nullptr, nullptr);
    // A null GUID selects the default device.
    ASSERT_EQ(DisplayDevice::Create(nullptr, &device_), win::S_OK);
  }
  void TearDown() override {
    device_.reset();
    Platform::ResetDisplay();
    Platform::ResetWindows();
  }

  // Returns null on failure, with the reason in last_result_; a flipping primary needs the
  // back-buffer count flag and the flip caps together.
  std::shared_ptr<DisplaySurface> MakePrimary(bool flipping) {
    SurfaceDesc desc;
    desc.flags = DDSD_CAPS | (flipping ? DDSD_BACKBUFFERCOUNT : 0);
    desc.caps = DDSCAPS_PRIMARYSURFACE | (flipping ? DDSCAPS_FLIP | DDSCAPS_COMPLEX : 0);
    desc.back_buffer_count = flipping ? 1 : 0;
    std::shared_ptr<DisplaySurface> surface;
    last_result_ = device_->CreateSurface(desc, &surface);
    return surface;
  }

  win::HWND window_ = nullptr;
  std::unique_ptr<DisplayDevice> device_;
  win::HRESULT last_result_ = 0;
};

// Under the normal level, mode changes and flipping surfaces are refused. After a mode change,
// surfaces made before it report lost until Restore, and 16 bits gives the RGB 565 format.
TEST_F(DisplayDeviceTest, ModeChangesNeedTheExclusiveLevelAndLoseSurfaces) {
  EXPECT_EQ(device_->SetDisplayMode(800, 600, 32, 0), DDERR_NOEXCLUSIVEMODE);
  ASSERT_EQ(device_->SetCooperativeLevel(window_, DDSCL_NORMAL), win::S_OK);
  EXPECT_EQ(MakePrimary(true), nullptr) << "flipping needs the exclusive level";
  EXPECT_EQ(last_result_, DDERR_NOEXCLUSIVEMODE);
  auto primary = MakePrimary(false);
  ASSERT_NE(primary, nullptr);
  EXPECT_EQ(primary->IsLost(), win::S_OK);

  ASSERT_EQ(device_->SetCooperativeLevel(window_, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), win::S_OK);
  EXPECT_EQ(device_->SetDisplayMode(800, 600, 24, 0), DDERR_INVALIDMODE) << "the default modes have no 24 bits";
  ASSERT_EQ(device_->SetDisplayMode(800, 600, 16, 60), win::S_OK);
  EXPECT_EQ(primary->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(primary->ColorFill(0), DDERR_SURFACELOST);
  EXPECT_EQ(primary->Restore(), win::S_OK);
  EXPECT_EQ(primary->IsLost(), win::S_OK);
  EXPECT_EQ(device_->CurrentFormat(), Rgb565Format());

  auto flipping = MakePrimary(true);
  ASSERT_NE(flipping, nullptr);
  std::shared_ptr<DisplaySurface> back;
  ASSERT_EQ(flipping->GetAttachedSurface(DDSCAPS_BACKBUFFER, &back), win::S_OK);
  // Loses the device's surfaces; restoring only the front surface brings back its attached back
  // buffer as well.
  device_->LoseSurfaces();
  flipping->Restore();
  EXPECT_EQ(back->IsLost(), win::S_OK) << "restoring a flipping surface restores its back buffer";

  // back is still held through its shared_ptr after the device is gone, and it reports lost.
  device_.reset();
  EXPECT_EQ(back->IsLost(), DDERR_SURFACELOST) << "a surface may outlive its device";
}

TEST_F(DisplayDeviceTest, EnumerationStopsWhenAsked) {
  int reported = 0;
  // Returning false stops the walk: true for the first two modes and false on the third, so
  // reported ends at 3.
  device_->EnumDisplayModes(DDEDM_REFRESHRATES, [&](const DisplayMode&) { return ++reported < 3; });
  EXPECT_EQ(reported, 3);
  reported = 0;
  // Without DDEDM_REFRESHRATES, each mode is reported with refresh rate 0, six modes in all.
  device_->EnumDisplayModes(0, [&](const DisplayMode& mode) {
    EXPECT_EQ(mode.refresh_rate, 0u);
    ++reported;
    return true;
  });
  EXPECT_EQ(reported, 6);
}

TEST_F(DisplayDeviceTest, UnknownDeviceAndInjectedFailures) {
  win::GUID unknown;
  unknown.Data1 = 42;
  std::unique_ptr<DisplayDevice> other;
  // An unknown GUID fails and leaves the out pointer null.
  EXPECT_EQ(DisplayDevice::Create(&unknown, &other), DDERR_NODIRECTDRAWHW);
  EXPECT_EQ(other, nullptr);
  // FailNext affects only the next call, so the second SetCooperativeLevel succeeds; flags of 0
  // are refused.
  Platform::FailNext(Platform::FailurePoint::DisplaySetCooperativeLevel, DDERR_GENERIC);
  EXPECT_EQ(device_->SetCooperativeLevel(window_, DDSCL_NORMAL), DDERR_GENERIC);
  EXPECT_EQ(device_->SetCooperativeLevel(window_, DDSCL_NORMAL), win::S_OK);
  EXPECT_EQ(device_->SetCooperativeLevel(window_, 0), win::E_INVALIDARG);
}

TEST(ClockTest, MillisecondClockWrapsAt32Bits) {
  // The clock starts 1 ms short of 2^32 ms, which reads as 0xFFFFFFFF; advancing 2 ms gives 2^32 +
  // 1, which wraps to 1.
  Headless::SetClockMicroseconds((int64_t{1} << 32) * 1000 - 1000);
  EXPECT_EQ(GetMilliseconds(), 0xFFFFFFFFu);
  Headless::AdvanceClock(2);
  EXPECT_EQ(GetMilliseconds(), 1u);
  // The performance counter ticks in microseconds, so 250 µs of clock is 250 counts.
  EXPECT_EQ(QueryPerformanceFrequency(), 1000000);
  const int64_t before = QueryPerformanceCounter();
  Headless::AdvanceClockMicroseconds(250);
  EXPECT_EQ(QueryPerformanceCounter() - before, 250);
  // Set back to 0 so the clock does not carry into other tests.
  Headless::SetClockMicroseconds(0);
}

TEST(InputDeviceTest, CooperativeLevelsAndStateReads) {
  Platform::ResetInput();
  std::unique_ptr<InputSystem> system;
  // The older version number is refused; kInputVersion is accepted.
  EXPECT_EQ(InputSystem::Create(nullptr, 0x0800, &system), DIERR_OLDDIRECTINPUTVERSION);
  ASSERT_EQ(InputSystem::Create(nullptr, kInputVersion, &system), win::S_OK);
  std::unique_ptr<InputDevice> keyboard;
  ASSERT_EQ(system->CreateDevice(InputDeviceKind::Keyboard, &keyboard), win::S_OK);
  // Exclusive and nonexclusive together are refused.
  EXPECT_EQ(keyboard->SetCooperativeLevel(nullptr, DISCL_EXCLUSIVE | DISCL_NONEXCLUSIVE | DISCL_FOREGROUND),
            win::E_INVALIDARG);
  KeyboardState keys{};
  EXPECT_EQ(keyboard->GetKeyboardState(&keys), DIERR_NOTACQUIRED);
  MouseState mouse;
  EXPECT_EQ(keyboard->GetMouseState(&mouse), win::E_INVALIDARG) << "not a mouse";
  EXPECT_EQ(keyboard->Acquire(), win::S_OK);
  // A second Acquire reports S_FALSE because the device is already acquired.
  EXPECT_EQ(keyboard->Acquire(), win::S_FALSE);
  InputSource::SetKey(0x2A, true);
  ASSERT_EQ(keyboard->GetKeyboardState(&keys), win::S_OK);
  // A held key reads 0x80 in its slot of the state.
  EXPECT_EQ(keys[0x2A], 0x80);
  // Reset again here, since this test has no fixture to do it.
  Platform::ResetInput();
}

}  // namespace
