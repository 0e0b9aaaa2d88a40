/*
 * Starts a display device for a window, either full screen or windowed. Full screen uses a flip
 * chain of a primary and one back buffer; windowed uses a primary, an off-screen back buffer of
 * the wanted size and a clipper on the window. Create enumerates devices and modes into fixed
 * tables and settles on a size, depth and refresh rate by falling back through a chain of depths.
 * On failure it releases everything, puts the window back and shows a message. SetFullScreen later
 * switches between the two setups, and GetDirectXVersion probes for runtime parts.
 */
#include "dxdraw/window/display.h"

#include <array>
#include <span>

#include "lib/wide.h"
#include "platform/dialog/message_box.h"
#include "platform/system/debug_output.h"
#include "platform/window/window.h"

// Set by ReadPixelFormat from the primary surface.
uint32_t g_PrimaryBitCount = 0;
int32_t g_PrimaryIsRgb555 = 0;

namespace {

constexpr const char16_t* kFailureCaption = u"DirectDraw Initialize";
constexpr const char16_t* kFallbackCaption = u"DirectDraw 初期化";
// Red in bits 10 to 14, the 5-5-5 layout; 5-6-5 puts red at 0xF800.
constexpr uint32_t kRgb555RedMask = 0x7C00;

std::array<DisplayDeviceEntry, kMaxDisplayDevices> g_devices{};
int32_t g_device_count = 0;
std::array<Platform::DisplayMode, kMaxDisplayModes> g_modes{};
int32_t g_mode_count = 0;
const win::GUID* g_chosen_device = nullptr;

// The depths tried in turn when the wanted one has no mode of the wanted size, the number shown
// when the last one fails too, and the depths SetDisplayMode falls back to.
struct DepthChain {
  int32_t wanted;
  int32_t match_order[3];
  const char16_t* give_up_text;
  int32_t mode_fallbacks[2];
};

// Example for 16 bits: MatchDisplayMode tries 16, then 32, then 24, and SetDisplayMode falls back
// to 24 and then 32. Other depths have no chain and no fallback.
constexpr DepthChain kDepthChains[] = {
    {16, {16, 32, 24}, u"ウィンドウモードに変更します(1)。", {24, 32}},
    {32, {32, 24, 16}, u"ウィンドウモードに変更します(2)。", {24, 16}},
    {24, {24, 32, 16}, u"ウィンドウモードに変更します(3)。", {32, 16}},
};

const DepthChain* FindDepthChain(int32_t bits_per_pixel) {
  for (const DepthChain& chain : kDepthChains) {
    if (chain.wanted == bits_per_pixel) return &chain;
  }
  return nullptr;
}

// Shows a failure; the answer, never 0, so that a box that could not be shown is no success.
int32_t ShowFailure(win::HWND window, const char16_t* text) {
  const int answer = Platform::MessageBox(window, text, kFailureCaption, Platform::MB_OK);
  return answer != 0 ? answer : 1;
}

}  // namespace

const win::GUID* ChooseDisplayDevice(DisplayDeviceChooser chooser) {
  g_device_count = 0;
  Platform::EnumerateDisplayDevices(
      Platform::DDENUM_ATTACHEDSECONDARYDEVICES | Platform::DDENUM_DETACHEDSECONDARYDEVICES |
          Platform::DDENUM_NONDISPLAYDEVICES,
      [](const Platform::DisplayDeviceInfo& info) {
        DisplayDeviceEntry& entry = g_devices[static_cast<size_t>(g_device_count)];
        CopyToField(entry.description, info.description);
        CopyToField(entry.driver_name, info.driver_name);
        entry.guid = info.guid;
        // guid_ptr points into the static table, so it stays valid after enumeration; a device
        // without a GUID gets null.
        entry.guid_ptr = info.has_guid ? &entry.guid : nullptr;
        entry.monitor = info.monitor;
        ++g_device_count;
        // Returning false once the table is full asks the enumeration to stop before the table
        // would overflow.
        return g_device_count < kMaxDisplayDevices;
      });
  int32_t index = chooser ? chooser(GetDisplayDeviceList()) : -1;
  if (index < 0 || index >= g_device_count) index = 0;  // -1, or an index the table does not have
  // With no device enumerated the choice is null whatever the index.
  g_chosen_device = g_device_count > 0 ? g_devices[static_cast<size_t>(index)].guid_ptr : nullptr;
  return g_chosen_device;
}

