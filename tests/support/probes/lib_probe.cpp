// A test that leaves a global of the engine base changed: the check must fail it, naming the global.
#include <gtest/gtest.h>

#include "lib/error.h"

TEST(LeakProbe, LeavesTheAssertionHandlerChanged) {
  SetAssertHandler([](const char*, const char*, int) {});
}
