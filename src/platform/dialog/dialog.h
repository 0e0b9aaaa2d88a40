// Modal dialogs from our own templates (dialog_template.h), driven by a dialog procedure through
// control ids and notifications with the Windows meanings the game's dialogs rely on. The dialog
// and its controls are windows of window.h (the controls children with their ids), so
// SendMessageW, EnableWindow, DestroyWindow, SetWindowTextW and SetFocus work on them as usual.
//
// DialogBoxParamW runs a modal loop of ours. The user's actions (DialogAction) reach the dialog
// the same way headless and on the desktop: the desktop view posts them from its toolkit
// callbacks, the headless back end takes them from the event script's `dialog` lines, and the loop
// applies them in order:
//  - Press: the button gets the focus (an edit losing it sends EN_KILLFOCUS), then BN_CLICKED.
//  - Select / DoubleClick: the list or drop-down gets the focus and the item is selected, then
//    LBN_SELCHANGE / CBN_SELCHANGE (also for the item already selected); a double click (lists
//    only) then sends LBN_DBLCLK.
//  - Text: the edit gets the focus, then takes the committed text, EN_CHANGE. Its limit (in UTF-16
//    units, or code page 932 bytes for ES_CP932LIMIT: EditedText) stops only typing past it: what is deleted always goes, what is typed goes in as far as
//    the limit leaves room, so a longer text set by code can be shortened but does not grow.
//    Text still being composed by an input method never counts.
//  - Focus: the control gets the focus (EN_SETFOCUS / EN_KILLFOCUS for edits).
//  - Key: the named control gets the focus when it takes it (control 0: the key goes where the
//    focus is), then:
//    Enter: WM_COMMAND with the default button's id (IDOK without one), the focus stays.
//    Escape (and Close, the close box): WM_COMMAND IDCANCEL.
//    Tab / Shift+Tab: the focus goes to the next / previous enabled control that takes it,
//    around the dialog; a group of radio buttons is one stop, entered at its checked button (its
//    first when none is), and left past its other buttons.
//    Up, Left / Down, Right on a radio button: the previous / next enabled radio button of its
//    group, around the group, gets the focus and the check, then BN_CLICKED, as for a click.
//    A group starts at a control with WS_GROUP (or the first control) and runs to the next one.
//  - Check: as Press, for check boxes and radio buttons only.
//  - Scroll: the trackbar gets the focus and moves by the TB_ code (line and page steps, top and
//    bottom, or to the thumb's position), within its range; then WM_HSCROLL (WM_VSCROLL for a
//    TBS_VERT one, whose minimum is at the top) with the code in the low word, the position in the
//    high word for the thumb codes, and the trackbar as lParam.
//  - Spin: the up-down reads its buddy (the control before it) when that holds a number in its
//    range, steps one toward its upper end (up) or its lower end (down), writes the position into
//    the buddy as plain digits and sends WM_VSCROLL SB_THUMBPOSITION with it; the buddy gets the
//    focus first.
//  - Ime: an input method's committed text goes into the edit after its text, as Text does.
// Text set by code (SetWindowTextW, SetDlgItemTextW, an up-down writing its buddy) notifies nothing.
// Edits with ES_NUMBER take digits only. A procedure may run another dialog modally from its own
// (the inner one owned by the outer); each opening takes its own scripted actions.
// Actions on a disabled or destroyed control do nothing. SIGINT / SIGTERM (signals.h) end an open
// dialog as Escape does (and with IDCANCEL when its procedure does not end it).
// An exception thrown by the dialog procedure (or by any window procedure the loop dispatches to, or
// raised in a toolkit callback while the dialog runs: window_backend.h) closes the dialog and leaves
// DialogBoxParamW; it never passes through a toolkit frame.
// After every dialog and message box the shared input source is released and queued key and mouse
// messages dropped, so that nothing typed or clicked into a dialog reaches the game.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog/button_ids.h"
#include "platform/dialog/dialog_template.h"
#include "platform/system/seam_key.h"
#include "platform/system/state_entry.h"
#include "platform/window/bitmap.h"
#include "platform/window/window.h"

