/*
 * Runs template dialogs modally. RunDialog makes a dialog window and one child window per control
 * and sends WM_INITDIALOG. It then loops until EndDialog marks the dialog ended and tears
 * everything down through a guard. Control state (text, items, selection, check, range, position)
 * lives in a process-wide map keyed by window, read and changed by the control procedure. User
 * actions arrive as DialogAction values, either from per-template queues when headless or posted
 * by a view. Apply carries each action out and adds a transcript line. An exception from the
 * procedure or a callback ends the dialog and is rethrown from RunDialog.
 */
#include "platform/dialog.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <exception>
#include <map>
#include <memory>

#include "platform/input_device.h"
#include "platform/signals.h"
#include "platform/text_codec.h"
#include "platform/window_backend.h"

namespace Platform {
namespace {

using namespace win;

constexpr char16_t kDialogClass[] = u"ToviDialog";
constexpr char16_t kControlClass[] = u"ToviControl";
// The edit limit given at creation, and again when EM_LIMITTEXT asks for zero.
constexpr int32_t kDefaultEditLimit = 30000;
// Messages dispatched in one turn of the desktop loop at most, so that a window that never
// validates itself cannot hold the loop.
constexpr int kMessagesPerTurn = 64;

// One control's state, held in System().controls from its WM_CREATE until its WM_NCDESTROY; dialog
// is its parent dialog window.
struct ControlState {
  HWND dialog = nullptr;
  // A copy of the control's template, so the template may go away once the control exists.
  ControlTemplate source;
  std::u16string text;
  std::vector<std::u16string> items;
  // -1 means nothing is selected; list messages keep it pointing at the same item across
  // insertions and removals.
  int32_t selection = -1;
  int32_t limit = kDefaultEditLimit;
  bool checked = false;
  const Font* font = nullptr;
  // Only recorded: STM_SETIMAGE stores the pointer it is given and hands back the one before.
  const BitmapDC* image = nullptr;
  // Trackbar: range, position, page and line; UpDown: lower and upper end in minimum and maximum.
  int32_t minimum = 0;
  int32_t maximum = 100;
  int32_t position = 0;
  int32_t page = 20;
  int32_t line = 1;
};

// Lives on RunDialog's stack; System().dialogs points at it only while that call runs.
struct DialogState {
  int32_t template_id = 0;
  DLGPROC procedure = nullptr;
  HWND window = nullptr;
  std::vector<HWND> controls;  // template order
  // IDOK unless the template has a push button styled BS_DEFPUSHBUTTON; with several such buttons,
  // the last one wins.
  int32_t default_id = IDOK;
  bool ended = false;
  // -1 after an error, otherwise the value the first EndDialog gave.
  INT_PTR result = 0;
  bool shown = false;  // given to the view
  std::exception_ptr error;
  // Drained by RunWithView before each turn it gives the toolkit.
  std::deque<DialogAction> actions;  // posted by the view
};

// All of the module's state, one instance for the process; Headless::ResetDialogs clears only the
// test parts of it.
struct DialogSystem {
  std::map<HWND, ControlState> controls;
  std::map<HWND, DialogState*> dialogs;
  std::vector<HWND> open;  // innermost last
  // Headless answers queued per template id by HoldDialogAction and taken in order by RunHeadless.
  std::map<int32_t, std::deque<DialogAction>> held;
  std::vector<std::string> transcript;
  // Makes the next RunDialog fail with -1; it clears itself when used.
  bool fail_next = false;
  DialogView* view = nullptr;
  // Raised by FinishModal once per finished dialog.
  uint32_t modal_count = 0;
};

DialogSystem& System() {
  static DialogSystem system;
  return system;
}

// Pointers into the map stay valid until that control's entry is erased, since std::map nodes do
// not move.
ControlState* FindControl(HWND control) {
  auto found = System().controls.find(control);
  return found == System().controls.end() ? nullptr : &found->second;
}

DialogState* FindDialog(HWND dialog) {
  auto found = System().dialogs.find(dialog);
  return found == System().dialogs.end() ? nullptr : found->second;
}

// Only shown dialogs are reported; before the view opens a dialog, changes are just kept in the
// state it reads later.
void NotifyView(HWND dialog, HWND control) {
  DialogState* state = FindDialog(dialog);
  if (System().view && state && state->shown) System().view->Changed(dialog, control);
}

// Every transcript line starts with the template id, e.g. "101 end 1".
void Note(int32_t dialog_id, const std::string& line) {
  System().transcript.push_back(std::to_string(dialog_id) + " " + line);
}

bool IsList(const ControlState& control) { return control.source.kind == ControlKind::ListBox; }
bool IsCombo(const ControlState& control) { return control.source.kind == ControlKind::DropDownList; }
bool IsButton(const ControlState& control) {
  const ControlKind kind = control.source.kind;
  return kind == ControlKind::PushButton || kind == ControlKind::CheckBox || kind == ControlKind::RadioButton;
}
// Static, picture, group box and up-down controls never take the focus; Spin gives it to the
// up-down's buddy instead.
bool TakesFocus(const ControlState& control) {
  switch (control.source.kind) {
    case ControlKind::Static:
    case ControlKind::Picture:
    case ControlKind::GroupBox:
    case ControlKind::UpDown: return false;
    default: return true;
  }
}


// Case-blind comparison of the ASCII letters, as the list searches do.
bool SameLetters(char16_t a, char16_t b) {
  // Only A to Z are folded; every other unit must match exactly.
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  return lower(a) == lower(b);
}

// The search starts after `start` and wraps round the list. A start outside the items begins at
// item 0. For example, with items {"Apple", "apricot"}, start 0 and text "ap", i runs 1 then 0, so
// "apricot" (1) is found first.
int32_t FindItem(const ControlState& control, WPARAM start, const char16_t* text, bool exact) {
  if (!text) return -1;
  const std::u16string wanted = text;
  const int32_t count = static_cast<int32_t>(control.items.size());
  const int32_t first = static_cast<int32_t>(start) < 0 || static_cast<int32_t>(start) >= count ? 0 : static_cast<int32_t>(start) + 1;
  for (int32_t step = 0; step < count; ++step) {
    const int32_t i = (first + step) % count;
    const std::u16string& item = control.items[static_cast<size_t>(i)];
    // An exact search needs equal length; otherwise the item must be at least as long as the text
    // and begin with it.
    if (exact ? item.size() != wanted.size() : item.size() < wanted.size()) continue;
    if (std::equal(wanted.begin(), wanted.end(), item.begin(), SameLetters)) return i;
  }
  return -1;
}

// Copies the item with its terminator into the caller's buffer, which must be big enough; with no
// buffer only the length is returned.
LRESULT CopyItem(const ControlState& control, WPARAM index, LPARAM buffer) {
  if (index >= control.items.size()) return LB_ERR;
  const std::u16string& item = control.items[index];
  if (buffer) {
    auto* out = reinterpret_cast<char16_t*>(buffer);
    std::copy(item.begin(), item.end(), out);
    out[item.size()] = 0;
  }
  return static_cast<LRESULT>(item.size());
}

// The edit's text after the user turned `old` into `typed`, under a limit of `limit` UTF-16 units:
// what was removed goes, and what was typed goes in only as far as the limit leaves room. So a text
// longer than the limit (set by code) shows whole and can be shortened, but never grows. Half of a
// surrogate pair is never kept.
std::u16string EditedText(const std::u16string& old, const std::u16string& typed, int32_t limit) {
  // Within the limit, or with no limit (zero or less), the typed text is taken as it is.
  if (limit <= 0 || typed.size() <= static_cast<size_t>(limit)) return typed;
  // The part that changed lies between the beginning and the end the two texts share; a shared
  // part that would split a pair gives the half back to the change.
  const size_t shorter = std::min(old.size(), typed.size());
  size_t head = 0;
  while (head < shorter && old[head] == typed[head]) ++head;
  // If the shared head ends on a high surrogate, that half goes back to the changed part.
  if (head > 0 && IsHighSurrogate(old[head - 1])) --head;
  size_t tail = 0;
  while (tail < shorter - head && old[old.size() - 1 - tail] == typed[typed.size() - 1 - tail]) ++tail;
  // Likewise the shared tail may not begin on a low surrogate.
  if (tail > 0 && IsLowSurrogate(old[old.size() - tail])) --tail;
  // Example: old "abc", typed "abXYc", limit 4. The shared head is 2 and the tail 1, so kept is 3
  // and room 1. Only "X" is inserted, and the result is "abXc".
  const size_t kept = head + tail;
  const size_t room = static_cast<size_t>(limit) > kept ? static_cast<size_t>(limit) - kept : 0;
  size_t inserted = std::min(typed.size() - kept, room);
  // If the cut would end right after a high surrogate, that half is dropped as well.
  if (inserted > 0 && inserted < typed.size() - kept && IsHighSurrogate(typed[head + inserted - 1])) --inserted;
  return typed.substr(0, head + inserted) + typed.substr(typed.size() - tail);
}

void SendCommand(HWND dialog, int32_t id, uint16_t code, HWND control) {
  // WM_COMMAND's wParam carries the notification code in the high word and the id's low 16 bits in
  // the low word; lParam is the control.
  SendMessageW(dialog, WM_COMMAND, static_cast<WPARAM>((static_cast<uint32_t>(code) << 16) | (static_cast<uint32_t>(id) & 0xFFFF)),
               reinterpret_cast<LPARAM>(control));
}

// List and drop-down messages; both kinds keep their items alike.
LRESULT ListMessage(HWND control, ControlState& state, uint32_t message, WPARAM wparam, LPARAM lparam, bool* handled) {
  *handled = true;
  // Each operation's list or drop-down constant is picked here, so one body serves both kinds;
  // handled turns false for any message not matched below.
  const bool list = IsList(state);
  auto changed = [&] { NotifyView(state.dialog, control); };
  // A null string pointer adds an empty item.
  auto text = [&] { return std::u16string(lparam ? reinterpret_cast<const char16_t*>(lparam) : u""); };
  const int32_t count = static_cast<int32_t>(state.items.size());
  const uint32_t add = list ? LB_ADDSTRING : CB_ADDSTRING;
  const uint32_t insert = list ? LB_INSERTSTRING : CB_INSERTSTRING;
  const uint32_t remove = list ? LB_DELETESTRING : CB_DELETESTRING;
  const uint32_t reset = list ? LB_RESETCONTENT : CB_RESETCONTENT;
  const uint32_t set_selection = list ? LB_SETCURSEL : CB_SETCURSEL;
  const uint32_t get_selection = list ? LB_GETCURSEL : CB_GETCURSEL;
  const uint32_t get_text = list ? LB_GETTEXT : CB_GETLBTEXT;
  const uint32_t get_length = list ? LB_GETTEXTLEN : CB_GETLBTEXTLEN;
  const uint32_t get_count = list ? LB_GETCOUNT : CB_GETCOUNT;
  if (message == add) {
    state.items.push_back(text());
    changed();
    // The new item's index, which is the old count.
    return count;
  }
  if (message == insert) {
    const int32_t at = static_cast<int32_t>(wparam);
    // An index past the end fails; a negative one appends.
    if (at > count) return LB_ERR;
    const int32_t place = at < 0 ? count : at;
    state.items.insert(state.items.begin() + place, text());
    // Keeps the same item selected when one is inserted at or before it.
    if (state.selection >= place) ++state.selection;
    changed();
    return place;
  }
  if (message == remove) {
    if (wparam >= state.items.size()) return LB_ERR;
    const int32_t at = static_cast<int32_t>(wparam);
    state.items.erase(state.items.begin() + at);
    // Removing the selected item leaves nothing selected; removing an earlier one shifts the
    // selection down by one.
    if (state.selection == at) {
      state.selection = -1;
    } else if (state.selection > at) {
      --state.selection;
    }
    changed();
    return static_cast<LRESULT>(state.items.size());
  }
  if (message == reset) {
    state.items.clear();
    state.selection = -1;
    changed();
    return 0;
  }
  if (message == set_selection) {
    const int32_t at = static_cast<int32_t>(wparam);
    if (at < 0 || at >= count) {
      state.selection = -1;
      changed();
      // An index out of range clears the selection. A list answers 0 only for -1 and LB_ERR
      // otherwise; a drop-down always answers LB_ERR.
      return at == -1 && list ? 0 : LB_ERR;
    }
    state.selection = at;
    changed();
    // On success a list answers 0 and a drop-down the new index.
    return list ? 0 : at;
  }
  if (message == get_selection) return state.selection;
  if (message == get_text) return CopyItem(state, wparam, lparam);
  // The length without the terminator, or LB_ERR for a missing item.
  if (message == get_length) return wparam < state.items.size() ? static_cast<LRESULT>(state.items[wparam].size()) : LB_ERR;
  if (message == get_count) return count;
  // Only drop-downs search. CB_SELECTSTRING also selects what it finds, and a failed search leaves
  // the selection as it was.
  if (!list && (message == CB_FINDSTRINGEXACT || message == CB_SELECTSTRING)) {
    const int32_t found = FindItem(state, wparam, reinterpret_cast<const char16_t*>(lparam), message == CB_FINDSTRINGEXACT);
    if (message == CB_SELECTSTRING && found >= 0) {
      state.selection = found;
      changed();
    }
    return found;
  }
  *handled = false;
  return 0;
}

int32_t Clamp(int64_t value, int32_t a, int32_t b) {
  // Bounds the value whichever way round the ends are given; the 64-bit argument lets position
  // plus a step be passed in without overflowing first.
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::min(a, b), std::max(a, b)));
}

