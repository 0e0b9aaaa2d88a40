// Drives the desktop back end's toolkit widgets as the user would, for tests: the game window's
// keys, mouse, wheel, activation and menu bar, the shown dialogs' controls and the message boxes.
// Positions are in the toolkit window's own coordinates. Main thread only, while the back end runs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/headless/message_box_script.h"
#include "platform/system/win_types.h"

namespace QtDrive {

bool HasWindow(win::HWND window);
bool IsFullScreen(win::HWND window);
bool IsCursorHidden(win::HWND window);
// A pixel of the picture presented to the window (0 outside it).
uint32_t PresentedPixel(win::HWND window, int32_t x, int32_t y);
void Resize(win::HWND window, int32_t width, int32_t height);
// Moves the toolkit window's client area to (x, y) on the screen, as the user dragging it would.
void MoveByUser(win::HWND window, int32_t x, int32_t y);
win::SIZE WindowSize(win::HWND window);
// The toolkit window's client area in screen coordinates.
win::RECT ClientGeometry(win::HWND window);
// The toolkit window with the window manager's frame around it, in screen coordinates.
win::RECT FrameGeometry(win::HWND window);
// Moves the display's pointer to (x, y) on the screen, as the user would (the display reports the
// moves and crossings of windows as events).
void MovePointer(int32_t x, int32_t y);
// A key event; `native_key` is the native key code of the physical key (0: none, as from a
// toolkit that gives none). `auto_repeat` marks the events of a held key's repeat (the display
// sends each repeat as a release and a press).
void Key(win::HWND window, int32_t toolkit_key, bool keypad, bool down, const char16_t* text,
         uint32_t native_key = 0, bool auto_repeat = false);
void MouseMove(win::HWND window, int32_t x, int32_t y);
void MouseButton(win::HWND window, int32_t button, bool down, int32_t x, int32_t y);  // 0 left, 1 right, 2 middle
void Wheel(win::HWND window, int32_t delta);
void Close(win::HWND window);
void Activate(win::HWND window, bool active);
// The display makes the toolkit window the active one, as a click on it does under a window
// manager, and the toolkit's events that follow are processed.
void ActivateByDisplay(win::HWND window);
// Whether the toolkit's active window is the dialog, or a message box.
bool DialogActive(win::HWND dialog);
bool MessageBoxActive();

// The menu bar above the picture: shown while the window has a menu; its top-level titles; an
// item's state in the bar (bit 1 enabled, bit 2 checked; -1 when missing); choosing an item as the
// user would (false when it is missing or disabled).
bool MenuBarVisible(win::HWND window);
int32_t MenuBarHeight(win::HWND window);
std::vector<std::u16string> MenuBarTitles(win::HWND window);
int MenuBarItemState(win::HWND window, uint32_t id);
bool TriggerMenuCommand(win::HWND window, uint32_t id);

// The player's clicks and keys as the display delivers them to the toolkit window, which passes
// them on to what holds them: a click on a menu bar title (held past a frame), a key press and
// release (to an open menu, the menu bar or the picture, whichever has the keyboard). Whether a
// menu is open; whether the picture has the keyboard (no menu open, neither has the bar).
void ClickMenuBarTitle(win::HWND window, const std::u16string& title);
void PressWindowKey(win::HWND window, int32_t toolkit_key, uint32_t modifiers = 0);
bool MenuOpen();
bool GameHasKeyboard(win::HWND window);

// What a message box showed: caption, text, its icon (the MB_ICON value) and the results of its
// buttons in the order of the style's button set (the toolkit lays them out its own way).
struct ShownMessageBox {
  std::u16string caption;
  std::u16string text;
  uint32_t icon = 0;
  std::vector<int> buttons;
  std::vector<std::u16string> button_texts;  // as shown, mnemonic marks included
};
// The next boxes, once shown, are answered by pressing the button of these results in order (a
// result the box has no button for closes the box instead); boxes past the list wait for the user.
void PressMessageBoxButtons(std::vector<int> results);
// The next box, once shown, gets these key presses at its focused widget (the toolkit's key and
// keyboard modifiers), as the user typing them; a box still open after them is closed. Boxes past
// it wait for the user, or for PressMessageBoxButtons.
struct BoxKey {
  int32_t key = 0;
  uint32_t modifiers = 0;
};
void TypeIntoMessageBox(std::vector<BoxKey> keys);
// The boxes answered through PressMessageBoxButtons or TypeIntoMessageBox since the last reset.
std::vector<ShownMessageBox> ShownMessageBoxes();
void ResetMessageBoxes();

// Calls `run` once after the next message box has been shown, before it is answered.
void OnNextMessageBoxShown(void (*run)());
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
// Pastes the text into the edit's widget from the clipboard, as the user would.
void Paste(win::HWND dialog, int32_t id, const std::u16string& text);
// A key press on the control's widget (the toolkit's key code and keyboard modifiers; arrows and
// page keys move a slider).
void PressKey(win::HWND dialog, int32_t id, int32_t toolkit_key, uint32_t modifiers = 0);
void CloseBox(win::HWND dialog);
// Types the keys (the toolkit's key and keyboard modifiers) at the dialog as the user would, one a
// turn of its loop, each at the widget that has the dialog's focus then; starts after the caller
// returns.
void TypeIntoDialog(win::HWND dialog, std::vector<BoxKey> keys);
// The id of the control whose widget has the dialog's focus in the toolkit (0: none).
int32_t FocusedControlWidget(win::HWND dialog);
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

}  // namespace QtDrive
