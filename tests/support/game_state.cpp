#include "lib/misc_util.h"
#include "script/app/commands.h"
#include "script/app/menus.h"
#include "script/base/frame.h"
#include "script/base/input_map.h"
#include "script/base/options.h"
#include "script/base/program_state.h"
#include "script/base/shell_hooks.h"
#include "script/base/speeds.h"
#include "script/base/story_state.h"
#include "script/base/switches.h"
#include "support/test_main.h"

namespace TestSupport {

void ResetGameState() {
  // The frame function's requests, targets and input.
  g_nRequest = kRequestNone;
  g_nLoadSlot = 0;
  g_bQuit = 0;
  g_bAppActive = 1;
  g_Input = InputState{};
  g_bCharTyped = 0;
  SetFrameTargets(FrameTargets{});
  SetInactiveIdle(nullptr);
  // The options and the settings they set: the message and automatic advance speeds, the draw speed.
  g_Options = GameOptions{};
  g_nSkipFrame = 1;
  SetMessageSpeed(g_Options.nMessageWait);
  SetAutoSpeed(g_Options.nMessageSkip);
  g_dwConfigChanged = 0;
  // The story's modes that a scene leaves on.
  g_nSkipMode = kSkipOff;
  g_nAutoMode = kAutoOff;
  g_bMessageShown = 0;
  g_dwPictureState = 0;
  g_nStartPage = -1;
  g_bPrologueSkip = 0;
  g_bReplay = 0;
  // What the start-up reads, installs and asks for: switches, folders, the main window and its
  // menu, the shell's hooks, the exit code.
  g_bSelectDriver = false;
  g_bForceArchives = false;
  g_nDebugLevel = 0;
  g_bNoMmx = false;
  g_bNoSound = false;
  g_szProgramFolder.clear();
  g_szUserFolder.clear();
  g_szDataFolder.clear();
  g_szIniPath.clear();
  g_FontList.clear();
  g_hWnd = nullptr;
  DestroyMainMenu();
  SetStoryRunningTest(nullptr);
  g_ShellHooks = ShellHooks{};
  ResetRequestedExitCode();
  // The random jumps' generator, which a start seeds.
  SafeSeed(kSafeRandStartSeed);
}

}  // namespace TestSupport