std::vector<StateEntry> DisplayState() {
  return {StateVariable("g_PrimaryBitCount", g_PrimaryBitCount, 0),
          StateVariable("g_PrimaryIsRgb555", g_PrimaryIsRgb555, 0),
          StateVariable("display.cpp:g_device_count", g_device_count, 0),
          StateVariable("display.cpp:g_mode_count", g_mode_count, 0),
          StateVariable("display.cpp:g_chosen_device", g_chosen_device, nullptr)};
}

DisplayDeviceList GetDisplayDeviceList() { return {g_device_count, g_devices.data()}; }

int32_t GetDisplayModeCount() { return g_mode_count; }

const Platform::DisplayMode* GetDisplayModes() { return g_modes.data(); }

int32_t MatchDisplayMode(int32_t width, int32_t height, int32_t bits_per_pixel, int32_t refresh_rate) {
  bool depth_found = false;
  bool size_found = false;
  for (const Platform::DisplayMode& mode : std::span(g_modes.data(), static_cast<size_t>(g_mode_count))) {
    // Example with modes 640×480×16 at 60 Hz and 640×480×32 at 75 Hz: asking for 640×480×32 at 60
    // gives MODE_MATCH_NO_REFRESH, 640×480×24 gives MODE_MATCH_SIZE_ONLY and 800×600 gives
    // MODE_MATCH_NONE; a refresh rate of 0 accepts any.
    if (static_cast<int32_t>(mode.width) != width || static_cast<int32_t>(mode.height) != height) continue;
    size_found = true;
    if (static_cast<int32_t>(mode.format.bit_count) != bits_per_pixel) continue;
    if (refresh_rate == 0 || static_cast<int32_t>(mode.refresh_rate) == refresh_rate) return MODE_MATCH_EXACT;
    depth_found = true;
  }
  if (depth_found) return MODE_MATCH_NO_REFRESH;
  return size_found ? MODE_MATCH_SIZE_ONLY : MODE_MATCH_NONE;
}

