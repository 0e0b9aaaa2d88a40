/*
 * Emulates the Win32 window calls without a native toolkit. A single WindowSystem holds the
 * registered classes, the window records keyed by handle, the posted-message queue, the quit flag,
 * the focus and the cursor state. SendMessageW calls a window's procedure directly. PeekMessageW
 * first lets the optional back end process its events and rethrows any exception a toolkit
 * callback kept. It then returns, in this order, a posted message, WM_QUIT, or a WM_PAINT built
 * for a window that has a pending update area. The back end, when set, is told of creation,
 * changes, destruction and cursor visibility, and it supplies the frame metrics and the screen
 * size. WindowState reports whether this state is fresh and how to reset it.
 */
#include "platform/window/window.h"

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/system/debug_output.h"
#include "platform/system/injected_failure.h"
#include "platform/system/text_codec.h"
#include "platform/window/window_backend.h"

namespace {

using namespace win;

// This size is used for CW_USEDEFAULT and as the screen when no back end is set.
constexpr int32_t kDefaultWidth = 640;
constexpr int32_t kDefaultHeight = 480;
// The desktop window's handle, never one of the window records'.
const HWND kDesktopWindow = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10));

// At creation the procedure and the cursor are copied into each window record.
struct WindowClass {
  WNDPROC procedure = nullptr;
  HINSTANCE instance = nullptr;
  HCURSOR cursor = nullptr;
};

// The state of one window.
struct WindowRecord {
  std::u16string class_name;
  WNDPROC procedure = nullptr;
  HCURSOR class_cursor = nullptr;
  std::u16string title;
  uint32_t style = 0;
  uint32_t ex_style = 0;
  // This is the outer rectangle in screen coordinates, for children too: a child's position is
  // offset by its parent's client origin at creation.
  RECT rect{};
  HMENU menu = nullptr;  // top-level windows
  HWND parent = nullptr;
  int32_t id = 0;  // children
  std::map<std::u16string, void*> properties;
  // update is the bounding rectangle, in client coordinates, of everything invalidated since the
  // last BeginPaint. It is meaningful only while has_update is set.
  bool has_update = false;
  RECT update{};
  // Set first in DestroyWindow, so a second destroy of the same window made from within its own
  // WM_DESTROY handling returns 0 instead of recursing.
  bool destroying = false;
};

struct WindowSystem {
  std::map<std::u16string, WindowClass> classes;
  std::map<HWND, WindowRecord> windows;
  // Handles start at 0x10000 and step by 0x10. They stay apart from kDesktopWindow and are not
  // reused until ResetWindows restarts the counter.
  uintptr_t next_handle = 0x10000;
  std::deque<MSG> queue;
  // WM_QUIT is never queued. The flag and the code let PeekMessageW return it only after every
  // matching posted message.
  bool quit_posted = false;
  int32_t quit_code = 0;
  // This is the ShowCursor display counter: the cursor is visible while it is 0 or more.
  int32_t cursor_count = 0;
  HCURSOR cursor = LoadCursorW(nullptr, IDC_ARROW);
  bool cursor_shown = true;
  POINT cursor_pos{};
  HWND focus = nullptr;
  int menu_bar_draws = 0;
  // The back end is not owned, and ResetWindows keeps it.
  Platform::WindowBackend* backend = nullptr;
};

WindowSystem& System() {
  static WindowSystem system;
  return system;
}

// The exception kept by a toolkit callback for the next PeekMessageW. Under a lock of its own: the
// audio output keeps one from its own thread.
struct KeptException {
  // The error holds only the first exception kept since the last take.
  std::mutex lock;
  std::exception_ptr error;
};

KeptException& Kept() {
  static KeptException kept;
  return kept;
}

// std::map keeps this pointer valid while other windows are added or erased, but not after this
// window's own entry is erased.
WindowRecord* Find(HWND window) {
  auto found = System().windows.find(window);
  return found == System().windows.end() ? nullptr : &found->second;
}

void NotifyChanged(HWND window) {
  if (System().backend) System().backend->WindowChanged(window);
}

