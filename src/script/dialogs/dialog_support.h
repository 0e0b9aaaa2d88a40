// What the game's settings dialogs and the debug window share: running a dialog modally over the
// game window, the "エラー" box, reading an edit's text, and the game-side meaning of a trackbar's
// scroll code. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "platform/dialog/dialog.h"

// Runs the registered dialog `id` modally with the game window (or `owner`) as owner; -1 when it
// cannot be made, which counts as cancel.
win::INT_PTR RunGameDialog(int32_t id, win::DLGPROC procedure, win::LPARAM param, win::HWND owner = nullptr);

// A box captioned "エラー" with an OK button, owned by the dialog.
void ShowErrorBox(win::HWND dialog, const std::u16string& text);

// The control's text, at most `max_units` UTF-16 units.
std::u16string DialogItemText(win::HWND dialog, int32_t id, int32_t max_units);

// A value moved by a trackbar's scroll code on a scale from `low` to `high` whose "up" end is
// `up_end` (the system dialog's colour bytes grow upward, the sound dialog's volumes downward):
// a line is 1, a page `page` (a page that would pass an end stops at it), the thumb codes take
// `thumb_value`, top and bottom their ends. Other codes leave it; the result stays in the scale.
int32_t ValueAfterScroll(int32_t value, uint16_t code, int32_t thumb_value, int32_t low, int32_t high, int32_t up_end,
                         int32_t page);
