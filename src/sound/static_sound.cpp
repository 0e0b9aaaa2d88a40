/*
 * Keeps WAV sounds in fixed slots as static buffers and refills those the device loses.
 * ParseWaveImage walks the RIFF chunks for the first fmt and data chunks. CreateStaticBuffer makes
 * a buffer of the data's size and copies the samples in. Each slot keeps its own copy of the
 * image, so RestoreStaticSounds, run by the service pass under the lock, can parse it again and
 * refill.
 */
#include "sound/static_sound.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "lib/counted_ptr.h"
#include "lib/debug_print.h"
#include "sound/sound_channels.h"

using namespace Platform;

namespace {

// With cbSize the fields take 18 bytes, which is the size of ReadFormat's scratch array.
constexpr size_t kFormatFieldsSize = 16;  // up to wBitsPerSample; cbSize follows when present
// Through nBlockAlign; shorter fmt chunks are refused.
constexpr size_t kMinFormatChunk = 14;
constexpr uint32_t kStaticBufferCaps =
    DSBCAPS_STATIC | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_GETCURRENTPOSITION2;

struct StaticSoundSlot {
  std::vector<uint8_t> image;  // the WAV image, kept to refill a lost buffer
  IDirectSoundBuffer* buffer = nullptr;
};

StaticSoundSlot g_StaticSounds[kStaticSoundSlots];

// Little-endian, as in RIFF.
uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

WAVEFORMATEX ReadFormat(const uint8_t* chunk, uint32_t size) {
  // A zeroed copy of at most 18 bytes, so a short chunk is never read past its end. A 14-byte
  // chunk gives wBitsPerSample 0 and cbSize 0.
  uint8_t fields[18] = {};
  std::memcpy(fields, chunk, std::min<size_t>(size, sizeof fields));
  WAVEFORMATEX format;
  format.wFormatTag = LoadU16(fields);
  format.nChannels = LoadU16(fields + 2);
  format.nSamplesPerSec = LoadU32(fields + 4);
  format.nAvgBytesPerSec = LoadU32(fields + 8);
  format.nBlockAlign = LoadU16(fields + 12);
  format.wBitsPerSample = size >= kFormatFieldsSize ? LoadU16(fields + 14) : 0;
  format.cbSize = size >= kFormatFieldsSize + 2 ? LoadU16(fields + 16) : 0;
  return format;
}

// Copies the samples into the whole buffer; false when it cannot be locked.
bool FillSoundBuffer(IDirectSoundBuffer* buffer, const WaveImage& wave) {
  void *part1 = nullptr, *part2 = nullptr;
  uint32_t bytes1 = 0, bytes2 = 0;
  // The buffer was made exactly dataBytes long, so the lock spans all of it; a second part is
  // copied only when the device splits the region.
  if (win::FAILED(buffer->Lock(0, wave.dataBytes, &part1, &bytes1, &part2, &bytes2, 0))) return false;
  std::memcpy(part1, wave.data, bytes1);
  if (part2) std::memcpy(part2, wave.data + bytes1, bytes2);
  buffer->Unlock(part1, bytes1, part2, bytes2);
  return true;
}

void FreeSlot(StaticSoundSlot& slot) {
  if (slot.buffer) slot.buffer->Release();
  slot.buffer = nullptr;
  slot.image.clear();
  // Frees the image memory, not just its contents.
  slot.image.shrink_to_fit();
}

IDirectSoundBuffer* CreateStaticBuffer(const std::vector<uint8_t>& image) {
  WaveImage wave;
  // Returns a buffer holding one reference, or null.
  if (!ParseWaveImage(image.data(), image.size(), &wave)) {
    DebugPrint(u"Could not parse wave resource!\n");
    return nullptr;
  }
  DSBUFFERDESC desc{kBufferDescSize, kStaticBufferCaps, wave.dataBytes, 0, &wave.format};
  IDirectSoundBuffer* created = nullptr;
  if (!GetDirectSound() || win::FAILED(GetDirectSound()->CreateSoundBuffer(&desc, &created))) return nullptr;
  // Released automatically if the fill fails.
  counted_ptr<IDirectSoundBuffer> buffer(created);
  if (!FillSoundBuffer(buffer.get(), wave)) {
    DebugPrint(u"Could not fill sound buffer!\n");
    return nullptr;
  }
  return buffer.release();
}

}  // namespace

