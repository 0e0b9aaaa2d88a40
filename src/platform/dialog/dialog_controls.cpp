// The control models: each control's state and its messages (lists, drop-downs, trackbars,
// up-downs, edits, buttons, pictures), and the dialog item functions that reach them.
#include <algorithm>
#include <string>
#include <string_view>

#include "platform/dialog/dialog_parts.h"
#include "platform/system/text_codec.h"

namespace Platform {
namespace DialogParts {

// A function-local static holds every control's state, the dialog map, the open list, the seams
// and the modal counter. It is built on first use, so no other static's construction order
// matters.
DialogSystem& System() {
  static DialogSystem system;
  return system;
}

// Null when the handle has no control state here, as after its WM_NCDESTROY. The pointer refers
// into the map, so it must not be kept past anything that erases from it.
ControlState* FindControl(HWND control) {
  auto found = System().controls.find(control);
  return found == System().controls.end() ? nullptr : &found->second;
}

// The map holds pointers, so the DialogState itself is owned elsewhere. Null for a handle that is
// not a dialog of ours.
DialogState* FindDialog(HWND dialog) {
  auto found = System().dialogs.find(dialog);
  return found == System().dialogs.end() ? nullptr : found->second;
}

}  // namespace DialogParts

// The reset clears all control and dialog bookkeeping and the modal counter, but leaves the view,
// the action source and the event note installed. The freshness check ignores the counter, so a
// state with only modal_count nonzero still counts as fresh.
std::vector<StateEntry> OpenDialogState() {
  using DialogParts::System;
  return {{"dialog_controls.cpp:Platform::DialogParts::System()::system",
           [] {
             System().controls.clear();
             System().dialogs.clear();
             System().open.clear();
             System().modal_count = 0;
           },
           [] { return System().controls.empty() && System().dialogs.empty() && System().open.empty(); }}};
}

namespace DialogParts {

// Changes made before the dialog is shown, such as those during WM_INITDIALOG, reach no view,
// because the view builds itself from the controls when it opens.
void NotifyView(HWND dialog, HWND control) {
  DialogState* state = FindDialog(dialog);
  if (System().view && state && state->shown) System().view->Changed(dialog, control);
}

void Note(int32_t dialog_id, const std::string& line) {
  if (System().event_note) System().event_note(dialog_id, line);
}

namespace {

// Case-blind comparison of the ASCII letters, as the list searches do.
bool SameLetters(char16_t a, char16_t b) {
  // Only A–Z are folded to lower case; every other character, including non-ASCII letters, must
  // match exactly.
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; };
  return lower(a) == lower(b);
}

// The search starts just after `start` and wraps around, so every item is tried once. For example,
// with count 5 and start 3 the order is 4, 0, 1, 2, 3. A negative or out-of-range start begins at
// 0. With no items the loop never runs, which avoids the modulo by zero.
int32_t FindItem(const ControlState& control, WPARAM start, const char16_t* text, bool exact) {
  if (!text) return -1;
  const std::u16string wanted = text;
  const int32_t count = static_cast<int32_t>(control.items.size());
  const int32_t first = static_cast<int32_t>(start) < 0 || static_cast<int32_t>(start) >= count ? 0 : static_cast<int32_t>(start) + 1;
  for (int32_t step = 0; step < count; ++step) {
    const int32_t i = (first + step) % count;
    const std::u16string& item = control.items[static_cast<size_t>(i)];
    // Exact matching needs equal lengths. Otherwise `wanted` is a prefix test, so the item must be
    // at least as long. An empty `wanted` then matches the first item tried.
    if (exact ? item.size() != wanted.size() : item.size() < wanted.size()) continue;
    if (std::equal(wanted.begin(), wanted.end(), item.begin(), SameLetters)) return i;
  }
  return -1;
}

// The buffer gets the whole item plus a terminator with no bound check, so the caller must supply
// room for the item's length plus one. The result is the length without the terminator, even when
// the buffer is null.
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

}  // namespace

// The notification code goes in the high word and the low 16 bits of the id in the low word. The
// message is sent synchronously, so the procedure has run when this returns.
void SendCommand(HWND dialog, int32_t id, uint16_t code, HWND control) {
  SendMessageW(dialog, WM_COMMAND, static_cast<WPARAM>((static_cast<uint32_t>(code) << 16) | (static_cast<uint32_t>(id) & 0xFFFF)),
               reinterpret_cast<LPARAM>(control));
}

// A drop-down's text is its selected item, or empty with no selection; its own `text` field is
// never shown.
std::u16string ShownText(const ControlState& control) {
  if (!IsCombo(control)) return control.text;
  return control.selection >= 0 ? control.items[static_cast<size_t>(control.selection)] : u"";
}

// One handler serves list boxes and drop-downs by choosing the message numbers by kind. Messages
// it does not know set `handled` false and fall through to CommonMessage. None of these sends a
// selection notification; only user actions do.
LRESULT ListMessage(HWND control, ControlState& state, uint32_t message, WPARAM wparam, LPARAM lparam, bool* handled) {
  *handled = true;
  const bool list = IsList(state);
  auto changed = [&] { NotifyView(state.dialog, control); };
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
    // The new item's index is the old count.
    return count;
  }
  if (message == insert) {
    const int32_t at = static_cast<int32_t>(wparam);
    // A negative index appends. An index past the end is refused, and an index equal to the count
    // appends.
    if (at > count) return LB_ERR;
    const int32_t place = at < 0 ? count : at;
    state.items.insert(state.items.begin() + place, text());
    // The selection follows its item. For example, with selection 2 and an insert at 1, the
    // selection becomes 3.
    if (state.selection >= place) ++state.selection;
    changed();
    return place;
  }
  if (message == remove) {
    if (wparam >= state.items.size()) return LB_ERR;
    const int32_t at = static_cast<int32_t>(wparam);
    state.items.erase(state.items.begin() + at);
    // Deleting the selected item leaves nothing selected; deleting an earlier item shifts the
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
    // Any out-of-range index clears the selection. A list box reports success only for -1; a
    // drop-down reports the error either way.
    if (at < 0 || at >= count) {
      state.selection = -1;
      changed();
      return at == -1 && list ? 0 : LB_ERR;
    }
    state.selection = at;
    changed();
    // A list box answers 0, a drop-down the index it selected.
    return list ? 0 : at;
  }
  if (message == get_selection) return state.selection;
  if (message == get_text) return CopyItem(state, wparam, lparam);
  if (message == get_length) return wparam < state.items.size() ? static_cast<LRESULT>(state.items[wparam].size()) : LB_ERR;
  if (message == get_count) return count;
  if (!list && (message == CB_FINDSTRINGEXACT || message == CB_SELECTSTRING)) {
    const int32_t found = FindItem(state, wparam, reinterpret_cast<const char16_t*>(lparam), message == CB_FINDSTRINGEXACT);
    // Only CB_SELECTSTRING changes the selection, and only when an item was found.
    // CB_FINDSTRINGEXACT just reports the index.
    if (message == CB_SELECTSTRING && found >= 0) {
      state.selection = found;
      changed();
    }
    return found;
  }
  *handled = false;
  return 0;
}

