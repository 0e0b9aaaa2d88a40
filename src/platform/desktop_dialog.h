// The desktop view of the dialog layer (dialog.h): each open dialog is a toolkit dialog built from
// its controls, over its owner's window. The toolkit's signals only post DialogActions; the dialog
// loop carries them out. Enter and Escape are taken by the view (never by the toolkit's default
// buttons), the close box is cancel, and an edit takes only text that the input method has
// committed. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window.h"

class QWidget;

namespace Platform::Desktop {

// Installs the view (done by Start in desktop.h) or removes it.
void StartDialogs();
void StopDialogs();
// The toolkit dialog of an open dialog, or null.
QWidget* DialogWidget(win::HWND dialog);

// Drives a shown dialog's widgets as the user would, for tests.
namespace Testing {

// Calls `run` once with the dialog after the next dialog has been shown.
void OnNextDialogShown(void (*run)(win::HWND dialog));
bool DialogShown(win::HWND dialog);
std::u16string DialogWidgetTitle(win::HWND dialog);
// The widget of the control: whether it exists, is enabled, its text (button caption, label, edit
// text) and, for lists, its font's family and row count.
bool ControlWidgetExists(win::HWND dialog, int32_t id);
bool ControlWidgetEnabled(win::HWND dialog, int32_t id);
std::u16string ControlWidgetText(win::HWND dialog, int32_t id);
std::u16string ControlWidgetFontFamily(win::HWND dialog, int32_t id);
int32_t ControlWidgetRows(win::HWND dialog, int32_t id);
void ClickControl(win::HWND dialog, int32_t id);
void SelectRow(win::HWND dialog, int32_t id, int32_t row);
void DoubleClickRow(win::HWND dialog, int32_t id, int32_t row);
// Input method events on an edit: text being composed, then the committed text.
void Compose(win::HWND dialog, int32_t id, const std::u16string& preedit);
void Commit(win::HWND dialog, int32_t id, const std::u16string& text);
// A key press on the control's widget (the toolkit's key code; arrows and page keys move a slider).
void PressKey(win::HWND dialog, int32_t id, int32_t toolkit_key);
void CloseBox(win::HWND dialog);
// Check boxes and radio buttons: the widget's check. Trackbars: the slider's value.
bool ControlWidgetChecked(win::HWND dialog, int32_t id);
int32_t SliderValue(win::HWND dialog, int32_t id);
// Whether the toolkit dialog stays on top (a dialog placed top-most).
bool DialogWidgetTopMost(win::HWND dialog);
// Drags the slider's thumb to `position` and lets it go.
void DragSlider(win::HWND dialog, int32_t id, int32_t position);
// Chooses the drop-down list's item as a click in its list does.
void ChooseComboItem(win::HWND dialog, int32_t id, int32_t index);
// Clicks the up-down's up or down arrow.
void ClickSpin(win::HWND dialog, int32_t id, bool up);
// Types the text into the control's widget, a key a unit.
void TypeText(win::HWND dialog, int32_t id, const std::u16string& text);
// The controls whose text their widget cannot show whole in the font it is drawn in: captions of
// labels, group boxes and buttons and the items of drop-down lists, whose widget asks for more
// width (its size hint) than it has, and the widest row of a list that is wider than the list's
// client area (the list then scrolls sideways).
struct CutText {
  std::u16string text;
  int32_t needed = 0;
  int32_t width = 0;
};
std::vector<CutText> ControlsWithCutText(win::HWND dialog);

}  // namespace Testing
}  // namespace Platform::Desktop
