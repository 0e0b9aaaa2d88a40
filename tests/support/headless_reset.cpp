/*
 * Resets the platform core, then the headless back end, and installs the headless back end again.
 */
#include "support/headless_reset.h"

#include "platform/backend/platform_reset.h"
#include "platform/headless/headless_platform.h"

namespace TestSupport {

void ResetHeadlessPlatform() {
  Platform::ResetPlatformForTests();
  Platform::Headless::Reset();
  Platform::Headless::Install();
}

}  // namespace TestSupport