// The value is taken as 64-bit so callers can pass sums without overflow. The bounds may come in
// either order, which the up-down's default range of 100 lower and 0 upper needs.
int32_t Clamp(int64_t value, int32_t a, int32_t b) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::min(a, b), std::max(a, b)));
}

// After every setter the position is pulled back into the range, so narrowing the range can move
// the thumb. Page and line sizes are stored as given.
LRESULT TrackbarMessage(HWND control, ControlState& state, uint32_t message, WPARAM, LPARAM lparam, bool* handled) {
  *handled = true;
  const auto value = static_cast<int32_t>(lparam);
  auto changed = [&] {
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
      // TBM_SETRANGE's ends are 16-bit and sign-extended; TBM_SETRANGEMIN and TBM_SETRANGEMAX take
      // full 32-bit values.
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
      return previous;
    }
    default: *handled = false; return 0;
  }
}

// Writes the position into the buddy as plain digits (no thousands separators).
void WriteBuddy(HWND control, const ControlState& state) {
  // The buddy is the control just before the up-down in the dialog's control order; without one
  // nothing is written.
  const HWND buddy = BuddyOf(control, state);
  if (!buddy) return;
  const std::string digits = std::to_string(state.position);
  const std::u16string text(digits.begin(), digits.end());
  // Going through SetWindowTextW means WM_SETTEXT, which sends no EN_CHANGE, so the procedure
  // hears of the new value only through the scroll message the Spin action sends.
  SetWindowTextW(buddy, text.c_str());
}

