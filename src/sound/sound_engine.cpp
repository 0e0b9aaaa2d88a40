#include "sound/sound_engine.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "lib/debug_print.h"
#include "sound/static_sound.h"
#include "sound/stream_control.h"

using namespace Platform;

namespace {

constexpr auto kServicePeriod = std::chrono::milliseconds(10);

// The block handed to the service thread.
struct SoundThreadParam {
  std::recursive_mutex csSound;
  std::mutex stopLock;
  std::condition_variable stopSignal;
  bool bStop = false;
  bool bStopped = false;
  int nPriority = 1;  // 2 highest, 1 above normal
  std::thread thread;
};

SoundThreadParam g_SoundThread;
IDirectSound* g_pDirectSound = nullptr;
IDirectSoundBuffer* g_pPrimaryBuffer = nullptr;
std::atomic<bool> g_bSoundEnabled{false};
bool g_bMusicEnabled = false;
int g_nNextPlayId = 0;
SoundChannel g_SoundChannels[kSoundChannelCount];

void SoundThreadMain() {
  RaiseAudioThreadPriority(g_SoundThread.nPriority);  // best effort: refused without privileges
  std::unique_lock<std::mutex> stop(g_SoundThread.stopLock);
  while (!g_SoundThread.bStop) {
    stop.unlock();
    RunSoundServicePass();
    stop.lock();
    g_SoundThread.stopSignal.wait_for(stop, kServicePeriod, [] { return g_SoundThread.bStop; });
  }
  g_SoundThread.bStopped = true;
}

void ReleaseDevice() {
  if (g_pPrimaryBuffer) {
    g_pPrimaryBuffer->Stop();
    g_pPrimaryBuffer->Release();
    g_pPrimaryBuffer = nullptr;
  }
  if (g_pDirectSound) {
    g_pDirectSound->Release();
    g_pDirectSound = nullptr;
  }
  g_bSoundEnabled = false;
  g_bMusicEnabled = false;
}

// A failed set-up step: the "DirectSound" box, and the device released.
win::HRESULT SetupFailed(const char16_t* format, win::HRESULT hr) {
  ErrorMessageBox(nullptr, u"DirectSound", format, static_cast<uint32_t>(hr));
  ReleaseDevice();
  return hr;
}

// The channel holding a play id (lock held); null for -1 and for ids no channel holds.
SoundChannel* FindChannelById(int id) {
  if (id == -1) return nullptr;
  for (SoundChannel& channel : g_SoundChannels)
    if (channel.id == id) return &channel;
  return nullptr;
}

bool IsChannelPlaying(const SoundChannel* channel) {
  return channel && channel->buffer && (channel->flags & kChannelActive);
}

void RequestStop(SoundChannel* channel) {
  if (!IsChannelPlaying(channel)) return;
  channel->flags |= kChannelStopRequest;
  UpdateSoundChannels();
}

void ServiceChannel(SoundChannel& channel) {
  uint32_t status = 0;
  if (win::SUCCEEDED(channel.buffer->GetStatus(&status)) && (status & DSBSTATUS_BUFFERLOST)) channel.buffer->Restore();
  if (channel.flags & kChannelStopRequest) {
    ReleaseSoundChannel(&channel);
    return;
  }
  uint32_t cursor = 0;
  if (win::FAILED(channel.buffer->GetCurrentPosition(&cursor, nullptr))) return;
  const uint32_t segment = channel.segmentBytes;
  bool segment_played = false;
  if (channel.trigger + 1 >= channel.bufferBytes) {
    // The trigger is the buffer's last byte: the cursor has finished the segment once it wraps.
    if (cursor < segment) {
      segment_played = true;
      channel.trigger = segment - 1;
    }
  } else if (channel.trigger < cursor && cursor < channel.trigger + segment) {
    segment_played = true;
    channel.trigger = (channel.trigger + segment) % channel.bufferBytes;
  }
  if (segment_played) {
    channel.played += segment;
    if (channel.notify) channel.notify(&channel, kNotifySegmentPlayed);
  }
  // The notify call may have freed the channel.
  if (channel.buffer && (channel.flags & (kChannelEndOfData | kChannelLoop)) == kChannelEndOfData &&
      channel.played >= channel.total && channel.notify)
    channel.notify(&channel, kNotifyEndCheck);
}

void ResetChannels() {
  for (int i = 0; i < kSoundChannelCount; ++i) {
    g_SoundChannels[i] = SoundChannel{};
    g_SoundChannels[i].index = i;
  }
}

}  // namespace

