#include "platform/headless/pulled_audio.h"

#include <mutex>
#include <utility>

namespace Platform::Headless {
namespace {

// The opened output's render function and format. The lock is held while a block renders, so
// that Close returns only once no block is under way.
struct PulledState {
  std::mutex lock;
  bool absent = false;
  Audio::RenderFunction render;
  WAVEFORMATEX format{};
};

PulledState& State() {
  static PulledState state;
  return state;
}

class PulledAudioOutput final : public Audio::AudioOutput {
 public:
  ~PulledAudioOutput() override { Close(); }

  // The first opening finds the device absent or there; a reopening (a new format) always opens.
  bool Open(const WAVEFORMATEX& format, Audio::RenderFunction render) override {
    std::lock_guard<std::mutex> guard(State().lock);
    if (!open_ && State().absent) return false;
    open_ = true;
    State().render = std::move(render);
    State().format = format;
    return true;
  }

  void Close() override {
    std::lock_guard<std::mutex> guard(State().lock);
    if (!open_) return;
    open_ = false;
    State().render = nullptr;
  }

 private:
  bool open_ = false;
};

}  // namespace

std::unique_ptr<Audio::AudioOutput> CreatePulledAudioOutput() { return std::make_unique<PulledAudioOutput>(); }

std::vector<uint8_t> AdvanceAudio(uint32_t frames) {
  std::lock_guard<std::mutex> guard(State().lock);
  if (!State().render) return {};
  std::vector<uint8_t> out(static_cast<size_t>(frames) * State().format.nBlockAlign);
  State().render(out.data(), frames);
  return out;
}

void SetAudioDeviceAbsent(bool absent) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().absent = absent;
}

void ResetAudio() { SetAudioDeviceAbsent(false); }

}  // namespace Platform::Headless