namespace Platform {
struct Font;
}

namespace win {

// The button ids of dialogs are the message box results.
using Platform::IDCANCEL;
using Platform::IDNO;
using Platform::IDOK;
using Platform::IDYES;

using INT_PTR = intptr_t;
using DLGPROC = INT_PTR (*)(HWND, uint32_t, WPARAM, LPARAM);

constexpr uint32_t WM_INITDIALOG = 0x0110;  // wParam: the control to focus, lParam: the parameter
constexpr uint32_t WM_HSCROLL = 0x0114;
constexpr uint32_t WM_VSCROLL = 0x0115;

// Notification codes (high word of WM_COMMAND's wParam; lParam is the control's handle).
constexpr uint16_t BN_CLICKED = 0;
constexpr uint16_t EN_SETFOCUS = 0x0100;
constexpr uint16_t EN_KILLFOCUS = 0x0200;
constexpr uint16_t EN_CHANGE = 0x0300;
constexpr uint16_t LBN_SELCHANGE = 1;
constexpr uint16_t LBN_DBLCLK = 2;
constexpr uint16_t CBN_SELCHANGE = 1;

// Trackbar messages. The range defaults to 0..100, the page to 20 and the line to 1; positions are
// kept inside the range.
constexpr uint32_t TBM_GETPOS = WM_USER;
constexpr uint32_t TBM_GETRANGEMIN = WM_USER + 1;
constexpr uint32_t TBM_GETRANGEMAX = WM_USER + 2;
constexpr uint32_t TBM_SETPOS = WM_USER + 5;       // wParam: redraw, lParam: the position
constexpr uint32_t TBM_SETRANGE = WM_USER + 6;     // wParam: redraw, lParam: MAKELPARAM(min, max)
constexpr uint32_t TBM_SETRANGEMIN = WM_USER + 7;  // wParam: redraw, lParam: the minimum
constexpr uint32_t TBM_SETRANGEMAX = WM_USER + 8;  // wParam: redraw, lParam: the maximum
constexpr uint32_t TBM_SETPAGESIZE = WM_USER + 21;  // lParam: the size; the previous one
constexpr uint32_t TBM_GETPAGESIZE = WM_USER + 22;
constexpr uint32_t TBM_SETLINESIZE = WM_USER + 23;
constexpr uint32_t TBM_GETLINESIZE = WM_USER + 24;
// Trackbar notification codes (low word of WM_HSCROLL / WM_VSCROLL's wParam).
constexpr uint16_t TB_LINEUP = 0;
constexpr uint16_t TB_LINEDOWN = 1;
constexpr uint16_t TB_PAGEUP = 2;
constexpr uint16_t TB_PAGEDOWN = 3;
constexpr uint16_t TB_THUMBPOSITION = 4;
constexpr uint16_t TB_THUMBTRACK = 5;
constexpr uint16_t TB_TOP = 6;
constexpr uint16_t TB_BOTTOM = 7;
constexpr uint16_t TB_ENDTRACK = 8;
// The up-down's scroll code.
constexpr uint16_t SB_THUMBPOSITION = 4;

// Up-down messages. The range defaults to 100 (lower) .. 0 (upper), so that up goes down, as with
// the system's control; setting the position also writes it into the buddy.
constexpr uint32_t UDM_SETRANGE = WM_USER + 101;  // lParam: MAKELPARAM(upper, lower)
constexpr uint32_t UDM_GETRANGE = WM_USER + 102;  // MAKELPARAM(upper, lower)
constexpr uint32_t UDM_SETPOS = WM_USER + 103;    // lParam: the position (16 bits)
constexpr uint32_t UDM_GETPOS = WM_USER + 104;
constexpr uint32_t UDM_GETBUDDY = WM_USER + 106;
constexpr uint32_t UDM_SETRANGE32 = WM_USER + 111;  // wParam: lower, lParam: upper
constexpr uint32_t UDM_GETRANGE32 = WM_USER + 112;  // wParam, lParam: int32_t* lower, upper
constexpr uint32_t UDM_SETPOS32 = WM_USER + 113;    // lParam: the position; the previous one
constexpr uint32_t UDM_GETPOS32 = WM_USER + 114;

// List box messages. Indexes are 0-based; LB_ERR for a bad index or no selection.
constexpr uint32_t LB_ADDSTRING = 0x0180;     // lParam: text; the new index
constexpr uint32_t LB_INSERTSTRING = 0x0181;  // wParam: index (-1: the end), lParam: text
constexpr uint32_t LB_DELETESTRING = 0x0182;  // wParam: index; the remaining count
constexpr uint32_t LB_RESETCONTENT = 0x0184;
constexpr uint32_t LB_SETCURSEL = 0x0186;  // wParam: index (-1: none); sends no notification
constexpr uint32_t LB_GETCURSEL = 0x0188;
constexpr uint32_t LB_GETTEXT = 0x0189;     // wParam: index, lParam: buffer large enough; the length
constexpr uint32_t LB_GETTEXTLEN = 0x018A;  // wParam: index
constexpr uint32_t LB_GETCOUNT = 0x018B;
constexpr int32_t LB_ERR = -1;

// Drop-down list messages, alike.
constexpr uint32_t CB_ADDSTRING = 0x0143;
constexpr uint32_t CB_DELETESTRING = 0x0144;
constexpr uint32_t CB_GETCOUNT = 0x0146;
constexpr uint32_t CB_GETCURSEL = 0x0147;
constexpr uint32_t CB_GETLBTEXT = 0x0148;
constexpr uint32_t CB_GETLBTEXTLEN = 0x0149;
constexpr uint32_t CB_INSERTSTRING = 0x014A;
constexpr uint32_t CB_RESETCONTENT = 0x014B;
constexpr uint32_t CB_SELECTSTRING = 0x014D;  // wParam: start (-1: all), lParam: prefix; the index
constexpr uint32_t CB_SETCURSEL = 0x014E;
constexpr uint32_t CB_FINDSTRINGEXACT = 0x0158;  // wParam: start (-1: all), lParam: text; case-blind
constexpr int32_t CB_ERR = -1;

// Edit messages.
constexpr uint32_t EM_SETSEL = 0x00B1;
// wParam: the most UTF-16 units, or bytes for ES_CP932LIMIT (0: the default 30000).
constexpr uint32_t EM_LIMITTEXT = 0x00C5;

// Button messages (check boxes and radio buttons).
constexpr uint32_t BM_GETCHECK = 0x00F0;
constexpr uint32_t BM_SETCHECK = 0x00F1;
constexpr WPARAM BST_UNCHECKED = 0;
constexpr WPARAM BST_CHECKED = 1;

// Picture messages: the image is a bitmap the caller keeps alive while the control shows it;
// sending STM_SETIMAGE again shows its pixels anew. The previous image is returned.
constexpr uint32_t STM_SETIMAGE = 0x0172;  // wParam: IMAGE_BITMAP, lParam: const Platform::BitmapDC*
constexpr uint32_t STM_GETIMAGE = 0x0173;
constexpr WPARAM IMAGE_BITMAP = 0;

// Templates are named by id.
inline const char16_t* MAKEINTRESOURCEW(int32_t id) {
  return reinterpret_cast<const char16_t*>(static_cast<uintptr_t>(static_cast<uint16_t>(id)));
}

// Runs the registered template `name` (MAKEINTRESOURCEW(id)) modally over `owner` (disabled while
// the dialog runs): creates the dialog and its controls, sends WM_INITDIALOG with `param` (a
// nonzero result focuses the first control that takes the focus), shows the dialog and runs the
// loop until EndDialog. The result is EndDialog's; -1 when the template is unknown or the dialog
// cannot be made.
INT_PTR DialogBoxParamW(HINSTANCE instance, const char16_t* name, HWND owner, DLGPROC procedure, LPARAM param);
INT_PTR DialogBoxIndirectParamW(HINSTANCE instance, const Platform::DialogTemplate* dialog, HWND owner,
                                DLGPROC procedure, LPARAM param);
// Ends the dialog with `result` once its procedure returns; FALSE when `dialog` is not a dialog.
BOOL EndDialog(HWND dialog, INT_PTR result);
HWND GetDlgItem(HWND dialog, int32_t id);
BOOL SetDlgItemTextW(HWND dialog, int32_t id, const char16_t* text);
uint32_t GetDlgItemTextW(HWND dialog, int32_t id, char16_t* buffer, int32_t max);
// The control's text read as a decimal number; `translated` tells whether it was one.
uint32_t GetDlgItemInt(HWND dialog, int32_t id, BOOL* translated, BOOL is_signed);
BOOL SetDlgItemInt(HWND dialog, int32_t id, uint32_t value, BOOL is_signed);
LRESULT SendDlgItemMessageW(HWND dialog, int32_t id, uint32_t message, WPARAM wparam, LPARAM lparam);
BOOL CheckDlgButton(HWND dialog, int32_t id, uint32_t check);
uint32_t IsDlgButtonChecked(HWND dialog, int32_t id);
// Checks `check` and clears the other buttons of first..last.
BOOL CheckRadioButton(HWND dialog, int32_t first, int32_t last, int32_t check);

}  // namespace win