// The cursor shows while the display counter is 0 or more and a cursor is set.
void NotifyCursorVisibility() {
  // The back end hears only transitions, because cursor_shown remembers the last state reported.
  // For example, ShowCursor(FALSE) from 0 gives -1 and a hide; ShowCursor(TRUE) then gives 0 and a
  // show.
  WindowSystem& system = System();
  const bool visible = system.cursor_count >= 0 && system.cursor != nullptr;
  if (system.backend && visible != system.cursor_shown) system.backend->CursorVisibilityChanged(visible);
  system.cursor_shown = visible;
}

// The frame thickness and the heights above the client area of a window of this style.
struct FrameSize {
  int32_t side = 0;
  int32_t top = 0;
};

// A thick frame takes precedence over a thin border, and the top adds the caption and the menu bar
// to the side thickness. For example, thick_frame 4, caption 20 and menu_bar 18 give side 4 and
// top 42.
FrameSize MetricsFor(uint32_t style, bool menu) {
  const Platform::FrameMetrics frame = System().backend ? System().backend->Frame() : Platform::FrameMetrics{};
  FrameSize metrics;
  if (style & WS_THICKFRAME) {
    metrics.side = frame.thick_frame;
  } else if (style & WS_BORDER) {
    metrics.side = frame.thin_border;
  }
  metrics.top = metrics.side;
  // Every bit of WS_CAPTION must be set; one of its bits alone adds no caption height.
  if ((style & WS_CAPTION) == WS_CAPTION) metrics.top += frame.caption;
  if (menu) metrics.top += frame.menu_bar;
  return metrics;
}

bool IsChild(const WindowRecord& record) { return (record.style & WS_CHILD) != 0; }

// The window rectangle is inset by the side thickness on the left, right and bottom, and by the
// top height above. Children never count a menu bar.
RECT ClientScreenRect(const WindowRecord& record) {
  const FrameSize metrics = MetricsFor(record.style, record.menu != nullptr && !IsChild(record));
  RECT client{record.rect.left + metrics.side, record.rect.top + metrics.top, record.rect.right - metrics.side,
              record.rect.bottom - metrics.side};
  // A window smaller than its frame gets an empty client area, not a negative one. For example, a
  // rect 0..6 with side 4 gives left 4 and right 2, and right is raised to 4.
  client.right = std::max(client.right, client.left);
  client.bottom = std::max(client.bottom, client.top);
  return client;
}

RECT OffsetRectBy(const RECT& rect, int32_t dx, int32_t dy) {
  return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

RECT ScreenRect() {
  if (System().backend) return System().backend->ScreenRect();
  return {0, 0, kDefaultWidth, kDefaultHeight};
}

// A null window matches every window, and both filters 0 match every message. Otherwise the
// message must lie in the inclusive range.
bool InFilter(const MSG& msg, HWND window, uint32_t filter_min, uint32_t filter_max) {
  if (window && msg.hwnd != window) return false;
  if (filter_min == 0 && filter_max == 0) return true;
  return msg.message >= filter_min && msg.message <= filter_max;
}

}  // namespace