LRESULT TrackbarMessage(HWND control, ControlState& state, uint32_t message, LPARAM lparam, bool* handled) {
  *handled = true;
  // Trackbar setters take their value from lParam.
  const auto value = static_cast<int32_t>(lparam);
  auto changed = [&] {
    // Every change puts the position back inside the range before the view hears of it; setters
    // answer 0.
    state.position = Clamp(state.position, state.minimum, state.maximum);
    NotifyView(state.dialog, control);
    return 0;
  };
  switch (message) {
    case TBM_GETPOS: return state.position;
    case TBM_GETRANGEMIN: return state.minimum;
    case TBM_GETRANGEMAX: return state.maximum;
    case TBM_GETPAGESIZE: return state.page;
    case TBM_GETLINESIZE: return state.line;
    case TBM_SETPOS:
      state.position = value;
      return changed();
    case TBM_SETRANGE:
      // TBM_SETRANGE packs the minimum in the low word and the maximum in the high word, each read
      // as a signed 16-bit number.
      state.minimum = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam)));
      state.maximum = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lparam)));
      return changed();
    case TBM_SETRANGEMIN:
      state.minimum = value;
      return changed();
    case TBM_SETRANGEMAX:
      state.maximum = value;
      return changed();
    case TBM_SETPAGESIZE:
    case TBM_SETLINESIZE: {
      int32_t& size = message == TBM_SETPAGESIZE ? state.page : state.line;
      const int32_t previous = size;
      size = value;
      changed();
      // The page and line setters answer the size they replaced.
      return previous;
    }
    default: *handled = false; return 0;
  }
}

