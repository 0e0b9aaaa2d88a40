// Checks shared by the surfaces' dispatchers (blits, sprites, quads and triangles) before a kernel
// is called: the kernels trust their parameters.
#pragma once

#include <cstdint>

#include "dxdraw/raster/blt.h"

namespace DxDraw {

class DxImage;

// The level clamped into the range of the parameter's slot for a surface of `depth` bits, so that no
// kernel indexes outside its tables.
int16_t ClampBltLevel(const BLTPARAM& param, int32_t depth);

// The rule image that a rule slot reads. False when it cannot serve every pixel of `source`: it is
// missing, has no pixels, is of another depth or is smaller than the source. Slots without a rule
// give true and null.
bool FindRuleImage(const BLTPARAM& param, const DxImage& source, int32_t depth, const DxImage** rule);

}  // namespace DxDraw
