// The platform as a test binary's new process finds it, with the headless back end installed: the
// per-test reset of the platform's and the game's test binaries (test_main.h).
#pragma once

namespace TestSupport {

// The core's reset (Platform::ResetPlatformForTests), the headless back end's own
// (Platform::Headless::Reset), then the headless back end installed.
void ResetHeadlessPlatform();

}  // namespace TestSupport
