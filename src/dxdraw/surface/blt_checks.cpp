/*
 * Implements the dispatchers' checks. Both reduce the flags to the operation slot first:
 * ClampBltLevel clamps the level to that slot's range, and FindRuleImage accepts a rule image only
 * for the two rule slots.
 */
#include "dxdraw/surface/blt_checks.h"

#include <algorithm>

#include "dxdraw/surface/image.h"

namespace DxDraw {

int16_t ClampBltLevel(const BLTPARAM& param, int32_t depth) {
  const uint32_t slot = param.dwFlags & BLTOP_SLOT_MASK;
  // Any depth other than 16 takes the 32-bit range.
  const int max_level = depth == 16 ? MaxBltLevel16(slot) : MaxBltLevel32(slot);
  return static_cast<int16_t>(std::clamp<int>(param.nLevel, 0, max_level));
}

bool FindRuleImage(const BLTPARAM& param, const DxImage& source, int32_t depth, const DxImage** rule) {
  *rule = nullptr;
  const uint32_t slot = param.dwFlags & BLTOP_SLOT_MASK;
  if (slot != BLTOP_RULE && slot != BLTOP_RULEHARD) return true;
  const DxImage* image = param.pRuleImage;
  if (!image || !image->GetBits() || image->GetBitCount() != depth || image->GetWidth() < source.GetWidth() ||
      image->GetRows() < source.GetRows()) {
    return false;
  }
  *rule = image;
  return true;
}

}  // namespace DxDraw
