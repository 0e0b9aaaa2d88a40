// A test that leaves a global of the platform core changed: the check must fail it, naming the global.
#include <gtest/gtest.h>

#include "platform/system/injected_failure.h"

TEST(PlatformProbe, LeavesAnInjectedFailurePending) { Platform::FailNext(Platform::FailurePoint::CreateWindow); }
