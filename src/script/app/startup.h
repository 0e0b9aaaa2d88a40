// The program's spine from the entry point to the exit: the single-instance test, the application
// set-up (options, switches, menu, window), the DirectX start-up (display, root group, sound, input,
// screen surface), the mounting of the game data with the loop of game runs, and the shutdown that
// runs back through the same steps. Each level tears down what it built, on the normal path and
// after an error alike; an error is held while the release runs and thrown on afterwards.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/window.h"
#include "script/base/program_state.h"

class WinApp;
namespace DxDraw {
class DxScreenSurface;
}

// The window's title and the caption of the error box after an error ended the game.
constexpr char16_t kExceptionCaption[] = u"空色の約束　体験版 Exception Error";

// The program: the instance test, then InitApplication inside the outermost error handler. An
// error object that leaves it (not the quit request), or any other exception, is shown in the
// "Exception Error" box. The program-wide state (global_state.h) is reset before the start and
// after the shutdown. Returns the exit code.
int WinMain(win::HINSTANCE instance, win::HINSTANCE previous, const char16_t* command_line, int32_t show);

// Reads the options and switches, makes the per-user folder, the menu, the accelerators and the
// window, starts DirectX and writes the options back whatever its outcome (FullScreen as the display
// last was, 0 when none was made; the message speeds as the run left them, or as read when the
// start ended before applying them; a write that fails is shown in a box). An argument file named by
// the switches that cannot be read is shown and ends it before the window. The exit code of a
// start-up failure it reported (1), else 0; errors of the game pass on, any exception as an error
// object.
int InitApplication(WinApp& app, const char16_t* command_line, int32_t show);

// The display, the root group, sound, input and the screen surface; then the mounting and the runs;
// then the shutdown. A display runtime older than version 7 and the other start-up failures are
// shown and give 1. An error object, or any other exception (as an error object), that ends the game
// is written to the debug output, held while everything shuts down, and thrown on.
int StartDirectX(WinApp& app);

// Mounts the archives, loads the system sounds, the window-part picture and the font list, reads
// the configuration, shows the brand picture and runs the game until a run ends the program; then
// releases the data. Missing data and a save file that cannot be used are shown in a box and end the
// program in order (exit code 1).
void MountDataAndRun();

// The options as the DirectX start-up applies them: the three channel volumes with their switches,
// the message and automatic speeds with their radio items; and the draw speed's radio item with the
// screen's skip counter and reload value (SkipFrame - 1, or 1 for automatic skipping).
void ApplyStartOptions();
void ApplyStartDrawSpeed(DxDraw::DxScreenSurface* screen);

// Makes every folder of `path` that does not exist. False, after the box
// "Error: 無効なディレクトリ名です。(%s)" (caption "エラー"), when one cannot be made.
[[nodiscard]] bool CheckDataFolder(const std::u16string& path);

// Sets g_szProgramFolder: the folder of the running program (/proc/self/exe), else of the command
// line's first token that is not a switch.
void FindProgramFolder(const char16_t* command_line);

// The font list's filter: a face is kept unless its name is empty, begins with '@' or is already in
// the list. Returns 1 to go on.
int32_t EnumFontProc(const std::u16string& face, std::vector<std::u16string>* list);

// One program argument as the argument reader reads it back: in double quotes; a double quote
// inside closes the quoted part, follows as \" and opens a new part.
std::u16string QuoteArgument(const std::u16string& argument);
