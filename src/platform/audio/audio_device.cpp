#include "platform/audio/audio_device.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>

#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_output.h"
#include "platform/system/injected_failure.h"

namespace Platform {
namespace {

using Audio::Voice;

constexpr WAVEFORMATEX kDefaultOutput{WAVE_FORMAT_PCM, 2, 22050, 22050 * 4, 4, 16, 0};

// What the buffers of one device share with the mixer. The mutex guards everything here but the
// mixer, and every voice; a block holds it only to copy what it needs and to move the cursors.
//
// The output's thread allocates nothing: the mixer's buffers grow on the game's side, where a voice
// is played or made faster and where the output is opened for another rate. Holding `mixing`, so
// that no block is under way, the game makes the change and has the mixer reserve what the playing
// voices then need, before a block can take them.
struct DeviceState {
  std::mutex mutex;
  WAVEFORMATEX output_format = kDefaultOutput;
  // The lowest rate a block may come at: the output format's, and while the output is reopened
  // for another, the former's too. The mixer is reserved for it.
  uint32_t lowest_rate = kDefaultOutput.nSamplesPerSec;
  int32_t master_volume = 0;
  std::vector<Voice*> voices;
  uint64_t next_voice_id = 1;
  std::unique_ptr<Audio::AudioOutput> output;  // null: nothing takes the mix
  std::mutex mixing;  // one block at a time; taken before `mutex`
  Audio::Mixer mixer;

  // Mixes `frames` frames of `format`, the format the output taking them was opened for (a block
  // of a former opening can still come while the format changes), in blocks the mixer holds.
  void Render(uint8_t* out, uint32_t frames, const WAVEFORMATEX& format) {
    std::lock_guard<std::mutex> one_block(mixing);
    for (uint32_t done = 0; done < frames;) {
      const uint32_t block = std::min(frames - done, Audio::Mixer::kMaxBlockFrames);
      {
        std::lock_guard<std::mutex> guard(mutex);
        mixer.Take(voices, format, master_volume, block);
      }
      mixer.Mix(out + size_t{done} * format.nBlockAlign);
      std::lock_guard<std::mutex> guard(mutex);
      mixer.Return(voices);
      done += block;
    }
  }

  // Under `mixing` and `mutex`, after a change that may need more room.
  void ReserveForVoices() { mixer.Reserve(voices, lowest_rate); }

  // The render function of an output opened for `format`.
  Audio::RenderFunction RenderFor(const WAVEFORMATEX& format) {
    return [this, format](uint8_t* out, uint32_t frames) { Render(out, frames, format); };
  }
};

struct AudioGlobals {
  std::mutex lock;
  Audio::AudioOutputFactory output_factory = nullptr;
  std::shared_ptr<DeviceState> device;  // the living device's state
};

AudioGlobals& Globals() {
  static AudioGlobals globals;
  return globals;
}

std::shared_ptr<DeviceState> CurrentDevice() {
  std::lock_guard<std::mutex> guard(Globals().lock);
  return Globals().device;
}

class RefCounted {
 protected:
  uint32_t AddReference() { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32_t DropReference() { return m_count.fetch_sub(1, std::memory_order_acq_rel) - 1; }

 private:
  std::atomic<uint32_t> m_count{1};
};

class SoundBuffer final : public IDirectSoundBuffer, RefCounted {
 public:
  // The primary buffer: the output format and the master volume.
  explicit SoundBuffer(std::shared_ptr<DeviceState> device) : m_device(std::move(device)), m_primary(true) {}

  SoundBuffer(std::shared_ptr<DeviceState> device, const WAVEFORMATEX& format, uint32_t bytes)
      : m_device(std::move(device)), m_primary(false) {
    m_voice.format = format;
    m_voice.frequency = format.nSamplesPerSec;
    m_voice.samples.assign(bytes, Silence());
    std::lock_guard<std::mutex> guard(m_device->mutex);
    m_voice.id = m_device->next_voice_id++;
    m_device->voices.push_back(&m_voice);
  }

  ~SoundBuffer() override {
    if (m_primary) return;
    std::lock_guard<std::mutex> guard(m_device->mutex);
    std::erase(m_device->voices, &m_voice);
  }

