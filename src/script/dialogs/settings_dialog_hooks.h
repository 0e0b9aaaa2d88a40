// Makes the settings, name and flag-number dialogs and the debug window the shell's (the menu's
// commands 40027, 40028, 40029, 40014 and 40013, and the title's config sub-menu), with their
// templates registered. Called once by the start-up.
#pragma once

void InstallSettingsDialogs();
