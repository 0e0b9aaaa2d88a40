// A test that leaves a global of the game changed: the check must fail it, naming the global.
#include <gtest/gtest.h>

#include "script/base/story_state.h"

TEST(LeakProbe, LeavesTheSkipModeChanged) { g_nSkipMode = kSkipHeld; }
