// One running instance per user: an exclusive lock (flock) on a lock file named after the window
// class, under $XDG_RUNTIME_DIR, else the temporary folder (there with the user id in the name, as
// the folder is shared). The lock is held by an open descriptor until released or the process ends.
#pragma once

#include <string>
#include <vector>

#include "platform/system/state_entry.h"

namespace Platform {

enum class InstanceLockResult {
  Acquired,  // this process is the only instance
  Held,      // another process holds the lock
  Failed,    // the lock file cannot be opened or locked; nothing is known
};

// Takes the lock for `name` (e.g. "TOVI": "TOVI.lock"). A second call while held gives Acquired.
// On Failed, `error` (when given) says why.
InstanceLockResult AcquireInstanceLock(const std::string& name, std::string* error = nullptr);
// Gives the lock up (the file stays, so that its inode stays the one locked).
void ReleaseInstanceLock();
// The lock, as a program-wide state entry: fresh while it is not held.
std::vector<StateEntry> InstanceLockState();
// The lock file's path for `name`.
std::string InstanceLockPath(const std::string& name);

}  // namespace Platform
