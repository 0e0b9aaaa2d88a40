/*
 * Resets the core's shared state first, then installs no back end, in that order.
 */
#include "platform/backend/platform_reset.h"

#include "platform/backend/backend.h"
#include "platform/backend/platform_state.h"

namespace Platform {

void ResetPlatformForTests() {
  ResetState(PlatformStateEntries());
  InstallBackend(nullptr);
}

}  // namespace Platform