int32_t DxDisplay::Create(win::HWND window, int32_t width, int32_t height, int32_t bits_per_pixel,
                          int32_t full_screen, DisplayDeviceChooser chooser, int32_t refresh_rate) {
  window_ = window;
  saved_style_ = static_cast<uint32_t>(win::GetWindowLongW(window, win::GWL_STYLE));
  saved_ex_style_ = static_cast<uint32_t>(win::GetWindowLongW(window, win::GWL_EXSTYLE));
  // Saved here too, so that a failed full-screen start puts the window back where it was.
  win::GetWindowRect(window, &saved_window_rect_);
  // Without a chooser no devices are enumerated and g_chosen_device is null.
  g_chosen_device = chooser ? ChooseDisplayDevice(chooser) : nullptr;

  if (win::FAILED(Platform::DisplayDevice::Create(g_chosen_device, &device_))) {
    Release();
    return ShowFailure(window, u"DirectX 7 がインストールされていません。");
  }
  if (win::FAILED(device_->GetCaps(&driver_caps_, &emulation_caps_))) {
    Release();
    return ShowFailure(window, u"GetCaps FAILED");
  }
  // A hook that answers 0 ends Create with 1 before any mode or surface is set up.
  if (setup_hook_ && setup_hook_(this) == 0) return 1;

  g_mode_count = 0;
  device_->EnumDisplayModes(Platform::DDEDM_REFRESHRATES, [](const Platform::DisplayMode& mode) {
    if (g_mode_count >= kMaxDisplayModes) return false;
    g_modes[static_cast<size_t>(g_mode_count++)] = mode;
    return g_mode_count < kMaxDisplayModes;
  });

  auto tell = [&](const char16_t* text) {
    // Notices about fallbacks are shown only when full screen was asked for.
    if (full_screen) Platform::MessageBox(window, text, kFallbackCaption, Platform::MB_OK);
  };
  const DepthChain* chain = FindDepthChain(bits_per_pixel);
  int32_t depth = bits_per_pixel;
  // Index 0 of match_order is the wanted depth itself, so the chain continues from 1.
  size_t next_depth = 1;
  for (;;) {
    // Example for 24 bits at 85 Hz with only 640×480×32 at 60 Hz: 24 gives size only, so 32 is
    // tried. That gives no refresh, so the rate becomes 0 and 32 then matches exactly. The loop
    // always ends because a rate of 0 never gives MODE_MATCH_NO_REFRESH and the chain index only
    // grows.
    const int32_t match = MatchDisplayMode(width, height, depth, refresh_rate);
    if (match == MODE_MATCH_EXACT) break;
    if (match == MODE_MATCH_NO_REFRESH) {
      tell(u"リフレッシュレートをデフォルトに変更します。");
      refresh_rate = 0;
      continue;
    }
    if (match == MODE_MATCH_SIZE_ONLY && chain && next_depth < std::size(chain->match_order)) {
      depth = chain->match_order[next_depth++];
      continue;
    }
    tell(match == MODE_MATCH_SIZE_ONLY && chain ? chain->give_up_text : u"ウィンドウモードに変更します(4)。");
    full_screen = 0;
    // The wanted depth is kept, since a windowed start sets no display mode.
    depth = bits_per_pixel;
    break;
  }

  width_ = width;
  height_ = height;
  bits_per_pixel_ = depth;
  refresh_rate_ = refresh_rate;
  if (const int32_t result = CreateSurfaces(full_screen); result != 0) {
    Release();
    // The window goes back to the style and rectangle saved at the start, since the full-screen
    // path may have changed both.
    PlaceSavedWindow();
    return result;
  }
  return 0;
}

int32_t DxDisplay::CreateSurfaces(int32_t full_screen) {
  if (!device_) return ShowFailure(window_, u"DirectDraw FAILED");
  const int32_t result = full_screen ? CreateFullScreenSurfaces() : CreateWindowSurfaces();
  if (result != 0) return result;
  // Read only once the primary surface exists.
  ReadPixelFormat();
  return 0;
}

int32_t DxDisplay::CreateFullScreenSurfaces() {
  windowed_ = 0;
  // The window becomes a bare popup before exclusive mode is taken, and the client rects are read
  // from that popup.
  win::SetWindowLongW(window_, win::GWL_STYLE, static_cast<int32_t>(win::WS_POPUP | win::WS_VISIBLE));
  win::SetWindowLongW(window_, win::GWL_EXSTYLE, 0);
  ReadClientRects();
  if (win::FAILED(device_->SetCooperativeLevel(window_, Platform::DDSCL_EXCLUSIVE | Platform::DDSCL_FULLSCREEN))) {
    return FailSurfaces(u"SetCooperativeLevel FAILED");
  }
  if (const int32_t result = SetFullScreenDisplayMode(); result != 0) return result;

  Platform::SurfaceDesc desc;
  desc.flags = Platform::DDSD_CAPS | Platform::DDSD_BACKBUFFERCOUNT;
  desc.caps = Platform::DDSCAPS_PRIMARYSURFACE | Platform::DDSCAPS_FLIP | Platform::DDSCAPS_COMPLEX;
  // One back buffer attached to the primary forms the flip chain; back_ is that buffer.
  desc.back_buffer_count = 1;
  if (win::FAILED(device_->CreateSurface(desc, &primary_))) return FailSurfaces(u"CreateSurface FAILED");
  if (win::FAILED(primary_->GetAttachedSurface(Platform::DDSCAPS_BACKBUFFER, &back_))) {
    return FailSurfaces(u"GetAttachedSurface FAILED");
  }
  return 0;
}

