// Windows, window classes, window procedures and the message queue, with the Windows meanings
// the system's window code depends on: a window procedure per class, properties on a window,
// WM_CREATE carrying the creation parameter, WM_DESTROY then WM_NCDESTROY on destruction, posted
// messages taken by PeekMessageW and handed to the procedure by DispatchMessageW, and WM_PAINT
// synthesised for windows with an update region when nothing else is queued.
// The window records live here; a desktop back end (window_backend.h) mirrors them on screen.
// Main thread only.
#pragma once

#include <cstdint>

#include "platform/system/state_entry.h"
#include "platform/system/win_types.h"

namespace win {

using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using ATOM = uint16_t;
using HINSTANCE = struct InstanceTag*;
using HCURSOR = struct CursorTag*;
using HICON = struct IconTag*;
using HBRUSH = struct BrushTag*;
using HDC = struct DeviceContextTag*;
using WNDPROC = LRESULT (*)(HWND, uint32_t, WPARAM, LPARAM);

// Messages.
constexpr uint32_t WM_CREATE = 0x0001;
constexpr uint32_t WM_DESTROY = 0x0002;
constexpr uint32_t WM_SIZE = 0x0005;
constexpr uint32_t WM_ACTIVATE = 0x0006;
constexpr uint32_t WM_SETFOCUS = 0x0007;   // wParam: the window that lost the focus
constexpr uint32_t WM_KILLFOCUS = 0x0008;  // wParam: the window that gets the focus
constexpr uint32_t WM_ENABLE = 0x000A;
constexpr uint32_t WM_SETTEXT = 0x000C;    // lParam: the text
constexpr uint32_t WM_GETTEXT = 0x000D;    // wParam: buffer size in units, lParam: buffer
constexpr uint32_t WM_GETTEXTLENGTH = 0x000E;
constexpr uint32_t WM_PAINT = 0x000F;
constexpr uint32_t WM_CLOSE = 0x0010;
constexpr uint32_t WM_QUIT = 0x0012;
constexpr uint32_t WM_ACTIVATEAPP = 0x001C;
constexpr uint32_t WM_SETCURSOR = 0x0020;
constexpr uint32_t WM_SETFONT = 0x0030;  // wParam: the font (Platform::Font*), lParam: redraw
constexpr uint32_t WM_GETFONT = 0x0031;
constexpr uint32_t WM_NCDESTROY = 0x0082;
constexpr uint32_t WM_KEYDOWN = 0x0100;
constexpr uint32_t WM_KEYUP = 0x0101;
constexpr uint32_t WM_CHAR = 0x0102;
constexpr uint32_t WM_SYSKEYDOWN = 0x0104;
constexpr uint32_t WM_SYSKEYUP = 0x0105;
constexpr uint32_t WM_COMMAND = 0x0111;
constexpr uint32_t WM_MOUSEMOVE = 0x0200;
constexpr uint32_t WM_LBUTTONDOWN = 0x0201;
constexpr uint32_t WM_LBUTTONUP = 0x0202;
constexpr uint32_t WM_RBUTTONDOWN = 0x0204;
constexpr uint32_t WM_RBUTTONUP = 0x0205;
constexpr uint32_t WM_MBUTTONDOWN = 0x0207;
constexpr uint32_t WM_MBUTTONUP = 0x0208;
constexpr uint32_t WM_MOUSEWHEEL = 0x020A;
constexpr uint32_t WM_USER = 0x0400;

// WM_ACTIVATE states (low word of wParam) and the WM_SETCURSOR hit-test code of the client area.
constexpr uint32_t WA_INACTIVE = 0;
constexpr uint32_t WA_ACTIVE = 1;
constexpr uint32_t WA_CLICKACTIVE = 2;
constexpr uint32_t HTCLIENT = 1;

// Window styles.
constexpr uint32_t WS_OVERLAPPED = 0x00000000;
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;  // a control: hMenu of CreateWindowExW is its id
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_DISABLED = 0x08000000;
constexpr uint32_t WS_GROUP = 0x00020000;    // on controls (shares its value with WS_MINIMIZEBOX)
constexpr uint32_t WS_TABSTOP = 0x00010000;  // on controls (shares its value with WS_MAXIMIZEBOX)
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_BORDER = 0x00800000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
constexpr uint32_t WS_THICKFRAME = 0x00040000;
constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;
constexpr uint32_t WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr uint32_t WS_EX_TOPMOST = 0x00000008;
constexpr uint32_t WS_EX_APPWINDOW = 0x00040000;
constexpr int32_t CW_USEDEFAULT = static_cast<int32_t>(0x80000000u);

// Class styles.
constexpr uint32_t CS_VREDRAW = 0x0001;
constexpr uint32_t CS_HREDRAW = 0x0002;

// GetWindowLongW indices.
constexpr int32_t GWL_STYLE = -16;
constexpr int32_t GWL_EXSTYLE = -20;

// SetWindowPos.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(static_cast<intptr_t>(-2));
constexpr uint32_t SWP_NOSIZE = 0x0001;
constexpr uint32_t SWP_NOMOVE = 0x0002;
constexpr uint32_t SWP_NOZORDER = 0x0004;
constexpr uint32_t SWP_FRAMECHANGED = 0x0020;
constexpr uint32_t SWP_SHOWWINDOW = 0x0040;

// ShowWindow.
constexpr int32_t SW_HIDE = 0;
constexpr int32_t SW_SHOWNORMAL = 1;
constexpr int32_t SW_SHOW = 5;

// PeekMessageW.
constexpr uint32_t PM_NOREMOVE = 0x0000;
constexpr uint32_t PM_REMOVE = 0x0001;

// Stock objects and resources.
constexpr int32_t WHITE_BRUSH = 0;
inline const char16_t* const IDC_ARROW = reinterpret_cast<const char16_t*>(32512);
inline const char16_t* const IDI_APPLICATION = reinterpret_cast<const char16_t*>(32512);

struct WNDCLASSEXW {
  uint32_t cbSize = sizeof(WNDCLASSEXW);
  uint32_t style = 0;
  WNDPROC lpfnWndProc = nullptr;
  int32_t cbClsExtra = 0;
  int32_t cbWndExtra = 0;
  HINSTANCE hInstance = nullptr;
  HICON hIcon = nullptr;
  HCURSOR hCursor = nullptr;
  HBRUSH hbrBackground = nullptr;
  const char16_t* lpszMenuName = nullptr;
  const char16_t* lpszClassName = nullptr;
  HICON hIconSm = nullptr;
};

struct CREATESTRUCTW {
  void* lpCreateParams = nullptr;
  HINSTANCE hInstance = nullptr;
  HMENU hMenu = nullptr;
  HWND hwndParent = nullptr;
  int32_t cy = 0;
  int32_t cx = 0;
  int32_t y = 0;
  int32_t x = 0;
  int32_t style = 0;
  const char16_t* lpszName = nullptr;
  const char16_t* lpszClass = nullptr;
  uint32_t dwExStyle = 0;
};

struct MSG {
  HWND hwnd = nullptr;
  uint32_t message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  uint32_t time = 0;
  POINT pt{};
};

struct PAINTSTRUCT {
  HDC hdc = nullptr;
  BOOL fErase = 0;
  RECT rcPaint{};
};

constexpr uint16_t LOWORD(uintptr_t value) { return static_cast<uint16_t>(value & 0xFFFF); }
constexpr uint16_t HIWORD(uintptr_t value) { return static_cast<uint16_t>((value >> 16) & 0xFFFF); }
// Signed client coordinates packed into the lParam of mouse messages.
constexpr int32_t GET_X_LPARAM(LPARAM value) { return static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(value))); }
constexpr int32_t GET_Y_LPARAM(LPARAM value) { return static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(value))); }
constexpr LPARAM MAKELPARAM(int32_t low, int32_t high) {
  return static_cast<LPARAM>((static_cast<uint32_t>(low) & 0xFFFF) | ((static_cast<uint32_t>(high) & 0xFFFF) << 16));
}