namespace win {

void InitCommonControls() {}

// The atom is 0xC000 plus the number of classes now registered, for example 0xC001 for the first
// one. A name that is already registered fails with 0.
ATOM RegisterClassExW(const WNDCLASSEXW* window_class) {
  if (!window_class || window_class->cbSize != sizeof(WNDCLASSEXW) || !window_class->lpfnWndProc ||
      !window_class->lpszClassName || !window_class->lpszClassName[0]) {
    return 0;
  }
  // The injected failure is checked only after the arguments are validated, so invalid arguments
  // fail the same way whether or not the failure is armed.
  if (FailsHere(Platform::FailurePoint::RegisterClass)) return 0;
  auto [entry, added] = System().classes.try_emplace(
      window_class->lpszClassName,
      WindowClass{window_class->lpfnWndProc, window_class->hInstance, window_class->hCursor});
  if (!added) return 0;
  return static_cast<ATOM>(0xC000 + System().classes.size());
}

BOOL UnregisterClassW(const char16_t* class_name, HINSTANCE) {
  if (!class_name) return 0;
  // A class cannot be unregistered while any window of it exists.
  for (const auto& [handle, record] : System().windows) {
    if (record.class_name == class_name) return 0;
  }
  return System().classes.erase(class_name) != 0;
}

// The record is stored, and the back end told, before WM_CREATE is sent, so the procedure can
// already use its own handle. A WM_CREATE result of -1 destroys the window, and null is returned.
HWND CreateWindowExW(uint32_t ex_style, const char16_t* class_name, const char16_t* title, uint32_t style, int32_t x,
                     int32_t y, int32_t width, int32_t height, HWND parent, HMENU menu, HINSTANCE instance,
                     void* param) {
  if (!class_name) return nullptr;
  auto found = System().classes.find(class_name);
  if (found == System().classes.end()) return nullptr;
  if (FailsHere(Platform::FailurePoint::CreateWindow)) return nullptr;
  // A default x also discards y, and a default width also sets the height.
  if (x == CW_USEDEFAULT) x = y = 0;
  if (width == CW_USEDEFAULT) {
    width = kDefaultWidth;
    height = kDefaultHeight;
  }
  const HWND window = reinterpret_cast<HWND>(System().next_handle);
  System().next_handle += 0x10;
  WindowRecord record;
  record.class_name = class_name;
  record.procedure = found->second.procedure;
  record.class_cursor = found->second.cursor;
  record.title = title ? title : u"";
  record.style = style;
  record.ex_style = ex_style;
  // A parent handle that is not a live window is dropped, and the window becomes top-level in its
  // tree.
  record.parent = Find(parent) ? parent : nullptr;
  if (style & WS_CHILD) {
    // A child's rectangle is given in its parent's client coordinates and its "menu" is its id.
    record.id = static_cast<int32_t>(reinterpret_cast<uintptr_t>(menu));
    // For example, a parent client area at screen (104,142) and a child at (10,20) give a child
    // rect starting at (114,162).
    if (const WindowRecord* parent_record = Find(record.parent)) {
      const RECT client = ClientScreenRect(*parent_record);
      x += client.left;
      y += client.top;
    }
  } else {
    record.menu = menu;
  }
  // Negative sizes become 0.
  record.rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
  System().windows.emplace(window, std::move(record));
  if (System().backend) System().backend->WindowCreated(window);

  CREATESTRUCTW create;
  create.lpCreateParams = param;
  create.hInstance = instance;
  create.hMenu = menu;
  create.hwndParent = parent;
  create.cx = width;
  create.cy = height;
  // For a child, the procedure sees the screen position after the parent offset, not the one that
  // was passed in.
  create.x = x;
  create.y = y;
  create.style = static_cast<int32_t>(style);
  create.lpszName = title;
  create.lpszClass = class_name;
  create.dwExStyle = ex_style;
  if (SendMessageW(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(window);
    return nullptr;
  }
  // The whole client area of a visible window is invalidated, so an early PeekMessageW yields its
  // first WM_PAINT.
  if (style & WS_VISIBLE) InvalidateRect(window, nullptr, 1);
  return window;
}

BOOL DestroyWindow(HWND window) {
  WindowRecord* record = Find(window);
  if (!record || record->destroying) return 0;
  record->destroying = true;
  // The children are collected first, because the recursive destroys erase map entries and would
  // invalidate a loop over the map.
  std::vector<HWND> children;
  for (const auto& [handle, other] : System().windows) {
    if (other.parent == window) children.push_back(handle);
  }
  for (HWND child : children) DestroyWindow(child);
  // The focus is dropped silently, with no WM_KILLFOCUS, before the destroy messages.
  if (System().focus == window) System().focus = nullptr;
  SendMessageW(window, WM_DESTROY, 0, 0);
  SendMessageW(window, WM_NCDESTROY, 0, 0);
  if (System().backend) System().backend->WindowDestroyed(window);
  System().windows.erase(window);
  auto& queue = System().queue;
  // Messages already posted to this handle are dropped along with it.
  queue.erase(std::remove_if(queue.begin(), queue.end(), [window](const MSG& msg) { return msg.hwnd == window; }),
              queue.end());
  return 1;
}

BOOL IsWindow(HWND window) { return Find(window) != nullptr; }

LRESULT DefWindowProcW(HWND window, uint32_t message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SETTEXT: {
      WindowRecord* record = Find(window);
      if (!record) return 0;
      record->title = lparam ? reinterpret_cast<const char16_t*>(lparam) : u"";
      NotifyChanged(window);
      return 1;
    }
    case WM_GETTEXT: {
      WindowRecord* record = Find(window);
      if (!record || wparam == 0 || !lparam) return 0;
      auto* buffer = reinterpret_cast<char16_t*>(lparam);
      // At most wparam - 1 units are copied before the terminator. For example, title "Hello" with
      // wparam 4 gives "Hel" and returns 3.
      const size_t count = std::min<size_t>(record->title.size(), wparam - 1);
      std::copy_n(record->title.begin(), count, buffer);
      buffer[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH: {
      WindowRecord* record = Find(window);
      return record ? static_cast<LRESULT>(record->title.size()) : 0;
    }
    case WM_SETCURSOR: {
      // Over the client area the class cursor is shown.
      WindowRecord* record = Find(window);
      // The class cursor is set only when the hit-test code in the low word is HTCLIENT and the
      // class has a cursor. Otherwise 0 is returned.
      if (!record || LOWORD(static_cast<uintptr_t>(lparam)) != HTCLIENT || !record->class_cursor) return 0;
      SetCursor(record->class_cursor);
      return 1;
    }
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    // BeginPaint clears the pending update. Without it, PeekMessageW would keep producing WM_PAINT
    // for this window.
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(window, &paint);
      EndPaint(window, &paint);
      return 0;
    }
    default:
      return 0;
  }
}

HWND GetParent(HWND window) {
  WindowRecord* record = Find(window);
  return record ? record->parent : nullptr;
}

int32_t GetDlgCtrlID(HWND window) {
  WindowRecord* record = Find(window);
  // Top-level windows report 0 even though their id field is unused.
  return record && IsChild(*record) ? record->id : 0;
}

BOOL EnableWindow(HWND window, BOOL enable) {
  WindowRecord* record = Find(window);
  if (!record) return 0;
  const bool was_disabled = (record->style & WS_DISABLED) != 0;
  // The result is the previous disabled state. An unchanged state sends no WM_ENABLE. For example,
  // enabling an enabled window returns 0 and does nothing.
  if (was_disabled == !enable) return was_disabled;
  if (enable) {
    record->style &= ~WS_DISABLED;
  } else {
    record->style |= WS_DISABLED;
    // A disabled window cannot keep the keyboard focus.
    if (System().focus == window) SetFocus(nullptr);
  }
  SendMessageW(window, WM_ENABLE, enable ? 1 : 0, 0);
  NotifyChanged(window);
  return was_disabled;
}

BOOL IsWindowEnabled(HWND window) {
  WindowRecord* record = Find(window);
  return record && !(record->style & WS_DISABLED);
}

BOOL SetWindowTextW(HWND window, const char16_t* text) {
  if (!Find(window)) return 0;
  // The text goes through WM_SETTEXT, so the window procedure can intercept or refuse it. A null
  // text becomes an empty one.
  return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text ? text : u"")) != 0;
}