// The control an up-down works on: the one before it in the template's order.
HWND BuddyOf(HWND control, const ControlState& state);

// Writes the position into the buddy as plain digits (no thousands separators).
void WriteBuddy(HWND control, const ControlState& state) {
  // An up-down first in the template has no buddy, and nothing is written.
  const HWND buddy = BuddyOf(control, state);
  if (!buddy) return;
  const std::string digits = std::to_string(state.position);
  const std::u16string text(digits.begin(), digits.end());
  SetWindowTextW(buddy, text.c_str());
}

LRESULT UpDownMessage(HWND control, ControlState& state, uint32_t message, WPARAM wparam, LPARAM lparam, bool* handled) {
  *handled = true;
  auto set_position = [&](int64_t position) {
    const int32_t previous = state.position;
    // The new position is clamped before it is stored and written to the buddy; the answer is the
    // previous position.
    state.position = Clamp(position, state.minimum, state.maximum);
    WriteBuddy(control, state);
    NotifyView(state.dialog, control);
    return previous;
  };
  switch (message) {
    case UDM_SETRANGE:
      // The reverse of the trackbar's packing: maximum in the low word, minimum in the high word,
      // both signed 16-bit.
      state.maximum = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam)));
      state.minimum = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lparam)));
      NotifyView(state.dialog, control);
      return 0;
    // Packed back the same way round as UDM_SETRANGE reads it.
    case UDM_GETRANGE: return MAKELPARAM(state.maximum, state.minimum);
    case UDM_SETRANGE32:
      state.minimum = static_cast<int32_t>(wparam);
      state.maximum = static_cast<int32_t>(lparam);
      NotifyView(state.dialog, control);
      return 0;
    case UDM_GETRANGE32:
      if (wparam) *reinterpret_cast<int32_t*>(wparam) = state.minimum;
      if (lparam) *reinterpret_cast<int32_t*>(lparam) = state.maximum;
      return 0;
    case UDM_SETPOS: return set_position(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam))));
    case UDM_SETPOS32: return set_position(static_cast<int32_t>(lparam));
    // The 16-bit form gives only the position's low word.
    case UDM_GETPOS: return static_cast<uint16_t>(state.position);
    case UDM_GETPOS32: return state.position;
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(BuddyOf(control, state));
    default: *handled = false; return 0;
  }
}

