// The platform core back to what a new process finds, for tests: every test binary's main runs it
// before and after each test (tests/support), on the headless back end and the desktop's alike.
// Main thread only.
#pragma once

namespace Platform {

// Resets the core's program-wide state (backend/platform_state.h: the windows go first, while
// their back end still lets go of them), then installs no back end. A back end's own state is its
// own to reset (the headless one: Headless::Reset).
void ResetPlatformForTests();

}  // namespace Platform
