/*
 * Helpers shared by the game's dialogs: running a registered dialog modally over the game window,
 * the error box, reading an edit's text with a bound, and turning a trackbar code into a value on
 * a scale whose up end can be either end.
 */
#include "script/dialogs/dialog_support.h"

#include <algorithm>
#include <vector>

#include "dxdraw/window/window_frame.h"
#include "platform/dialog/message_box.h"
#include "script/base/frame.h"
#include "script/base/utilities.h"

win::INT_PTR RunGameDialog(int32_t id, win::DLGPROC procedure, win::LPARAM param, win::HWND owner) {
  // Without an owner, the game window from the frame targets owns the dialog.
  return win::DialogBoxParamW(GetAppInstance(), win::MAKEINTRESOURCEW(id), owner ? owner : GetFrameTargets().window,
                              procedure, param);
}

void ShowErrorBox(win::HWND dialog, const std::u16string& text) {
  Platform::MessageBox(dialog, text.c_str(), kErrorCaption, Platform::MB_OK);
}

std::u16string DialogItemText(win::HWND dialog, int32_t id, int32_t max_units) {
  // The extra unit holds the terminator, so the call copies up to max_units characters; the
  // returned length is bounded again before the string is built.
  std::vector<char16_t> buffer(static_cast<size_t>(max_units) + 1, u'\0');
  const uint32_t length = win::GetDlgItemTextW(dialog, id, buffer.data(), max_units + 1);
  return std::u16string(buffer.data(), std::min<size_t>(length, static_cast<size_t>(max_units)));
}

int32_t ValueAfterScroll(int32_t value, uint16_t code, int32_t thumb_value, int32_t low, int32_t high, int32_t up_end,
                         int32_t page) {
  // up is the numeric step of a line up: +1 when the up end is high, -1 when it is low. For
  // example, with low 0, high 255, up_end 0 and value 10, TB_LINEUP gives 9 and TB_PAGEUP with
  // page 16 gives -6, clamped to 0.
  const int32_t up = up_end == high ? 1 : -1;
  // The 64-bit sum keeps page moves from overflowing before the clamp.
  int64_t moved = value;
  switch (code) {
    case win::TB_LINEUP: moved += up; break;
    case win::TB_LINEDOWN: moved -= up; break;
    case win::TB_PAGEUP: moved += int64_t{up} * page; break;
    case win::TB_PAGEDOWN: moved -= int64_t{up} * page; break;
    case win::TB_THUMBTRACK:
    case win::TB_THUMBPOSITION: moved = thumb_value; break;
    case win::TB_TOP: moved = up_end; break;
    // Bottom is whichever end is not up_end.
    case win::TB_BOTTOM: moved = up_end == high ? low : high; break;
    default: break;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(moved, low, high));
}
