// Makes the settings, name and flag-number dialogs and the debug window the shell's (the menu's
// commands kCmdSoundSettings, kCmdSystemSettings, kCmdHeroName, kCmdFlagNumber and kCmdDebugWindow,
// and the title's config sub-menu), with their
// templates registered. Called once by the start-up.
#pragma once

void InstallSettingsDialogs();
