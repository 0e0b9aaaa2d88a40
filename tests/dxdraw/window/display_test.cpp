/*
 * Tests DxDisplay set-up against the headless platform, where each test first scripts the display
 * modes, devices, refused depths and one-shot failures. DisplayTest makes a frame window on the
 * fixture's registered class. CreateDisplay asks for 800 x 600 at a chosen depth and refresh rate,
 * windowed or full screen, and returns 0 on success. Results are read from the display's getters,
 * the globals describing the primary's format, the window's rectangle and style, and the message
 * boxes collected by Boxes(). TearDown releases the display before the fixture resets program
 * state.
 */
#include "dxdraw/window/display.h"

#include <gtest/gtest.h>

#include "dxdraw/window/window_fixture.h"
#include "platform/headless/message_box_script.h"
#include "platform/system/debug_output.h"
#include "platform/system/injected_failure.h"
#include "platform/test_backend.h"

namespace {

using namespace Platform;
using BoxList = std::vector<std::pair<std::u16string, std::u16string>>;

// Caption of the boxes shown when a full-screen request is changed, either to the default refresh
// or back to the window.
constexpr const char16_t* kFallback = u"DirectDraw 初期化";
// Caption of the boxes shown when set-up or a switch to full screen fails.
constexpr const char16_t* kFailure = u"DirectDraw Initialize";

// The table always starts with a 640 x 480 mode, then holds one 800 x 600 mode per format;
// ({Rgb24Format()}, 60) gives 640x480 at 0 Hz and 800x600 at 60 Hz in 24 bits.
std::vector<DisplayMode> ModesOf800x600(std::initializer_list<PixelFormat> formats, uint32_t rate = 0) {
  std::vector<DisplayMode> modes{{640, 480, 0, Rgb32Format()}};
  for (const PixelFormat& format : formats) modes.push_back({800, 600, rate, format});
  return modes;
}

class DisplayTest : public WindowFixture {
 protected:
  void SetUp() override {
    WindowFixture::SetUp();
    window_ = frame_.Create(0, u"TOVI", u"title", kWindowStyle, &kWindowRect, nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
  }
  void TearDown() override {
    display_.Release();
    WindowFixture::TearDown();
  }

  // A nonzero full_screen asks for full screen; a rate of 0 leaves the refresh at the default.
  int32_t CreateDisplay(int32_t full_screen, int32_t bits = 24, int32_t rate = 0) {
    return display_.Create(window_, 800, 600, bits, full_screen, nullptr, rate);
  }

  // Checks that the window has the fixture's rectangle and style again.
  void ExpectWindowAsBefore() {
    win::RECT rect;
    win::GetWindowRect(window_, &rect);
    EXPECT_EQ(rect, kWindowRect);
    EXPECT_EQ(static_cast<uint32_t>(win::GetWindowLongW(window_, win::GWL_STYLE)), kWindowStyle);
  }

  DxDraw::DxFrame frame_;
  win::HWND window_ = nullptr;
  DxDisplay display_;
};

// A windowed display gets a clipper bound to the window and set on the primary, and an 800 x 600
// back surface that FillBackBuffer fills with the given colour.
TEST_F(DisplayTest, WindowedSetUpMakesPrimaryOffscreenAndClipper) {
  ASSERT_EQ(CreateDisplay(0), 0);
  EXPECT_EQ(display_.IsWindowed(), 1);
  ASSERT_NE(display_.GetPrimarySurface(), nullptr);
  ASSERT_NE(display_.GetBackSurface(), nullptr);
  ASSERT_NE(display_.GetClipper(), nullptr);
  EXPECT_EQ(display_.GetClipper()->Window(), window_);
  EXPECT_EQ(display_.GetPrimarySurface()->Clipper(), display_.GetClipper());
  SurfaceDesc back;
  display_.GetBackSurface()->GetSurfaceDesc(&back);
  EXPECT_EQ(back.width, 800u);
  EXPECT_EQ(back.height, 600u);
  EXPECT_EQ(g_PrimaryBitCount, 32u);  // the desktop's format
  EXPECT_EQ(display_.GetCopyToWindow(), 1);
  EXPECT_EQ(display_.FillBackBuffer(0x123456), 1);
  EXPECT_EQ(display_.GetBackSurface()->FillColour(), 0x123456u);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(DisplayTest, FullScreenModeMatchingAndItsMessages) {
  struct Case {
    const char* name;
    std::vector<DisplayMode> modes;
    int32_t bits;
    int32_t rate;
    int32_t windowed;
    int32_t chosen_bits;
    int32_t chosen_rate;
    BoxList boxes;
  };
  // A missing depth is replaced by 32, or by 24 when 32 is the one missing; a refresh rate not
  // offered drops to the default with a box; no 800 x 600 mode, or no usable depth, falls back to
  // the window with a numbered box, and Create still returns 0.
  const Case cases[] = {
      {"exact", ModesOf800x600({Rgb24Format()}), 24, 0, 0, 24, 0, {}},
      {"24 missing takes 32", ModesOf800x600({Rgb565Format(), Rgb32Format()}), 24, 0, 0, 32, 0, {}},
      {"16 missing takes 32", ModesOf800x600({Rgb24Format(), Rgb32Format()}), 16, 0, 0, 32, 0, {}},
      {"32 missing takes 24", ModesOf800x600({Rgb24Format(), Rgb565Format()}), 32, 0, 0, 24, 0, {}},
      {"refresh not offered", ModesOf800x600({Rgb24Format()}, 60), 24, 75, 0, 24, 0,
       {{kFallback, u"リフレッシュレートをデフォルトに変更します。"}}},
      {"refresh offered", ModesOf800x600({Rgb24Format()}, 60), 24, 60, 0, 24, 60, {}},
      {"no 800 x 600", {{640, 480, 0, Rgb32Format()}}, 24, 0, 1, 24, 0, {{kFallback, u"ウィンドウモードに変更します(4)。"}}},
      {"no depth for 16", ModesOf800x600({PixelFormat{8}}), 16, 0, 1, 16, 0, {{kFallback, u"ウィンドウモードに変更します(1)。"}}},
      {"no depth for 32", ModesOf800x600({PixelFormat{8}}), 32, 0, 1, 32, 0, {{kFallback, u"ウィンドウモードに変更します(2)。"}}},
      {"no depth for 24", ModesOf800x600({PixelFormat{8}}), 24, 0, 1, 24, 0, {{kFallback, u"ウィンドウモードに変更します(3)。"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Releasing and clearing the boxes first makes each case start with no display and no earlier
    // boxes.
    display_.Release();
    Headless::ResetMessageBoxes();
    SetDisplayModes(c.modes);
    ASSERT_EQ(CreateDisplay(1, c.bits, c.rate), 0);
    EXPECT_EQ(display_.IsWindowed(), c.windowed);
    EXPECT_EQ(display_.GetRefreshRate(), c.chosen_rate);
    if (!c.windowed) {
      EXPECT_EQ(display_.GetBitsPerPixel(), c.chosen_bits);
      EXPECT_EQ(g_PrimaryBitCount, static_cast<uint32_t>(c.chosen_bits));
      EXPECT_NE(display_.GetBackSurface(), nullptr);
      EXPECT_EQ(static_cast<uint32_t>(win::GetWindowLongW(window_, win::GWL_STYLE)), win::WS_POPUP | win::WS_VISIBLE);
    }
    EXPECT_EQ(Boxes(), c.boxes);
    display_.Release();
    // Full screen made the window a popup; putting the fixture's style back gives every case the
    // same start.
    win::SetWindowLongW(window_, win::GWL_STYLE, static_cast<int32_t>(kWindowStyle));
  }
}

// A table without 800 x 600 matters only in full screen: windowed creation shows no box.
TEST_F(DisplayTest, FallbackMessagesAreShownOnlyInFullScreen) {
  SetDisplayModes({{640, 480, 0, Rgb32Format()}});
  ASSERT_EQ(CreateDisplay(0), 0);
  EXPECT_TRUE(Boxes().empty());
}

// Both 16-bit layouts give 16 bits; only 555 sets g_PrimaryIsRgb555, and the next set-up with 565
// clears it.
TEST_F(DisplayTest, Rgb555PrimaryIsFlagged) {
  SetDisplayModes(ModesOf800x600({Rgb555Format()}));
  ASSERT_EQ(CreateDisplay(1, 16), 0);
  EXPECT_EQ(g_PrimaryBitCount, 16u);
  EXPECT_EQ(g_PrimaryIsRgb555, 1);
  display_.Release();
  SetDisplayModes(ModesOf800x600({Rgb565Format()}));
  ASSERT_EQ(CreateDisplay(1, 16), 0);
  EXPECT_EQ(g_PrimaryIsRgb555, 0);
}

// Refusals add up: with 24 refused the choice is 32, and with 32 refused as well the 565 mode is
// taken.
TEST_F(DisplayTest, RefusedModeTriesTheOtherDepths) {
  SetDisplayModes(ModesOf800x600({Rgb24Format(), Rgb32Format(), Rgb565Format()}));
  Platform::RefuseDisplayDepth(24);
  ASSERT_EQ(CreateDisplay(1, 24), 0);
  EXPECT_EQ(display_.GetBitsPerPixel(), 32);
  display_.Release();
  Platform::RefuseDisplayDepth(32);
  ASSERT_EQ(CreateDisplay(1, 24), 0);
  EXPECT_EQ(display_.GetBitsPerPixel(), 16);
}

TEST_F(DisplayTest, SetUpFailuresAreShownReleaseEverythingAndRestoreTheWindow) {
  struct Case {
    Platform::FailurePoint step;
    int32_t full_screen;
    const char16_t* text;
  };
  // Each step fails once with DDERR_GENERIC; windowed set-up reaches the offscreen-surface and
  // clipper steps, while full screen reaches the attached-surface step.
  const Case cases[] = {
      {Platform::FailurePoint::DisplayCreateDevice, 0, u"DirectX 7 がインストールされていません。"},
      {Platform::FailurePoint::DisplaySetCooperativeLevel, 0, u"SetCooperativeLevel FAILED"},
      {Platform::FailurePoint::DisplayCreatePrimarySurface, 0, u"CreateSurface FAILED"},
      {Platform::FailurePoint::DisplayCreateOffscreenSurface, 0, u"CreateSurface2 FAILED"},
      {Platform::FailurePoint::DisplayCreateClipper, 0, u"CreateClipper FAILED"},
      {Platform::FailurePoint::DisplaySetCooperativeLevel, 1, u"SetCooperativeLevel FAILED"},
      {Platform::FailurePoint::DisplayCreatePrimarySurface, 1, u"CreateSurface FAILED"},
      {Platform::FailurePoint::DisplayGetAttachedSurface, 1, u"GetAttachedSurface FAILED"},
  };
  SetDisplayModes(ModesOf800x600({Rgb24Format()}));
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.step) << " full screen " << c.full_screen);
    Headless::ResetMessageBoxes();
    Platform::FailNext(c.step, DDERR_GENERIC);
    // Any failure returns nonzero and shows one box under the failure caption; nothing of the
    // device is left in the display or the platform, and the window is as it was.
    EXPECT_NE(CreateDisplay(c.full_screen), 0);
    EXPECT_EQ(Boxes(), (BoxList{{kFailure, c.text}}));
    EXPECT_EQ(display_.GetDevice(), nullptr);
    EXPECT_EQ(display_.GetPrimarySurface(), nullptr);
    EXPECT_EQ(Platform::CurrentDisplayDevice(), nullptr);
    // Also after a failed full-screen start, which never saw the window's rectangle otherwise.
    ExpectWindowAsBefore();
  }
}

// With every depth refused, full screen fails outright with a box instead of falling back to the
// window as a missing mode does.
TEST_F(DisplayTest, NoDepthCanBeSetShowsTheFullScreenFailure) {
  SetDisplayModes(ModesOf800x600({Rgb24Format()}));
  for (uint32_t bits : {16u, 24u, 32u}) Platform::RefuseDisplayDepth(bits);
  EXPECT_NE(CreateDisplay(1), 0);
  EXPECT_EQ(Boxes(), (BoxList{{kFailure, u"フルスクリーンに設定できませんでした。"}}));
  ExpectWindowAsBefore();
}

// Message boxes that return 0 do not change the result: the failure still comes back nonzero.
TEST_F(DisplayTest, FailureIsNonZeroEvenWhenTheBoxCannotBeShown) {
  const TestSupport::TestBackend unshown(
      {.message_boxes = [](win::HWND, const std::u16string&, const std::u16string&, uint32_t) { return 0; }});
  Platform::FailNext(Platform::FailurePoint::DisplayCreateDevice, DDERR_GENERIC);
  EXPECT_NE(CreateDisplay(0), 0);
}

// A hook returning 0 stops Create with 1 before any primary is made; the second hook shows that
// the device already exists when the hook runs.
TEST_F(DisplayTest, SetupHookReturningZeroStopsCreate) {
  display_.SetSetupHook([](DxDisplay*) { return 0; });
  EXPECT_EQ(CreateDisplay(0), 1);
  EXPECT_EQ(display_.GetPrimarySurface(), nullptr);
  display_.SetSetupHook([](DxDisplay* display) { return display->GetDevice() ? 1 : 0; });
  EXPECT_EQ(CreateDisplay(0), 0);
}

// 1100 modes of widths 1000 to 2099 fill the table before the 800 x 600 mode, so only the first
// kMaxDisplayModes are kept, ending at width 1000 + kMaxDisplayModes - 1, and full screen falls
// back to the window.
TEST_F(DisplayTest, ModeTableKeepsTheFirst1024) {
  std::vector<DisplayMode> modes;
  for (uint32_t i = 0; i < 1100; ++i) modes.push_back({1000 + i, 600, 0, Rgb32Format()});
  modes.push_back({800, 600, 0, Rgb24Format()});  // beyond the table
  SetDisplayModes(modes);
  ASSERT_EQ(CreateDisplay(1), 0);
  EXPECT_EQ(GetDisplayModeCount(), kMaxDisplayModes);
  EXPECT_EQ(GetDisplayModes()[kMaxDisplayModes - 1].width, 1000u + kMaxDisplayModes - 1);
  EXPECT_EQ(display_.IsWindowed(), 1);
}

// Forty devices are offered; the list handed to the chooser is cut to kMaxDisplayDevices entries
// and each description to 127 characters.
TEST_F(DisplayTest, ChooserPicksTheDeviceAndOutOfRangeMeansTheFirst) {
  std::vector<DisplayDeviceInfo> devices;
  devices.push_back({u"Primary", u"display", false, {}, nullptr});
  for (uint32_t i = 1; i < 40; ++i) {
    DisplayDeviceInfo info{std::u16string(200, u'x'), u"second", true, {}, nullptr};
    // Data1 tells the devices apart, so the device at index i is recognised by its GUID.
    info.guid.Data1 = i;
    devices.push_back(info);
  }
  SetDisplayDevices(devices);
  // Static so the captureless lambda can read it; each call returns whatever the test set last.
  static int32_t answer;
  const DisplayDeviceChooser chooser = [](const DisplayDeviceList& list) {
    EXPECT_EQ(list.count, kMaxDisplayDevices);
    return answer;
  };
  answer = 3;
  const win::GUID* chosen = ChooseDisplayDevice(chooser);
  ASSERT_NE(chosen, nullptr);
  EXPECT_EQ(chosen->Data1, 3u);
  EXPECT_EQ(std::u16string(GetDisplayDeviceList().entries[3].description).size(), 127u);
  // An index below 0 or past the end of the list gives nullptr, the same result as choosing the
  // first device.
  for (int32_t out_of_range : {-1, 32, 40, -7}) {
    answer = out_of_range;
    EXPECT_EQ(ChooseDisplayDevice(chooser), nullptr) << out_of_range;  // the first, the default device
  }
  // Create takes the chooser as well and succeeds with device 5.
  answer = 5;
  ASSERT_EQ(display_.Create(window_, 800, 600, 24, 0, chooser, 0), 0);
}

// Going full screen drops the clipper and takes exclusive full-screen cooperation; going back
// makes a clipper again and restores the window's rectangle and style.
TEST_F(DisplayTest, SwitchingBetweenWindowAndFullScreen) {
  SetDisplayModes(ModesOf800x600({Rgb24Format()}));
  ASSERT_EQ(CreateDisplay(0), 0);
  ASSERT_EQ(display_.SetFullScreen(1), 0);
  EXPECT_EQ(display_.IsWindowed(), 0);
  EXPECT_EQ(display_.GetClipper(), nullptr);
  EXPECT_EQ(display_.GetDevice()->CooperativeLevel(), DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  ASSERT_EQ(display_.SetFullScreen(0), 0);
  EXPECT_EQ(display_.IsWindowed(), 1);
  EXPECT_NE(display_.GetClipper(), nullptr);
  ExpectWindowAsBefore();
}

// The primary surface fails once during the switch: SetFullScreen still returns 0 with a box, and
// the display stays windowed with its device and a primary.
TEST_F(DisplayTest, FailedSwitchToFullScreenFallsBackToTheWindowWithTheDeviceKept) {
  SetDisplayModes(ModesOf800x600({Rgb24Format()}));
  ASSERT_EQ(CreateDisplay(0), 0);
  Platform::FailNext(Platform::FailurePoint::DisplayCreatePrimarySurface, DDERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(display_.SetFullScreen(1), 0);
  EXPECT_EQ(display_.IsWindowed(), 1);
  EXPECT_NE(display_.GetDevice(), nullptr);
  EXPECT_NE(display_.GetPrimarySurface(), nullptr);
  EXPECT_EQ(Boxes(), (BoxList{{kFailure, u"CreateSurface FAILED"}}));
  ExpectWindowAsBefore();
}

// With nothing missing the version is 0x800; with one component missing, the version listed beside
// it in the table is reported.
TEST(DirectXVersionTest, EachMissingComponentGivesItsVersion) {
  struct Case {
    RuntimeComponent missing;
    uint32_t version;
  };
  const Case cases[] = {
      {RuntimeComponent::DisplayLibrary, 0},        {RuntimeComponent::DisplayCreateEntry, 0},
      {RuntimeComponent::DisplayObject, 0},         {RuntimeComponent::DisplayInterface2, 0x100},
      {RuntimeComponent::InputLibrary, 0x200},      {RuntimeComponent::InputCreateEntry, 0x200},
      {RuntimeComponent::NormalCooperativeLevel, 0}, {RuntimeComponent::PrimarySurface, 0},
      {RuntimeComponent::SurfaceInterface3, 0x300}, {RuntimeComponent::SurfaceInterface4, 0x500},
      {RuntimeComponent::MusicObject, 0x600},       {RuntimeComponent::DisplayInterface7, 0x601},
      {RuntimeComponent::Direct3D8Library, 0x700},
  };
  // ResetDisplay before each case clears the component missed in the case before, and the final
  // call keeps it from later tests.
  Platform::ResetDisplay();
  EXPECT_EQ(GetDirectXVersion(), 0x800u);
  for (const Case& c : cases) {
    Platform::ResetDisplay();
    Platform::MissRuntimeComponent(c.missing);
    EXPECT_EQ(GetDirectXVersion(), c.version) << static_cast<int>(c.missing);
  }
  Platform::ResetDisplay();
}

}  // namespace
