// The user's actions on a dialog (posted by the view or given by the action source), carried out as
// the system's controls would, and the transcript that records them.
#include <algorithm>
#include <string>

#include "platform/dialog/dialog_parts.h"
#include "platform/system/text_codec.h"

namespace Platform {
namespace DialogParts {
namespace {

// Sets *why only when it returns false. A handle that FindControl does not know is refused before
// the enabled check, so the transcript tells an unknown control apart from a disabled one.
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

// A click on a check box or radio button changes its check before BN_CLICKED, as the automatic
// kinds do; a radio button clears the others of its group.
void AutoCheck(DialogState& dialog, HWND control, ControlState& state) {
  if (state.source.kind == ControlKind::CheckBox) {
    // Toggles from state.checked: BST_CHECKED when it is false, BST_UNCHECKED when it is true. The
    // caller sends BN_CLICKED after this, so the procedure sees the new check.
    SendMessageW(control, BM_SETCHECK, state.checked ? BST_UNCHECKED : BST_CHECKED, 0);
    return;
  }
  if (state.source.kind != ControlKind::RadioButton) return;
  // Every radio button of the group gets BM_SETCHECK, the clicked one included: checked for the
  // clicked one and unchecked for the rest. Members that FindControl does not know, or that are
  // not radio buttons, are skipped.
  for (HWND other : GroupOf(dialog, control)) {
    const ControlState* other_state = FindControl(other);
    if (other_state && other_state->source.kind == ControlKind::RadioButton) {
      SendMessageW(other, BM_SETCHECK, other == control ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
}

std::string TrackbarCodeName(int32_t code) {
  // Codes 0 through TB_ENDTRACK index kTrackbarCodeNames, so that table needs TB_ENDTRACK + 1
  // entries. Any other code, negative ones included, is written as its number.
  return code >= 0 && code <= TB_ENDTRACK ? std::string(kTrackbarCodeNames[code]) : std::to_string(code);
}

bool AllDigits(const std::u16string& text) {
  // An empty string counts as all digits, so a caller that needs an actual number must check for
  // emptiness itself, as BuddyNumber does.
  return std::all_of(text.begin(), text.end(), [](char16_t c) { return c >= u'0' && c <= u'9'; });
}

// The trackbar's position after the code, inside its range.
int32_t ScrolledPosition(const ControlState& state, const DialogAction& action) {
  // The position is computed in 64 bits so that adding a line or a page cannot overflow before
  // Clamp. For example, in a range of 0..100 with page 20, TB_PAGEDOWN from 90 gives 110, which is
  // clamped to 100.
  int64_t position = state.position;
  switch (action.code) {
    case TB_LINEUP: position -= state.line; break;
    case TB_LINEDOWN: position += state.line; break;
    case TB_PAGEUP: position -= state.page; break;
    case TB_PAGEDOWN: position += state.page; break;
    case TB_THUMBPOSITION:
    case TB_THUMBTRACK: position = action.index; break;
    // TB_TOP and TB_BOTTOM take the lower and the upper of the two bounds, whichever of minimum
    // and maximum holds it.
    case TB_TOP: position = std::min(state.minimum, state.maximum); break;
    case TB_BOTTOM: position = std::max(state.minimum, state.maximum); break;
    // TB_ENDTRACK and any unlisted code keep the position, which is still clamped.
    default: break;
  }
  return Clamp(position, state.minimum, state.maximum);
}

// The number an up-down's buddy holds, when it is one inside the range.
bool BuddyNumber(HWND buddy, const ControlState& state, int32_t* number) {
  if (!buddy) return false;
  // The buffer is sized to the length plus one for the terminator. It is then cut to the count
  // that GetWindowTextW reports as copied.
  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(buddy)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(buddy, text.data(), static_cast<int32_t>(text.size()))));
  // Ten digits at most fit std::stoll without overflow. A sign, a space or empty text means no
  // number, so the up-down keeps its own position.
  if (text.empty() || text.size() > 10 || !AllDigits(text)) return false;
  const int64_t value = std::stoll(std::string(text.begin(), text.end()));
  // Only a value inside the range is taken, whichever order the bounds are in. For example, with a
  // range of 0..10, the text "12" gives false.
  if (value < std::min(state.minimum, state.maximum) || value > std::max(state.minimum, state.maximum)) return false;
  *number = static_cast<int32_t>(value);
  return true;
}

// Builds the transcript's words for an action: its kind, the control id and its argument. Text and
// IME strings are written as UTF-8 between quotes, without escaping.
std::string Describe(const DialogAction& action) {
  switch (action.kind) {
    case DialogAction::Kind::Select: return "select " + std::to_string(action.control) + " " + std::to_string(action.index);
    case DialogAction::Kind::DoubleClick:
      return "dblclick " + std::to_string(action.control) + " " + std::to_string(action.index);
    case DialogAction::Kind::Text: return "text " + std::to_string(action.control) + " \"" + Utf16ToUtf8(action.text) + "\"";
    case DialogAction::Kind::Press: return "press " + std::to_string(action.control);
    case DialogAction::Kind::Focus: return "focus " + std::to_string(action.control);
    case DialogAction::Kind::Key:
      // The key's enum value indexes kDialogKeyNames directly.
      return "key " + std::to_string(action.control) + " " + std::string(kDialogKeyNames[static_cast<size_t>(action.key)]);
    case DialogAction::Kind::Close: return "close";
    case DialogAction::Kind::Check: return "check " + std::to_string(action.control);
    case DialogAction::Kind::Scroll: {
      std::string line = "scroll " + std::to_string(action.control) + " " + TrackbarCodeName(action.code);
      // Only the thumb codes carry a position, so only they print action.index.
      if (action.code == TB_THUMBPOSITION || action.code == TB_THUMBTRACK) line += " " + std::to_string(action.index);
      return line;
    }
    // A positive code is up; zero and negative codes are down. SpinUpDown chooses its bound the
    // same way.
    case DialogAction::Kind::Spin: return "spin " + std::to_string(action.control) + (action.code > 0 ? " up" : " down");
    case DialogAction::Kind::Ime: return "ime " + std::to_string(action.control) + " \"" + Utf16ToUtf8(action.text) + "\"";
  }
  // Reached only for a kind value outside the listed enumerators.
  return "?";
}

// The transcript's note for an action the control's kind does not take.
std::string Refusal(const ControlState& state, DialogAction::Kind action) {
  // A Check aimed at a control that takes Press is a button of another kind, so it gets the
  // narrower note.
  switch (action) {
    case DialogAction::Kind::Check:
      return TakesAction(state, DialogAction::Kind::Press) ? "ignored (not a check box)" : "ignored (not a button)";
    case DialogAction::Kind::Press: return "ignored (not a button)";
    case DialogAction::Kind::Select:
    case DialogAction::Kind::DoubleClick: return "ignored (not a list)";
    case DialogAction::Kind::Text:
    case DialogAction::Kind::Ime: return "ignored (not an edit)";
    case DialogAction::Kind::Scroll: return "ignored (not a trackbar)";
    case DialogAction::Kind::Spin: return "ignored (not an up-down)";
    default: return "ignored";
  }
}

// Carries one user action out; the transcript's note on what was ignored, else empty. The close
// box, the focus and the keys work alike on every control; the rest is the control's kind's.
std::string Apply(DialogState& dialog, const DialogAction& action) {
  // Close is handled before any control lookup, so it needs no control id and is never refused.
  if (action.kind == DialogAction::Kind::Close) {
    SendMessageW(dialog.window, WM_CLOSE, 0, 0);
    return {};
  }
  // A key with no control named and nothing focused.
  if (action.kind == DialogAction::Kind::Key && action.control == 0) return PressKey(dialog, nullptr, action);
  // From here on the action needs its control. An id with no control, or a disabled control, ends
  // with ControlIsLive's note.
  const HWND control = GetDlgItem(dialog.window, action.control);
  const char* why = nullptr;
  if (!ControlIsLive(control, &why)) return why;
  // Dereferenced without a check because ControlIsLive has just found it.
  const ControlState& state = *FindControl(control);
  // Focus and keys are handled here for every kind, ahead of TakesAction. The kind row's apply
  // therefore only receives actions the kind takes.
  if (action.kind == DialogAction::Kind::Focus) {
    if (!TakesFocus(state)) return "ignored (takes no focus)";
    FocusControl(control);
    return {};
  }
  if (action.kind == DialogAction::Kind::Key) return PressKey(dialog, control, action);
  if (!TakesAction(state, action.kind)) return Refusal(state, action.kind);
  // Dispatches to the apply function of the row for the control's kind.
  return KindRow(state.source.kind).apply(dialog, control, action);
}

}  // namespace

// Focuses first, as a click does. FindControl is asked again afterwards, and if the control is
// gone by then the click is dropped with no note.
std::string PressButton(DialogState& dialog, HWND control, const DialogAction& action) {
  FocusControl(control);
  ControlState* live = FindControl(control);
  if (!live) return {};
  AutoCheck(dialog, control, *live);
  // BN_CLICKED follows AutoCheck, so the procedure reads the new check state.
  SendCommand(dialog.window, action.control, BN_CLICKED, control);
  return {};
}

std::string SelectItem(DialogState& dialog, HWND control, const DialogAction& action) {
  // The index is checked against the item count before focus moves, so a bad index leaves the
  // focus alone. For example, three items accept indexes 0 to 2.
  if (action.index < 0 || action.index >= static_cast<int32_t>(FindControl(control)->items.size())) {
    return "ignored (no such item)";
  }
  FocusControl(control);
  ControlState* live = FindControl(control);
  if (!live) return {};
  live->selection = action.index;
  // The view is told first. The procedure then gets LBN_SELCHANGE for a list or CBN_SELCHANGE for
  // anything else.
  NotifyView(dialog.window, control);
  SendCommand(dialog.window, action.control, IsList(*live) ? LBN_SELCHANGE : CBN_SELCHANGE, control);
  // LBN_DBLCLK is sent only when the control is still known after the SELCHANGE handler has run.
  if (action.kind == DialogAction::Kind::DoubleClick && FindControl(control)) {
    SendCommand(dialog.window, action.control, LBN_DBLCLK, control);
  }
  return {};
}

std::string TypeText(DialogState& dialog, HWND control, const DialogAction& action) {
  // For an ES_NUMBER edit, one non-digit refuses the whole text, and empty text passes.
  if ((FindControl(control)->source.style & ES_NUMBER) && !AllDigits(action.text)) return "ignored (not a number)";
  FocusControl(control);
  ControlState* live = FindControl(control);
  if (!live) return {};
  // Ime appends to the current text, while Text replaces it. Both then go through EditedText with
  // the limit and the style. For example, current "ab" with Ime "c" offers "abc".
  const std::u16string typed = action.kind == DialogAction::Kind::Ime ? live->text + action.text : action.text;
  live->text = EditedText(live->text, typed, live->limit, live->source.style);
  NotifyView(dialog.window, control);
  SendCommand(dialog.window, action.control, EN_CHANGE, control);
  return {};
}

std::string ScrollTrackbar(DialogState& dialog, HWND control, const DialogAction& action) {
  // Codes outside TB_LINEUP..TB_ENDTRACK are refused before focus moves.
  if (action.code < TB_LINEUP || action.code > TB_ENDTRACK) return "ignored (no such code)";
  FocusControl(control);
  ControlState* live = FindControl(control);
  if (!live) return {};
  live->position = ScrolledPosition(*live, action);
  NotifyView(dialog.window, control);
  const bool thumb = action.code == TB_THUMBPOSITION || action.code == TB_THUMBTRACK;
  // The dialog gets WM_VSCROLL for a TBS_VERT trackbar and WM_HSCROLL otherwise. The WPARAM's low
  // word is the code, and the high word is the new position for the thumb codes and 0 for the
  // rest. LPARAM is the trackbar's handle.
  const uint32_t notification = (live->source.style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
  SendMessageW(dialog.window, notification, static_cast<WPARAM>(MAKELPARAM(action.code, thumb ? live->position : 0)),
               reinterpret_cast<LPARAM>(control));
  return {};
}

std::string SpinUpDown(DialogState& dialog, HWND control, const DialogAction& action) {
  // The buddy takes the focus rather than the up-down, and only when it takes focus and is
  // enabled.
  const HWND buddy = BuddyOf(control, *FindControl(control));
  ControlState* buddy_state = FindControl(buddy);
  if (buddy && buddy_state && TakesFocus(*buddy_state) && IsWindowEnabled(buddy)) FocusControl(buddy);
  ControlState* live = FindControl(control);
  if (!live) return {};
  int32_t number = 0;
  // A buddy holding an in-range number overrides the stored position, so text typed into the buddy
  // counts before the step.
  if (BuddyNumber(BuddyOf(control, *live), *live, &number)) live->position = number;
  const int32_t toward = action.code > 0 ? live->maximum : live->minimum;
  // Steps one toward the maximum for a positive code and toward the minimum otherwise, or zero
  // when already there. For example, with a range of 0..10, position 4 up gives 5, and position 10
  // up stays 10.
  const int64_t step = toward > live->position ? 1 : (toward < live->position ? -1 : 0);
  live->position = Clamp(live->position + step, live->minimum, live->maximum);
  // The buddy text is rewritten first, then the view is told. The dialog then gets WM_VSCROLL with
  // SB_THUMBPOSITION and the new position, whatever the orientation.
  WriteBuddy(control, *live);
  NotifyView(dialog.window, control);
  SendMessageW(dialog.window, WM_VSCROLL, static_cast<WPARAM>(MAKELPARAM(SB_THUMBPOSITION, live->position)),
               reinterpret_cast<LPARAM>(control));
  return {};
}

// Describe runs on the action after the focused control's id has been filled in, so a key's
// transcript line names the control it reached. Any refusal note follows after a space.
void ApplyAndNote(DialogState& dialog, const DialogAction& posted) {
  // A key for wherever the focus is names the focused control.
  DialogAction action = posted;
  if (action.kind == DialogAction::Kind::Key && action.control == 0) {
    // With nothing focused the id stays 0, and Apply presses the key with no control.
    if (const HWND focus = FocusedControl(dialog)) action.control = FindControl(focus)->source.id;
  }
  const std::string note = Apply(dialog, action);
  Note(dialog.template_id, Describe(action) + (note.empty() ? "" : " " + note));
}

void FocusControl(HWND control) {
  // Skipping SetFocus when the control already has the focus avoids focus messages for a repeated
  // focus.
  if (GetFocus() != control) SetFocus(control);
}

// Cancel as Escape does; a procedure that does not end the dialog on it is ended with IDCANCEL.
void Cancel(DialogState& dialog, const std::string& why) {
  // The reason is noted first. BN_CLICKED for IDCANCEL then goes to the procedure, and EndDialog
  // runs only if that handler did not end the dialog.
  Note(dialog.template_id, "cancel (" + why + ")");
  SendCommand(dialog.window, IDCANCEL, BN_CLICKED, GetDlgItem(dialog.window, IDCANCEL));
  if (!dialog.ended) EndDialog(dialog.window, IDCANCEL);
}

}  // namespace DialogParts

using namespace DialogParts;

// These setters store the action source and the event-note callback in System(), replacing any
// earlier ones.
void SetDialogActionSource(DialogActionSource source, SeamKey) { System().action_source = source; }

void SetDialogEventNote(DialogEventNote note, SeamKey) { System().event_note = note; }

}  // namespace Platform
