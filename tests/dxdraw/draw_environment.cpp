// Process-wide set-up of the drawing tests: the matrix stack exists from start to exit, as in the
// program.
#include <gtest/gtest.h>

#include "dxdraw/matrix.h"

namespace {

class DrawEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { AllocMatrixStack(128); }
  void TearDown() override { FreeMatrixStack(); }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new DrawEnvironment);

}  // namespace