LRESULT CALLBACK_ControlProc(HWND control, uint32_t message, WPARAM wparam, LPARAM lparam) {
  // WM_CREATE's create parameters carry the control's template; the state is made here, with the
  // template's text as the first text.
  if (message == WM_CREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    const auto* source = static_cast<const ControlTemplate*>(create->lpCreateParams);
    ControlState state;
    state.dialog = create->hwndParent;
    if (source) state.source = *source;
    state.text = state.source.text;
    System().controls[control] = std::move(state);
    return 0;
  }
  ControlState* state = FindControl(control);
  // A window of this class with no recorded state goes to the default procedure.
  if (!state) return DefWindowProcW(control, message, wparam, lparam);
  // The kind-specific handlers get the first look; whatever they leave unhandled falls through to
  // the shared messages below.
  if (IsList(*state) || IsCombo(*state)) {
    bool handled = false;
    const LRESULT result = ListMessage(control, *state, message, wparam, lparam, &handled);
    if (handled) return result;
  }
  if (state->source.kind == ControlKind::Trackbar) {
    bool handled = false;
    const LRESULT result = TrackbarMessage(control, *state, message, lparam, &handled);
    if (handled) return result;
  }
  if (state->source.kind == ControlKind::UpDown) {
    bool handled = false;
    const LRESULT result = UpDownMessage(control, *state, message, wparam, lparam, &handled);
    if (handled) return result;
  }
  switch (message) {
    case WM_SETTEXT:
      // A null pointer clears the text; the answer is always 1.
      state->text = lparam ? reinterpret_cast<const char16_t*>(lparam) : u"";
      NotifyView(state->dialog, control);
      return 1;
    case WM_GETTEXT: {
      // A drop-down list's text is its chosen item.
      std::u16string text = state->text;
      if (IsCombo(*state)) text = state->selection >= 0 ? state->items[static_cast<size_t>(state->selection)] : u"";
      // Copies at most wparam minus one units and terminates them: e.g. text "Hello" with wparam 4
      // gives "Hel" and answers 3.
      if (wparam == 0 || !lparam) return 0;
      const size_t count = std::min<size_t>(text.size(), wparam - 1);
      auto* buffer = reinterpret_cast<char16_t*>(lparam);
      std::copy_n(text.begin(), count, buffer);
      buffer[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH:
      if (IsCombo(*state)) {
        return state->selection >= 0 ? static_cast<LRESULT>(state->items[static_cast<size_t>(state->selection)].size()) : 0;
      }
      // The length in UTF-16 units, terminator not counted.
      return static_cast<LRESULT>(state->text.size());
    case WM_SETFONT:
      state->font = reinterpret_cast<const Font*>(wparam);
      NotifyView(state->dialog, control);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state->font);
    case WM_ENABLE: NotifyView(state->dialog, control); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (state->source.kind == ControlKind::Edit) {
        SendCommand(state->dialog, state->source.id, message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS, control);
      }
      return 0;
    case EM_LIMITTEXT:
      if (state->source.kind != ControlKind::Edit) return 0;
      // Zero restores the default; larger values are capped at 0x7FFFFFFE so the int32 limit stays
      // positive.
      state->limit = wparam == 0 ? kDefaultEditLimit : static_cast<int32_t>(std::min<WPARAM>(wparam, 0x7FFFFFFE));
      NotifyView(state->dialog, control);
      return 0;
    // The selection is not modelled; the message is accepted and does nothing.
    case EM_SETSEL: return 0;
    case BM_GETCHECK: return state->checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
      // Only BST_CHECKED checks; any other value unchecks.
      state->checked = wparam == BST_CHECKED;
      NotifyView(state->dialog, control);
      return 0;
    case STM_SETIMAGE: {
      // Only bitmaps are recorded; the previous bitmap is returned.
      if (wparam != IMAGE_BITMAP) return 0;
      const BitmapDC* previous = state->image;
      state->image = reinterpret_cast<const BitmapDC*>(lparam);
      NotifyView(state->dialog, control);
      return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(state->image);
    case WM_NCDESTROY: {
      // The parent is read before the state is erased, so the owner's control list and the view
      // can still be updated afterwards.
      const HWND dialog = state->dialog;
      System().controls.erase(control);
      if (DialogState* owner = FindDialog(dialog)) {
        owner->controls.erase(std::remove(owner->controls.begin(), owner->controls.end(), control), owner->controls.end());
      }
      NotifyView(dialog, control);
      return 0;
    }
    default: return DefWindowProcW(control, message, wparam, lparam);
  }
}

// The control just before this one in the dialog's creation order; null for the first control or
// an unknown dialog.
HWND BuddyOf(HWND control, const ControlState& state) {
  DialogState* dialog = FindDialog(state.dialog);
  if (!dialog) return nullptr;
  const auto at = std::find(dialog->controls.begin(), dialog->controls.end(), control);
  return at == dialog->controls.end() || at == dialog->controls.begin() ? nullptr : *(at - 1);
}

// Defaults to the exception being handled, so it is called from catch blocks; an error always
// leaves -1 as the result.
void EndWithError(DialogState& state, std::exception_ptr error = std::current_exception()) {
  state.error = std::move(error);
  state.ended = true;
  state.result = -1;
}

LRESULT DialogWindowProc(HWND dialog, uint32_t message, WPARAM wparam, LPARAM lparam) {
  DialogState* state = FindDialog(dialog);
  if (!state) return DefWindowProcW(dialog, message, wparam, lparam);
  INT_PTR handled = 0;
  try {
    // An exception from the procedure is kept and ends the dialog; RunDialog rethrows it after the
    // teardown.
    handled = state->procedure(dialog, message, wparam, lparam);
  } catch (...) {
    EndWithError(*state);
    return 0;
  }
  // A nonzero answer means the procedure took the message, and its value is returned as it is.
  if (handled) return handled;
  switch (message) {
    case WM_CLOSE:
      // The close box is cancel; the dialog's procedure ends the dialog.
      SendCommand(dialog, IDCANCEL, BN_CLICKED, GetDlgItem(dialog, IDCANCEL));
      return 0;
    case WM_SETTEXT: {
      // A title change goes to the default procedure first, then the view hears of it with a null
      // control.
      const LRESULT result = DefWindowProcW(dialog, message, wparam, lparam);
      NotifyView(dialog, nullptr);
      return result;
    }
    default: return DefWindowProcW(dialog, message, wparam, lparam);
  }
}

// Run at the start of every dialog, so both classes exist before the first CreateWindowExW below.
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

// Checks that the control exists and is enabled; when it is not, why gets the note for the
// transcript.
bool ControlIsLive(HWND control, const char** why) {
  ControlState* state = FindControl(control);
  if (!state) {
    *why = "ignored (no control)";
    return false;
  }
  if (!IsWindowEnabled(control)) {
    *why = "ignored (disabled)";
    return false;
  }
  return true;
}

void FocusControl(HWND control) {
  if (GetFocus() != control) SetFocus(control);
}

// A click on a check box or radio button changes its check before BN_CLICKED, as the automatic
// kinds do; a radio button clears the others of its group.
void AutoCheck(DialogState& dialog, HWND control, ControlState& state) {
  if (state.source.kind == ControlKind::CheckBox) {
    // A check box flips through BM_SETCHECK, so the view is told of the change.
    SendMessageW(control, BM_SETCHECK, state.checked ? BST_UNCHECKED : BST_CHECKED, 0);
    return;
  }
  if (state.source.kind != ControlKind::RadioButton) return;
  const auto at = std::find(dialog.controls.begin(), dialog.controls.end(), control);
  if (at == dialog.controls.end()) return;
  // Walks back to the first control of the group (one with WS_GROUP, or the dialog's first
  // control), then forward until the next WS_GROUP, checking only the clicked radio button. For
  // example, with controls [WS_GROUP radio A, radio B, WS_GROUP radio C], clicking B unchecks A,
  // checks B and stops at C.
  auto first = at;
  while (first != dialog.controls.begin() && !(FindControl(*first)->source.style & WS_GROUP)) --first;
  for (auto it = first; it != dialog.controls.end(); ++it) {
    ControlState* other = FindControl(*it);
    if (it != first && (other->source.style & WS_GROUP)) break;
    if (other->source.kind == ControlKind::RadioButton) {
      SendMessageW(*it, BM_SETCHECK, *it == control ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
}

std::string TrackbarCodeName(int32_t code) {
  static const char* const kNames[] = {"TB_LINEUP",     "TB_LINEDOWN", "TB_PAGEUP", "TB_PAGEDOWN", "TB_THUMBPOSITION",
                                       "TB_THUMBTRACK", "TB_TOP",      "TB_BOTTOM", "TB_ENDTRACK"};
  // Codes outside the named ones are written as plain numbers.
  return code >= 0 && code <= TB_ENDTRACK ? kNames[code] : std::to_string(code);
}

bool AllDigits(const std::u16string& text) {
  // An empty text counts as all digits.
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// The trackbar's position after the code, inside its range.
int32_t ScrolledPosition(const ControlState& state, const DialogAction& action) {
  // Works in 64 bits so a step cannot overflow before the clamp.
  int64_t position = state.position;
  switch (action.code) {
    case TB_LINEUP: position -= state.line; break;
    case TB_LINEDOWN: position += state.line; break;
    case TB_PAGEUP: position -= state.page; break;
    case TB_PAGEDOWN: position += state.page; break;
    case TB_THUMBPOSITION:
    case TB_THUMBTRACK: position = action.index; break;
    // TOP and BOTTOM go to the smaller and larger end, whichever way the range is given.
    case TB_TOP: position = std::min(state.minimum, state.maximum); break;
    case TB_BOTTOM: position = std::max(state.minimum, state.maximum); break;
    default: break;
  }
  return Clamp(position, state.minimum, state.maximum);
}

// The number an up-down's buddy holds, when it is one inside the range.
bool BuddyNumber(HWND buddy, const ControlState& state, int32_t* number) {
  if (!buddy) return false;
  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(buddy)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(buddy, text.data(), static_cast<int32_t>(text.size()))));
  // At most ten digits, so the conversion cannot overflow; empty text, a sign or any other
  // character means no number.
  if (text.empty() || text.size() > 10 || !AllDigits(text)) return false;
  // Every unit is an ASCII digit here, so narrowing each one to char is exact.
  const int64_t value = std::stoll(std::string(text.begin(), text.end()));
  if (value < std::min(state.minimum, state.maximum) || value > std::max(state.minimum, state.maximum)) return false;
  *number = static_cast<int32_t>(value);
  return true;
}

// The transcript's spelling of each action, e.g. "select 1002 3" or "scroll 1005 TB_THUMBTRACK
// 40".
std::string Describe(const DialogAction& action) {
  switch (action.kind) {
    case DialogAction::Kind::Select: return "select " + std::to_string(action.control) + " " + std::to_string(action.index);
    case DialogAction::Kind::DoubleClick:
      return "dblclick " + std::to_string(action.control) + " " + std::to_string(action.index);
    case DialogAction::Kind::Text: return "text " + std::to_string(action.control) + " \"" + Utf16ToUtf8(action.text) + "\"";
    case DialogAction::Kind::Press: return "press " + std::to_string(action.control);
    case DialogAction::Kind::Focus: return "focus " + std::to_string(action.control);
    case DialogAction::Kind::Key:
      return "key " + std::to_string(action.control) + (action.key == DialogAction::Key::Enter ? " enter" : " escape");
    case DialogAction::Kind::Close: return "close";
    case DialogAction::Kind::Check: return "check " + std::to_string(action.control);
    case DialogAction::Kind::Scroll: {
      std::string line = "scroll " + std::to_string(action.control) + " " + TrackbarCodeName(action.code);
      if (action.code == TB_THUMBPOSITION || action.code == TB_THUMBTRACK) line += " " + std::to_string(action.index);
      return line;
    }
    case DialogAction::Kind::Spin: return "spin " + std::to_string(action.control) + (action.code > 0 ? " up" : " down");
    case DialogAction::Kind::Ime: return "ime " + std::to_string(action.control) + " \"" + Utf16ToUtf8(action.text) + "\"";
  }
  return "?";
}

// Carries one user action out; the transcript's note on what was ignored, else empty.
std::string Apply(DialogState& dialog, const DialogAction& action) {
  // Close needs no control. Every other action looks its control up by id and is ignored with a
  // note when the control is missing or disabled.
  const HWND window = dialog.window;
  if (action.kind == DialogAction::Kind::Close) {
    SendMessageW(window, WM_CLOSE, 0, 0);
    return {};
  }
  const HWND control = GetDlgItem(window, action.control);
  const char* why = nullptr;
  if (!ControlIsLive(control, &why)) return why;
  ControlState& state = *FindControl(control);
  switch (action.kind) {
    case DialogAction::Kind::Check:
    case DialogAction::Kind::Press:
      if (!IsButton(state)) return "ignored (not a button)";
      if (action.kind == DialogAction::Kind::Check && state.source.kind == ControlKind::PushButton) {
        return "ignored (not a check box)";
      }
      // Focus moves first, and its notifications may destroy the control, so the control is looked
      // up again before its state is used.
      FocusControl(control);
      // A control gone during the focus change ends the action with no note.
      if (!FindControl(control)) return {};
      // The check changes before BN_CLICKED, so the procedure already reads the new check.
      AutoCheck(dialog, control, state);
      SendCommand(window, action.control, BN_CLICKED, control);
      return {};
    case DialogAction::Kind::Select:
    case DialogAction::Kind::DoubleClick: {
      const bool double_click = action.kind == DialogAction::Kind::DoubleClick;
      // Lists take both actions; drop-downs take only Select.
      if (!IsList(state) && !(IsCombo(state) && !double_click)) return "ignored (not a list)";
      if (action.index < 0 || action.index >= static_cast<int32_t>(state.items.size())) return "ignored (no such item)";
      FocusControl(control);
      ControlState* live = FindControl(control);
      if (!live) return {};
      live->selection = action.index;
      NotifyView(window, control);
      // The selection is set directly, then the procedure hears SELCHANGE; a double-click adds
      // LBN_DBLCLK only if the control survived that.
      SendCommand(window, action.control, IsList(*live) ? LBN_SELCHANGE : CBN_SELCHANGE, control);
      if (double_click && FindControl(control)) SendCommand(window, action.control, LBN_DBLCLK, control);
      return {};
    }
    case DialogAction::Kind::Text:
    case DialogAction::Kind::Ime: {
      if (state.source.kind != ControlKind::Edit) return "ignored (not an edit)";
      // A number edit refuses any new text with a non-digit unit; for Ime that is the committed
      // part alone.
      if ((state.source.style & ES_NUMBER) && !AllDigits(action.text)) return "ignored (not a number)";
      FocusControl(control);
      ControlState* live = FindControl(control);
      if (!live) return {};
      live->text =
          EditedText(live->text, action.kind == DialogAction::Kind::Ime ? live->text + action.text : action.text, live->limit);
      NotifyView(window, control);
      SendCommand(window, action.control, EN_CHANGE, control);
      return {};
    }
    case DialogAction::Kind::Focus:
      if (!TakesFocus(state)) return "ignored (takes no focus)";
      FocusControl(control);
      return {};
    case DialogAction::Kind::Key: {
      // The control takes the focus first only if its kind can have it.
      if (TakesFocus(state)) FocusControl(control);
      if (action.key == DialogAction::Key::Escape) {
        // Escape always reports IDCANCEL clicked, with a null control when the dialog has no such
        // button.
        SendCommand(window, IDCANCEL, BN_CLICKED, GetDlgItem(window, IDCANCEL));
        return {};
      }
      // Enter: a focused push button is pressed; otherwise the default button's id is sent and
      // the focus stays where it is. A disabled default button sends nothing.
      const HWND focus = GetFocus();
      ControlState* focused = FindControl(focus);
      // The focused push button must belong to this dialog, not to another window.
      if (focused && focused->source.kind == ControlKind::PushButton && focused->dialog == window) {
        SendCommand(window, focused->source.id, BN_CLICKED, focus);
        return {};
      }
      const HWND default_button = GetDlgItem(window, dialog.default_id);
      if (default_button && !IsWindowEnabled(default_button)) return "ignored (default button disabled)";
      // A default id with no control is still sent, with a null control.
      SendCommand(window, dialog.default_id, BN_CLICKED, default_button);
      return {};
    }
    case DialogAction::Kind::Scroll: {
      if (state.source.kind != ControlKind::Trackbar) return "ignored (not a trackbar)";
      if (action.code < TB_LINEUP || action.code > TB_ENDTRACK) return "ignored (no such code)";
      FocusControl(control);
      ControlState* live = FindControl(control);
      if (!live) return {};
      live->position = ScrolledPosition(*live, action);
      NotifyView(window, control);
      const bool thumb = action.code == TB_THUMBPOSITION || action.code == TB_THUMBTRACK;
      // Vertical trackbars report with WM_VSCROLL and the others with WM_HSCROLL. The low word
      // holds the code; the thumb codes put the new position in the high word.
      const uint32_t notification = (live->source.style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
      SendMessageW(window, notification, MAKELPARAM(action.code, thumb ? live->position : 0),
                   reinterpret_cast<LPARAM>(control));
      return {};
    }
    case DialogAction::Kind::Spin: {
      if (state.source.kind != ControlKind::UpDown) return "ignored (not an up-down)";
      const HWND buddy = BuddyOf(control, state);
      ControlState* buddy_state = FindControl(buddy);
      // Focus goes to the buddy only if it is a known control that can take focus and is enabled.
      if (buddy && buddy_state && TakesFocus(*buddy_state) && IsWindowEnabled(buddy)) FocusControl(buddy);
      ControlState* live = FindControl(control);
      if (!live) return {};
      int32_t number = 0;
      // A valid number in the buddy becomes the position before the step, so the arrow continues
      // from what was typed there.
      if (BuddyNumber(BuddyOf(control, *live), *live, &number)) live->position = number;
      const int32_t toward = action.code > 0 ? live->maximum : live->minimum;
      // Steps one unit toward the end the arrow points at: up goes toward the maximum, so with
      // minimum 10 and maximum 0, up lowers the position. At that end the step is 0.
      const int64_t step = toward > live->position ? 1 : (toward < live->position ? -1 : 0);
      live->position = Clamp(live->position + step, live->minimum, live->maximum);
      WriteBuddy(control, *live);
      NotifyView(window, control);
      // Up-downs always report with WM_VSCROLL, SB_THUMBPOSITION and the new position.
      SendMessageW(window, WM_VSCROLL, MAKELPARAM(SB_THUMBPOSITION, live->position), reinterpret_cast<LPARAM>(control));
      return {};
    }
    // Close was already handled before the control lookup.
    case DialogAction::Kind::Close: break;
  }
  return {};
}

void ApplyAndNote(DialogState& dialog, const DialogAction& action) {
  const std::string note = Apply(dialog, action);
  // Every action leaves a transcript line, with the ignore note appended when there is one.
  Note(dialog.template_id, Describe(action) + (note.empty() ? "" : " " + note));
}

// Cancel as Escape does; a procedure that does not end the dialog on it is ended with IDCANCEL.
void Cancel(DialogState& dialog, const std::string& why) {
  Note(dialog.template_id, "cancel (" + why + ")");
  // Sends what Escape would; if the procedure does not end the dialog on it, the dialog still ends
  // with IDCANCEL.
  SendCommand(dialog.window, IDCANCEL, BN_CLICKED, GetDlgItem(dialog.window, IDCANCEL));
  if (!dialog.ended) EndDialog(dialog.window, IDCANCEL);
}

// Dispatches the messages queued for the dialog and its controls (headless: nothing else runs
// inside a scripted dialog).
void DispatchDialogMessages(DialogState& dialog) {
  // Takes one message at a time, so the dialog window is looked at first each round. It handles at
  // most kMessagesPerTurn messages and stops once the dialog ends or nothing is queued.
  for (int i = 0; i < kMessagesPerTurn && !dialog.ended; ++i) {
    bool found = false;
    // The list is rebuilt each round, since a dispatched message may destroy controls.
    for (HWND window : [&] {
           std::vector<HWND> windows{dialog.window};
           windows.insert(windows.end(), dialog.controls.begin(), dialog.controls.end());
           return windows;
         }()) {
      MSG msg;
      // A WM_PAINT is not dispatched and does not count as found.
      if (PeekMessageW(&msg, window, 0, 0, PM_REMOVE) && msg.message != WM_PAINT) {
        DispatchMessageW(&msg);
        found = true;
        break;
      }
    }
    if (!found) return;
  }
}

void RunHeadless(DialogState& dialog) {
  // The queue belongs to the template id, so actions held for one template go to its dialogs in
  // turn.
  auto& held = System().held[dialog.template_id];
  while (!dialog.ended) {
    // Queued messages run before each action, so whatever the procedure posted is seen first.
    DispatchDialogMessages(dialog);
    if (dialog.ended) break;
    if (TerminationRequested()) {
      Cancel(dialog, "terminated");
      break;
    }
    // With no held action left, the dialog is cancelled and ends.
    if (held.empty()) {
      Cancel(dialog, "unanswered");
      break;
    }
    const DialogAction action = held.front();
    held.pop_front();
    ApplyAndNote(dialog, action);
  }
}

void RunWithView(DialogState& dialog) {
  // Each turn checks for termination and carries out the posted actions. It then lets the toolkit
  // run once and dispatches up to kMessagesPerTurn messages of any window. Newly posted actions go
  // ahead of the remaining messages.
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
        // An exception from an action ends the dialog with that error, and the remaining posted
        // actions are not applied.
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
    // Actions posted during that toolkit turn are applied before any message.
    if (!dialog.actions.empty()) continue;
    // Every window's messages, as the system's modal loops do (the game window keeps painting).
    MSG msg;
    for (int i = 0; i < kMessagesPerTurn && !dialog.ended && dialog.actions.empty(); ++i) {
      BOOL taken = 0;
      try {
        taken = PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE);
      } catch (...) {
        EndWithError(dialog);
        // A failure while fetching a message ends the dialog.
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
        // A failure in a dispatched message ends the dialog, and the loop condition then stops.
        EndWithError(dialog);
      }
    }
  }
}

// Centres the size over the owner's window rectangle, or the desktop's when there is no owner or
// its rectangle cannot be read. For example, an owner at (100,100)-(740,580) and a size of 200x100
// give (320,290)-(520,390).
RECT CentredOver(HWND owner, int32_t width, int32_t height) {
  RECT area{};
  if (!owner || !GetWindowRect(owner, &area)) GetWindowRect(GetDesktopWindow(), &area);
  const int32_t x = area.left + (area.right - area.left - width) / 2;
  const int32_t y = area.top + (area.bottom - area.top - height) / 2;
  return {x, y, x + width, y + height};
}

INT_PTR RunDialog(HINSTANCE instance, const DialogTemplate& source, HWND owner, DLGPROC procedure, LPARAM param) {
  // A null procedure, or a failure armed by FailNextDialog, returns -1 at once; either way the
  // armed failure is used up.
  if (System().fail_next || !procedure) {
    System().fail_next = false;
    Note(source.id, "failed");
    return -1;
  }
  RegisterClasses();
  constexpr uint32_t kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
  RECT outer{0, 0, source.width, source.height};
  // The template's size is the client area; the window grows by its caption and frame.
  AdjustWindowRectEx(&outer, kStyle, 0, 0);
  const RECT place = CentredOver(owner, outer.right - outer.left, outer.bottom - outer.top);

  DialogState state;
  state.template_id = source.id;
  state.procedure = procedure;
  for (const ControlTemplate& control : source.controls) {
    // Scanned before creation; with several default buttons the last one becomes the default.
    if (control.kind == ControlKind::PushButton && (control.style & BS_DEFPUSHBUTTON)) state.default_id = control.id;
  }
  // The focus from before the dialog comes back at teardown if that window still exists.
  const HWND previous_focus = GetFocus();
  const HWND window = CreateWindowExW(0, kDialogClass, source.title.c_str(), kStyle, place.left, place.top,
                                      place.right - place.left, place.bottom - place.top, owner, nullptr, instance,
                                      nullptr);
  if (!window) {
    Note(source.id, "failed");
    return -1;
  }
  state.window = window;
  // Recorded before any control is made, so the dialog's procedure sees every message from here
  // on; the dialog's own creation messages went to the default procedure.
  System().dialogs[window] = &state;
  System().open.push_back(window);
  bool made = true;
  for (const ControlTemplate& control : source.controls) {
    // The low 16 bits of the template style are dropped from the window style (the control state
    // keeps the full style in its template copy). WS_CHILD and WS_VISIBLE are forced, and the
    // popup and caption bits are cleared.
    const uint32_t style = WS_CHILD | WS_VISIBLE | (control.style & ~0xFFFFu & ~(WS_POPUP | WS_CAPTION));
    const HWND child = CreateWindowExW(0, kControlClass, control.text.c_str(), style, control.rect.left,
                                       control.rect.top, control.rect.right - control.rect.left,
                                       control.rect.bottom - control.rect.top, window,
                                       reinterpret_cast<HMENU>(static_cast<uintptr_t>(static_cast<uint32_t>(control.id) & 0xFFFF)),
                                       instance, const_cast<ControlTemplate*>(&control));
    if (!child) {
      made = false;
      break;
    }
    state.controls.push_back(child);
  }
  // Read before disabling, so the teardown re-enables only an owner that was enabled to begin
  // with.
  const bool owner_enabled = owner && IsWindowEnabled(owner);

  // Whatever happens below, the dialog and its windows go and the owner is enabled again.
  struct Teardown {
    DialogState& state;
    HWND owner;
    bool owner_enabled;
    HWND previous_focus;
    // The view closes its widget while the window still exists, and the owner is enabled before
    // the dialog is destroyed. The records are dropped next, and FinishModal clears the input left
    // from the modal.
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
  } teardown{state, owner, owner_enabled, previous_focus};

  // Checked after the guard exists, so a partly built dialog is still torn down.
  if (!made) {
    Note(source.id, "failed");
    return -1;
  }
  if (owner_enabled) EnableWindow(owner, 0);
  HWND first = nullptr;
  // The first control in template order that can take the focus and is enabled; null when there is
  // none.
  for (HWND control : state.controls) {
    ControlState* control_state = FindControl(control);
    if (control_state && TakesFocus(*control_state) && IsWindowEnabled(control)) {
      first = control;
      break;
    }
  }
  // WM_INITDIALOG gets that control in wParam. A nonzero answer gives it the focus, provided it
  // still exists and the dialog was not ended already.
  const LRESULT focus_first = SendMessageW(window, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (focus_first && !state.ended && IsWindow(first)) SetFocus(first);
  char16_t title[256];
  // The title is read back, so one the procedure set in WM_INITDIALOG is what the transcript
  // records, at most 255 units.
  GetWindowTextW(window, title, 256);
  Note(source.id, "open \"" + Utf16ToUtf8(title) + "\"");
  // A dialog ended during WM_INITDIALOG never loops and is never shown.
  if (!state.ended) {
    if (System().view) {
      state.shown = true;
      // shown is set before Open, so changes made while the view opens the dialog already reach
      // it.
      System().view->Open(window);
      RunWithView(state);
    } else {
      RunHeadless(state);
    }
  }
  if (state.error) {
    Note(source.id, "end by an error");
    // The guard still tears the dialog down while the rethrown exception unwinds.
    std::rethrow_exception(state.error);
  }
  Note(source.id, "end " + std::to_string(state.result));
  return state.result;
}

}  // namespace

// Refuses actions for unknown or already ended dialogs; the answer says whether the action was
// queued.
bool PostDialogAction(HWND dialog, const DialogAction& action) {
  DialogState* state = FindDialog(dialog);
  if (!state || state->ended) return false;
  state->actions.push_back(action);
  return true;
}

// A snapshot of a control for the view. A drop-down's text is its chosen item, as WM_GETTEXT gives
// it. The line size is not copied.
bool GetControlView(HWND control, ControlView* view) {
  ControlState* state = FindControl(control);
  if (!state || !view) return false;
  view->id = state->source.id;
  view->kind = state->source.kind;
  view->rect = state->source.rect;
  view->style = state->source.style;
  view->enabled = IsWindowEnabled(control) != 0;
  view->text = state->text;
  if (IsCombo(*state)) view->text = state->selection >= 0 ? state->items[static_cast<size_t>(state->selection)] : u"";
  view->items = state->items;
  view->selection = state->selection;
  view->limit = state->limit;
  view->checked = state->checked;
  view->font = state->font;
  view->image = state->image;
  view->minimum = state->minimum;
  view->maximum = state->maximum;
  view->position = state->position;
  view->page = state->page;
  return true;
}

// A copy, innermost dialog last.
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
  // Marks the dialog top-most, then moves it over its parent and shows it, without changing its
  // size or z-order.
  SetWindowLongW(dialog, GWL_EXSTYLE, GetWindowLongW(dialog, GWL_EXSTYLE) | static_cast<int32_t>(WS_EX_TOPMOST));
  SetWindowPos(dialog, HWND_TOP, place.left, place.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_SHOWWINDOW);
  NotifyView(dialog, nullptr);
}

void SetDialogView(DialogView* view) { System().view = view; }

uint32_t ModalCount() { return System().modal_count; }

// Called by each dialog's teardown. It releases all held input, discards the key and mouse
// messages still queued, and counts the modal.
void FinishModal() {
  InputSource::ReleaseAll();
  // Key, character and mouse messages that arrived while the modal ran belong to it. This runs
  // while a dialog is torn down: an exception a toolkit callback raised meanwhile is kept again for
  // the next pump.
  try {
    MSG msg;
    // The WM_KEYDOWN to WM_SYSKEYUP range covers key and character messages; WM_MOUSEMOVE to
    // WM_MOUSEWHEEL covers the mouse ones.
    while (PeekMessageW(&msg, nullptr, WM_KEYDOWN, WM_SYSKEYUP, PM_REMOVE)) {
    }
    while (PeekMessageW(&msg, nullptr, WM_MOUSEMOVE, WM_MOUSEWHEEL, PM_REMOVE)) {
    }
  } catch (...) {
    KeepCallbackException(std::current_exception());
  }
  // Counted even when draining the queue threw.
  ++System().modal_count;
}

namespace Headless {

// Held per template id and taken by the next headless dialog of that id.
void HoldDialogAction(int32_t dialog_id, const DialogAction& action) { System().held[dialog_id].push_back(action); }

std::vector<std::string> DialogTranscript() { return System().transcript; }

void FailNextDialog() { System().fail_next = true; }

// Leaves open dialogs, controls, the view and the modal count as they are.
void ResetDialogs() {
  System().held.clear();
  System().transcript.clear();
  System().fail_next = false;
}

}  // namespace Headless
}  // namespace Platform

namespace win {

INT_PTR DialogBoxParamW(HINSTANCE instance, const char16_t* name, HWND owner, DLGPROC procedure, LPARAM param) {
  // A name no greater than 0xFFFF is a numeric id; any real string finds no template and fails
  // with -1.
  const auto id = static_cast<int32_t>(reinterpret_cast<uintptr_t>(name));
  const Platform::DialogTemplate* source = reinterpret_cast<uintptr_t>(name) <= 0xFFFF ? Platform::FindDialogTemplate(id) : nullptr;
  if (!source) {
    Platform::Note(id, "failed (no template)");
    return -1;
  }
  // A copy: the procedure may register templates while the dialog runs.
  const Platform::DialogTemplate copy = *source;
  return Platform::RunDialog(instance, copy, owner, procedure, param);
}

INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const Platform::DialogTemplate* dialog, HWND owner,
                                DLGPROC procedure, LPARAM param) {
  // A null template fails with -1 and leaves no transcript line.
  if (!dialog) return -1;
  const Platform::DialogTemplate copy = *dialog;
  return Platform::RunDialog(instance, copy, owner, procedure, param);
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
  Platform::DialogState* state = Platform::FindDialog(dialog);
  if (!state) return 0;
  // Only the first call sets the result, and later calls still answer 1; the running loop notices
  // `ended` when control returns to it.
  if (!state->ended) {
    state->ended = true;
    state->result = result;
  }
  return 1;
}

HWND GetDlgItem(HWND dialog, int32_t id) {
  Platform::DialogState* state = Platform::FindDialog(dialog);
  if (!state) return nullptr;
  for (HWND control : state->controls) {
    // Ids compare by their low 16 bits, as the children were created with.
    if (GetDlgCtrlID(control) == (id & 0xFFFF)) return control;
  }
  return nullptr;
}

BOOL SetDlgItemTextW(HWND dialog, int32_t id, const char16_t* text) { return SetWindowTextW(GetDlgItem(dialog, id), text); }

uint32_t GetDlgItemTextW(HWND dialog, int32_t id, char16_t* buffer, int32_t max) {
  return static_cast<uint32_t>(GetWindowTextW(GetDlgItem(dialog, id), buffer, max));
}

uint32_t GetDlgItemInt(HWND dialog, int32_t id, BOOL* translated, BOOL is_signed) {
  if (translated) *translated = 0;
  const HWND control = GetDlgItem(dialog, id);
  if (!control) return 0;
  // Reads the whole text: the length plus room for a terminator, then trimmed to what was copied.
  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int32_t>(text.size()))));
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (is_signed && i < text.size() && text[i] == u'-') {
    negative = true;
    ++i;
  }
  if (i >= text.size()) return 0;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return 0;
    value = value * 10 + (text[i] - u'0');
    // Gives up on overflow. A signed read allows up to 2147483648 for the minus sign, and an
    // unsigned one up to 4294967295. For example, "-2147483648" reads as 0x80000000 and sets
    // translated.
    if (value > (is_signed ? int64_t{0x80000000} : int64_t{0xFFFFFFFF})) return 0;
  }
  // Without a minus sign, a signed value must fit in int32.
  if (is_signed && !negative && value > 0x7FFFFFFF) return 0;
  if (translated) *translated = 1;
  return static_cast<uint32_t>(negative ? -value : value);
}

