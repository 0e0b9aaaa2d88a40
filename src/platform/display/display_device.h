// The display device: display modes, the cooperative level that takes a window to full screen,
// and the few surfaces the system keeps on the display (a primary surface, a back buffer or an
// off-screen surface, a clipper). Drawing never goes through these surfaces: the game draws into
// its own bitmaps and presents them (presenter.h); they matter only for set-up, for the lost and
// restored state and for the display's pixel format. Values keep the documented meanings.
// Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/system/state_entry.h"
#include "platform/system/win_types.h"
#include "platform/window/window.h"

namespace Platform {

constexpr win::HRESULT DDERR_GENERIC = win::E_FAIL;
constexpr win::HRESULT DDERR_SURFACELOST = static_cast<win::HRESULT>(0x887601C2u);
constexpr win::HRESULT DDERR_INVALIDMODE = static_cast<win::HRESULT>(0x88760078u);
constexpr win::HRESULT DDERR_UNSUPPORTEDMODE = static_cast<win::HRESULT>(0x8876024Eu);
constexpr win::HRESULT DDERR_NOEXCLUSIVEMODE = static_cast<win::HRESULT>(0x887600E1u);
constexpr win::HRESULT DDERR_NODIRECTDRAWHW = static_cast<win::HRESULT>(0x88760223u);
constexpr win::HRESULT DDERR_OUTOFVIDEOMEMORY = static_cast<win::HRESULT>(0x8876017Cu);

// Cooperative levels.
constexpr uint32_t DDSCL_FULLSCREEN = 0x1;
constexpr uint32_t DDSCL_NORMAL = 0x8;
constexpr uint32_t DDSCL_EXCLUSIVE = 0x10;

// Surface capabilities.
constexpr uint32_t DDSCAPS_BACKBUFFER = 0x4;
constexpr uint32_t DDSCAPS_COMPLEX = 0x8;
constexpr uint32_t DDSCAPS_FLIP = 0x10;
constexpr uint32_t DDSCAPS_OFFSCREENPLAIN = 0x40;
constexpr uint32_t DDSCAPS_PRIMARYSURFACE = 0x200;

// Fields of a surface description that are set.
constexpr uint32_t DDSD_CAPS = 0x1;
constexpr uint32_t DDSD_HEIGHT = 0x2;
constexpr uint32_t DDSD_WIDTH = 0x4;
constexpr uint32_t DDSD_BACKBUFFERCOUNT = 0x20;

// Device enumeration flags and the mode enumeration flag.
constexpr uint32_t DDENUM_ATTACHEDSECONDARYDEVICES = 0x1;
constexpr uint32_t DDENUM_DETACHEDSECONDARYDEVICES = 0x2;
constexpr uint32_t DDENUM_NONDISPLAYDEVICES = 0x4;
constexpr uint32_t DDEDM_REFRESHRATES = 0x1;

struct PixelFormat {
  uint32_t bit_count = 32;
  uint32_t red_mask = 0x00FF0000;
  uint32_t green_mask = 0x0000FF00;
  uint32_t blue_mask = 0x000000FF;
  friend bool operator==(const PixelFormat&, const PixelFormat&) = default;
};

struct DisplayMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t refresh_rate = 0;  // 0 = the device's default
  PixelFormat format;
  friend bool operator==(const DisplayMode&, const DisplayMode&) = default;
};

// A surface's description: which fields are set, its size, capabilities and pixel format.
struct SurfaceDesc {
  uint32_t flags = 0;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t back_buffer_count = 0;
  uint32_t caps = 0;
  PixelFormat format;
};

struct DisplayCaps {
  uint32_t caps = 0;
  uint32_t video_memory_total = 0;
  uint32_t video_memory_free = 0;
};

struct DisplayDeviceInfo {
  std::u16string description;
  std::u16string driver_name;
  bool has_guid = false;  // false for the default device
  win::GUID guid;
  void* monitor = nullptr;
};

class DisplayClipper {
 public:
  win::HRESULT SetWindow(win::HWND window);
  win::HWND Window() const { return window_; }

 private:
  win::HWND window_ = nullptr;
};

class DisplaySurface {
 public:
  // `device_generation` counts the device's losses; the surface is lost while it differs from the
  // count at which the surface was made or restored. Shared, so a surface may outlive its device.
  DisplaySurface(std::shared_ptr<const uint32_t> device_generation, const SurfaceDesc& desc)
      : device_generation_(std::move(device_generation)), desc_(desc), generation_(*device_generation_) {}

