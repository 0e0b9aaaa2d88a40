// The desktop view of the dialog layer (dialog.h): each open dialog is a toolkit dialog built from
// its controls, over its owner's window. The toolkit's signals only post DialogActions; the dialog
// loop carries them out. Enter and Escape are taken by the view (never by the toolkit's default
// buttons; Alt+Enter, the game window's full-screen key, presses nothing), and so are Tab,
// Shift+Tab and the arrows on a radio button (the dialog layer's tab stops and radio groups); the
// close box is cancel, and an edit takes only text that the input method has committed. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dialog/dialog.h"
#include "platform/window/window.h"

class QWidget;

namespace Platform::Desktop {

// Makes the view (Start in desktop.h installs it) or destroys it.
DialogView* StartDialogs();
void StopDialogs();
// The toolkit dialog of an open dialog, or null.
QWidget* DialogWidget(win::HWND dialog);

// The widget that shows a control of an open dialog, or null.
QWidget* ControlWidget(win::HWND control);
}  // namespace Platform::Desktop
