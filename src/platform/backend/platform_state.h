// The platform core's program-wide state: one entry a variable, from the modules that keep them.
// The test mains reset and check it around each test with the trees' state; the installed back end
// and its seams are left to ResetPlatformForTests (backend/platform_reset.h), which installs none.
// Main thread only.
#pragma once

#include <vector>

#include "platform/system/state_entry.h"

namespace Platform {

// In the order of the reset: the windows go while their back end is still installed, so that it
// lets go of them too.
std::vector<StateEntry> PlatformStateEntries();

}  // namespace Platform