void InitCommonControls();

// 0 when the class name is missing or taken, the size field is not this record's size, or the
// procedure is missing.
ATOM RegisterClassExW(const WNDCLASSEXW* window_class);
BOOL UnregisterClassW(const char16_t* class_name, HINSTANCE instance);
// Sends WM_CREATE; a result of -1 destroys the window again and gives null. The rectangle is the
// outer one; CW_USEDEFAULT places it at the origin with a size of 640 x 480.
HWND CreateWindowExW(uint32_t ex_style, const char16_t* class_name, const char16_t* title, uint32_t style, int32_t x,
                     int32_t y, int32_t width, int32_t height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param);
// Destroys the window's children first, then sends WM_DESTROY and WM_NCDESTROY and forgets the
// window and its queued messages. A window that had the focus gives it up (to nobody).
BOOL DestroyWindow(HWND window);
BOOL IsWindow(HWND window);
// WM_CLOSE destroys the window, WM_PAINT validates it, WM_SETCURSOR over the client area shows the
// class cursor, WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH set and read the title; everything else
// gives 0.
LRESULT DefWindowProcW(HWND window, uint32_t message, WPARAM wparam, LPARAM lparam);

// The parent given to CreateWindowExW (null for top-level windows), and a child's id.
HWND GetParent(HWND window);
int32_t GetDlgCtrlID(HWND window);
// Enabling sends WM_ENABLE when the state changes; the previous state is returned as "was disabled".
BOOL EnableWindow(HWND window, BOOL enable);
BOOL IsWindowEnabled(HWND window);
// Through WM_SETTEXT / WM_GETTEXT / WM_GETTEXTLENGTH, so that controls keep their own text; a
// window whose procedure gives them to DefWindowProcW keeps its title. GetWindowTextW copies at
// most `max` - 1 units and terminates.
BOOL SetWindowTextW(HWND window, const char16_t* text);
int32_t GetWindowTextW(HWND window, char16_t* buffer, int32_t max);
int32_t GetWindowTextLengthW(HWND window);
// The keyboard focus: sends WM_KILLFOCUS to the window that loses it, then WM_SETFOCUS to the new
// one; returns the previous focus. Null (or a window that does not exist) removes the focus.
HWND SetFocus(HWND window);
HWND GetFocus();

