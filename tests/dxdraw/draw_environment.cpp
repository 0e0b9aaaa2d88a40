// Process-wide set-up of the drawing tests, as the program does it at start: the matrix stack and
// the surface library.
#include <gtest/gtest.h>

#include "dxdraw/view/matrix.h"
#include "dxdraw/surface/surface.h"

namespace {

class DrawEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    AllocMatrixStack(128);
    DxDraw::InitSurfaceLibrary();
  }
  void TearDown() override { FreeMatrixStack(); }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new DrawEnvironment);

}  // namespace
