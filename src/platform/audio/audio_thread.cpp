// The sound service thread's priority, as a nice value of that thread alone.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/audio/audio_device.h"

namespace Platform {

bool RaiseAudioThreadPriority(int level) {
  constexpr int kNicePerLevel = 5;
  const id_t thread = static_cast<id_t>(syscall(SYS_gettid));
  return setpriority(PRIO_PROCESS, thread, -kNicePerLevel * level) == 0;
}

}  // namespace Platform
