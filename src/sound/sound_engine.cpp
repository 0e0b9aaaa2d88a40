#include "sound/sound_engine.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "lib/debug_print.h"
#include "sound/music_player.h"
#include "sound/static_sound.h"
#include "sound/stream_control.h"

using namespace Platform;

namespace {

constexpr auto kServicePeriod = std::chrono::milliseconds(10);

// The service thread and its stop signal. A thread still running when the program ends (the game
// skipped ShutdownSound) is stopped and joined by the destructor.
class SoundThreadParam {
 public:
  ~SoundThreadParam() { Stop(); }

  // nPriority: 2 highest, 1 above normal.
  void Start(int nPriority) {
    Stop();
    m_bStop = false;
    m_nPriority = nPriority;
    m_thread = std::thread([this] { Main(); });
  }

  void Stop() {
    {
      std::lock_guard<std::mutex> stop(m_stopLock);
      m_bStop = true;
    }
    m_stopSignal.notify_all();
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  void Main() {
    RaiseAudioThreadPriority(m_nPriority);  // best effort: refused without privileges
    std::unique_lock<std::mutex> stop(m_stopLock);
    while (!m_bStop) {
      stop.unlock();
      RunSoundServicePass();
      stop.lock();
      m_stopSignal.wait_for(stop, kServicePeriod, [this] { return m_bStop; });
    }
  }

  std::mutex m_stopLock;
  std::condition_variable m_stopSignal;
  bool m_bStop = false;
  int m_nPriority = 1;
  std::thread m_thread;
};

// Made at the first start of the thread, after the device's own state: at exit it is destroyed,
// and its thread joined, before anything a service pass uses.
SoundThreadParam& SoundThread() {
  static SoundThreadParam thread;
  return thread;
}

bool g_bServiceThread = true;            // InitSound starts the service thread

IDirectSoundBuffer* g_pPrimaryBuffer = nullptr;
bool g_bMusicEnabled = false;
CMusicPlayer* g_pMusicPlayer = nullptr;

void DeleteMusicPlayer() {
  delete g_pMusicPlayer;
  g_pMusicPlayer = nullptr;
}

// Creates the music player on the device. Its failure (always, on this platform) leaves sound on
// without music.
void StartMusicPlayer(win::HWND window) {
  DeleteMusicPlayer();
  g_pMusicPlayer = new CMusicPlayer();
  try {
    g_pMusicPlayer->Init(GetDirectSound(), window);
  } catch (int code) {
    DebugPrint(u"Music player not started (%d)\n", code);
    DeleteMusicPlayer();
    g_bMusicEnabled = false;
  }
}

void ReleaseDevice() {
  if (g_pPrimaryBuffer) {
    g_pPrimaryBuffer->Stop();
    g_pPrimaryBuffer->Release();
    g_pPrimaryBuffer = nullptr;
  }
  if (IDirectSound* device = GetDirectSound()) {
    device->Release();
    SetSoundDevice(nullptr);
  }
  SetSoundEnabled(false);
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
  for (int i = 0; i < kSoundChannelCount; ++i)
    if (SoundChannel* channel = GetSoundChannel(i); channel->id == id) return channel;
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

// The segments the play cursor has finished since the trigger was set: 0 while it is still in the
// segment that ends at the trigger. A cursor that went round the whole buffer since the last pass
// cannot be told from one that did not, so a stall of a whole buffer is not caught up.
uint32_t SegmentsPassed(const SoundChannel& channel, uint32_t cursor) {
  const uint32_t size = channel.bufferBytes;
  const uint32_t segment = channel.segmentBytes;
  if (segment == 0 || cursor >= size) return 0;
  const uint32_t start = (channel.trigger + 1 + size - segment) % size;  // of the segment being played
  return (cursor + size - start) % size / segment;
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
  // Each finished segment is counted and refilled in turn, so that a late pass leaves the ring
  // four segments ahead of the cursor again and the stream in step with it. A notify call may
  // free the channel.
  for (uint32_t passed = SegmentsPassed(channel, cursor); passed > 0 && channel.buffer; --passed) {
    channel.trigger = (channel.trigger + channel.segmentBytes) % channel.bufferBytes;
    channel.played += channel.segmentBytes;
    if (channel.notify) channel.notify(&channel, kNotifySegmentPlayed);
  }
  if (channel.buffer && (channel.flags & (kChannelEndOfData | kChannelLoop)) == kChannelEndOfData &&
      channel.played >= channel.total && channel.notify)
    channel.notify(&channel, kNotifyEndCheck);
}

}  // namespace

win::HRESULT InitSound(win::HWND window, const SoundInitParam* param) {
  FreeStaticSounds();
  ResetSoundChannels();

  IDirectSound* device = nullptr;
  if (!param || !param->bEnable || win::FAILED(DirectSoundCreate(&device))) {
    SetSoundDevice(nullptr);
    SetSoundEnabled(false);
    g_bMusicEnabled = false;
    DeleteMusicPlayer();
    return win::S_OK;  // silent
  }
  SetSoundDevice(device);
  win::HRESULT hr = device->SetCooperativeLevel(window, param->dwCoopLevel);
  if (win::FAILED(hr)) return SetupFailed(u"SetCooperativeLevel(%x)", hr);

  DSBUFFERDESC desc{kBufferDescSize, DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME, 0, 0, nullptr};
  hr = device->CreateSoundBuffer(&desc, &g_pPrimaryBuffer);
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

  SetSoundEnabled(true);
  g_bMusicEnabled = true;
  g_pPrimaryBuffer->Play(0, 0, DSBPLAY_LOOPING);
  if (param->bUseDirectMusic) {
    StartMusicPlayer(window);
  } else {
    DeleteMusicPlayer();
    g_bMusicEnabled = false;
  }

  if (g_bServiceThread) SoundThread().Start(param->bHighPriority ? 2 : 1);
  return win::S_OK;
}

void ShutdownSound() {
  if (!IsSoundEnabled()) return;
  if (g_pMusicPlayer) g_pMusicPlayer->StopAll();
  DeleteMusicPlayer();
  SoundThread().Stop();
  // The game stops its channels first; one still holding a buffer would outlive the device.
  for (int i = 0; i < kSoundChannelCount; ++i)
    if (SoundChannel* channel = GetSoundChannel(i); channel->buffer) ReleaseSoundChannel(channel);
  FreeStaticSounds();
  ReleaseDevice();
}


win::BOOL IsMusicEnabled() { return g_bMusicEnabled ? 1 : 0; }
CMusicPlayer* GetMusicPlayer() { return g_pMusicPlayer; }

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

int32_t GetMasterVolume() {
  int32_t volume = 0;
  if (g_pPrimaryBuffer) g_pPrimaryBuffer->GetVolume(&volume);
  return volume;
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

void UpdateSoundChannels() {
  for (int i = 0; i < kSoundChannelCount; ++i)
    if (SoundChannel* channel = GetSoundChannel(i); channel->buffer) ServiceChannel(*channel);
}

void RunSoundServicePass() {
  SoundLockGuard lock;
  RestoreStaticSounds();
  UpdateSoundChannels();
}

std::vector<StateEntry> SoundEngineState() {
  return {{"sound_engine.cpp:g_pMusicPlayer",
           [] {
             ShutdownSound();
             DeleteMusicPlayer();
           },
           [] { return g_pMusicPlayer == nullptr; }},
          {"sound_engine.cpp:g_pPrimaryBuffer", &ReleaseDevice, [] { return g_pPrimaryBuffer == nullptr; }},
          {"sound_channels.cpp:g_pDirectSound", &ReleaseDevice, [] { return GetDirectSound() == nullptr; }},
          StateVariable("sound_engine.cpp:g_bMusicEnabled", g_bMusicEnabled, false),
          StateVariable("sound_engine.cpp:g_bServiceThread", g_bServiceThread, true)};
}

void SetSoundServiceThread(bool run) { g_bServiceThread = run; }