int32_t GetWindowTextW(HWND window, char16_t* buffer, int32_t max) {
  if (!buffer || max <= 0) return 0;
  // The buffer is emptied first, so a missing window still leaves a valid empty string.
  buffer[0] = 0;
  if (!Find(window)) return 0;
  return static_cast<int32_t>(
      SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buffer)));
}

int32_t GetWindowTextLengthW(HWND window) {
  return Find(window) ? static_cast<int32_t>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

// An unknown handle is treated as null, and the previous focus is returned. The focus field
// changes before WM_KILLFOCUS, so the losing window's procedure already sees the new focus.
HWND SetFocus(HWND window) {
  const HWND previous = System().focus;
  if (window && !Find(window)) window = nullptr;
  if (window == previous) return previous;
  System().focus = window;
  if (previous) SendMessageW(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
  // The procedure of the window that lost the focus may have moved it on already.
  if (window && System().focus == window) SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
  return previous;
}

HWND GetFocus() { return System().focus; }

BOOL SetPropW(HWND window, const char16_t* name, void* data) {
  WindowRecord* record = Find(window);
  if (!record || !name) return 0;
  // Names are stored as string copies and matched by content, not by pointer.
  record->properties[name] = data;
  return 1;
}

void* GetPropW(HWND window, const char16_t* name) {
  WindowRecord* record = Find(window);
  if (!record || !name) return nullptr;
  auto found = record->properties.find(name);
  return found == record->properties.end() ? nullptr : found->second;
}

void* RemovePropW(HWND window, const char16_t* name) {
  WindowRecord* record = Find(window);
  if (!record || !name) return nullptr;
  auto found = record->properties.find(name);
  if (found == record->properties.end()) return nullptr;
  void* data = found->second;
  record->properties.erase(found);
  return data;
}

LRESULT SendMessageW(HWND window, uint32_t message, WPARAM wparam, LPARAM lparam) {
  WindowRecord* record = Find(window);
  if (!record) return 0;
  // The procedure is called synchronously, on the caller's stack. An unknown window yields 0.
  return record->procedure(window, message, wparam, lparam);
}

BOOL PostMessageW(HWND window, uint32_t message, WPARAM wparam, LPARAM lparam) {
  // A null window is accepted and queued, but DispatchMessageW does not deliver such messages.
  if (window && !Find(window)) return 0;
  MSG msg;
  msg.hwnd = window;
  msg.message = message;
  msg.wParam = wparam;
  msg.lParam = lparam;
  msg.time = 0;
  msg.pt = System().cursor_pos;
  System().queue.push_back(msg);
  return 1;
}

// Only the last code is kept. A second call before the quit is retrieved overwrites the first.
void PostQuitMessage(int32_t exit_code) {
  System().quit_posted = true;
  System().quit_code = exit_code;
}

BOOL PeekMessageW(MSG* msg, HWND window, uint32_t filter_min, uint32_t filter_max, uint32_t remove) {
  if (!msg) return 0;
  if (System().backend) System().backend->ProcessEvents();
  // An exception thrown inside a toolkit callback resurfaces here, in the caller's message loop.
  // It is thrown only once, because TakeCallbackException clears it.
  if (std::exception_ptr error = Platform::TakeCallbackException()) std::rethrow_exception(error);
  auto& queue = System().queue;
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!InFilter(*it, window, filter_min, filter_max)) continue;
    *msg = *it;
    // Erasing invalidates it, which is harmless because the loop returns at once.
    if (remove & PM_REMOVE) queue.erase(it);
    return 1;
  }
  // WM_QUIT is matched against the message range only. A window filter does not hold it back.
  if (System().quit_posted && InFilter(MSG{nullptr, WM_QUIT}, nullptr, filter_min, filter_max)) {
    *msg = MSG{};
    msg->message = WM_QUIT;
    msg->wParam = static_cast<WPARAM>(System().quit_code);
    if (remove & PM_REMOVE) System().quit_posted = false;
    return 1;
  }
  // A WM_PAINT is never removed from anywhere: it keeps being returned until BeginPaint clears
  // has_update. Windows are tried in handle order.
  for (auto& [handle, record] : System().windows) {
    if (!record.has_update) continue;
    MSG paint{handle, WM_PAINT};
    if (!InFilter(paint, window, filter_min, filter_max)) continue;
    *msg = paint;
    return 1;
  }
  return 0;
}

