// The platform core's binaries.
#include "platform/backend/platform_state.h"
#include "support/headless_reset.h"
#include "support/tree_state.h"

// Only the platform's state entries are given to the runner, together with the headless reset.
int main(int argc, char** argv) {
  return TestSupport::RunTreeTests<&TestSupport::ResetHeadlessPlatform, &Platform::PlatformStateEntries>(argc, argv);
}
