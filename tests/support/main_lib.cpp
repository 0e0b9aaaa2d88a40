// The engine base's binaries (with its archives, XML reader and SQLite wrapper).
#include "lib/lib_state.h"
#include "lib/misc_util.h"
#include "platform/backend/platform_state.h"
#include "support/headless_reset.h"
#include "support/tree_state.h"

int main(int argc, char** argv) {
  return TestSupport::RunTreeTests<&TestSupport::ResetHeadlessPlatform, &LibStateEntries, &SafeRandState,
                                   &Platform::PlatformStateEntries>(argc, argv);
}
