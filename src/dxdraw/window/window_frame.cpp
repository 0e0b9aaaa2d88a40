/*
 * Binds window objects to their windows and handles the display frame's messages. TWindow::Create
 * passes the object as the creation parameter; StaticWndProc stores it as a window property at
 * WM_CREATE and looks it up for every later message. Messages that arrive with no property set go
 * to DefWindowProcW. DxFrame overrides WndProc for activation, painting, the cursor and mouse
 * movement, and reads its DxDisplay through a raw pointer. The stored application instance is
 * passed to every window this code creates.
 */
#include "dxdraw/window/window_frame.h"

#include "dxdraw/window/display.h"
#include "dxdraw/window/input.h"
#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/view/view.h"

namespace {

constexpr const char16_t* kObjectProperty = u"CPP_CLASS";
// In full screen, a client mouse y below this many pixels reveals the menu.
constexpr int32_t kMenuRevealHeight = 2;

win::HINSTANCE g_app_instance = nullptr;

}  // namespace

void SetAppInstance(win::HINSTANCE instance) {
  win::InitCommonControls();
  g_app_instance = instance;
}

std::vector<StateEntry> AppInstanceState() {
  return {StateVariable("window_frame.cpp:g_app_instance", g_app_instance, nullptr)};
}

win::HINSTANCE GetAppInstance() { return g_app_instance; }

TWindow::~TWindow() {
  // destroyed_ is set at WM_DESTROY, so a window the system already destroyed is not destroyed a
  // second time.
  if (!destroyed_ && win::IsWindow(window_)) win::DestroyWindow(window_);
}

void TWindow::OnCreate(win::CREATESTRUCTW*) {}

win::LRESULT TWindow::WndProc(uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  return win::DefWindowProcW(window_, message, wparam, lparam);
}

win::HWND TWindow::Create(uint32_t ex_style, const char16_t* class_name, const char16_t* title, uint32_t style,
                          const win::RECT* rect, win::HWND parent, win::HMENU menu) {
  // A null rect gives a position and size of 0.
  const win::RECT area = rect ? *rect : win::RECT{};
  window_ = win::CreateWindowExW(ex_style, class_name, title, style, area.left, area.top, area.right - area.left,
                                 area.bottom - area.top, parent, menu, g_app_instance, this);
  return window_;
}

win::LRESULT TWindow::StaticWndProc(win::HWND window, uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  TWindow* object = nullptr;
  if (message == win::WM_CREATE) {
    auto* create = reinterpret_cast<win::CREATESTRUCTW*>(lparam);
    object = static_cast<TWindow*>(create->lpCreateParams);
    // A window created without an object gets no property, so all its later messages also go to
    // DefWindowProcW.
    if (!object) return win::DefWindowProcW(window, message, wparam, lparam);
    object->window_ = window;
    // The property is set before OnCreate and WndProc run, so messages sent from inside them
    // already find the object.
    win::SetPropW(window, kObjectProperty, object);
    object->OnCreate(create);
    return object->WndProc(message, wparam, lparam);
  }
  object = static_cast<TWindow*>(win::GetPropW(window, kObjectProperty));
  // WM_NCDESTROY removes the property, but the object fetched just before it still receives this
  // last message.
  if (message == win::WM_NCDESTROY) win::RemovePropW(window, kObjectProperty);
  if (!object) return win::DefWindowProcW(window, message, wparam, lparam);
  if (message == win::WM_DESTROY) object->destroyed_ = 1;
  return object->WndProc(message, wparam, lparam);
}

void TWindowClass::Init(win::HINSTANCE instance, const char16_t* class_name) {
  cbSize = sizeof(win::WNDCLASSEXW);
  style = win::CS_HREDRAW | win::CS_VREDRAW;
  lpfnWndProc = &TWindow::StaticWndProc;
  cbClsExtra = 0;
  cbWndExtra = 0;
  hInstance = instance;
  hIcon = win::LoadIconW(nullptr, win::IDI_APPLICATION);
  hIconSm = hIcon;
  hCursor = win::LoadCursorW(nullptr, win::IDC_ARROW);
  hbrBackground = win::GetStockBrush(win::WHITE_BRUSH);
  lpszMenuName = nullptr;
  lpszClassName = class_name;
}

