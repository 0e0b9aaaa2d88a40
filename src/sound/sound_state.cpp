/*
 * Gathers the sound state entries in one list: the engine's first, then the channels', the static
 * sounds' and the stream size's.
 */
#include "sound/sound_state.h"

#include "sound/sound_channels.h"
#include "sound/sound_engine.h"
#include "sound/static_sound.h"
#include "sound/stream_control.h"

std::vector<StateEntry> SoundStateEntries() {
  std::vector<StateEntry> entries = SoundEngineState();
  AppendState(entries, SoundChannelsState());
  AppendState(entries, StaticSoundState());
  AppendState(entries, StreamSizeState());
  return entries;
}
