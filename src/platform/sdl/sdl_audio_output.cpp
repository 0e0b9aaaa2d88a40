// The desktop audio output: SDL's audio subsystem (audio only) calls back for each block.
#include "platform/sdl/sdl_audio_output.h"

#include <SDL.h>

#include <exception>

#include "platform/window/window_backend.h"

namespace Platform::Audio {
namespace {

class SdlAudioOutput : public AudioOutput {
 public:
  ~SdlAudioOutput() override { Close(); }

  bool Open(const WAVEFORMATEX& format, RenderFunction render) override {
    Close();
    if (!m_subsystem) {
      if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
      m_subsystem = true;
    }
    m_render = std::move(render);
    m_blockAlign = format.nBlockAlign;
    SDL_AudioSpec wanted{};
    wanted.freq = static_cast<int>(format.nSamplesPerSec);
    wanted.format = format.wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    wanted.channels = static_cast<Uint8>(format.nChannels);
    wanted.samples = 1024;
    wanted.callback = &SdlAudioOutput::Callback;
    wanted.userdata = this;
    SDL_AudioSpec obtained{};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (m_device == 0) return false;
    m_silence = obtained.silence;
    SDL_PauseAudioDevice(m_device, 0);
    return true;
  }

  void Close() override {
    if (m_device != 0) {
      SDL_CloseAudioDevice(m_device);  // waits for a callback in progress
      m_device = 0;
    }
    if (m_subsystem) {
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      m_subsystem = false;
    }
  }

 private:
  // SDL's thread: no exception may leave it. A failed render gives a block of silence, and its
  // exception is kept for the message pump, which rethrows it in the game's own loop.
  static void Callback(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<SdlAudioOutput*>(userdata);
    try {
      self->m_render(stream, static_cast<uint32_t>(length) / self->m_blockAlign);
    } catch (...) {
      SDL_memset(stream, self->m_silence, static_cast<size_t>(length));
      KeepCallbackException(std::current_exception());
    }
  }

  RenderFunction m_render;
  uint32_t m_blockAlign = 4;
  Uint8 m_silence = 0;
  SDL_AudioDeviceID m_device = 0;
  bool m_subsystem = false;
};

}  // namespace

std::unique_ptr<AudioOutput> CreateSdlAudioOutput() { return std::make_unique<SdlAudioOutput>(); }

}  // namespace Platform::Audio
