// The sound engine's binary.
#include "lib/lib_state.h"
#include "lib/misc_util.h"
#include "platform/backend/platform_state.h"
#include "sound/sound_state.h"
#include "support/headless_reset.h"
#include "support/tree_state.h"

// The sound engine's state entries are passed together with the base library's, its random state
// and the platform's, alongside the headless reset.
int main(int argc, char** argv) {
  return TestSupport::RunTreeTests<&TestSupport::ResetHeadlessPlatform, &SoundStateEntries, &LibStateEntries,
                                   &SafeRandState, &Platform::PlatformStateEntries>(argc, argv);
}