namespace DxDraw {

win::LRESULT DxFrame::WndProc(uint32_t message, win::WPARAM wparam, win::LPARAM lparam) {
  switch (message) {
    case win::WM_ACTIVATEAPP:
      return OnActivateApp(wparam != 0);
    case win::WM_ACTIVATE:
      // Only WA_ACTIVE and WA_CLICKACTIVE acquire input; WA_INACTIVE falls through to the default
      // handling.
      if (win::LOWORD(wparam) == win::WA_ACTIVE || win::LOWORD(wparam) == win::WA_CLICKACTIVE) {
        AcquireInput();
        return 0;
      }
      break;
    case win::WM_PAINT:
      Paint();
      return 0;
    case win::WM_SETCURSOR:
      if (OnSetCursor(lparam)) return 0;
      break;
    case win::WM_MOUSEMOVE:
      if (OnMouseMove(lparam)) return 0;
      break;
    default:
      break;
  }
  return TWindow::WndProc(message, wparam, lparam);
}

win::LRESULT DxFrame::OnActivateApp(bool active) {
  Platform::DisplaySurface* primary = display_ ? display_->GetPrimarySurface() : nullptr;
  if (active) {
    active_ = 1;
    if (display_) display_->Activate();
    // primary_lost_ is cleared only when the restore was tried; otherwise it stays set for the
    // next activation, and input is acquired at the end.
    if (primary_lost_) {
      AcquireInput();
      if (RestoreLostPrimary()) {
        primary_lost_ = false;
        AcquireInput();
        return 0;
      }
    }
  } else {
    if (display_) display_->Deactivate();
    // The lost state is recorded while deactivating, so that the next activation knows to restore
    // the surface.
    if (primary && primary->IsLost() == Platform::DDERR_SURFACELOST) primary_lost_ = true;
    active_ = 0;
  }
  AcquireInput();
  return 0;
}

bool DxFrame::RestoreLostPrimary() {
  Platform::DisplaySurface* primary = display_ ? display_->GetPrimarySurface() : nullptr;
  // Returns false when there is no display, no primary surface, or the surface is not lost. True
  // means only that Restore was called.
  if (!primary || primary->IsLost() != Platform::DDERR_SURFACELOST) return false;
  primary->Restore();
  return true;
}

void DxFrame::Paint() {
  RestoreLostPrimary();
  // Always validated, also before the display exists, so that WM_PAINT does not come back at once.
  win::PAINTSTRUCT paint;
  win::BeginPaint(window_, &paint);
  // Without a display or a paint view, the dirty area is only validated.
  if (display_ && paint_view_) {
    paint_view_->SendMessage(ROUTE_SELF, VM_PAINTWINDOW, reinterpret_cast<intptr_t>(&paint.rcPaint),
                             reinterpret_cast<intptr_t>(display_->GetWindow()));
  }
  win::EndPaint(window_, &paint);
}

bool DxFrame::OnSetCursor(win::LPARAM lparam) {
  // Handles only the client area, and only while the system cursor is hidden. While active, the
  // cursor is set to null, which hides it; while inactive, cursor_ is shown.
  if (win::LOWORD(static_cast<uintptr_t>(lparam)) != win::HTCLIENT || g_ShowSystemCursor) return false;
  win::SetCursor(active_ ? nullptr : cursor_);
  return true;
}

bool DxFrame::OnMouseMove(win::LPARAM lparam) {
  // The menu toggling applies only in full screen and only when a frame menu was given.
  if (!display_ || display_->IsWindowed() || !menu_) return false;
  const bool has_menu = win::GetMenu(window_) != nullptr;
  if (win::GET_Y_LPARAM(lparam) < kMenuRevealHeight && !has_menu) {
    win::SetMenu(window_, menu_);
    win::DrawMenuBar(window_);
    return true;
  }
  // Once attached, the menu is removed at the next client mouse move at any y; moves over the menu
  // bar itself are non-client and do not arrive here.
  if (!has_menu) return false;
  win::SetMenu(window_, nullptr);
  return true;
}

int32_t DxFrame::ToggleFullScreen() {
  if (!display_) return 0;
  if (display_->IsWindowed()) {
    win::SetMenu(window_, nullptr);
    display_->SetFullScreen(1);
    // If the display is still windowed after the switch, the menu removed above is put back.
    if (display_->IsWindowed()) win::SetMenu(window_, menu_);
  } else {
    // The menu is attached before switching back to a window, the reverse of the order used when
    // going to full screen.
    win::SetMenu(window_, menu_);
    display_->SetFullScreen(0);
  }
  return 1;
}

}  // namespace DxDraw
