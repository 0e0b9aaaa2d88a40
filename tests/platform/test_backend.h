// A back end of a test's own: the headless back end with the seams that the test gives in place of
// its own (a seam given as null stays empty). It is installed while the object lives; the back end
// installed before comes back after.
#pragma once

#include <optional>
#include <utility>

#include "platform/backend/backend.h"
#include "platform/headless/headless_platform.h"

namespace TestSupport {

class TestBackend : public Platform::Headless::HeadlessBackend {
 public:
  struct Seams {
    std::optional<Platform::MessageBoxHandler> message_boxes{};
    std::optional<Platform::DialogActionSource> dialog_actions{};
    std::optional<Platform::Audio::AudioOutputFactory> audio_output{};
  };

  explicit TestBackend(Seams seams) : seams_(std::move(seams)), previous_(Platform::InstalledBackend()) {
    Platform::InstallBackend(this);
  }
  ~TestBackend() override { Platform::InstallBackend(previous_); }
  TestBackend(const TestBackend&) = delete;
  TestBackend& operator=(const TestBackend&) = delete;

  Platform::MessageBoxHandler MessageBoxes() override {
    return seams_.message_boxes ? *seams_.message_boxes : HeadlessBackend::MessageBoxes();
  }
  Platform::DialogActionSource DialogActions() override {
    return seams_.dialog_actions ? *seams_.dialog_actions : HeadlessBackend::DialogActions();
  }
  Platform::Audio::AudioOutputFactory AudioOutput() override {
    return seams_.audio_output ? *seams_.audio_output : HeadlessBackend::AudioOutput();
  }

 private:
  Seams seams_;
  Platform::Backend* previous_;
};

}  // namespace TestSupport
