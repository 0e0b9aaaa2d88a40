// Static sounds: WAV images kept in memory and loaded into static buffers, refilled when lost.
// Nothing in the system plays them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/audio/audio_device.h"
#include "platform/system/state_entry.h"
#include "platform/system/win_types.h"

constexpr int kStaticSoundSlots = 128;

// The parts of a WAV image (a RIFF file in memory) that a buffer needs.
struct WaveImage {
  Platform::WAVEFORMATEX format;  // the first "fmt " chunk (cbSize 0 when the chunk has no such field)
  const uint8_t* data = nullptr;  // the first "data" chunk
  uint32_t dataBytes = 0;
};

// Parses "RIFF" ... "WAVE" and its chunks up to the end of the RIFF data or of the image,
// whichever comes first; false when the image has no "fmt " chunk of at least 14 bytes or no
// "data" chunk, or when the first of either does not fit. Any other chunk that does not fit ends
// the chunks.
[[nodiscard]] bool ParseWaveImage(const uint8_t* image, size_t size, WaveImage* wave);

// Keeps a copy of the image in slot 0-127 and makes its static buffer (takes the sound lock).
// An image that cannot be parsed or filled leaves the slot without buffer (debug text only);
// false for a slot outside 0-127 or when sound is not enabled.
win::BOOL LoadStaticSound(int slot, const void* image, size_t size);
// The slot's buffer (null when none), for the engine's own use and for tests.
Platform::IDirectSoundBuffer* GetStaticSoundBuffer(int slot);

// Engine internals: the restore pass (lock held) and the release of every slot.
void RestoreStaticSounds();
void FreeStaticSounds();
// The static sounds' entry of the program-wide state (sound/sound_state.h): no slot holds a sound.
std::vector<StateEntry> StaticSoundState();
