/*
 * Registers the templates of the system and sound settings dialogs, the name and flag-number
 * dialogs and the debug window, then points each matching hook of g_ShellHooks at the function
 * that shows that dialog.
 */
#include "script/dialogs/settings_dialog_hooks.h"

#include "script/base/shell_hooks.h"
#include "script/dialogs/debug_window.h"
#include "script/dialogs/name_dialogs.h"
#include "script/dialogs/sound_settings_dialog.h"
#include "script/dialogs/system_settings_dialog.h"

void InstallSettingsDialogs() {
  RegisterSystemSettingsDialog();
  RegisterSoundSettingsDialog();
  RegisterNameDialogs();
  RegisterDebugWindow();
  g_ShellHooks.ShowSystemSettings = &ShowSystemSettingsDialog;
  g_ShellHooks.ShowSoundSettings = &ShowSoundSettings;
  g_ShellHooks.ShowHeroName = &ShowHeroNameDialog;
  g_ShellHooks.ShowFlagNumber = &ShowFlagNumberDialog;
  g_ShellHooks.ShowDebugWindow = &ShowDebugWindow;
}
