// The pixel kernels' binary: the processor state only (the kernels link no platform).
#include "dxdraw/raster/blt.h"
#include "support/tree_state.h"

int main(int argc, char** argv) { return TestSupport::RunTreeTests<&TestSupport::NoPlatform, &ProcessorState>(argc, argv); }
