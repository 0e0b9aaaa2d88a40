// The platform core back to what a new process finds, for tests: every test binary's main runs it
// before and after each test (tests/support), on the headless back end and the desktop's alike.
// Main thread only.
#pragma once

namespace Platform {

// Destroys the windows (the classes, the queue, the cursor state and a kept callback exception go
// with them) and the menus, enables every menu item again, forgets injected failures, restores the
// display's defaults and releases the input; then installs no back end. A back end's own state is
// its own to reset (the headless one: Headless::Reset).
void ResetPlatformForTests();

}  // namespace Platform