  uint32_t AddRef() override { return AddReference(); }
  uint32_t Release() override {
    uint32_t left = DropReference();
    if (left == 0) delete this;
    return left;
  }

  win::HRESULT GetStatus(uint32_t* status) override {
    if (!status) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_device->mutex);
    *status = 0;
    if (m_voice.playing) *status |= DSBSTATUS_PLAYING | (m_voice.looping ? DSBSTATUS_LOOPING : 0);
    if (m_voice.lost) *status |= DSBSTATUS_BUFFERLOST;
    if (m_primary && m_primaryPlaying) *status |= DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
    return DS_OK;
  }

  win::HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) override {
    if (m_primary) return DSERR_INVALIDCALL;
    if (win::HRESULT failure = TakeInjectedFailure(FailurePoint::AudioGetCurrentPosition); win::FAILED(failure)) return failure;
    std::lock_guard<std::mutex> guard(m_device->mutex);
    const uint32_t size = static_cast<uint32_t>(m_voice.samples.size());
    const uint32_t block = m_voice.format.nBlockAlign;
    const uint32_t cursor = m_voice.frame * block;
    // The write cursor leads the play cursor by about 10 ms while playing.
    const uint32_t lead = m_voice.playing ? block * std::max<uint32_t>(1, m_voice.frequency / 100) : 0;
    if (play) *play = cursor;
    if (write) *write = lead < size ? (cursor + lead) % size : cursor;
    return DS_OK;
  }

  win::HRESULT SetCurrentPosition(uint32_t play) override {
    if (m_primary) return DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> guard(m_device->mutex);
    if (play >= m_voice.samples.size()) return DSERR_INVALIDPARAM;
    m_voice.frame = play / m_voice.format.nBlockAlign;
    m_voice.phase = 0;
    ++m_voice.cursor_changes;
    return DS_OK;
  }

  win::HRESULT Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2,
                    uint32_t flags) override {
    if (m_primary || !part1 || !bytes1) return DSERR_INVALIDPARAM;
    *part1 = nullptr;
    *bytes1 = 0;
    if (part2) *part2 = nullptr;
    if (bytes2) *bytes2 = 0;
    if (win::HRESULT failure = TakeInjectedFailure(FailurePoint::AudioLock); win::FAILED(failure)) return failure;
    std::lock_guard<std::mutex> guard(m_device->mutex);
    if (m_voice.lost) return DSERR_BUFFERLOST;
    const uint32_t size = static_cast<uint32_t>(m_voice.samples.size());
    if (flags & DSBLOCK_ENTIREBUFFER) {
      offset = 0;
      bytes = size;
    }
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
    const uint32_t first = std::min(bytes, size - offset);
    if (first < bytes && (!part2 || !bytes2)) return DSERR_INVALIDPARAM;
    if (m_writable.empty()) m_writable = m_voice.samples;
    *part1 = m_writable.data() + offset;
    *bytes1 = first;
    if (first < bytes) {
      *part2 = m_writable.data();
      *bytes2 = bytes - first;
    }
    return DS_OK;
  }

