// Process-wide set-up of the message view tests, as the program does it at start: the matrix stack
// of the view tree and the surface library.
#include <gtest/gtest.h>

#include "dxdraw/matrix.h"
#include "dxdraw/surface.h"

namespace {

class MessageDrawEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    AllocMatrixStack(128);
    DxDraw::InitSurfaceLibrary();
  }
  void TearDown() override { FreeMatrixStack(); }
};

[[maybe_unused]] ::testing::Environment* const g_environment =
    ::testing::AddGlobalTestEnvironment(new MessageDrawEnvironment);

}  // namespace
