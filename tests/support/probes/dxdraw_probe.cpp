// A test that leaves a global of the drawing changed: the check must fail it, naming the global.
#include <gtest/gtest.h>

#include "dxdraw/view/matrix.h"

TEST(LeakProbe, LeavesTheCurrentMatrixChanged) { MatrixScale(g_CurrentMatrix, 2, 2, 2); }