namespace Platform {

// A user's action on an open dialog.
struct DialogAction {
  enum class Kind { Select, Text, Press, DoubleClick, Focus, Key, Close, Check, Scroll, Spin, Ime };
  enum class Key { None, Enter, Escape, Tab, ShiftTab, Up, Down, Left, Right };
  Kind kind = Kind::Press;
  int32_t control = 0;  // the control's id (not for Close)
  int32_t index = -1;   // Select, DoubleClick; Scroll: the thumb's position
  int32_t code = 0;     // Scroll: the TB_ code; Spin: 1 up, -1 down
  std::u16string text;  // Text, Ime
  Key key = Key::None;  // Key
};
// The keys' words, indexed by DialogAction::Key: the event script's and the transcript's.
inline constexpr std::string_view kDialogKeyNames[] = {"", "enter", "escape", "tab", "shift+tab",
                                                       "up", "down", "left", "right"};
static_assert(std::size(kDialogKeyNames) == static_cast<size_t>(DialogAction::Key::Right) + 1);
// The TB_ codes' names, indexed by code: the words of the event script's scroll actions and of the
// dialog transcript.
inline constexpr std::string_view kTrackbarCodeNames[] = {
    "TB_LINEUP", "TB_LINEDOWN", "TB_PAGEUP", "TB_PAGEDOWN", "TB_THUMBPOSITION",
    "TB_THUMBTRACK", "TB_TOP", "TB_BOTTOM", "TB_ENDTRACK"};
static_assert(std::size(kTrackbarCodeNames) == win::TB_ENDTRACK + 1);
// Queues an action for the dialog's loop (from toolkit callbacks: nothing runs before the loop
// takes it). False when `dialog` is not an open dialog.
bool PostDialogAction(win::HWND dialog, const DialogAction& action);

// What a control holds, for the desktop view and tests.
struct ControlView {
  int32_t id = 0;
  ControlKind kind = ControlKind::Static;
  win::RECT rect{};
  uint32_t style = 0;
  bool enabled = true;
  std::u16string text;                // caption, edit text, or the drop-down's chosen item
  std::vector<std::u16string> items;  // ListBox, DropDownList
  int32_t selection = -1;
  int32_t limit = 0;        // Edit: the most UTF-16 units (code page 932 bytes for ES_CP932LIMIT)
  bool checked = false;     // CheckBox, RadioButton
  int32_t minimum = 0;      // Trackbar: the range; UpDown: the lower and upper ends
  int32_t maximum = 0;
  int32_t position = 0;     // Trackbar, UpDown
  int32_t page = 0;         // Trackbar
  const Font* font = nullptr;  // WM_SETFONT's font (null: the dialog's)
  const BitmapDC* image = nullptr;  // Picture
};
bool GetControlView(win::HWND control, ControlView* view);
// The text of an edit of style `style` after the user turned `old` into `typed` (typing, a paste, an
// input method's commit), under its limit: what was removed goes, and what was typed goes in, a
// character at a time, only as far as the limit leaves room. So a text longer than the limit (set
// by code) shows whole and can be shortened, but never grows. The limit counts UTF-16 units (a
// surrogate pair is kept whole or not at all), or code page 932 bytes for ES_CP932LIMIT.
std::u16string EditedText(const std::u16string& old, const std::u16string& typed, int32_t limit, uint32_t style);
// The dialog's open dialogs, innermost last, and a dialog's template id and controls in template
// order (destroyed ones left out).
std::vector<win::HWND> OpenDialogs();
int32_t DialogTemplateId(win::HWND dialog);
std::vector<win::HWND> DialogControls(win::HWND dialog);
// The default button's id (IDOK when the template has none).
int32_t DefaultButtonId(win::HWND dialog);

// Places the dialog centred on its owner (the screen without one), keeping its size, top-most
// (WS_EX_TOPMOST) and shown, as the game's dialogs do when they open.
void CentreDialogOnOwner(win::HWND dialog);

// The seam to a desktop view of the dialogs (desktop_dialog.cpp): null leaves them headless.
class DialogView {
 public:
  virtual ~DialogView() = default;
  // WM_INITDIALOG has run: show the dialog modally over its owner, built from its controls.
  virtual void Open(win::HWND dialog) = 0;
  // The dialog's title or placement changed (control null) or a control's contents, state or
  // existence did.
  virtual void Changed(win::HWND dialog, win::HWND control) = 0;
  // The dialog ended; the view goes before the windows do.
  virtual void Close(win::HWND dialog) = 0;
  // Lets the toolkit deliver its events (which post actions); called by the loop each turn.
  virtual void ProcessEvents() = 0;
};
void SetDialogView(DialogView* view, SeamKey);

// Counts the dialogs and message boxes that have ended, so that code that keeps input edges can
// tell that a modal ran in between and read the input afresh.
uint32_t ModalCount();
// Called when a dialog or message box ends: releases the shared input source, drops queued key,
// character and mouse messages and counts the modal.
void FinishModal();
// The open dialogs and their controls, as a program-wide state entry: fresh while none is open (the
// modal counter only tells modals apart; the seams are the installed back end's).
std::vector<StateEntry> OpenDialogState();

// The seam through which a dialog without a view gets its user's actions (the headless back end's
// held actions): the next action for dialog `dialog_id`, or false when there is none. The dialog
// applies them in order until it ends; when they run out first (or no source is set), it gets
// IDCANCEL and ends.
using DialogActionSource = bool (*)(int32_t dialog_id, DialogAction* action);
void SetDialogActionSource(DialogActionSource source, SeamKey);

// The seam to which the dialogs report what happens in them (the headless back end's transcript): the
// dialog's template id and one event (UTF-8), e.g. `open "セーブ"`, `select 1021 3`,
// `press 1025 ignored (disabled)`, `end 3`. Null: nothing records them.
using DialogEventNote = void (*)(int32_t dialog_id, const std::string& event);
void SetDialogEventNote(DialogEventNote note, SeamKey);
}  // namespace Platform