  win::HRESULT Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) override {
    if (m_primary) return DSERR_INVALIDCALL;
    std::lock_guard<std::mutex> guard(m_device->mutex);
    if (!Inside(part1, bytes1) || (part2 && !Inside(part2, bytes2))) return DSERR_INVALIDPARAM;
    Publish(part1, bytes1);
    if (part2) Publish(part2, bytes2);
    return DS_OK;
  }

  win::HRESULT Play(uint32_t, uint32_t, uint32_t flags) override {
    std::lock_guard<std::mutex> one_block(m_device->mixing);
    std::lock_guard<std::mutex> guard(m_device->mutex);
    if (m_primary) {
      m_primaryPlaying = true;
      return DS_OK;
    }
    if (m_voice.lost) return DSERR_BUFFERLOST;
    m_voice.playing = true;
    m_voice.looping = (flags & DSBPLAY_LOOPING) != 0;
    ++m_voice.playing_changes;
    m_device->ReserveForVoices();
    return DS_OK;
  }

  win::HRESULT Stop() override {
    std::lock_guard<std::mutex> guard(m_device->mutex);
    m_primaryPlaying = false;
    m_voice.playing = false;
    ++m_voice.playing_changes;
    return DS_OK;
  }

  win::HRESULT SetVolume(int32_t hundredths_db) override {
    if (hundredths_db < DSBVOLUME_MIN || hundredths_db > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_device->mutex);
    (m_primary ? m_device->master_volume : m_voice.volume) = hundredths_db;
    return DS_OK;
  }

  win::HRESULT GetVolume(int32_t* hundredths_db) override {
    if (!hundredths_db) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_device->mutex);
    *hundredths_db = m_primary ? m_device->master_volume : m_voice.volume;
    return DS_OK;
  }

  win::HRESULT SetPan(int32_t pan) override {
    if (m_primary) return DSERR_INVALIDCALL;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> guard(m_device->mutex);
    m_voice.pan = pan;
    return DS_OK;
  }

  win::HRESULT SetFrequency(uint32_t samples_per_sec) override {
    if (m_primary) return DSERR_INVALIDCALL;
    if (samples_per_sec != 0 && (samples_per_sec < DSBFREQUENCY_MIN || samples_per_sec > DSBFREQUENCY_MAX))
      return DSERR_INVALIDPARAM;
    std::lock_guard<std::mutex> one_block(m_device->mixing);
    std::lock_guard<std::mutex> guard(m_device->mutex);
    m_voice.frequency = samples_per_sec == 0 ? m_voice.format.nSamplesPerSec : samples_per_sec;  // 0: the original
    m_device->ReserveForVoices();
    return DS_OK;
  }

  win::HRESULT SetFormat(const WAVEFORMATEX* format) override {
    if (!m_primary) return DSERR_INVALIDCALL;
    if (!format || !Audio::IsMixableFormat(*format)) return DSERR_INVALIDPARAM;
    if (win::HRESULT failure = TakeInjectedFailure(FailurePoint::AudioSetFormat); win::FAILED(failure)) return failure;
    {
      std::lock_guard<std::mutex> one_block(m_device->mixing);
      std::lock_guard<std::mutex> guard(m_device->mutex);
      m_device->output_format = *format;
      m_device->output_format.cbSize = 0;
      m_device->lowest_rate = std::min(m_device->lowest_rate, format->nSamplesPerSec);
      m_device->ReserveForVoices();
    }
    // The output is reopened outside the locks: closing waits for a callback that may want them.
    if (m_device->output && !m_device->output->Open(*format, m_device->RenderFor(*format))) return DSERR_GENERIC;
    std::lock_guard<std::mutex> guard(m_device->mutex);
    m_device->lowest_rate = format->nSamplesPerSec;  // the former opening's blocks have ended
    return DS_OK;
  }

  win::HRESULT Restore() override {
    std::lock_guard<std::mutex> guard(m_device->mutex);
    if (m_voice.lost) {
      std::fill(m_voice.samples.begin(), m_voice.samples.end(), Silence());
      std::fill(m_writable.begin(), m_writable.end(), Silence());
    }
    m_voice.lost = false;
    return DS_OK;
  }

 private:
  uint8_t Silence() const { return m_voice.format.wBitsPerSample == 8 ? 0x80 : 0; }
  // Whether the range lies in the bytes Lock hands out.
  bool Inside(const void* part, uint32_t bytes) const {
    if (m_writable.empty()) return false;
    const uint8_t* p = static_cast<const uint8_t*>(part);
    const uint8_t* begin = m_writable.data();
    return p >= begin && p <= begin + m_writable.size() &&
           bytes <= static_cast<size_t>(begin + m_writable.size() - p);
  }
  // Hands a range the game wrote to the mixer.
  void Publish(const void* part, uint32_t bytes) {
    const size_t offset = static_cast<size_t>(static_cast<const uint8_t*>(part) - m_writable.data());
    std::copy_n(m_writable.begin() + static_cast<std::ptrdiff_t>(offset), bytes,
                m_voice.samples.begin() + static_cast<std::ptrdiff_t>(offset));
  }

  std::shared_ptr<DeviceState> m_device;
  const bool m_primary;
  bool m_primaryPlaying = false;
  Voice m_voice;
  // The bytes Lock hands out, made at the first Lock: the game writes them while the mixer reads
  // its own, and Unlock copies what was written across under the lock.
  std::vector<uint8_t> m_writable;
};