LRESULT UpDownMessage(HWND control, ControlState& state, uint32_t message, WPARAM wparam, LPARAM lparam, bool* handled) {
  *handled = true;
  // Every position set is clamped and then echoed into the buddy. The previous position is
  // returned for both UDM_SETPOS and UDM_SETPOS32.
  auto set_position = [&](int64_t position) {
    const int32_t previous = state.position;
    state.position = Clamp(position, state.minimum, state.maximum);
    WriteBuddy(control, state);
    NotifyView(state.dialog, control);
    return previous;
  };
  switch (message) {
    case UDM_SETRANGE:
      // The low word holds the upper end, stored in `maximum`; the high word holds the lower end,
      // stored in `minimum`. Both are sign-extended. Range changes do not re-clamp the current
      // position.
      state.maximum = static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam)));
      state.minimum = static_cast<int16_t>(HIWORD(static_cast<uintptr_t>(lparam)));
      NotifyView(state.dialog, control);
      return 0;
    case UDM_GETRANGE: return MAKELPARAM(state.maximum, state.minimum);
    case UDM_SETRANGE32:
      state.minimum = static_cast<int32_t>(wparam);
      state.maximum = static_cast<int32_t>(lparam);
      NotifyView(state.dialog, control);
      return 0;
    case UDM_GETRANGE32:
      // Either out pointer may be null and is then skipped.
      if (wparam) *reinterpret_cast<int32_t*>(wparam) = state.minimum;
      if (lparam) *reinterpret_cast<int32_t*>(lparam) = state.maximum;
      return 0;
    case UDM_SETPOS: return set_position(static_cast<int16_t>(LOWORD(static_cast<uintptr_t>(lparam))));
    case UDM_SETPOS32: return set_position(static_cast<int32_t>(lparam));
    // The 16-bit query truncates the position to its low word; UDM_GETPOS32 gives it whole.
    case UDM_GETPOS: return static_cast<uint16_t>(state.position);
    case UDM_GETPOS32: return state.position;
    case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(BuddyOf(control, state));
    default: *handled = false; return 0;
  }
}

