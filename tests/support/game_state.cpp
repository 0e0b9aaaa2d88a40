#include "script/app/global_state.h"
#include "support/test_main.h"

namespace TestSupport {

void ResetGameState() { ResetGlobalState(); }

}  // namespace TestSupport
