// The program's entry: the arguments are joined into one command line, each quoted so that the
// argument reader gives the same tokens back, and the game runs on the back end that TOVI_PLATFORM
// picks (run/run_environment.h): the desktop's, which is linked only here, or the headless one.
#include <optional>
#include <string>

#include "platform/qt/desktop.h"
#include "platform/sdl/sdl_audio_output.h"
#include "platform/system/signals.h"
#include "platform/system/text_codec.h"
#include "platform/window/window.h"
#include "run/desktop_run.h"
#include "run/headless_run.h"
#include "run/run_environment.h"
#include "script/app/startup.h"

namespace {

std::u16string g_commandLine;

int RunProgram() { return WinMain(nullptr, nullptr, g_commandLine.c_str(), win::SW_SHOW); }

// The toolkit's windows with SDL's audio output.
bool StartDesktop() {
  Platform::Desktop::Options options;
  options.audio_output = &Platform::Audio::CreateSdlAudioOutput;
  return Platform::Desktop::Start(options);
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) {
    if (i) g_commandLine += u' ';
    g_commandLine += QuoteArgument(Platform::Utf8ToUtf16(argv[i]));
  }
  Platform::InstallTerminationHandlers();
  const std::optional<RunPlatform> platform = ChosenPlatform();
  if (!platform) return kExitFailure;
  if (*platform == RunPlatform::Headless) return RunHeadless(&RunProgram);
  return RunDesktop(&RunProgram, {&StartDesktop, &Platform::Desktop::Stop, &Platform::Desktop::StartFailure});
}