  win::HRESULT GetSurfaceDesc(SurfaceDesc* desc) const;
  // S_OK, or DDERR_SURFACELOST after the display mode changed or the application lost the display.
  win::HRESULT IsLost() const;
  win::HRESULT Restore();
  // The back buffer of a flipping primary surface.
  [[nodiscard]] win::HRESULT GetAttachedSurface(uint32_t caps, std::shared_ptr<DisplaySurface>* surface);
  win::HRESULT SetClipper(DisplayClipper* clipper);
  // Fills the whole surface with a colour (DDBLT_COLORFILL).
  win::HRESULT ColorFill(uint32_t colour);

  uint32_t FillColour() const { return fill_colour_; }
  DisplayClipper* Clipper() const { return clipper_; }

 private:
  friend class DisplayDevice;
  std::shared_ptr<const uint32_t> device_generation_;
  SurfaceDesc desc_;
  uint32_t generation_;
  std::shared_ptr<DisplaySurface> attached_;
  DisplayClipper* clipper_ = nullptr;
  uint32_t fill_colour_ = 0;
};

class DisplayDevice {
 public:
  // The device of `guid` (null = the default device).
  [[nodiscard]] static win::HRESULT Create(const win::GUID* guid, std::unique_ptr<DisplayDevice>* device);
  ~DisplayDevice();

  win::HRESULT GetCaps(DisplayCaps* driver, DisplayCaps* emulation);
  // Reports every mode until the callback returns false.
  win::HRESULT EnumDisplayModes(uint32_t flags, const std::function<bool(const DisplayMode&)>& callback);
  win::HRESULT SetCooperativeLevel(win::HWND window, uint32_t flags);
  // Needs the exclusive full-screen level; loses every surface of the device.
  [[nodiscard]] win::HRESULT SetDisplayMode(uint32_t width, uint32_t height, uint32_t bit_count, uint32_t refresh_rate);
  win::HRESULT RestoreDisplayMode();
  // A primary surface (flipping with back buffers in exclusive mode) or an off-screen plain surface.
  [[nodiscard]] win::HRESULT CreateSurface(const SurfaceDesc& desc, std::shared_ptr<DisplaySurface>* surface);
  [[nodiscard]] win::HRESULT CreateClipper(std::unique_ptr<DisplayClipper>* clipper);

  // The pixel format the display shows now (the set mode, else the desktop's).
  PixelFormat CurrentFormat() const;
  uint32_t CooperativeLevel() const { return cooperative_level_; }
  // Marks every surface lost (the application lost the display).
  void LoseSurfaces() { ++*generation_; }

 private:
  win::HWND window_ = nullptr;
  uint32_t cooperative_level_ = 0;
  bool mode_set_ = false;
  DisplayMode mode_;
  std::shared_ptr<uint32_t> generation_ = std::make_shared<uint32_t>(0);
};

// Lists the display devices until the callback returns false (flags: DDENUM_*).
win::HRESULT EnumerateDisplayDevices(uint32_t flags, const std::function<bool(const DisplayDeviceInfo&)>& callback);

// Optional runtime components whose presence the start-up probes, in the order it probes them.
enum class RuntimeComponent {
  DisplayLibrary,
  DisplayCreateEntry,
  DisplayObject,
  DisplayInterface2,
  InputLibrary,
  InputCreateEntry,
  NormalCooperativeLevel,
  PrimarySurface,
  SurfaceInterface3,
  SurfaceInterface4,
  MusicObject,
  DisplayInterface7,
  Direct3D8Library,
};
bool HasRuntimeComponent(RuntimeComponent component);

// What the back end offers: its devices, modes and desktop format. The headless defaults are one
// default device, 640 x 480, 800 x 600 and 1024 x 768 in 16 (RGB565) and 32 bits at the default
// rate and at 60 Hz, and a 32-bit desktop.
void SetDisplayDevices(std::vector<DisplayDeviceInfo> devices);
void SetDisplayModes(std::vector<DisplayMode> modes);
void SetDesktopFormat(const PixelFormat& format);
PixelFormat Rgb555Format();
PixelFormat Rgb565Format();
PixelFormat Rgb24Format();
PixelFormat Rgb32Format();

// Makes SetDisplayMode refuse every mode of this depth.
void RefuseDisplayDepth(uint32_t bit_count);
void MissRuntimeComponent(RuntimeComponent component);
// The live device (null when none), for inspection.
DisplayDevice* CurrentDisplayDevice();
// Restores the defaults (devices, modes, refused depths, missing components).
void ResetDisplay();
// The display's settings, as a program-wide state entry: fresh while they are the defaults (the
// live device is its own: it clears itself when released).
std::vector<StateEntry> DisplaySettingsState();

}  // namespace Platform