LRESULT DispatchMessageW(const MSG* msg) {
  // Messages posted with a null window are not delivered.
  if (!msg || !msg->hwnd) return 0;
  return SendMessageW(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

int32_t GetWindowLongW(HWND window, int32_t index) {
  WindowRecord* record = Find(window);
  if (!record) return 0;
  // Only GWL_STYLE and GWL_EXSTYLE are kept. Any other index reads and writes 0.
  if (index == GWL_STYLE) return static_cast<int32_t>(record->style);
  if (index == GWL_EXSTYLE) return static_cast<int32_t>(record->ex_style);
  return 0;
}

int32_t SetWindowLongW(HWND window, int32_t index, int32_t value) {
  WindowRecord* record = Find(window);
  if (!record) return 0;
  uint32_t* field = index == GWL_STYLE ? &record->style : index == GWL_EXSTYLE ? &record->ex_style : nullptr;
  if (!field) return 0;
  const int32_t old = static_cast<int32_t>(*field);
  *field = static_cast<uint32_t>(value);
  NotifyChanged(window);
  return old;
}

HWND GetDesktopWindow() { return kDesktopWindow; }

BOOL GetWindowRect(HWND window, RECT* rect) {
  // The desktop handle has no record; it is answered from the screen rectangle.
  if (window == kDesktopWindow && rect) {
    *rect = ScreenRect();
    return 1;
  }
  WindowRecord* record = Find(window);
  if (!record || !rect) return 0;
  *rect = record->rect;
  return 1;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  if (window == kDesktopWindow && rect) {
    const RECT screen = ScreenRect();
    *rect = {0, 0, screen.right - screen.left, screen.bottom - screen.top};
    return 1;
  }
  WindowRecord* record = Find(window);
  if (!record || !rect) return 0;
  // The origin is always (0,0); only the size comes from the client rectangle.
  const RECT client = ClientScreenRect(*record);
  *rect = {0, 0, client.right - client.left, client.bottom - client.top};
  return 1;
}

BOOL ClientToScreen(HWND window, POINT* point) {
  WindowRecord* record = Find(window);
  if (!record || !point) return 0;
  const RECT client = ClientScreenRect(*record);
  point->x += client.left;
  point->y += client.top;
  return 1;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  WindowRecord* record = Find(window);
  if (!record || !point) return 0;
  const RECT client = ClientScreenRect(*record);
  point->x -= client.left;
  point->y -= client.top;
  return 1;
}

// This is the inverse of ClientScreenRect. The bottom grows by the side thickness only. For
// example, client 0,0,640,480 with side 4 and top 42 becomes -4,-42,644,484.
BOOL AdjustWindowRectEx(RECT* rect, uint32_t style, BOOL menu, uint32_t) {
  if (!rect) return 0;
  const FrameSize metrics = MetricsFor(style, menu != 0);
  rect->left -= metrics.side;
  rect->right += metrics.side;
  rect->top -= metrics.top;
  rect->bottom += metrics.side;
  return 1;
}

BOOL SetWindowPos(HWND window, HWND insert_after, int32_t x, int32_t y, int32_t width, int32_t height,
                  uint32_t flags) {
  WindowRecord* record = Find(window);
  if (!record) return 0;
  // A move keeps the size. x and y are stored as given, with no parent offset, even for children.
  if (!(flags & SWP_NOMOVE)) {
    const int32_t w = record->rect.right - record->rect.left;
    const int32_t h = record->rect.bottom - record->rect.top;
    record->rect = {x, y, x + w, y + h};
  }
  // A resize keeps the current top-left corner, after any move above.
  if (!(flags & SWP_NOSIZE)) {
    record->rect.right = record->rect.left + std::max(width, 0);
    record->rect.bottom = record->rect.top + std::max(height, 0);
  }
  // HWND_NOTOPMOST is the only insert_after value that has an effect.
  if (!(flags & SWP_NOZORDER) && insert_after == HWND_NOTOPMOST) record->ex_style &= ~WS_EX_TOPMOST;
  if (flags & SWP_SHOWWINDOW) record->style |= WS_VISIBLE;
  // The window is invalidated and the back end told on every call, even with both SWP_NOMOVE and
  // SWP_NOSIZE.
  InvalidateRect(window, nullptr, 1);
  NotifyChanged(window);
  return 1;
}

BOOL ShowWindow(HWND window, int32_t command) {
  WindowRecord* record = Find(window);
  if (!record) return 0;
  const BOOL was_visible = (record->style & WS_VISIBLE) != 0;
  // Every command other than SW_HIDE shows the window. The return value is the previous
  // visibility.
  if (command == SW_HIDE) {
    record->style &= ~WS_VISIBLE;
  } else {
    record->style |= WS_VISIBLE;
    InvalidateRect(window, nullptr, 1);
  }
  NotifyChanged(window);
  return was_visible;
}

BOOL IsWindowVisible(HWND window) {
  WindowRecord* record = Find(window);
  return record && (record->style & WS_VISIBLE) != 0;
}

BOOL InvalidateRect(HWND window, const RECT* rect, BOOL) {
  WindowRecord* record = Find(window);
  if (!record) return 0;
  RECT client{};
  GetClientRect(window, &client);
  // The area is clipped to the client area in client coordinates and merged into one bounding
  // rectangle. For example, an update of (0,0,10,10) plus (20,20,30,30) gives (0,0,30,30).
  RECT area = rect ? *rect : client;
  area = {std::max(area.left, 0), std::max(area.top, 0), std::min(area.right, client.right),
          std::min(area.bottom, client.bottom)};
  // An area that is empty after clipping leaves the update untouched and still returns 1.
  if (area.left >= area.right || area.top >= area.bottom) return 1;
  if (record->has_update) {
    record->update = {std::min(record->update.left, area.left), std::min(record->update.top, area.top),
                      std::max(record->update.right, area.right), std::max(record->update.bottom, area.bottom)};
  } else {
    record->update = area;
    record->has_update = true;
  }
  return 1;
}

BOOL UpdateWindow(HWND window) {
  WindowRecord* record = Find(window);
  if (!record) return 0;
  // The paint is sent directly, bypassing the queue, and only when an update is pending.
  if (record->has_update) SendMessageW(window, WM_PAINT, 0, 0);
  return 1;
}

HDC BeginPaint(HWND window, PAINTSTRUCT* paint) {
  WindowRecord* record = Find(window);
  if (!record || !paint) return nullptr;
  // The device context is the window handle itself. rcPaint gets the pending area, or an empty
  // rect when none is pending.
  paint->hdc = reinterpret_cast<HDC>(window);
  paint->fErase = 0;
  paint->rcPaint = record->has_update ? record->update : RECT{};
  record->has_update = false;
  return paint->hdc;
}

BOOL EndPaint(HWND window, const PAINTSTRUCT*) { return Find(window) != nullptr; }

HMENU GetMenu(HWND window) {
  WindowRecord* record = Find(window);
  return record ? record->menu : nullptr;
}

BOOL DrawMenuBar(HWND window) {
  if (!Find(window)) return 0;
  // The call only counts, for MenuBarDrawCount; the menu is not redrawn here.
  ++System().menu_bar_draws;
  return 1;
}

int32_t ShowCursor(BOOL show) {
  System().cursor_count += show ? 1 : -1;
  NotifyCursorVisibility();
  return System().cursor_count;
}

// A null cursor hides the pointer whatever the display counter is.
HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR old = System().cursor;
  System().cursor = cursor;
  NotifyCursorVisibility();
  return old;
}

HCURSOR GetCursor() { return System().cursor; }

HCURSOR LoadCursorW(HINSTANCE, const char16_t* name) {
  // Only the IDC_ARROW pointer is recognized, by pointer identity. Any other name, including the
  // same text at another address, yields null.
  return name == IDC_ARROW ? reinterpret_cast<HCURSOR>(const_cast<char16_t*>(IDC_ARROW)) : nullptr;
}

HICON LoadIconW(HINSTANCE, const char16_t* name) {
  return name == IDI_APPLICATION ? reinterpret_cast<HICON>(const_cast<char16_t*>(IDI_APPLICATION)) : nullptr;
}

HBRUSH GetStockBrush(int32_t index) {
  static int stock_brushes[8];
  // Each index from 0 to 7 gets a distinct, stable address. Any other index yields null.
  return index >= 0 && index < 8 ? reinterpret_cast<HBRUSH>(&stock_brushes[index]) : nullptr;
}

BOOL GetCursorPos(POINT* point) {
  if (!point) return 0;
  *point = System().cursor_pos;
  return 1;
}

BOOL SetCursorPos(int32_t x, int32_t y) {
  // The position is stored only: no message is sent and the back end is not told.
  System().cursor_pos = {x, y};
  return 1;
}

}  // namespace win