win::HRESULT InitSound(win::HWND window, const SoundInitParam* param) {
  FreeStaticSounds();
  ResetChannels();
  g_SoundThread.bStop = false;
  g_SoundThread.bStopped = false;
  g_SoundThread.nPriority = param && param->bHighPriority ? 2 : 1;

  if (!param || !param->bEnable || win::FAILED(DirectSoundCreate(&g_pDirectSound))) {
    g_pDirectSound = nullptr;
    g_bSoundEnabled = false;
    g_bMusicEnabled = false;
    return win::S_OK;  // silent
  }
  win::HRESULT hr = g_pDirectSound->SetCooperativeLevel(window, param->dwCoopLevel);
  if (win::FAILED(hr)) return SetupFailed(u"SetCooperativeLevel(%x)", hr);

  DSBUFFERDESC desc{kBufferDescSize, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, 0, nullptr};
  hr = g_pDirectSound->CreateSoundBuffer(&desc, &g_pPrimaryBuffer);
  if (win::FAILED(hr)) return SetupFailed(u"CreatePrimaryBuffer(%x)", hr);

  WAVEFORMATEX format;
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = static_cast<uint16_t>(param->nChannels);
  format.nSamplesPerSec = param->nSamplesPerSec;
  format.wBitsPerSample = static_cast<uint16_t>(param->wBitsPerSample);
  format.nBlockAlign = static_cast<uint16_t>(format.wBitsPerSample / 8 * format.nChannels);
  format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
  format.cbSize = 0;
  hr = g_pPrimaryBuffer->SetFormat(&format);
  if (win::FAILED(hr)) return SetupFailed(u"SetPrimaryFormat(%x)", hr);

  g_bSoundEnabled = true;
  g_bMusicEnabled = true;
  g_pPrimaryBuffer->Play(0, 0, DSBPLAY_LOOPING);
  // The DirectMusic player does not exist on this platform: music counts as failed to start.
  g_bMusicEnabled = false;

  g_SoundThread.thread = std::thread(SoundThreadMain);
  return win::S_OK;
}

void ShutdownSound() {
  if (!g_bSoundEnabled) return;
  {
    std::lock_guard<std::mutex> stop(g_SoundThread.stopLock);
    g_SoundThread.bStop = true;
  }
  g_SoundThread.stopSignal.notify_all();
  if (g_SoundThread.thread.joinable()) g_SoundThread.thread.join();
  // The game stops its channels first; one still holding a buffer would outlive the device.
  for (SoundChannel& channel : g_SoundChannels)
    if (channel.buffer) ReleaseSoundChannel(&channel);
  FreeStaticSounds();
  ReleaseDevice();
}

void SoundLock() { g_SoundThread.csSound.lock(); }
void SoundUnlock() { g_SoundThread.csSound.unlock(); }

win::BOOL IsSoundEnabled() { return g_bSoundEnabled ? 1 : 0; }

int GetSoundChannelId(int channel) {
  if (channel < 0 || channel >= kSoundChannelCount) return -1;
  return g_SoundChannels[channel].id;
}

win::BOOL IsSoundPlaying(int id) {
  SoundLockGuard lock;
  return IsChannelPlaying(FindChannelById(id)) ? 1 : 0;
}

int GetSoundState(int id) {
  SoundLockGuard lock;
  return IsChannelPlaying(FindChannelById(id)) ? 1 : 0;
}

win::BOOL SetSoundVolume(int id, int32_t hundredths_db) {
  SoundLockGuard lock;
  SoundChannel* channel = FindChannelById(id);
  if (!channel || !channel->buffer) return 0;
  channel->buffer->SetVolume(hundredths_db);
  return 1;
}

void SetMasterVolume(int32_t hundredths_db) {
  if (g_pPrimaryBuffer) g_pPrimaryBuffer->SetVolume(hundredths_db);
}

int32_t SoundVolumeToDecibels(int32_t volume) {
  if (volume < 1) return DSBVOLUME_MIN;
  if (volume >= 255) return 0;
  return static_cast<int32_t>(std::log10(volume / 255.0) * 1000.0);
}

void StopSound(int id) {
  SoundLockGuard lock;
  RequestStop(FindChannelById(id));
}

void StopSoundChannel(int channel) {
  SoundLockGuard lock;
  RequestStop(GetSoundChannel(channel));
}

int FindFreeSoundChannel() {
  for (const SoundChannel& channel : g_SoundChannels)
    if (!channel.buffer) return channel.index;
  return -1;
}

void ReleaseSoundChannel(SoundChannel* channel) {
  if (channel->buffer) {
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

IDirectSound* GetDirectSound() { return g_pDirectSound; }

int NewSoundPlayId() {
  int id = g_nNextPlayId;
  g_nNextPlayId = static_cast<int>((static_cast<uint32_t>(id) + 1) & 0x7FFFFFFF);
  return id;
}

void SetNextSoundPlayId(int id) { g_nNextPlayId = id & 0x7FFFFFFF; }

void UpdateSoundChannels() {
  for (SoundChannel& channel : g_SoundChannels)
    if (channel.buffer) ServiceChannel(channel);
}

void RunSoundServicePass() {
  SoundLockGuard lock;
  RestoreStaticSounds();
  UpdateSoundChannels();
}
