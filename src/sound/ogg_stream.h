// Ogg Vorbis streams: the stream control that decodes them into 16-bit PCM through vorbisfile,
// and the one call the game makes to play music, a voice or an effect.
#pragma once

#include <cstdint>

#include "lib/archive/archive.h"
#include "sound/stream_control.h"
#include "sound/stream_reader.h"

// A new Ogg stream control (count 1) that takes over the reader's reference.
IStreamControl* CreateOggStreamControl(IStreamReader* reader);

// Starts the Ogg stream at `path`: a member of `archive`, or a file on disk when `archive` is
// null. The play id, or -1 when sound is off, the stream cannot be opened or no channel takes it.
// Takes the sound lock for the whole start.
int PlayOggStream(IArchive* archive, const char16_t* path, int channel, win::BOOL loop, uint32_t rate, int32_t volume,
                  int32_t pan);
// The same with the lock held by the caller.
int StartOggStream(IArchive* archive, const char16_t* path, int channel, win::BOOL loop, uint32_t rate,
                   int32_t volume, int32_t pan);