bool ParseWaveImage(const uint8_t* image, size_t size, WaveImage* wave) {
  if (!image || size < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0)
    return false;
  // The chunks end with the RIFF data, or with the image when the header claims more.
  const size_t end = std::min<uint64_t>(size, 8 + static_cast<uint64_t>(LoadU32(image + 4)));
  bool have_format = false;
  wave->data = nullptr;
  // A chunk is read only if its 8-byte header fits before the end.
  for (size_t at = 12; at + 8 <= end;) {
    const uint32_t chunk_size = LoadU32(image + at + 4);
    const uint8_t* chunk = image + at + 8;
    // Only the first fmt and the first data chunks count; later ones are stepped over.
    const bool is_format = !have_format && std::memcmp(image + at, "fmt ", 4) == 0;
    const bool is_data = !wave->data && std::memcmp(image + at, "data", 4) == 0;
    // A cut chunk ends the image; it only matters when it is one of the two still looked for.
    if (chunk_size > end - (at + 8)) {
      if (is_format || is_data) return false;
      break;
    }
    if (is_format) {
      if (chunk_size < kMinFormatChunk) return false;
      wave->format = ReadFormat(chunk, chunk_size);
      have_format = true;
    } else if (is_data) {
      wave->data = chunk;
      wave->dataBytes = chunk_size;
    }
    // Odd chunks carry a pad byte: a 13-byte chunk moves `at` by 22.
    at += 8 + static_cast<size_t>(chunk_size) + (chunk_size & 1);
  }
  return have_format && wave->data;
}

win::BOOL LoadStaticSound(int slot, const void* image, size_t size) {
  // Range and sound switch are checked before taking the lock.
  if (slot < 0 || slot >= kStaticSoundSlots || !IsSoundEnabled()) return 0;
  SoundLockGuard lock;
  StaticSoundSlot& target = g_StaticSounds[slot];
  // The old buffer and image go first, so a reload never keeps the previous sound.
  FreeSlot(target);
  if (image) target.image.assign(static_cast<const uint8_t*>(image), static_cast<const uint8_t*>(image) + size);
  target.buffer = CreateStaticBuffer(target.image);
  return 1;
}

IDirectSoundBuffer* GetStaticSoundBuffer(int slot) {
  // Read without the lock.
  if (slot < 0 || slot >= kStaticSoundSlots) return nullptr;
  return g_StaticSounds[slot].buffer;
}

void RestoreStaticSounds() {
  for (StaticSoundSlot& slot : g_StaticSounds) {
    uint32_t status = 0;
    // Only a buffer the device reports lost is restored and refilled from the kept image.
    if (!slot.buffer || win::FAILED(slot.buffer->GetStatus(&status)) || !(status & DSBSTATUS_BUFFERLOST)) continue;
    slot.buffer->Restore();
    WaveImage wave;
    if (ParseWaveImage(slot.image.data(), slot.image.size(), &wave)) FillSoundBuffer(slot.buffer, wave);
  }
}

void FreeStaticSounds() {
  for (StaticSoundSlot& slot : g_StaticSounds) FreeSlot(slot);
}

std::vector<StateEntry> StaticSoundState() {
  return {{"static_sound.cpp:g_StaticSounds", &FreeStaticSounds, [] {
             return std::all_of(std::begin(g_StaticSounds), std::end(g_StaticSounds),
                                [](const StaticSoundSlot& slot) { return !slot.buffer && slot.image.empty(); });
           }}};
}
