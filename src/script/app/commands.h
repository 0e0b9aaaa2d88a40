// The menu and accelerator commands of the main window. Commands that interrupt the script (back to
// the title, a load, a step back) only set the request word; the rest act at once, dialogs running
// inside the pump of the frame in which the command arrived. Main thread only.
#pragma once

#include <cstdint>

namespace DxDraw {
class DxFrame;
}

// Carries out a command of the table; false for ids it does not handle (kCmdNothing among them), which
// the frame's procedure gets instead.
bool RunMenuCommand(DxDraw::DxFrame& frame, uint32_t id);

// Whether a story runs, so that a step back can be taken (the check of Ctrl+Z). Tests may replace
// it; null restores the default (the story's scene exists). Returns the previous one.
using StoryRunningTest = bool (*)();
StoryRunningTest SetStoryRunningTest(StoryRunningTest test);

// The screen surface's skip counter and reload value, and g_nSkipFrame, of a draw-speed command.
struct DrawSpeedSetting {
  int32_t counter;
  int32_t reload;
  uint32_t skip_frame;
};
DrawSpeedSetting DrawSpeedOfCommand(uint32_t id);
