// What the screens and the window procedure ask of the program's shell and of the dialogs: the
// brand screen, the manual, the settings, name and flag-number dialogs, the debug window, the
// save/load dialog in load mode and the text of a menu item. Whoever builds a piece fills its entry
// at start-up; an entry left unset does nothing but write a debug line (a dialog is then taken as
// cancelled, a menu text as empty). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "lib/debug_print.h"

namespace ShellHookDefaults {
inline void NotAvailable(const char16_t* what) { DebugPrint(u"%s: not available\n", what); }
}  // namespace ShellHookDefaults

struct ShellHooks {
  // The brand picture, shown once before the first run.
  void (*ShowBrandLogo)() = [] { ShellHookDefaults::NotAvailable(u"ShowBrandLogo"); };
  // The manual viewer.
  void (*ShowManual)() = [] { ShellHookDefaults::NotAvailable(u"ShowManual"); };
  // The settings dialogs and the protagonist's name.
  void (*ShowSystemSettings)() = [] { ShellHookDefaults::NotAvailable(u"ShowSystemSettings"); };
  void (*ShowSoundSettings)() = [] { ShellHookDefaults::NotAvailable(u"ShowSoundSettings"); };
  void (*ShowHeroName)() = [] { ShellHookDefaults::NotAvailable(u"ShowHeroName"); };
  // The flag-number dialog and the debug window.
  void (*ShowFlagNumber)() = [] { ShellHookDefaults::NotAvailable(u"ShowFlagNumber"); };
  void (*ShowDebugWindow)() = [] { ShellHookDefaults::NotAvailable(u"ShowDebugWindow"); };
  // The save/load dialog in save mode: the slot saved to, or -1 when it was cancelled.
  int32_t (*ShowSaveDialog)() = [] {
    ShellHookDefaults::NotAvailable(u"ShowSaveDialog");
    return int32_t{-1};
  };
  // The save/load dialog in load mode: the chosen list index, or -1 when it was cancelled.
  int32_t (*ShowLoadDialog)() = [] {
    ShellHookDefaults::NotAvailable(u"ShowLoadDialog");
    return int32_t{-1};
  };
  // The text of the main menu's item with this command id, and a new one for it.
  std::u16string (*GetMenuItemText)(uint32_t id) = [](uint32_t) {
    ShellHookDefaults::NotAvailable(u"GetMenuItemText");
    return std::u16string();
  };
  void (*SetMenuItemText)(uint32_t id, const std::u16string& text) = [](uint32_t, const std::u16string&) {
    ShellHookDefaults::NotAvailable(u"SetMenuItemText");
  };
  friend bool operator==(const ShellHooks&, const ShellHooks&) = default;
};

inline ShellHooks g_ShellHooks;
