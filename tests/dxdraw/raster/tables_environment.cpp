// The 16-bit tables are built once before any test runs, as the surface library does at start-up.
#include <gtest/gtest.h>

#include "dxdraw/raster/lookup_tables.h"

namespace {

class BlendTablesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { BuildBlendTables16(); }
};

[[maybe_unused]] const ::testing::Environment* const g_blendTables =
    ::testing::AddGlobalTestEnvironment(new BlendTablesEnvironment);

}  // namespace
