// The dialog layer's shared state, for its own files only (control_kinds.cpp: what each kind of
// control does; dialog_controls.cpp: the control models; dialog_loop.cpp: the modal loop;
// dialog_script.cpp: the user's actions and the transcript; dialog_keys.cpp: the keys, with the
// groups and tab stops they move through). Everything else goes through dialog.h.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "platform/dialog/dialog.h"

namespace Platform::DialogParts {

using namespace win;

inline constexpr char16_t kDialogClass[] = u"ToviDialog";
inline constexpr char16_t kControlClass[] = u"ToviControl";
inline constexpr int32_t kDefaultEditLimit = 30000;
// Messages dispatched in one turn of the desktop loop at most, so that a window that never
// validates itself cannot hold the loop.
inline constexpr int kMessagesPerTurn = 64;

struct ControlState {
  HWND dialog = nullptr;
  ControlTemplate source;
  std::u16string text;
  std::vector<std::u16string> items;
  int32_t selection = -1;
  int32_t limit = kDefaultEditLimit;
  bool checked = false;
  const Font* font = nullptr;
  const BitmapDC* image = nullptr;
  // Trackbar: range, position, page and line; UpDown: lower and upper end in minimum and maximum.
  int32_t minimum = 0;
  int32_t maximum = 100;
  int32_t position = 0;
  int32_t page = 20;
  int32_t line = 1;
};

struct DialogState {
  int32_t template_id = 0;
  DLGPROC procedure = nullptr;
  HWND window = nullptr;
  std::vector<HWND> controls;  // template order
  int32_t default_id = IDOK;
  bool ended = false;
  INT_PTR result = 0;
  bool shown = false;  // given to the view
  std::exception_ptr error;
  std::deque<DialogAction> actions;  // posted by the view
};

struct DialogSystem {
  std::map<HWND, ControlState> controls;
  std::map<HWND, DialogState*> dialogs;
  std::vector<HWND> open;  // innermost last
  DialogActionSource action_source = nullptr;
  DialogEventNote event_note = nullptr;
  DialogView* view = nullptr;
  uint32_t modal_count = 0;
};

DialogSystem& System();
ControlState* FindControl(HWND control);
DialogState* FindDialog(HWND dialog);
// Tells the view that the control (null: the dialog itself) changed, while the dialog is shown.
void NotifyView(HWND dialog, HWND control);
// Reports an event of the dialog with template id `dialog_id` to the event note.
void Note(int32_t dialog_id, const std::string& line);

inline bool IsList(const ControlState& control) { return control.source.kind == ControlKind::ListBox; }
inline bool IsCombo(const ControlState& control) { return control.source.kind == ControlKind::DropDownList; }

// What each kind of control does (control_kinds.cpp): one row per ControlKind, so that a new kind
// is one row here (and one in a view's own table of widgets).
// The kind's own messages, beyond the ones every control takes; `handled` false passes the
// message on to those.
using KindMessages = LRESULT (*)(HWND control, ControlState& state, uint32_t message, WPARAM wparam, LPARAM lparam,
                                 bool* handled);
// Carries out a user's action the kind takes, on a live control; the transcript's note on what was
// ignored, else empty.
using ActionApplier = std::string (*)(DialogState& dialog, HWND control, const DialogAction& action);
constexpr uint32_t ActionBit(DialogAction::Kind kind) { return 1u << static_cast<uint32_t>(kind); }
struct ControlKindRow {
  ControlKind kind;
  bool takes_focus;       // the user's focus (a Focus action, Enter, a click) may land on it
  uint32_t actions;       // the ActionBits of the control actions it takes (Focus and Key aside)
  ActionApplier apply;    // carries them out (null when it takes none)
  KindMessages messages;  // null: only the messages every control takes
};
const ControlKindRow& KindRow(ControlKind kind);
inline bool TakesFocus(const ControlState& control) { return KindRow(control.source.kind).takes_focus; }
inline bool TakesAction(const ControlState& control, DialogAction::Kind action) {
  return (KindRow(control.source.kind).actions & ActionBit(action)) != 0;
}

// Control models (dialog_controls.cpp).
LRESULT CALLBACK_ControlProc(HWND control, uint32_t message, WPARAM wparam, LPARAM lparam);
// The kinds' own messages: lists and drop-downs (which keep their items alike), trackbars, up-downs.
LRESULT ListMessage(HWND control, ControlState& state, uint32_t message, WPARAM wparam, LPARAM lparam, bool* handled);
LRESULT TrackbarMessage(HWND control, ControlState& state, uint32_t message, WPARAM wparam, LPARAM lparam, bool* handled);
LRESULT UpDownMessage(HWND control, ControlState& state, uint32_t message, WPARAM wparam, LPARAM lparam, bool* handled);
// The text a control shows: a drop-down list's is its chosen item.
std::u16string ShownText(const ControlState& control);
void SendCommand(HWND dialog, int32_t id, uint16_t code, HWND control);
int32_t Clamp(int64_t value, int32_t a, int32_t b);
// The control an up-down works on: the one before it in the template's order.
HWND BuddyOf(HWND control, const ControlState& state);
// Writes the position into the buddy as plain digits (no thousands separators).
void WriteBuddy(HWND control, const ControlState& state);

// The modal loop (dialog_loop.cpp). Ends the dialog with the error, which the dialog's caller gets.
void EndWithError(DialogState& state, std::exception_ptr error = std::current_exception());

// The user's actions (dialog_script.cpp).
// Carries the action out and writes it, with what was ignored, into the transcript.
void ApplyAndNote(DialogState& dialog, const DialogAction& action);
// The kinds' appliers: Press and Check on buttons, Select and DoubleClick on lists and drop-downs,
// Text and Ime on edits, Scroll on trackbars, Spin on up-downs.
std::string PressButton(DialogState& dialog, HWND control, const DialogAction& action);
std::string SelectItem(DialogState& dialog, HWND control, const DialogAction& action);
std::string TypeText(DialogState& dialog, HWND control, const DialogAction& action);
std::string ScrollTrackbar(DialogState& dialog, HWND control, const DialogAction& action);
std::string SpinUpDown(DialogState& dialog, HWND control, const DialogAction& action);
// Cancel as Escape does; a procedure that does not end the dialog on it is ended with IDCANCEL.
void Cancel(DialogState& dialog, const std::string& why);
// Gives the control the focus unless it has it.
void FocusControl(HWND control);

// The keys (dialog_keys.cpp).
// The controls of the group that holds `control`, in template order: a group starts at a control
// with WS_GROUP (or the dialog's first control) and runs to the next one. Empty for a control
// that is not the dialog's.
std::vector<HWND> GroupOf(const DialogState& dialog, HWND control);
// The control of the dialog that has the focus, or null.
HWND FocusedControl(const DialogState& dialog);
// Carries out a Key action on `control`, null when nothing in the dialog has the focus; the
// transcript's note on what was ignored, else empty.
std::string PressKey(DialogState& dialog, HWND control, const DialogAction& action);

}  // namespace Platform::DialogParts
