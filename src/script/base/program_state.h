// The program-wide state that the start-up makes and the rest of the game reads: the folders, the
// main window, the display with its root group and screen surface, the font list, and the exit code
// that the run asks for. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "platform/window/window.h"

class DrawGroup;
class DxDisplay;
namespace DxDraw {
class DxScreenSurface32;
}

extern std::u16string g_szProgramFolder;  // the program's folder, ending with '/'
extern std::u16string g_szUserFolder;     // the per-user folder: options file and save file
extern std::u16string g_szDataFolder;     // "./" or "../data/", from the program folder
extern win::HWND g_hWnd;
extern DxDisplay* g_pDisplay;
extern DrawGroup* g_pRootGroup;
extern DxDraw::DxScreenSurface32* g_pScreen;
// The installed fixed-pitch Japanese faces that the system settings offer.
extern std::vector<std::u16string> g_FontList;
// What the start-up keeps for the options file at the shutdown: the display's state at its release
// (false when no display was made), and whether this start put the options' speeds into effect
// (until then the speeds are not the run's, and the options file gets back the values read from it).
extern bool g_bFullScreenAtRelease;
extern bool g_bStartSpeedsApplied;

// Exit codes.
constexpr int kExitNormal = 0;   // a normal end, a quit, a second instance on the desktop
constexpr int kExitFailure = 1;  // a start-up failure or an error that ended the game

// The exit code that the run asks for beyond the normal ones (1 after a reported failure, 3 after
// the event time-out); the highest wins.
void RequestExitCode(int code);
int RequestedExitCode();
void ResetRequestedExitCode();
