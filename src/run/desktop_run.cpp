/*
 * Runs the game on the desktop back end under a recording host that differs from the base host
 * only in servicing sound on its own thread. The records are finished before the back end is
 * stopped.
 */
#include "run/desktop_run.h"

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "lib/misc_util.h"
#include "run/run_environment.h"
#include "run/run_records.h"
#include "script/base/program_state.h"
#include "sound/sound_engine.h"

namespace {

uint32_t ClockSeed() {
  const auto now = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  // Folds the high half of the nanosecond count into the low half, so both halves change the
  // 32-bit seed.
  return static_cast<uint32_t>(now ^ (now >> 32));
}

// The records; the sound is serviced by its own thread.
class DesktopRunHost : public RecordingRunHost {
 public:
  void PrepareSound(uint32_t) override { SetSoundServiceThread(true); }
};

}  // namespace

int RunDesktop(int (*program)(), const DesktopBackEnd& desktop) {
  SafeSeed(ClockSeed());
  ConfigureRunRecords({.output = OutputFolder()});
  // A missing start function counts as no display. The run then exits before any host is
  // installed.
  if (!desktop.start || !desktop.start()) {
    std::fputs("tovi: no display to show the game on (set TOVI_PLATFORM=headless to run without one)\n", stderr);
    if (desktop.start_failure && !desktop.start_failure().empty())
      std::fprintf(stderr, "%s\n", desktop.start_failure().c_str());
    return kExitFailure;
  }
  DesktopRunHost host;
  InstallRunHost(&host);
  int code = program();
  InstallRunHost(nullptr);
  // Unlike the headless run, this passes false and no elapsed time.
  code = FinishRunRecords(code, false, 0);
  if (desktop.stop) desktop.stop();
  return code;
}
