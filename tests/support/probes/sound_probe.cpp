// A test that leaves a global of the sound engine changed: the check must fail it, naming the global.
#include <gtest/gtest.h>

#include "sound/stream_control.h"

TEST(LeakProbe, LeavesTheStreamSizeChanged) { SetStreamSize(1); }
