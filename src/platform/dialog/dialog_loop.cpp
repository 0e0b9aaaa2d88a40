// The modal loop: a dialog's creation from its template, its run (without a view from the action
// source, or with the desktop view and every window's messages) and its teardown.
#include <algorithm>
#include <memory>
#include <string>

#include "platform/dialog/dialog_parts.h"
#include "platform/input/input_device.h"
#include "platform/system/injected_failure.h"
#include "platform/system/signals.h"
#include "platform/system/text_codec.h"
#include "platform/window/window_backend.h"

namespace Platform {
namespace DialogParts {

void EndWithError(DialogState& state, std::exception_ptr error) {
  state.error = std::move(error);
  state.ended = true;
  state.result = -1;
}

namespace {

LRESULT DialogWindowProc(HWND dialog, uint32_t message, WPARAM wparam, LPARAM lparam) {
  DialogState* state = FindDialog(dialog);
  if (!state) return DefWindowProcW(dialog, message, wparam, lparam);
  INT_PTR handled = 0;
  try {
    handled = state->procedure(dialog, message, wparam, lparam);
  } catch (...) {
    EndWithError(*state);
    return 0;
  }
  if (handled) return handled;
  switch (message) {
    case WM_CLOSE:
      // The close box is cancel; the dialog's procedure ends the dialog.
      SendCommand(dialog, IDCANCEL, BN_CLICKED, GetDlgItem(dialog, IDCANCEL));
      return 0;
    case WM_SETTEXT: {
      const LRESULT result = DefWindowProcW(dialog, message, wparam, lparam);
      NotifyView(dialog, nullptr);
      return result;
    }
    default: return DefWindowProcW(dialog, message, wparam, lparam);
  }
}

void RegisterClasses() {
  WNDCLASSEXW dialog_class;
  dialog_class.lpfnWndProc = DialogWindowProc;
  dialog_class.lpszClassName = kDialogClass;
  dialog_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  RegisterClassExW(&dialog_class);  // 0 when registered already
  WNDCLASSEXW control_class;
  control_class.lpfnWndProc = CALLBACK_ControlProc;
  control_class.lpszClassName = kControlClass;
  control_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  RegisterClassExW(&control_class);
}

// Dispatches the messages queued for the dialog and its controls (headless: nothing else runs
// inside a scripted dialog).
void DispatchDialogMessages(DialogState& dialog) {
  for (int i = 0; i < kMessagesPerTurn && !dialog.ended; ++i) {
    bool found = false;
    for (HWND window : [&] {
           std::vector<HWND> windows{dialog.window};
           windows.insert(windows.end(), dialog.controls.begin(), dialog.controls.end());
           return windows;
         }()) {
      MSG msg;
      if (PeekMessageW(&msg, window, 0, 0, PM_REMOVE) && msg.message != WM_PAINT) {
        DispatchMessageW(&msg);
        found = true;
        break;
      }
    }
    if (!found) return;
  }
}

// Without a view: the action source plays the user.
void RunWithoutView(DialogState& dialog) {
  while (!dialog.ended) {
    DispatchDialogMessages(dialog);
    if (dialog.ended) break;
    if (TerminationRequested()) {
      Cancel(dialog, "terminated");
      break;
    }
    DialogAction action;
    const DialogActionSource source = System().action_source;
    if (!source || !source(dialog.template_id, &action)) {
      Cancel(dialog, "unanswered");
      break;
    }
    ApplyAndNote(dialog, action);
  }
}

void RunWithView(DialogState& dialog) {
  while (!dialog.ended) {
    if (TerminationRequested()) {
      Cancel(dialog, "terminated");
      break;
    }
    // The actions the toolkit posted are carried out before it runs again.
    while (!dialog.actions.empty() && !dialog.ended) {
      const DialogAction action = dialog.actions.front();
      dialog.actions.pop_front();
      try {
        ApplyAndNote(dialog, action);
      } catch (...) {
        EndWithError(dialog);
      }
    }
    if (dialog.ended) break;
    System().view->ProcessEvents();
    // What a toolkit callback raised in that turn ends the dialog, as a procedure's exception does.
    if (std::exception_ptr error = TakeCallbackException()) {
      EndWithError(dialog, std::move(error));
      break;
    }
    if (!dialog.actions.empty()) continue;
    // Every window's messages, as the system's modal loops do (the game window keeps painting).
    MSG msg;
    for (int i = 0; i < kMessagesPerTurn && !dialog.ended && dialog.actions.empty(); ++i) {
      BOOL taken = 0;
      try {
        taken = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
      } catch (...) {
        EndWithError(dialog);
        break;
      }
      if (!taken) break;
      if (msg.message == WM_QUIT) {
        // Left for the game's own pump after the dialog.
        PostQuitMessage(static_cast<int32_t>(msg.wParam));
        Cancel(dialog, "quit");
        break;
      }
      try {
        DispatchMessageW(&msg);
      } catch (...) {
        EndWithError(dialog);
      }
    }
  }
}

RECT CentredOver(HWND owner, int32_t width, int32_t height) {
  RECT area{};
  if (!owner || !GetWindowRect(owner, &area)) GetWindowRect(GetDesktopWindow(), &area);
  const int32_t x = area.left + (area.right - area.left - width) / 2;
  const int32_t y = area.top + (area.bottom - area.top - height) / 2;
  return {x, y, x + width, y + height};
}

// Makes the dialog's window and its controls from the template, registered as an open dialog;
// false when a control cannot be made (the window is then made and left for the teardown).
bool MakeWindows(HINSTANCE instance, const DialogTemplate& source, HWND owner, DialogState& state) {
  constexpr uint32_t kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  RECT outer{0, 0, source.width, source.height};
  AdjustWindowRectEx(&outer, kStyle, 0, 0);
  const RECT place = CentredOver(owner, outer.right - outer.left, outer.bottom - outer.top);
  state.window = CreateWindowExW(0, kDialogClass, source.title.c_str(), kStyle, place.left, place.top,
                                 place.right - place.left, place.bottom - place.top, owner, nullptr, instance, nullptr);
  if (!state.window) return false;
  System().dialogs[state.window] = &state;
  System().open.push_back(state.window);
  for (const ControlTemplate& control : source.controls) {
    const uint32_t style = WS_CHILD | WS_VISIBLE | (control.style & ~0xFFFFu & ~(WS_POPUP | WS_CAPTION));
    const HWND child = CreateWindowExW(0, kControlClass, control.text.c_str(), style, control.rect.left,
                                       control.rect.top, control.rect.right - control.rect.left,
                                       control.rect.bottom - control.rect.top, state.window,
                                       reinterpret_cast<HMENU>(static_cast<uintptr_t>(static_cast<uint32_t>(control.id) & 0xFFFF)),
                                       instance, const_cast<ControlTemplate*>(&control));
    if (!child) return false;
    state.controls.push_back(child);
  }
  return true;
}

// Whatever happens once the dialog's window is made, it goes with its controls, the owner is
// enabled again and the focus goes back where it was.
struct Teardown {
  DialogState& state;
  HWND owner;
  bool owner_enabled;
  HWND previous_focus;
  ~Teardown() {
    if (System().view && state.shown) System().view->Close(state.window);
    state.shown = false;
    if (owner_enabled) EnableWindow(owner, 1);
    DestroyWindow(state.window);
    System().dialogs.erase(state.window);
    auto& open = System().open;
    open.erase(std::remove(open.begin(), open.end(), state.window), open.end());
    if (IsWindow(previous_focus)) SetFocus(previous_focus);
    FinishModal();
  }
};

// The first enabled control that takes the focus, or null.
HWND FirstFocusable(const DialogState& state) {
  for (HWND control : state.controls) {
    ControlState* control_state = FindControl(control);
    if (control_state && TakesFocus(*control_state) && IsWindowEnabled(control)) return control;
  }
  return nullptr;
}

// Sends WM_INITDIALOG, then runs the dialog with the view or the action source until it ends.
void InitAndRun(DialogState& state, LPARAM param) {
  const HWND first = FirstFocusable(state);
  const LRESULT focus_first = SendMessageW(state.window, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (focus_first && !state.ended && IsWindow(first)) SetFocus(first);
  char16_t title[256];
  GetWindowTextW(state.window, title, 256);
  Note(state.template_id, "open \"" + Utf16ToUtf8(title) + "\"");
  if (state.ended) return;
  if (System().view) {
    state.shown = true;
    System().view->Open(state.window);
    RunWithView(state);
  } else {
    RunWithoutView(state);
  }
}

INT_PTR RunDialog(HINSTANCE instance, const DialogTemplate& source, HWND owner, DLGPROC procedure, LPARAM param) {
  if (FailsHere(FailurePoint::Dialog) || !procedure) {
    Note(source.id, "failed");
    return -1;
  }
  RegisterClasses();
  DialogState state;
  state.template_id = source.id;
  state.procedure = procedure;
  for (const ControlTemplate& control : source.controls) {
    if (control.kind == ControlKind::PushButton && (control.style & BS_DEFPUSHBUTTON)) state.default_id = control.id;
  }
  const HWND previous_focus = GetFocus();
  const bool made = MakeWindows(instance, source, owner, state);
  if (!state.window) {
    Note(source.id, "failed");
    return -1;
  }
  const bool owner_enabled = owner && IsWindowEnabled(owner);
  const Teardown teardown{state, owner, owner_enabled, previous_focus};
  if (!made) {
    Note(source.id, "failed");
    return -1;
  }
  if (owner_enabled) EnableWindow(owner, 0);
  InitAndRun(state, param);
  if (state.error) {
    Note(source.id, "end by an error");
    std::rethrow_exception(state.error);
  }
  Note(source.id, "end " + std::to_string(state.result));
  return state.result;
}

}  // namespace

}  // namespace DialogParts

using namespace DialogParts;

bool PostDialogAction(HWND dialog, const DialogAction& action) {
  DialogState* state = FindDialog(dialog);
  if (!state || state->ended) return false;
  state->actions.push_back(action);
  return true;
}

std::vector<HWND> OpenDialogs() { return System().open; }

int32_t DialogTemplateId(HWND dialog) {
  DialogState* state = FindDialog(dialog);
  return state ? state->template_id : 0;
}

std::vector<HWND> DialogControls(HWND dialog) {
  DialogState* state = FindDialog(dialog);
  return state ? state->controls : std::vector<HWND>{};
}

int32_t DefaultButtonId(HWND dialog) {
  DialogState* state = FindDialog(dialog);
  return state ? state->default_id : IDOK;
}

void CentreDialogOnOwner(HWND dialog) {
  if (!FindDialog(dialog)) return;
  RECT rect{};
  GetWindowRect(dialog, &rect);
  const RECT place = CentredOver(GetParent(dialog), rect.right - rect.left, rect.bottom - rect.top);
  SetWindowLongW(dialog, GWL_EXSTYLE, GetWindowLongW(dialog, GWL_EXSTYLE) | static_cast<int32_t>(WS_EX_TOPMOST));
  SetWindowPos(dialog, HWND_TOP, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  NotifyView(dialog, nullptr);
}

void SetDialogView(DialogView* view, SeamKey) { System().view = view; }

uint32_t ModalCount() { return System().modal_count; }

void FinishModal() {
  InputSource::ReleaseAll();
  // Key, character and mouse messages that arrived while the modal ran belong to it. This runs
  // while a dialog is torn down: an exception a toolkit callback raised meanwhile is kept again for
  // the next pump.
  try {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_SYSKEYUP, PM_REMOVE)) {
    }
    while (PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEWHEEL, PM_REMOVE)) {
    }
  } catch (...) {
    KeepCallbackException(std::current_exception());
  }
  ++System().modal_count;
}

}  // namespace Platform

namespace win {

using namespace Platform::DialogParts;

INT_PTR DialogBoxParamW(HINSTANCE instance, const char16_t* name, HWND owner, DLGPROC procedure, LPARAM param) {
  const auto id = static_cast<int32_t>(reinterpret_cast<uintptr_t>(name));
  const Platform::DialogTemplate* source = reinterpret_cast<uintptr_t>(name) <= 0xFFFF ? Platform::FindDialogTemplate(id) : nullptr;
  if (!source) {
    Note(id, "failed (no template)");
    return -1;
  }
  // A copy: the procedure may register templates while the dialog runs.
  const Platform::DialogTemplate copy = *source;
  return RunDialog(instance, copy, owner, procedure, param);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const Platform::DialogTemplate* dialog, HWND owner,
                                DLGPROC procedure, LPARAM param) {
  if (!dialog) return -1;
  const Platform::DialogTemplate copy = *dialog;
  return RunDialog(instance, copy, owner, procedure, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  DialogState* state = FindDialog(dialog);
  if (!state) return 0;
  if (!state->ended) {
    state->ended = true;
    state->result = result;
  }
  return 1;
}

}  // namespace win
