// The game's top-level window. TWindow binds an object to its window through the window property
// "CPP_CLASS", so that one static window procedure routes every message to the object's virtual
// WndProc; TWindowClass fills and registers the window class. DxDraw::DxFrame is the window of the
// display: it repaints from the screen surface, restores the primary surface and acquires input
// again when the application is reactivated, hides the system cursor while active when the screen
// surface draws its own, and in full screen shows the menu bar only while the mouse is at the top.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/system/state_entry.h"

#include "platform/window/window.h"

class DxDisplay;
class ssView;

// Initialises the common controls and stores the application instance for the window calls.
void SetAppInstance(win::HINSTANCE instance);
// The instance's entry of the program-wide state (dxdraw/window/dxdraw_state.h).
std::vector<StateEntry> AppInstanceState();
win::HINSTANCE GetAppInstance();

class TWindow {
 public:
  TWindow() = default;
  TWindow(const TWindow&) = delete;
  TWindow& operator=(const TWindow&) = delete;
  // Destroys the window unless it was destroyed already or is no longer a window.
  virtual ~TWindow();

  virtual void OnCreate(win::CREATESTRUCTW* create);
  virtual win::LRESULT WndProc(uint32_t message, win::WPARAM wparam, win::LPARAM lparam);

  // Creates the window at the outer rectangle with this object as the creation parameter; the
  // handle, also stored, or null.
  win::HWND Create(uint32_t ex_style, const char16_t* class_name, const char16_t* title, uint32_t style,
                   const win::RECT* rect, win::HWND parent, win::HMENU menu);

  static win::LRESULT StaticWndProc(win::HWND window, uint32_t message, win::WPARAM wparam, win::LPARAM lparam);

  win::HWND GetHandle() const { return window_; }
  int32_t IsDestroyed() const { return destroyed_; }

 protected:
  win::HWND window_ = nullptr;
  int32_t destroyed_ = 0;
};

// A window class record used as an object.
class TWindowClass : public win::WNDCLASSEXW {
 public:
  // Redraw on resizing, the static window procedure, the application icon, the arrow cursor, the
  // white brush, no menu name.
  void Init(win::HINSTANCE instance, const char16_t* class_name);
  void InitDefault(const char16_t* class_name) { Init(GetAppInstance(), class_name); }
  win::ATOM Register() const { return win::RegisterClassExW(this); }
};

namespace DxDraw {

class DxFrame : public TWindow {
 public:
  DxFrame() = default;
  ~DxFrame() override = default;

  void OnCreate(win::CREATESTRUCTW*) override {}
  win::LRESULT WndProc(uint32_t message, win::WPARAM wparam, win::LPARAM lparam) override;

  // In a window: removes the menu and switches the display to full screen, putting the menu back
  // when the display stayed in a window. In full screen: puts the menu back and switches to a
  // window. 1, or 0 without a display.
  int32_t ToggleFullScreen();

  void SetDisplay(DxDisplay* display) { display_ = display; }
  DxDisplay* GetDisplay() const { return display_; }
  // The view that receives VM_PAINTWINDOW: the screen surface.
  void SetPaintView(ssView* view) { paint_view_ = view; }
  void SetInactiveCursor(win::HCURSOR cursor) { cursor_ = cursor; }
  void SetFrameMenu(win::HMENU menu) { menu_ = menu; }
  win::HMENU GetFrameMenu() const { return menu_; }
  int32_t IsActive() const { return active_; }

 protected:
  DxDisplay* display_ = nullptr;
  ssView* paint_view_ = nullptr;
  int32_t active_ = 1;
  win::HCURSOR cursor_ = nullptr;
  win::HMENU menu_ = nullptr;

 private:
  win::LRESULT OnActivateApp(bool active);
  void Paint();
  bool OnSetCursor(win::LPARAM lparam);
  bool OnMouseMove(win::LPARAM lparam);
  // Restores the primary surface when it reports lost; whether it did.
  bool RestoreLostPrimary();

  bool primary_lost_ = false;  // found lost when the application was deactivated
};

}  // namespace DxDraw
