/*
 * Defines the program-wide globals, all empty or null at start, and keeps the requested exit code
 * private behind three functions.
 */
#include "script/base/program_state.h"

#include <algorithm>

std::u16string g_szProgramFolder;
std::u16string g_szUserFolder;
std::u16string g_szDataFolder;
win::HWND g_hWnd = nullptr;
DxDisplay* g_pDisplay = nullptr;
DrawGroup* g_pRootGroup = nullptr;
DxDraw::DxScreenSurface32* g_pScreen = nullptr;
std::vector<std::u16string> g_FontList;
bool g_bFullScreenAtRelease = false;
bool g_bStartSpeedsApplied = false;

namespace {
int g_nRequestedExitCode = kExitNormal;
}  // namespace

// Taking the maximum means a later lower code, such as 1 after 3, leaves 3.
void RequestExitCode(int code) { g_nRequestedExitCode = std::max(g_nRequestedExitCode, code); }
int RequestedExitCode() { return g_nRequestedExitCode; }
void ResetRequestedExitCode() { g_nRequestedExitCode = kExitNormal; }
