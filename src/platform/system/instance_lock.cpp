/*
 * Keeps the locked file's descriptor in one function-local state, where -1 means not held.
 * AcquireInstanceLock opens or creates the file at InstanceLockPath with mode 0600, takes a
 * non-blocking exclusive flock, and keeps the descriptor open to hold the lock.
 * ReleaseInstanceLock unlocks and closes it. The injected-failure check runs before the
 * already-held check, so an injected failure is reported even while the lock is held.
 */
#include "platform/system/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/system/injected_failure.h"

namespace Platform {
namespace {

struct LockState {
  int descriptor = -1;
};

LockState& State() {
  static LockState state;
  return state;
}

const char* TemporaryFolder() {
  const char* folder = std::getenv("TMPDIR");
  // An empty TMPDIR is treated like an unset one.
  return folder && folder[0] ? folder : "/tmp";
}

}  // namespace

std::string InstanceLockPath(const std::string& name) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0]) return std::string(runtime) + "/" + name + ".lock";
  // The temporary folder is shared between users: the user id keeps their locks apart.
  return std::string(TemporaryFolder()) + "/" + name + "-" + std::to_string(getuid()) + ".lock";
}

InstanceLockResult AcquireInstanceLock(const std::string& name, std::string* error) {
  LockState& state = State();
  if (FailsHere(FailurePoint::InstanceLock)) {
    if (error) *error = "the lock file cannot be opened (injected failure)";
    return InstanceLockResult::Failed;
  }
  if (state.descriptor >= 0) return InstanceLockResult::Acquired;
  const std::string path = InstanceLockPath(name);
  const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (descriptor < 0) {
    if (error) *error = path + ": " + std::strerror(errno);
    return InstanceLockResult::Failed;
  }
  int result;
  // The flock is retried when a signal interrupts it (EINTR).
  do {
    result = flock(descriptor, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  // Only EWOULDBLOCK, meaning another open file description holds the lock, gives Held; any other
  // error gives Failed with its text. The descriptor is closed on every failure, so the state
  // stays -1.
  if (result != 0) {
    const int reason = errno;
    close(descriptor);
    if (reason == EWOULDBLOCK) return InstanceLockResult::Held;
    if (error) *error = path + ": " + std::strerror(reason);
    return InstanceLockResult::Failed;
  }
  state.descriptor = descriptor;
  return InstanceLockResult::Acquired;
}

void ReleaseInstanceLock() {
  LockState& state = State();
  if (state.descriptor < 0) return;
  flock(state.descriptor, LOCK_UN);
  close(state.descriptor);
  state.descriptor = -1;
}

std::vector<StateEntry> InstanceLockState() {
  return {{"instance_lock.cpp:Platform::State()::state", &ReleaseInstanceLock, [] { return State().descriptor < 0; }}};
}

}  // namespace Platform
