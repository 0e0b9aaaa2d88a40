#include "lib/misc_util.h"
#include "script/app/global_state.h"
#include "support/test_main.h"

namespace TestSupport {

void ResetGameState() {
  ResetGlobalState();
  // The random jumps' generator lives below the game; a start seeds it.
  SafeSeed(kSafeRandStartSeed);
}

}  // namespace TestSupport