int32_t DxDisplay::SetFullScreenDisplayMode() {
  const auto w = static_cast<uint32_t>(width_);
  const auto h = static_cast<uint32_t>(height_);
  const auto rate = static_cast<uint32_t>(refresh_rate_);
  if (win::SUCCEEDED(device_->SetDisplayMode(w, h, static_cast<uint32_t>(bits_per_pixel_), rate))) return 0;
  if (const DepthChain* chain = FindDepthChain(bits_per_pixel_)) {
    // Example: if 32 bits fails, 24 is tried, then 16; the depth that works replaces
    // bits_per_pixel_.
    for (int32_t depth : chain->mode_fallbacks) {
      if (win::SUCCEEDED(device_->SetDisplayMode(w, h, static_cast<uint32_t>(depth), rate))) {
        bits_per_pixel_ = depth;
        return 0;
      }
    }
  }
  // Exclusive mode is given up before the failure is reported.
  device_->SetCooperativeLevel(window_, Platform::DDSCL_NORMAL);
  return FailSurfaces(u"フルスクリーンに設定できませんでした。");
}

int32_t DxDisplay::CreateWindowSurfaces() {
  windowed_ = 1;
  // Saved again so that a later switch back from full screen restores the window's current place.
  win::GetWindowRect(window_, &saved_window_rect_);
  if (win::FAILED(device_->SetCooperativeLevel(window_, Platform::DDSCL_NORMAL))) {
    return FailSurfaces(u"SetCooperativeLevel FAILED");
  }
  ReadClientRects();
  Platform::SurfaceDesc desc;
  desc.flags = Platform::DDSD_CAPS;
  desc.caps = Platform::DDSCAPS_PRIMARYSURFACE;
  if (win::FAILED(device_->CreateSurface(desc, &primary_))) return FailSurfaces(u"CreateSurface FAILED");

  Platform::SurfaceDesc offscreen;
  offscreen.flags = Platform::DDSD_CAPS | Platform::DDSD_WIDTH | Platform::DDSD_HEIGHT;
  offscreen.caps = Platform::DDSCAPS_OFFSCREENPLAIN;
  // The off-screen back buffer has the wanted width and height, whatever the client area is.
  offscreen.width = static_cast<uint32_t>(width_);
  offscreen.height = static_cast<uint32_t>(height_);
  if (win::FAILED(device_->CreateSurface(offscreen, &back_))) return FailSurfaces(u"CreateSurface2 FAILED");

  // Evaluation stops at the first failing step; the clipper bound to the window keeps output to
  // the primary inside the window's visible area.
  if (win::FAILED(device_->CreateClipper(&clipper_)) || win::FAILED(clipper_->SetWindow(window_)) ||
      win::FAILED(primary_->SetClipper(clipper_.get()))) {
    return FailSurfaces(u"CreateClipper FAILED");
  }
  return 0;
}

void DxDisplay::ReadClientRects() {
  win::GetClientRect(window_, &client_rect_);
  win::POINT origin{0, 0};
  win::ClientToScreen(window_, &origin);
  // Example: a 640×480 client area whose corner is at screen (100, 120) gives {100, 120, 740,
  // 600}.
  client_screen_rect_ = {origin.x, origin.y, origin.x + client_rect_.right, origin.y + client_rect_.bottom};
}

void DxDisplay::ReadPixelFormat() {
  Platform::SurfaceDesc desc;
  primary_->GetSurfaceDesc(&desc);
  g_PrimaryBitCount = desc.format.bit_count;
  g_PrimaryIsRgb555 = desc.format.bit_count == 16 && desc.format.red_mask == kRgb555RedMask ? 1 : 0;
}

int32_t DxDisplay::SetFullScreen(int32_t on) {
  if (!device_) return 1;
  // Windowed and asked for full screen switches. Already full screen, or already windowed as
  // asked, returns 0. Full screen and asked for a window, or a failed switch, falls through to the
  // window restore below.
  if (on && windowed_) {
    // The window's place is saved first, so the way back can restore it.
    win::GetWindowRect(window_, &saved_window_rect_);
    device_->SetCooperativeLevel(window_, Platform::DDSCL_NORMAL);
    ReleaseSurfaces();
    win::SetWindowLongW(window_, win::GWL_STYLE, static_cast<int32_t>(win::WS_POPUP | win::WS_VISIBLE));
    win::SetWindowLongW(window_, win::GWL_EXSTYLE, 0);
    if (CreateSurfaces(1) == 0) return 0;
  } else if (on || windowed_) {
    return 0;  // already as asked
  }
  // Back to a window: after a failed switch to full screen, or when asked.
  device_->SetCooperativeLevel(window_, Platform::DDSCL_NORMAL);
  ReleaseSurfaces();
  // The window is placed before CreateSurfaces(0), which reads its rectangle and client area, and
  // again afterwards whether that succeeded or not.
  PlaceSavedWindow();
  const int32_t result = CreateSurfaces(0);
  PlaceSavedWindow();
  return result;
}

