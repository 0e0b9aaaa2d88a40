// The manual viewer: four full-screen pages of instructions ("title/rm_base1" to "title/rm_base4")
// with three buttons from "title/rm_parts": previous and next page (wrapping round both ways) and
// close; the right button closes too. Opened by the title screen and the window menu; while it is
// up, asking for it again opens no second one. Main thread only.
#pragma once

#include <cstdint>

constexpr int32_t kManualPageCount = 4;

// Shows the manual from its first page until the player closes it; returns -1. A ScriptException or
// the quit request removes what it made and passes on.
int32_t ShowManual();

// True while the manual is up; setting it is for the viewer and the reset of the program-wide state
// (false).
bool ManualOpen();
void SetManualOpen(bool open);

// Makes the viewer the shell's manual (g_ShellHooks.ShowManual), which the title and the window
// menu open.
void InstallManual();
