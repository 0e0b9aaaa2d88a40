#include "script/app/menus.h"
#include "script/base/frame.h"
#include "script/base/input_map.h"
#include "script/base/options.h"
#include "script/base/program_state.h"
#include "script/base/shell_hooks.h"
#include "script/base/speeds.h"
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
  // The options and the settings they set.
  g_Options = GameOptions{};
  g_nSkipFrame = 1;
  SetMessageSpeed(g_Options.nMessageWait);
  SetAutoSpeed(g_Options.nMessageSkip);
  g_dwConfigChanged = 0;
  // What the start-up installs and asks for.
  DestroyMainMenu();
  g_ShellHooks = ShellHooks{};
  ResetRequestedExitCode();
}

}  // namespace TestSupport
