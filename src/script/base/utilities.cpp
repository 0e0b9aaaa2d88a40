/*
 * Small helpers over the platform file calls, the system archive, the sound engine and the script
 * variable tables; most forward a single call.
 */
#include "script/base/utilities.h"

#include <cstdlib>
#include <string_view>

#include "lib/archive/archive.h"
#include "platform/system/file.h"
#include "platform/system/path_lookup.h"
#include "script/base/game_data.h"
#include "sound/sound_engine.h"
#include "sound/static_sound.h"
#include "textscript/variables.h"

void MoveRectTo(win::RECT* rect, int32_t x, int32_t y) {
  // Width and height are taken before left and top change, so RECT {10, 20, 50, 60} moved to (0,
  // 0) becomes {0, 0, 40, 40}.
  rect->right = rect->right - rect->left + x;
  rect->left = x;
  rect->bottom = rect->bottom - rect->top + y;
  rect->top = y;
}

bool FileExists(const char16_t* path) {
  if (path == nullptr || *path == u'\0') return false;
  // A folder opens for reading on this system but is no file.
  if (Platform::IsFolder(std::u16string_view(path))) return false;
  // Existence is tested by opening the file for reading, so a file that is present but cannot be
  // opened counts as missing.
  const Platform::FileHandle file = Platform::OpenFileForRead(path);
  if (file == Platform::kInvalidFile) return false;
  Platform::CloseFile(file);
  return true;
}

void LoadSystemSounds() {
  if (!IsSoundEnabled()) return;
  int slot = 0;
  for (const char16_t* name : kSystemSoundNames) {
    uint64_t size = 0;
    void* bytes = ReadArchiveMember(g_GameData.system, name, nullptr, &size);
    // The slot advances even for a missing member, so each name's index in kSystemSoundNames stays
    // its slot. The read buffer is freed right after LoadStaticSound returns.
    LoadStaticSound(slot++, bytes, bytes ? static_cast<size_t>(size) : 0);
    std::free(bytes);
  }
}

void StopAllSoundChannels() {
  for (int channel = 0; channel < kSoundChannelCount; ++channel) StopSoundChannel(channel);
}

// Forwards to the sound engine's own conversion.
int32_t VolumeToDecibels(int32_t volume) { return SoundVolumeToDecibels(volume); }

void ClearScriptVariables() { TextScript::g_LiveVariables.Clear(); }

void ClearPageSnapshotVariables() { TextScript::g_PageSnapshot.Clear(); }
