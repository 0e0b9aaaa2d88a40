// Message boxes of the desktop back end: toolkit dialogs with the buttons and the icon of the
// box's style, run modally, whose pressed button is the box's result.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

namespace Platform::Desktop {

// Shows the box over `owner` (null: a box of its own) and returns the pressed button's result
// (IDOK, IDCANCEL, ...). Enter presses the style's default button (MB_DEFBUTTON2, ...); Alt+Enter
// presses none. A box closed without a button answers IDCANCEL when it has a Cancel button, else
// its last button (OK, No or Ignore). Off the toolkit's thread no box can be shown: the box goes
// to the debug output and gets its default answer.
int ShowMessageBox(QWidget* owner, const std::u16string& text, const std::u16string& caption, uint32_t style);

}  // namespace Platform::Desktop
