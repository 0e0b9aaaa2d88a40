// Message boxes: the caller gets the pressed button back, as with the Windows call. A back end
// answers them (the desktop's shows them, the headless one answers from a script and records
// them: headless/message_box_script.h); without one, a box gets its default answer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/dialog/button_ids.h"
#include "platform/system/seam_key.h"
#include "platform/system/win_types.h"

namespace Platform {

// Button sets, icons and the default button (the low bits of the style); the button results are
// in button_ids.h.
enum MessageBoxStyle : uint32_t {
  MB_OK = 0x0,
  MB_OKCANCEL = 0x1,
  MB_ABORTRETRYIGNORE = 0x2,
  MB_YESNOCANCEL = 0x3,
  MB_YESNO = 0x4,
  MB_RETRYCANCEL = 0x5,
  MB_ICONERROR = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONWARNING = 0x30,
  MB_ICONINFORMATION = 0x40,
  // The button Enter presses: the first without these; a number past the box's buttons is the first.
  MB_DEFBUTTON2 = 0x100,
  MB_DEFBUTTON3 = 0x200,
};

// Every box ends as a modal does (dialog.h's FinishModal: input released).
int MessageBox(win::HWND owner, const char16_t* text, const char16_t* caption, uint32_t style);

// The back end that answers boxes installs itself here; an empty function leaves none.
using MessageBoxHandler = std::function<int(win::HWND, const std::u16string& text,
                                            const std::u16string& caption, uint32_t style)>;
void SetMessageBoxHandler(MessageBoxHandler handler, SeamKey);
MessageBoxHandler GetMessageBoxHandler();

// The results of the box's buttons, first to last (OK; OK, Cancel; Abort, Retry, Ignore; ...).
std::vector<int> MessageBoxButtons(uint32_t style);
// The index in MessageBoxButtons of the default button, the one Enter presses.
size_t DefaultMessageBoxButton(uint32_t style);
// A box's answer when nobody presses a button: its default button, or IDCANCEL while a
// termination is asked for (signals.h).
int DefaultMessageBoxAnswer(uint32_t style);

}  // namespace Platform