namespace Platform {

// The back end is not owned. ResetWindows keeps it.
void SetWindowBackend(WindowBackend* backend, SeamKey) { System().backend = backend; }

WindowBackend* GetWindowBackend() { return System().backend; }

void KeepCallbackException(std::exception_ptr error) noexcept {
  if (!error) return;
  {
    std::lock_guard<std::mutex> guard(Kept().lock);
    // The first exception kept wins. Later ones are only logged and then dropped.
    if (!Kept().error) {
      Kept().error = std::move(error);
      return;
    }
  }
  // The outer catch swallows anything that logging throws, so this function stays noexcept.
  try {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& later) {
      DebugOutput((u"Toolkit callback: a further exception: " + Utf8ToUtf16(later.what()) + u"\n").c_str());
    } catch (...) {
      DebugOutput(u"Toolkit callback: a further exception\n");
    }
  } catch (...) {
  }
}

std::exception_ptr TakeCallbackException() noexcept {
  std::lock_guard<std::mutex> guard(Kept().lock);
  // The exchange empties the slot, so each kept exception is handed out once.
  return std::exchange(Kept().error, nullptr);
}

bool GetWindowInfo(win::HWND window, WindowInfo* info) {
  WindowRecord* record = Find(window);
  if (!record || !info) return false;
  info->class_name = record->class_name;
  info->parent = record->parent;
  info->title = record->title;
  info->style = record->style;
  info->ex_style = record->ex_style;
  info->rect = record->rect;
  info->client = ClientScreenRect(*record);
  info->menu = record->menu;
  info->visible = (record->style & win::WS_VISIBLE) != 0;
  return true;
}

