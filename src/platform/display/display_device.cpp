/*
 * Emulates a display device in memory over one process-wide configuration: devices, modes, the
 * desktop format, refused depths and missing runtime components. The setters change that
 * configuration and ResetDisplay restores the defaults. A device must get a cooperative level
 * before it can set modes or make surfaces, and many of its calls can be made to fail through
 * TakeInjectedFailure. Each surface keeps the generation it was made or restored in and compares
 * it with the device's counter through a pointer. After LoseSurfaces, which runs on mode changes
 * and destruction, the surface reports DDERR_SURFACELOST until Restore.
 */
#include "platform/display/display_device.h"

#include <algorithm>
#include <set>

#include "platform/system/injected_failure.h"
#include "platform/window/window_backend.h"

namespace Platform {
namespace {

struct DisplayConfig {
  std::vector<DisplayDeviceInfo> devices;
  std::vector<DisplayMode> modes;
  PixelFormat desktop;
  // Bit counts that SetDisplayMode refuses with DDERR_UNSUPPORTEDMODE even when a listed mode
  // matches.
  std::set<uint32_t> refused_depths;
  // Components that HasRuntimeComponent reports as absent; an empty set means all are present.
  std::set<RuntimeComponent> missing;
  // The most recently created device. Its destructor clears it only if it is still that device.
  DisplayDevice* current = nullptr;
};

// Twelve modes: three sizes, each in 565 and 32-bit formats, each at rate 0 and at 60.
std::vector<DisplayMode> DefaultModes() {
  std::vector<DisplayMode> modes;
  const uint32_t sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
  for (const auto& size : sizes) {
    for (const PixelFormat& format : {Rgb565Format(), Rgb32Format()}) {
      for (uint32_t rate : {0u, 60u}) modes.push_back({size[0], size[1], rate, format});
    }
  }
  return modes;
}

DisplayConfig DefaultConfig() {
  DisplayConfig config;
  config.devices.push_back({u"Primary Display Driver", u"display", false, {}, nullptr});
  config.modes = DefaultModes();
  config.desktop = Rgb32Format();
  return config;
}

DisplayConfig& Config() {
  static DisplayConfig config = DefaultConfig();
  return config;
}

// A requested rate of 0 matches any rate, and the first match in list order wins. For example,
// 800x600x16 at rate 0 finds the rate-0 entry ahead of the 60 Hz one in the default list.
const DisplayMode* FindMode(uint32_t width, uint32_t height, uint32_t bit_count, uint32_t refresh_rate) {
  for (const DisplayMode& mode : Config().modes) {
    if (mode.width == width && mode.height == height && mode.format.bit_count == bit_count &&
        (refresh_rate == 0 || mode.refresh_rate == refresh_rate)) {
      return &mode;
    }
  }
  return nullptr;
}

}  // namespace

PixelFormat Rgb555Format() { return {16, 0x7C00, 0x03E0, 0x001F}; }
PixelFormat Rgb565Format() { return {16, 0xF800, 0x07E0, 0x001F}; }
PixelFormat Rgb24Format() { return {24, 0xFF0000, 0x00FF00, 0x0000FF}; }
PixelFormat Rgb32Format() { return {32, 0xFF0000, 0x00FF00, 0x0000FF}; }

win::HRESULT DisplayClipper::SetWindow(win::HWND window) {
  // A null window is accepted and clears the clipper's window; a non-null one must be a live
  // window.
  if (window && !win::IsWindow(window)) return win::E_INVALIDARG;
  window_ = window;
  return win::S_OK;
}

win::HRESULT DisplaySurface::GetSurfaceDesc(SurfaceDesc* desc) const {
  if (!desc) return win::E_INVALIDARG;
  *desc = desc_;
  return win::S_OK;
}

win::HRESULT DisplaySurface::IsLost() const {
  // The surface is lost whenever the device's generation differs from the one it was made or
  // restored in.
  if (generation_ != *device_generation_) return DDERR_SURFACELOST;
  return win::S_OK;
}

win::HRESULT DisplaySurface::Restore() {
  // Only the generation is caught up, for this surface and its attached back buffer.
  if (win::HRESULT hr = TakeInjectedFailure(FailurePoint::DisplayRestore); win::FAILED(hr)) return hr;
  generation_ = *device_generation_;
  if (attached_) attached_->generation_ = generation_;
  return win::S_OK;
}

win::HRESULT DisplaySurface::GetAttachedSurface(uint32_t caps, std::shared_ptr<DisplaySurface>* surface) {
  if (!surface) return win::E_INVALIDARG;
  surface->reset();
  if (win::HRESULT hr = TakeInjectedFailure(FailurePoint::DisplayGetAttachedSurface); win::FAILED(hr)) return hr;
  // Only a surface with an attached back buffer answers, and only when caps includes
  // DDSCAPS_BACKBUFFER. *surface was reset first, so it is null on every failure.
  if (!attached_ || !(caps & DDSCAPS_BACKBUFFER)) return DDERR_GENERIC;
  *surface = attached_;
  return win::S_OK;
}

win::HRESULT DisplaySurface::SetClipper(DisplayClipper* clipper) {
  clipper_ = clipper;
  return win::S_OK;
}

win::HRESULT DisplaySurface::ColorFill(uint32_t colour) {
  if (win::HRESULT hr = IsLost(); win::FAILED(hr)) return hr;
  fill_colour_ = colour;
  return win::S_OK;
}

win::HRESULT DisplayDevice::Create(const win::GUID* guid, std::unique_ptr<DisplayDevice>* device) {
  if (!device) return win::E_INVALIDARG;
  device->reset();
  if (win::HRESULT hr = TakeInjectedFailure(FailurePoint::DisplayCreateDevice); win::FAILED(hr)) return hr;
  if (guid) {
    bool known = false;
    // A GUID must equal the guid of a device whose has_guid is set. A null GUID creates the device
    // without checking the list.
    for (const DisplayDeviceInfo& info : Config().devices) known = known || (info.has_guid && info.guid == *guid);
    if (!known) return DDERR_NODIRECTDRAWHW;
  }
  *device = std::make_unique<DisplayDevice>();
  Config().current = device->get();
  return win::S_OK;
}

DisplayDevice::~DisplayDevice() {
  LoseSurfaces();  // surfaces still held elsewhere are lost for good
  // Full screen is left only if the last cooperative level included DDSCL_FULLSCREEN.
  if (cooperative_level_ & DDSCL_FULLSCREEN) {
    if (WindowBackend* backend = GetWindowBackend()) backend->SetFullScreen(window_, false);
  }
  if (Config().current == this) Config().current = nullptr;
}

win::HRESULT DisplayDevice::GetCaps(DisplayCaps* driver, DisplayCaps* emulation) {
  if (win::HRESULT hr = TakeInjectedFailure(FailurePoint::DisplayGetCaps); win::FAILED(hr)) return hr;
  // Driver caps are fixed, with two fields of 64 << 20 (64 MiB); emulation caps are all default.
  if (driver) *driver = DisplayCaps{0, 64u << 20, 64u << 20};
  if (emulation) *emulation = DisplayCaps{};
  return win::S_OK;
}

win::HRESULT DisplayDevice::EnumDisplayModes(uint32_t flags, const std::function<bool(const DisplayMode&)>& callback) {
  if (win::HRESULT hr = TakeInjectedFailure(FailurePoint::DisplayEnumModes); win::FAILED(hr)) return hr;
  for (const DisplayMode& mode : Config().modes) {
    // Without DDEDM_REFRESHRATES a size and depth is reported once, at the default rate.
    if (!(flags & DDEDM_REFRESHRATES) && mode.refresh_rate != 0) continue;
    if (!callback(mode)) break;
  }
  return win::S_OK;
}

win::HRESULT DisplayDevice::SetCooperativeLevel(win::HWND window, uint32_t flags) {
  if (win::HRESULT hr = TakeInjectedFailure(FailurePoint::DisplaySetCooperativeLevel); win::FAILED(hr)) return hr;
  // Exclusive needs both DDSCL_EXCLUSIVE and DDSCL_FULLSCREEN. Otherwise DDSCL_NORMAL is required,
  // so DDSCL_EXCLUSIVE alone gives E_INVALIDARG.
  const bool exclusive = (flags & (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN)) == (DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN);
  if (!exclusive && !(flags & DDSCL_NORMAL)) return win::E_INVALIDARG;
  if (exclusive && !win::IsWindow(window)) return win::E_INVALIDARG;
  // Read before cooperative_level_ is overwritten, so the backend is told only when the level
  // switches between windowed and full screen.
  const bool was_full_screen = (cooperative_level_ & DDSCL_FULLSCREEN) != 0;
  window_ = window;
  cooperative_level_ = flags;
  // Dropping to a normal level restores a set mode, which loses the surfaces.
  if (!exclusive && mode_set_) RestoreDisplayMode();
  if (exclusive != was_full_screen) {
    if (WindowBackend* backend = GetWindowBackend()) backend->SetFullScreen(window, exclusive);
  }
  return win::S_OK;
}

win::HRESULT DisplayDevice::SetDisplayMode(uint32_t width, uint32_t height, uint32_t bit_count, uint32_t refresh_rate) {
  if (win::HRESULT hr = TakeInjectedFailure(FailurePoint::DisplaySetDisplayMode); win::FAILED(hr)) return hr;
  if (!(cooperative_level_ & DDSCL_EXCLUSIVE)) return DDERR_NOEXCLUSIVEMODE;
  // Refused depths are checked before the mode list, so a refusal wins over a listed mode.
  if (Config().refused_depths.count(bit_count)) return DDERR_UNSUPPORTEDMODE;
  const DisplayMode* mode = FindMode(width, height, bit_count, refresh_rate);
  if (!mode) return DDERR_INVALIDMODE;
  mode_ = *mode;
  // The kept mode takes the requested rate, 0 included, instead of the listed mode's rate.
  mode_.refresh_rate = refresh_rate;
  mode_set_ = true;
  LoseSurfaces();
  return win::S_OK;
}

win::HRESULT DisplayDevice::RestoreDisplayMode() {
  if (mode_set_) {
    mode_set_ = false;
    LoseSurfaces();
  }
  return win::S_OK;
}

win::HRESULT DisplayDevice::CreateSurface(const SurfaceDesc& desc, std::shared_ptr<DisplaySurface>* surface) {
  if (!surface) return win::E_INVALIDARG;
  surface->reset();
  const bool primary = (desc.flags & DDSD_CAPS) && (desc.caps & DDSCAPS_PRIMARYSURFACE);
  const auto step = primary ? FailurePoint::DisplayCreatePrimarySurface : FailurePoint::DisplayCreateOffscreenSurface;
  if (win::HRESULT hr = TakeInjectedFailure(step); win::FAILED(hr)) return hr;
  // Any cooperative level must have been set first.
  if (cooperative_level_ == 0) return DDERR_GENERIC;
  SurfaceDesc made = desc;
  made.format = CurrentFormat();
  if (primary) {
    const bool flipping = desc.caps & DDSCAPS_FLIP;
    if (flipping && !(cooperative_level_ & DDSCL_EXCLUSIVE)) return DDERR_NOEXCLUSIVEMODE;
    if (flipping && (!(desc.flags & DDSD_BACKBUFFERCOUNT) || desc.back_buffer_count == 0)) return win::E_INVALIDARG;
    // A primary takes the set mode's size, or 0x0 while no mode is set.
    made.width = mode_set_ ? mode_.width : 0;
    made.height = mode_set_ ? mode_.height : 0;
    auto made_surface = std::make_shared<DisplaySurface>(generation_, made);
    if (flipping) {
      SurfaceDesc back = made;
      back.caps = DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
      back.back_buffer_count = 0;
      made_surface->attached_ = std::make_shared<DisplaySurface>(generation_, back);
    }
    *surface = std::move(made_surface);
    return win::S_OK;
  }
  // Off-screen surfaces need both sizes flagged and non-zero. Every surface takes CurrentFormat
  // whatever desc.format said.
  if (!(desc.flags & DDSD_WIDTH) || !(desc.flags & DDSD_HEIGHT) || desc.width == 0 || desc.height == 0) {
    return win::E_INVALIDARG;
  }
  auto made_surface = std::make_shared<DisplaySurface>(generation_, made);
  *surface = std::move(made_surface);
  return win::S_OK;
}

win::HRESULT DisplayDevice::CreateClipper(std::unique_ptr<DisplayClipper>* clipper) {
  if (!clipper) return win::E_INVALIDARG;
  clipper->reset();
  if (win::HRESULT hr = TakeInjectedFailure(FailurePoint::DisplayCreateClipper); win::FAILED(hr)) return hr;
  *clipper = std::make_unique<DisplayClipper>();
  return win::S_OK;
}

PixelFormat DisplayDevice::CurrentFormat() const { return mode_set_ ? mode_.format : Config().desktop; }

win::HRESULT EnumerateDisplayDevices(uint32_t flags, const std::function<bool(const DisplayDeviceInfo&)>& callback) {
  (void)flags;
  for (const DisplayDeviceInfo& info : Config().devices) {
    if (!callback(info)) break;
  }
  return win::S_OK;
}

bool HasRuntimeComponent(RuntimeComponent component) { return Config().missing.count(component) == 0; }

void SetDisplayDevices(std::vector<DisplayDeviceInfo> devices) { Config().devices = std::move(devices); }
void SetDisplayModes(std::vector<DisplayMode> modes) { Config().modes = std::move(modes); }
void SetDesktopFormat(const PixelFormat& format) { Config().desktop = format; }

void RefuseDisplayDepth(uint32_t bit_count) { Config().refused_depths.insert(bit_count); }
void MissRuntimeComponent(RuntimeComponent component) { Config().missing.insert(component); }
DisplayDevice* CurrentDisplayDevice() { return Config().current; }

void ResetDisplay() {
  // current is kept because a live device clears it in its destructor and must still find itself
  // there.
  DisplayDevice* current = Config().current;
  Config() = DefaultConfig();
  Config().current = current;
}

std::vector<StateEntry> DisplaySettingsState() {
  // Tells whether the configuration equals a fresh default. Devices are compared without their
  // GUID values, modes and the desktop must match, both sets must be empty, and current is
  // ignored.
  const auto defaults = [] {
    const DisplayConfig& config = Config();
    const DisplayConfig fresh = DefaultConfig();
    const auto same_device = [](const DisplayDeviceInfo& a, const DisplayDeviceInfo& b) {
      return a.description == b.description && a.driver_name == b.driver_name && a.has_guid == b.has_guid &&
             a.monitor == b.monitor;
    };
    return std::equal(config.devices.begin(), config.devices.end(), fresh.devices.begin(), fresh.devices.end(),
                      same_device) &&
           config.modes == fresh.modes && config.desktop == fresh.desktop && config.refused_depths.empty() &&
           config.missing.empty();
  };
  // One entry naming the static, with ResetDisplay to restore it and defaults to check it.
  return {{"display_device.cpp:Platform::Config()::config", &ResetDisplay, defaults}};
}

}  // namespace Platform
