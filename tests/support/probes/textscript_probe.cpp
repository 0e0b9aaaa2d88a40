// A test that leaves a global of the script engine changed: the check must fail it, naming the global.
#include <gtest/gtest.h>

#include "textscript/interpreter.h"

TEST(LeakProbe, LeavesTheCurrentPageChanged) { TextScript::g_nCurrentPage = 5; }