// Children are refused. On a top-level window, the attached menu enlarges the top frame in the
// following client calculations.
bool AttachMenuBar(win::HWND window, win::HMENU menu) {
  WindowRecord* record = Find(window);
  if (!record || IsChild(*record)) return false;
  record->menu = menu;
  NotifyChanged(window);
  return true;
}

// The window is shifted so that its client top-left lands on client_origin, with the size
// unchanged. For example, client at (4,42) and target (100,100) move the window by (96,58). The
// back end is not notified and nothing is invalidated.
void MoveWindowRecord(win::HWND window, win::POINT client_origin) {
  WindowRecord* record = Find(window);
  if (!record) return;
  const RECT client = ClientScreenRect(*record);
  record->rect = OffsetRectBy(record->rect, client_origin.x - client.left, client_origin.y - client.top);
}

void ResetWindows() {
  // Windows are destroyed one at a time, so procedures still receive WM_DESTROY. Destroying a
  // parent removes its children too.
  while (!System().windows.empty()) {
    const win::HWND window = System().windows.begin()->first;
    // An entry whose destroy fails is erased directly, so the loop always ends.
    if (!win::DestroyWindow(window)) System().windows.erase(window);
  }
  WindowBackend* backend = System().backend;
  // Everything else is replaced with a fresh state, which also restarts the handles and the draw
  // counter. The back end pointer is restored afterwards.
  System() = WindowSystem{};
  System().backend = backend;
  TakeCallbackException();
}

