/*
 * Holds what the sound modules share: a recursive lock with a per-thread hold count, error boxes
 * queued while a thread holds it, the device pointer and sound switch, the four-entry channel
 * table and the play-id counter. Channel functions expect the caller to hold the lock. SoundUnlock
 * shows the queued boxes only after the outermost release, outside the lock.
 */
#include "sound/sound_channels.h"

#include <algorithm>
#include <cstdarg>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

#include "lib/debug_print.h"
#include "lib/wide_format.h"
#include "platform/dialog/message_box.h"

using namespace Platform;

namespace {

// A box raised while its thread held the sound lock, shown when the thread leaves the lock.
struct PendingBox {
  std::u16string caption;
  std::u16string text;
};

std::recursive_mutex g_csSound;
// Counts nesting, so that only the outermost SoundUnlock takes the queued boxes.
thread_local int t_nSoundLockDepth = 0;  // the calling thread's holds of g_csSound
std::vector<PendingBox> g_PendingBoxes;  // guarded by g_csSound

IDirectSound* g_pDirectSound = nullptr;
std::atomic<bool> g_bSoundEnabled{false};

int g_nNextPlayId = 0;
// Each entry's index is set by ResetSoundChannels.
SoundChannel g_SoundChannels[kSoundChannelCount];

}  // namespace

void SoundLock() {
  // Incremented only after the lock is won, so the depth counts real holds only.
  g_csSound.lock();
  ++t_nSoundLockDepth;
}

bool SoundLockHeldByThisThread() { return t_nSoundLockDepth > 0; }

void SoundUnlock() {
  std::vector<PendingBox> boxes;
  // The swap happens under the lock; inner releases leave the queue for the outermost one.
  if (t_nSoundLockDepth == 1) boxes.swap(g_PendingBoxes);
  --t_nSoundLockDepth;
  g_csSound.unlock();
  // Shown after unlocking, so a box waiting for the user holds no other thread back.
  for (const PendingBox& box : boxes) Platform::MessageBox(nullptr, box.text.c_str(), box.caption.c_str(), MB_OK);
}

void SoundErrorBox(const char16_t* caption, const char16_t* format, ...) {
  char16_t text[kMessageBoxUnits];
  va_list args;
  va_start(args, format);
  // The text is cut to kMessageBoxUnits; the queued entry copies it and the caption, so neither
  // needs to outlive the call.
  FormatWideV(text, kMessageBoxUnits, format, args);
  va_end(args);
  if (t_nSoundLockDepth > 0)
    g_PendingBoxes.push_back({caption, text});
  else
    Platform::MessageBox(nullptr, text, caption, MB_OK);
}

IDirectSound* GetDirectSound() { return g_pDirectSound; }
win::BOOL IsSoundEnabled() { return g_bSoundEnabled ? 1 : 0; }
void SetSoundDevice(IDirectSound* device) { g_pDirectSound = device; }
void SetSoundEnabled(bool enabled) { g_bSoundEnabled = enabled; }

void ResetSoundChannels() {
  for (int i = 0; i < kSoundChannelCount; ++i) {
    // Value-initialising clears the buffer, control, flags and id (-1); the index is then
    // restored.
    g_SoundChannels[i] = SoundChannel{};
    g_SoundChannels[i].index = i;
  }
}

int GetSoundChannelId(int channel) {
  if (channel < 0 || channel >= kSoundChannelCount) return -1;
  return g_SoundChannels[channel].id;
}

int FindFreeSoundChannel() {
  for (const SoundChannel& channel : g_SoundChannels)
    if (!channel.buffer) return channel.index;
  return -1;
}

void ReleaseSoundChannel(SoundChannel* channel) {
  if (channel->buffer) {
    // Stopped before release; the index stays, while flags and id are cleared.
    channel->buffer->Stop();
    channel->buffer->Release();
    channel->buffer = nullptr;
  }
  if (channel->control) {
    channel->control->Release();
    channel->control = nullptr;
  }
  channel->flags = 0;
  channel->id = -1;
}

SoundChannel* GetSoundChannel(int index) {
  if (index < 0 || index >= kSoundChannelCount) return nullptr;
  return &g_SoundChannels[index];
}

int NewSoundPlayId() {
  int id = g_nNextPlayId;
  // Adding in unsigned avoids signed overflow: 0x7FFFFFFF + 1 = 0x80000000, masked to 0.
  g_nNextPlayId = static_cast<int>((static_cast<uint32_t>(id) + 1) & 0x7FFFFFFF);
  return id;
}

// Each entry has a name, a reset and a check that the state is at rest; a channel at rest has the
// default id -1.
std::vector<StateEntry> SoundChannelsState() {
  return {StateVariable("sound_channels.cpp:g_bSoundEnabled", g_bSoundEnabled, false),
          {"sound_channels.cpp:g_SoundChannels",
           [] {
             for (SoundChannel& channel : g_SoundChannels) ReleaseSoundChannel(&channel);
           },
           [] {
             return std::all_of(std::begin(g_SoundChannels), std::end(g_SoundChannels), [](const SoundChannel& channel) {
               return !channel.buffer && !channel.control && channel.flags == 0 && channel.id == SoundChannel{}.id;
             });
           }},
          StateVariable("sound_channels.cpp:g_nNextPlayId", g_nNextPlayId, 0),
          {"sound_channels.cpp:g_PendingBoxes", [] { g_PendingBoxes.clear(); }, [] { return g_PendingBoxes.empty(); }}};
}

// Masked like the counter, so ids stay non-negative.
void SetNextSoundPlayId(int id) { g_nNextPlayId = id & 0x7FFFFFFF; }