namespace {

void CreateControl(HWND control, const CREATESTRUCTW& create) {
  // The creation parameter is the control's template entry. Without one the source keeps its
  // defaults, and the control's text starts as the template's caption.
  const auto* source = static_cast<const ControlTemplate*>(create.lpCreateParams);
  ControlState state;
  state.dialog = create.hwndParent;
  if (source) state.source = *source;
  state.text = state.source.text;
  System().controls[control] = std::move(state);
}

void DestroyControl(HWND control, const ControlState& state) {
  // The dialog handle is copied first because `state` refers into the map entry erased on the next
  // line.
  const HWND dialog = state.dialog;
  System().controls.erase(control);
  if (DialogState* owner = FindDialog(dialog)) {
    // Dropping the handle from the dialog's order keeps GetDlgItem, BuddyOf and DialogControls
    // from finding it. The view is then told about a handle that no longer resolves.
    owner->controls.erase(std::remove(owner->controls.begin(), owner->controls.end(), control), owner->controls.end());
  }
  NotifyView(dialog, control);
}

// The messages every control takes (an edit's limit and focus notifications only for edits).
LRESULT CommonMessage(HWND control, ControlState& state, uint32_t message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SETTEXT:
      // Setting text notifies nothing. For a drop-down it changes nothing visible, since ShownText
      // uses the selection.
      state.text = lparam ? reinterpret_cast<const char16_t*>(lparam) : u"";
      NotifyView(state.dialog, control);
      return 1;
    case WM_GETTEXT: {
      const std::u16string text = ShownText(state);
      if (wparam == 0 || !lparam) return 0;
      // `wparam` is the buffer size including the terminator. For example, "abcde" with wparam 4
      // gives "abc" and returns 3. A zero size or a null buffer copies nothing.
      const size_t count = std::min<size_t>(text.size(), wparam - 1);
      auto* buffer = reinterpret_cast<char16_t*>(lparam);
      std::copy_n(text.begin(), count, buffer);
      buffer[count] = 0;
      return static_cast<LRESULT>(count);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(ShownText(state).size());
    case WM_SETFONT:
      state.font = reinterpret_cast<const Font*>(wparam);
      NotifyView(state.dialog, control);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(state.font);
    // Enabling is kept by the window layer; here the view is only told to redraw.
    case WM_ENABLE: NotifyView(state.dialog, control); return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (state.source.kind == ControlKind::Edit) {
        SendCommand(state.dialog, state.source.id, message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS, control);
      }
      return 0;
    case EM_LIMITTEXT:
      if (state.source.kind != ControlKind::Edit) return 0;
      // Zero restores the default limit. Larger values are capped to fit an int32_t, and non-edits
      // ignore the message.
      state.limit = wparam == 0 ? kDefaultEditLimit : static_cast<int32_t>(std::min<WPARAM>(wparam, 0x7FFFFFFE));
      NotifyView(state.dialog, control);
      return 0;
    case EM_SETSEL: return 0;
    case BM_GETCHECK: return state.checked ? BST_CHECKED : BST_UNCHECKED;
    case BM_SETCHECK:
      // Any value other than BST_CHECKED unchecks.
      state.checked = wparam == BST_CHECKED;
      NotifyView(state.dialog, control);
      return 0;
    case STM_SETIMAGE: {
      // Only bitmaps are taken; the pointer is kept, not owned, and another image type returns 0
      // and changes nothing.
      if (wparam != IMAGE_BITMAP) return 0;
      const BitmapDC* previous = state.image;
      state.image = reinterpret_cast<const BitmapDC*>(lparam);
      NotifyView(state.dialog, control);
      return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(state.image);
    // WM_NCDESTROY is a window's last message, so the state is dropped here and later messages
    // fall to DefWindowProcW.
    case WM_NCDESTROY: DestroyControl(control, state); return 0;
    default: return DefWindowProcW(control, message, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK_ControlProc(HWND control, uint32_t message, WPARAM wparam, LPARAM lparam) {
  // WM_CREATE is handled before the lookup because no state exists until CreateControl makes it.
  if (message == WM_CREATE) {
    CreateControl(control, *reinterpret_cast<const CREATESTRUCTW*>(lparam));
    return 0;
  }
  ControlState* state = FindControl(control);
  if (!state) return DefWindowProcW(control, message, wparam, lparam);
  // The kind's own handler goes first, so it overrides CommonMessage for the messages it claims;
  // anything it leaves unhandled falls through.
  if (const KindMessages own = KindRow(state->source.kind).messages) {
    bool handled = false;
    const LRESULT result = own(control, *state, message, wparam, lparam, &handled);
    if (handled) return result;
  }
  return CommonMessage(control, *state, message, wparam, lparam);
}

HWND BuddyOf(HWND control, const ControlState& state) {
  DialogState* dialog = FindDialog(state.dialog);
  if (!dialog) return nullptr;
  const auto at = std::find(dialog->controls.begin(), dialog->controls.end(), control);
  // The first control, or a handle no longer in the dialog's list, has no buddy.
  return at == dialog->controls.end() || at == dialog->controls.begin() ? nullptr : *(at - 1);
}

}  // namespace DialogParts

using namespace DialogParts;

bool GetControlView(HWND control, ControlView* view) {
  ControlState* state = FindControl(control);
  if (!state || !view) return false;
  view->id = state->source.id;
  view->kind = state->source.kind;
  view->rect = state->source.rect;
  view->style = state->source.style;
  // Enabled state is read from the window, not from the control's own state.
  view->enabled = IsWindowEnabled(control) != 0;
  view->text = ShownText(*state);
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

namespace {

// What a piece of an edit's text counts against its limit.
size_t LimitSize(std::u16string_view text, uint32_t style) {
  // For ES_CP932LIMIT the count is the length of the code page 932 encoding, so a double-byte
  // character counts 2 where it counts 1 in UTF-16.
  return (style & ES_CP932LIMIT) ? Utf16ToCp932(text).size() : text.size();
}

}  // namespace

std::u16string EditedText(const std::u16string& old, const std::u16string& typed, int32_t limit, uint32_t style) {
  // A limit of zero or less means no limit, and a result that fits is taken unchanged.
  if (limit <= 0 || LimitSize(typed, style) <= static_cast<size_t>(limit)) return typed;
  // The part that changed lies between the beginning and the end the two texts share; a shared
  // part that would split a pair gives the half back to the change.
  const size_t shorter = std::min(old.size(), typed.size());
  size_t head = 0;
  while (head < shorter && old[head] == typed[head]) ++head;
  // If the shared head ends just after a high surrogate, that half is given back to the change so
  // a pair is never split.
  if (head > 0 && IsHighSurrogate(old[head - 1])) --head;
  size_t tail = 0;
  while (tail < shorter - head && old[old.size() - 1 - tail] == typed[typed.size() - 1 - tail]) ++tail;
  if (tail > 0 && IsLowSurrogate(old[old.size() - tail])) --tail;
  const std::u16string_view whole(typed);
  const size_t kept = LimitSize(whole.substr(0, head), style) + LimitSize(whole.substr(typed.size() - tail), style);
  // Room is zero when the unchanged parts already exceed the limit, as with a longer text set by
  // code. Deletions still apply but nothing is inserted.
  const size_t room = static_cast<size_t>(limit) > kept ? static_cast<size_t>(limit) - kept : 0;
  // What was typed goes in a character at a time while it fits.
  const std::u16string_view inserted = whole.substr(head, typed.size() - head - tail);
  size_t taken = 0;
  size_t used = 0;
  while (taken < inserted.size()) {
    size_t next = taken;
    // `next` is advanced past one code point, so a surrogate pair is measured and taken as one
    // piece.
    ReadCodePoint(inserted, &next);
    const size_t size = LimitSize(inserted.substr(taken, next - taken), style);
    // Taking stops at the first character that does not fit; later, smaller ones are not tried.
    // For example, limit 5, old "abc" and typed "abXYZc" give head 2, tail 1, room 2, and the
    // result "abXYc".
    if (used + size > room) break;
    used += size;
    taken = next;
  }
  return typed.substr(0, head + taken) + typed.substr(typed.size() - tail);
}

}  // namespace Platform

namespace win {

using namespace Platform::DialogParts;

HWND GetDlgItem(HWND dialog, int32_t id) {
  DialogState* state = FindDialog(dialog);
  if (!state) return nullptr;
  for (HWND control : state->controls) {
    // Only the low 16 bits of `id` are compared, and the first control in template order with that
    // id wins. An unknown dialog gives null.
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
  // The buffer has one extra unit for the terminator and is then cut to what was copied.
  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(control)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(control, text.data(), static_cast<int32_t>(text.size()))));
  size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (is_signed && i < text.size() && text[i] == u'-') {
    negative = true;
    ++i;
  }
  // Empty text, or a lone "-", is not a number.
  if (i >= text.size()) return 0;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return 0;
    value = value * 10 + (text[i] - u'0');
    // A signed value may reach 2^31 so that "-2147483648" passes. Unsigned values stop at
    // 0xFFFFFFFF, and the check after each digit keeps the 64-bit value from overflowing.
    if (value > (is_signed ? int64_t{0x80000000} : int64_t{0xFFFFFFFF})) return 0;
  }
  // A positive signed value above 0x7FFFFFFF, such as "2147483648", is rejected.
  if (is_signed && !negative && value > 0x7FFFFFFF) return 0;
  if (translated) *translated = 1;
  return static_cast<uint32_t>(negative ? -value : value);
}

BOOL SetDlgItemInt(HWND dialog, int32_t id, uint32_t value, BOOL is_signed) {
  // When signed, the value is read as int32_t, so 0xFFFFFFFF is written as "-1".
  const std::string digits = is_signed ? std::to_string(static_cast<int32_t>(value)) : std::to_string(value);
  const std::u16string text(digits.begin(), digits.end());
  return SetDlgItemTextW(dialog, id, text.c_str());
}

LRESULT SendDlgItemMessageW(HWND dialog, int32_t id, uint32_t message, WPARAM wparam, LPARAM lparam) {
  return SendMessageW(GetDlgItem(dialog, id), message, wparam, lparam);
}

BOOL CheckDlgButton(HWND dialog, int32_t id, uint32_t check) {
  // Success only needs the control to exist; its kind is not checked.
  const HWND control = GetDlgItem(dialog, id);
  if (!control) return 0;
  SendMessageW(control, BM_SETCHECK, check, 0);
  return 1;
}

uint32_t IsDlgButtonChecked(HWND dialog, int32_t id) {
  return static_cast<uint32_t>(SendDlgItemMessageW(dialog, id, BM_GETCHECK, 0, 0));
}

BOOL CheckRadioButton(HWND dialog, int32_t first, int32_t last, int32_t check) {
  DialogState* state = FindDialog(dialog);
  if (!state) return 0;
  // Every control whose id lies in first..last inclusive is set, whatever its kind. A `check`
  // outside that range clears them all.
  for (HWND control : state->controls) {
    const int32_t id = GetDlgCtrlID(control);
    if (id >= first && id <= last) SendMessageW(control, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return 1;
}

}  // namespace win
