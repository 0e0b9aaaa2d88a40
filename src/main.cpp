// The program's entry: the arguments are joined into one command line, each quoted so that the
// argument reader gives the same tokens back, and the game runs on the back end that the
// environment chooses (script/app/run_environment.h). The desktop back end is linked here.
#include <cstdio>
#include <string>

#include "platform/qt/desktop.h"
#include "platform/sdl/sdl_audio_output.h"
#include "platform/system/text_codec.h"
#include "platform/window/window.h"
#include "script/app/run_environment.h"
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
  const int code = RunWithEnvironment(&RunProgram, {&StartDesktop, &Platform::Desktop::Stop});
  // A toolkit that failed to start: its own words follow the line that says there is no display.
  const std::string& toolkit_reason = Platform::Desktop::StartFailure();
  if (!toolkit_reason.empty()) std::fprintf(stderr, "%s\n", toolkit_reason.c_str());
  return code;
}