int WindowCount() { return static_cast<int>(System().windows.size()); }

int MenuBarDrawCount() { return System().menu_bar_draws; }

int32_t CursorDisplayCount() { return System().cursor_count; }

std::vector<StateEntry> WindowState() {
  // The handle and draw counters only tell things apart, and classes are registered once by the
  // program (the dialogs' by the first dialog): they are no part of the check, but the reset
  // forgets them too.
  const auto windows_fresh = [] {
    const WindowSystem& system = System();
    // A fresh instance supplies the initial cursor, which comes from LoadCursorW, for the
    // comparison.
    const WindowSystem fresh;
    return system.windows.empty() && system.queue.empty() && !system.quit_posted &&
           system.quit_code == 0 && system.cursor_count == 0 && system.cursor == fresh.cursor &&
           system.cursor_shown && system.cursor_pos.x == 0 && system.cursor_pos.y == 0 && system.focus == nullptr;
  };
  const auto kept_fresh = [] {
    std::lock_guard<std::mutex> guard(Kept().lock);
    return Kept().error == nullptr;
  };
  return {{"window.cpp:System()::system", &ResetWindows, windows_fresh},
          {"window.cpp:Kept()::kept", [] { TakeCallbackException(); }, kept_fresh}};
}

}  // namespace Platform