BOOL SetDlgItemInt(HWND dialog, int32_t id, uint32_t value, BOOL is_signed) {
  // A signed value prints as int32, so 0xFFFFFFFF shows as "-1".
  const std::string digits = is_signed ? std::to_string(static_cast<int32_t>(value)) : std::to_string(value);
  const std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(dialog, id, text.c_str());
}

LRESULT SendDlgItemMessageW(HWND dialog, int32_t id, uint32_t message, WPARAM wparam, LPARAM lparam) {
  return SendMessageW(GetDlgItem(dialog, id), message, wparam, lparam);
}

BOOL CheckDlgButton(HWND dialog, int32_t id, uint32_t check) {
  const HWND control = GetDlgItem(dialog, id);
  if (!control) return 0;
  SendMessageW(control, BM_SETCHECK, check, 0);
  return 1;
}

uint32_t IsDlgButtonChecked(HWND dialog, int32_t id) {
  return static_cast<uint32_t>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

// Goes by id range across all the dialog's controls of any kind: every id in [first, last] is
// unchecked except `check`, which is checked.
BOOL CheckRadioButton(HWND dialog, int32_t first, int32_t last, int32_t check) {
  Platform::DialogState* state = Platform::FindDialog(dialog);
  if (!state) return 0;
  for (HWND control : state->controls) {
    const int32_t id = GetDlgCtrlID(control);
    if (id >= first && id <= last) SendMessageW(control, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return 1;
}

}  // namespace win
