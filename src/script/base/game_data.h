// The game's data as the mounting step opens it: the three archives and the window-part picture
// "SYSTEM". The mounting (or a test) fills it and owns what it points to; the rest of the game reads
// it. Main thread only.
#pragma once

#include "lib/archive/archive.h"

namespace DxDraw {
class DxSurface;
}

struct GameData {
  IArchive* system = nullptr;  // "system.saf"
  IArchive* script = nullptr;  // "script.saf" or the development folder "script/data"
  IArchive* sound = nullptr;   // "sound.saf" or the development folder "script/sound"
  DxDraw::DxSurface* system_picture = nullptr;  // "SYSTEM": the message window's parts and icons
  friend bool operator==(const GameData&, const GameData&) = default;
};
extern GameData g_GameData;