void DxDisplay::PlaceSavedWindow() {
  if (!win::IsWindow(window_)) return;
  win::SetWindowLongW(window_, win::GWL_STYLE, static_cast<int32_t>(saved_style_));
  win::SetWindowLongW(window_, win::GWL_EXSTYLE, static_cast<int32_t>(saved_ex_style_));
  const win::RECT& rect = saved_window_rect_;
  // HWND_NOTOPMOST takes the window out of the topmost band.
  win::SetWindowPos(window_, win::HWND_NOTOPMOST, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, win::SWP_SHOWWINDOW);
}

int32_t DxDisplay::FailSurfaces(const char16_t* text) {
  ReleaseSurfaces();
  return ShowFailure(window_, text);
}

void DxDisplay::ReleaseSurfaces() {
  // The back buffer goes before the primary it may be attached to.
  back_.reset();
  primary_.reset();
  clipper_.reset();
}

void DxDisplay::Release() {
  ReleaseSurfaces();
  // The device goes last, after every surface it created.
  device_.reset();
}

void DxDisplay::RestoreDisplayMode() {
  if (device_) device_->RestoreDisplayMode();
}

int32_t DxDisplay::FillBackBuffer(uint32_t colour) {
  // Unlike Create, 1 means success here, and 0 means failure or no back buffer.
  if (!back_) return 0;
  return win::SUCCEEDED(back_->ColorFill(colour)) ? 1 : 0;
}

uint32_t GetDirectXVersion() {
  using Platform::RuntimeComponent;
  struct Probe {
    RuntimeComponent component;
    uint32_t failure_version;
    const char16_t* debug_text;
  };
  static constexpr Probe kProbes[] = {
      {RuntimeComponent::DisplayLibrary, 0, nullptr},
      {RuntimeComponent::DisplayCreateEntry, 0, u"Couldn't LoadLibrary DDraw\r\n"},
      {RuntimeComponent::DisplayObject, 0, u"Couldn't create DDraw\r\n"},
      {RuntimeComponent::DisplayInterface2, 0x100, u"Couldn't QI DDraw2\r\n"},
      {RuntimeComponent::InputLibrary, 0x200, u"Couldn't LoadLibrary DInput\r\n"},
      {RuntimeComponent::InputCreateEntry, 0x200, u"Couldn't GetProcAddress DInputCreate\r\n"},
      {RuntimeComponent::NormalCooperativeLevel, 0, u"Couldn't Set coop level\r\n"},
      {RuntimeComponent::PrimarySurface, 0, u"Couldn't CreateSurface\r\n"},
      {RuntimeComponent::SurfaceInterface3, 0x300, nullptr},
      {RuntimeComponent::SurfaceInterface4, 0x500, nullptr},
      {RuntimeComponent::MusicObject, 0x600, u"Couldn't create CLSID_DirectMusic\r\n"},
      {RuntimeComponent::DisplayInterface7, 0x601, nullptr},
      {RuntimeComponent::Direct3D8Library, 0x700, nullptr},
  };
  // The first missing component decides: its debug text, if any, is written and its failure value
  // returned. Example: everything up to SurfaceInterface4 present but MusicObject missing gives
  // 0x600; all present gives 0x800.
  for (const Probe& probe : kProbes) {
    if (Platform::HasRuntimeComponent(probe.component)) continue;
    if (probe.debug_text) Platform::DebugOutput(probe.debug_text);
    return probe.failure_version;
  }
  return 0x800;
}
