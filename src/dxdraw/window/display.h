// The display set-up: picks the display device (optionally through a chooser), lists the display
// modes, matches the wanted mode with a chain of fall-backs, sets the cooperative level and mode,
// creates the primary surface with a back buffer (full screen) or a primary surface, an off-screen
// surface and a clipper (window), switches between window and full screen, and releases it all.
// Drawing never goes through these surfaces: the game draws into its own back surface and presents
// it to the window (screen_surface.h).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/display_device.h"
#include "platform/system/state_entry.h"
#include "platform/system/win_types.h"

constexpr int32_t kMaxDisplayDevices = 32;
constexpr int32_t kMaxDisplayModes = 1024;

// One entry of the device table. `guid_ptr` is null for the default device, else it points at `guid`.
struct DisplayDeviceEntry {
  char16_t description[128];
  char16_t driver_name[128];
  const win::GUID* guid_ptr;
  win::GUID guid;
  void* monitor;
};

struct DisplayDeviceList {
  int32_t count;
  const DisplayDeviceEntry* entries;
};

// Shows the devices and returns the index of the one picked; -1 means the first.
using DisplayDeviceChooser = int32_t (*)(const DisplayDeviceList& list);

// The pixel format of the primary surface: its bit count, and 1 for a 16-bit RGB555 format.
extern uint32_t g_PrimaryBitCount;
extern int32_t g_PrimaryIsRgb555;

// The display's entries of the program-wide state (dxdraw/window/dxdraw_state.h).
std::vector<StateEntry> DisplayState();

// Answers of MatchDisplayMode.
enum DisplayModeMatch : int32_t {
  MODE_MATCH_EXACT = 0,       // width, height, depth and (unless 0) refresh rate
  MODE_MATCH_NO_REFRESH = 1,  // width, height and depth, not the refresh rate
  MODE_MATCH_SIZE_ONLY = 2,   // width and height only
  MODE_MATCH_NONE = 3,        // no mode of that size
};

class DxDisplay {
 public:
  // Called after the capabilities are read; returning 0 makes Create stop with result 1.
  using SetupHook = int32_t (*)(DxDisplay* display);

  DxDisplay() = default;
  DxDisplay(const DxDisplay&) = delete;
  DxDisplay& operator=(const DxDisplay&) = delete;
  ~DxDisplay() { Release(); }

  // 0 on success; non-zero after the failure was shown in a message box.
  [[nodiscard]] int32_t Create(win::HWND window, int32_t width, int32_t height, int32_t bits_per_pixel,
                               int32_t full_screen, DisplayDeviceChooser chooser, int32_t refresh_rate);
  // 0 on success; non-zero after the failure was shown.
  [[nodiscard]] int32_t CreateSurfaces(int32_t full_screen);
  // Switches the running display between window (0) and full screen (1); the result of the last
  // surface set-up (0 on success).
  int32_t SetFullScreen(int32_t on);
  // Releases the back surface, the primary surface, the clipper and the device, in that order.
  void Release();
  // Puts the display mode back to the desktop's (at shutdown, before Release).
  void RestoreDisplayMode();
  // Fills the whole back surface with a colour.
  int32_t FillBackBuffer(uint32_t colour);
  void Activate() { inactive_ = 0; }
  void Deactivate() { inactive_ = 1; }

  void SetSetupHook(SetupHook hook) { setup_hook_ = hook; }
  Platform::DisplayDevice* GetDevice() const { return device_.get(); }
  Platform::DisplaySurface* GetPrimarySurface() const { return primary_.get(); }
  Platform::DisplaySurface* GetBackSurface() const { return back_.get(); }
  Platform::DisplayClipper* GetClipper() const { return clipper_.get(); }
  win::HWND GetWindow() const { return window_; }
  int32_t IsWindowed() const { return windowed_; }
  int32_t IsInactive() const { return inactive_; }
  int32_t GetWidth() const { return width_; }
  int32_t GetHeight() const { return height_; }
  int32_t GetBitsPerPixel() const { return bits_per_pixel_; }
  int32_t GetRefreshRate() const { return refresh_rate_; }
  const win::RECT& GetClientRect() const { return client_rect_; }
  const win::RECT& GetClientScreenRect() const { return client_screen_rect_; }
  int32_t GetCopyToWindow() const { return copy_to_window_; }
  void SetCopyToWindow(int32_t on) { copy_to_window_ = on; }

 private:
  [[nodiscard]] int32_t CreateFullScreenSurfaces();
  [[nodiscard]] int32_t CreateWindowSurfaces();
  [[nodiscard]] int32_t SetFullScreenDisplayMode();
  void ReadClientRects();
  void ReadPixelFormat();
  void ReleaseSurfaces();
  // Restores the saved styles and puts the window (not topmost, shown) at its saved rectangle.
  void PlaceSavedWindow();
  // Releases the surfaces and shows the failure; the box's answer, never 0.
  int32_t FailSurfaces(const char16_t* text);

  std::unique_ptr<Platform::DisplayDevice> device_;
  std::shared_ptr<Platform::DisplaySurface> primary_;
  std::shared_ptr<Platform::DisplaySurface> back_;
  std::unique_ptr<Platform::DisplayClipper> clipper_;
  Platform::DisplayCaps driver_caps_{};
  Platform::DisplayCaps emulation_caps_{};
  int32_t inactive_ = 0;
  SetupHook setup_hook_ = nullptr;
  win::HWND window_ = nullptr;
  int32_t windowed_ = 1;
  win::RECT client_rect_{};
  win::RECT client_screen_rect_{};
  win::RECT saved_window_rect_{};
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t bits_per_pixel_ = 0;
  int32_t refresh_rate_ = 0;
  uint32_t saved_style_ = 0;
  uint32_t saved_ex_style_ = 0;
  int32_t copy_to_window_ = 1;
};

// Fills the device table and lets the chooser pick; the chosen device's GUID pointer (null for
// the default device, and when the chooser returns -1 or an index outside the table).
const win::GUID* ChooseDisplayDevice(DisplayDeviceChooser chooser);
// The device table as last filled.
DisplayDeviceList GetDisplayDeviceList();
// The mode table as last filled by Create.
int32_t GetDisplayModeCount();
const Platform::DisplayMode* GetDisplayModes();
// Matches a mode against the mode table (answers above).
int32_t MatchDisplayMode(int32_t width, int32_t height, int32_t bits_per_pixel, int32_t refresh_rate);
// The installed runtime's version as 0x100 x major (0x800 when everything is present).
uint32_t GetDirectXVersion();
