/*
 * Gathers the resettable entries of every module's program-wide state into one list. The windows'
 * entries come first and each other module's entries are appended after them in a fixed order. The
 * order matters because a reset goes through the entries in list order.
 */
#include "platform/backend/platform_state.h"

#include "platform/audio/audio_device.h"
#include "platform/dialog/dialog.h"
#include "platform/display/display_device.h"
#include "platform/display/presenter.h"
#include "platform/input/input_device.h"
#include "platform/system/debug_output.h"
#include "platform/system/injected_failure.h"
#include "platform/system/instance_lock.h"
#include "platform/system/signals.h"
#include "platform/window/menu.h"
#include "platform/window/menu_state.h"
#include "platform/window/window.h"

namespace Platform {

std::vector<StateEntry> PlatformStateEntries() {
  // The windows lead the list, so their back end, still installed at that point, lets go of them
  // before anything else is reset.
  std::vector<StateEntry> entries = WindowState();
  AppendState(entries, OpenDialogState());
  AppendState(entries, PresentTargetState());
  AppendState(entries, MenuState());
  AppendState(entries, MenuItemsState());
  AppendState(entries, InjectedFailureState());
  AppendState(entries, DisplaySettingsState());
  AppendState(entries, InputState());
  AppendState(entries, AudioDeviceState());
  AppendState(entries, InstanceLockState());
  AppendState(entries, TerminationState());
  AppendState(entries, DebugOutputState());
  return entries;
}

}  // namespace Platform