BOOL SetPropW(HWND window, const char16_t* name, void* data);
void* GetPropW(HWND window, const char16_t* name);
void* RemovePropW(HWND window, const char16_t* name);

LRESULT SendMessageW(HWND window, uint32_t message, WPARAM wparam, LPARAM lparam);
BOOL PostMessageW(HWND window, uint32_t message, WPARAM wparam, LPARAM lparam);
void PostQuitMessage(int32_t exit_code);
// Lets the back end deliver its due events (the headless one: scripted events, event_script.h) and
// rethrows an exception that one of its callbacks kept (window_backend.h); then takes the first
// queued message in the filter (0, 0 = all) of the window (null = all). With
// nothing queued, a window with an update region gives WM_PAINT (left queued until painted).
BOOL PeekMessageW(MSG* msg, HWND window, uint32_t filter_min, uint32_t filter_max, uint32_t remove);
LRESULT DispatchMessageW(const MSG* msg);

int32_t GetWindowLongW(HWND window, int32_t index);
int32_t SetWindowLongW(HWND window, int32_t index, int32_t value);
// The desktop window: its rectangle (GetWindowRect, GetClientRect) is the primary screen's, by
// which windows are centred. The headless screen is 1920 x 1080.
HWND GetDesktopWindow();
BOOL GetWindowRect(HWND window, RECT* rect);
BOOL GetClientRect(HWND window, RECT* rect);
BOOL ClientToScreen(HWND window, POINT* point);
BOOL ScreenToClient(HWND window, POINT* point);
// Grows a client rectangle to the outer rectangle of a window of these styles.
BOOL AdjustWindowRectEx(RECT* rect, uint32_t style, BOOL menu, uint32_t ex_style);
BOOL SetWindowPos(HWND window, HWND insert_after, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t flags);
BOOL ShowWindow(HWND window, int32_t command);
BOOL IsWindowVisible(HWND window);
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
BOOL UpdateWindow(HWND window);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);

HMENU CreateMenu();
BOOL DestroyMenu(HMENU menu);
// Gives a top-level window its menu bar (null: none); a menu that does not exist is refused
// (defined with the menus, menu.cpp).
BOOL SetMenu(HWND window, HMENU menu);
HMENU GetMenu(HWND window);
BOOL DrawMenuBar(HWND window);

// The cursor display counter: shown while it is 0 or more. Returns the new count.
int32_t ShowCursor(BOOL show);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
HCURSOR LoadCursorW(HINSTANCE instance, const char16_t* name);
HICON LoadIconW(HINSTANCE instance, const char16_t* name);
HBRUSH GetStockBrush(int32_t index);
// The cursor position in screen coordinates.
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int32_t x, int32_t y);

}  // namespace win

namespace Platform {
// Records `menu` as the top-level window's menu bar (SetMenu in menu.h checks the menu first).
bool AttachMenuBar(win::HWND window, win::HMENU menu);
}  // namespace Platform

namespace Platform {

// Destroys every window, forgets the classes, the queue, the cursor state and a kept callback
// exception; the back end stays (the menus too: ResetMenus destroys those).
void ResetWindows();
// Number of live windows and of DrawMenuBar calls so far.
int WindowCount();
int MenuBarDrawCount();
// The cursor display counter.
int32_t CursorDisplayCount();
// The windows' state and the kept callback exception, as program-wide state entries.
std::vector<StateEntry> WindowState();

}  // namespace Platform