class SoundDevice final : public IDirectSound, RefCounted {
 public:
  explicit SoundDevice(std::shared_ptr<DeviceState> state) : m_state(std::move(state)) {}

  ~SoundDevice() override {
    {
      std::lock_guard<std::mutex> guard(Globals().lock);
      if (Globals().device == m_state) Globals().device.reset();
    }
    if (m_state->output) m_state->output->Close();
  }

  uint32_t AddRef() override { return AddReference(); }
  uint32_t Release() override {
    uint32_t left = DropReference();
    if (left == 0) delete this;
    return left;
  }

  win::HRESULT SetCooperativeLevel(win::HWND, uint32_t level) override {
    if (level < DSSCL_NORMAL || level > 3) return DSERR_INVALIDPARAM;
    return TakeInjectedFailure(FailurePoint::AudioCooperativeLevel);
  }

  win::HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer) override {
    if (!buffer) return DSERR_INVALIDPARAM;
    *buffer = nullptr;
    if (!desc || desc->dwSize != kBufferDescSize) return DSERR_INVALIDPARAM;
    if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
      if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
      if (win::HRESULT failure = TakeInjectedFailure(FailurePoint::AudioCreatePrimaryBuffer); win::FAILED(failure))
        return failure;
      *buffer = new SoundBuffer(m_state);
      return DS_OK;
    }
    if (!desc->lpwfxFormat || !Audio::IsMixableFormat(*desc->lpwfxFormat)) return DSERR_INVALIDPARAM;
    if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
        desc->dwBufferBytes % desc->lpwfxFormat->nBlockAlign != 0)
      return DSERR_INVALIDPARAM;
    if (win::HRESULT failure = TakeInjectedFailure(FailurePoint::AudioCreateBuffer); win::FAILED(failure)) return failure;
    *buffer = new SoundBuffer(m_state, *desc->lpwfxFormat, desc->dwBufferBytes);
    return DS_OK;
  }

 private:
  std::shared_ptr<DeviceState> m_state;
};

}  // namespace

win::HRESULT DirectSoundCreate(IDirectSound** device) {
  if (!device) return DSERR_INVALIDPARAM;
  *device = nullptr;
  if (win::HRESULT failure = TakeInjectedFailure(FailurePoint::AudioCreate); win::FAILED(failure)) return failure;
  auto state = std::make_shared<DeviceState>();
  Audio::AudioOutputFactory make_output = nullptr;
  {
    std::lock_guard<std::mutex> guard(Globals().lock);
    if (Globals().device) return DSERR_INVALIDCALL;
    make_output = Globals().output_factory;
    Globals().device = state;
  }
  if (make_output) {
    state->output = make_output();
    if (!state->output->Open(state->output_format, state->RenderFor(state->output_format))) {
      state->output.reset();
      std::lock_guard<std::mutex> guard(Globals().lock);
      Globals().device.reset();
      return DSERR_NODRIVER;
    }
  }
  *device = new SoundDevice(std::move(state));
  return DS_OK;
}

void SetAudioOutputFactory(Audio::AudioOutputFactory factory, SeamKey) {
  std::lock_guard<std::mutex> guard(Globals().lock);
  Globals().output_factory = factory;
}

void LoseAudioBuffers() {
  std::shared_ptr<DeviceState> device = CurrentDevice();
  if (!device) return;
  std::lock_guard<std::mutex> guard(device->mutex);
  for (Voice* voice : device->voices) voice->lost = true;
}

bool AudioDeviceExists() { return CurrentDevice() != nullptr; }

std::vector<StateEntry> AudioDeviceState() {
  return {{"audio_device.cpp:Platform::Globals()::globals",
           [] {
             std::lock_guard<std::mutex> guard(Globals().lock);
             Globals().device.reset();
           },
           [] { return CurrentDevice() == nullptr; }}};
}

int LiveAudioBuffers() {
  std::shared_ptr<DeviceState> device = CurrentDevice();
  if (!device) return 0;
  std::lock_guard<std::mutex> guard(device->mutex);
  return static_cast<int>(device->voices.size());
}

}  // namespace Platform
