// The backlog screen: the story's message history, newest at the bottom, 25 lines of 24 pixels at a
// time, with the speaker's face beside every text that had a voice. A click on a face plays that
// voice again; the arrows, the wheel, the scroll buttons and the thumb scroll; the right button or
// Esc leaves. The history itself is only read. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>
#include <vector>

#include "platform/system/win_types.h"

struct BacklogEntry;

// Display lines: a text is cut where the next character would pass 46 cells (a full-width character
// takes two, so a line fits the 576-pixel view at 24 pixels; a surrogate pair is never split) and
// at each line feed, which is not shown; one empty line follows every entry.
constexpr int kBacklogLineCells = 46;
constexpr int32_t kBacklogLineHeight = 24;
constexpr int32_t kBacklogPageLines = 25;

// The scroll bar: the thumb's top runs from 36 (first line on top) to 532 (last page).
constexpr int32_t kBacklogThumbTopMin = 36;
constexpr int32_t kBacklogThumbTravel = 496;

// The face beside a voiced entry, in line coordinates: x from 24 to 72, y from 24 L to 24 L + 48,
// L being the entry's first display line.
struct BacklogVoiceSpot {
  win::RECT rect;
  std::u16string_view voice;
  size_t entry = 0;  // index into the history
};

// The lines and voice spots of a history. Lines point into the entries' own texts.
struct BacklogLayout {
  std::vector<std::u16string_view> lines;
  std::vector<BacklogVoiceSpot> spots;
};
BacklogLayout LayOutBacklog(const std::deque<BacklogEntry>& entries);

// The thumb's top with `first` as the top line of `lines` (more than a page; fewer have no thumb).
int32_t BacklogThumbTop(int32_t first, int32_t lines);
// The top line for a thumb dragged to `thumb_top` (36 to 532) over `lines` (more than a page).
int32_t BacklogFirstLine(int32_t thumb_top, int32_t lines);

// Shows the screen over whatever is on the screen surface until the player leaves. The history is
// g_Backlog; the faces come from "config.xml" (system / backlog) and "title/backlogface". A
// ScriptException or the quit request removes what the screen made and passes on.
void ShowBacklog();

// Makes the screen the story's backlog (g_StoryHooks.ShowBacklog).
void InstallBacklogScreen();
