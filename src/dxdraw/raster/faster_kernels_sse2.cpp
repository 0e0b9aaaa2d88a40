// The SSE2 variant of the faster kernels (the baseline of x86-64).
#include "dxdraw/raster/faster_kernels.h"
#include "dxdraw/raster/mmx_kernels16.h"
#include "dxdraw/raster/mmx_kernels32.h"
#include "dxdraw/raster/mmx_rect_kernels.h"
#include "dxdraw/raster/simd_lanes.h"

namespace {

using L = raster::NativeLanes;

// This table is built from the same row macros as the AVX2 file, with L set to NativeLanes. The
// two variants therefore differ only in the lane type, entry for entry.
const BltTable kTable16 = {
    TOVI_MMX_KERNEL16_ROW(L, BLTALPHA_SOURCE),
    TOVI_MMX_KERNEL16_ROW(L, BLTALPHA_ADD),
    TOVI_MMX_KERNEL16_ROW(L, BLTALPHA_SUB),
    TOVI_MMX_KERNEL16_ROW(L, BLTALPHA_KEEP),
};

const BltTable kTable32 = {
    TOVI_MMX_KERNEL32_ROW(L, BLTALPHA_SOURCE),
    TOVI_MMX_KERNEL32_ROW(L, BLTALPHA_ADD),
    TOVI_MMX_KERNEL32_ROW(L, BLTALPHA_SUB),
    TOVI_MMX_KERNEL32_ROW(L, BLTALPHA_KEEP),
};

}  // namespace

// ActiveFasterKernels uses this variant whenever g_bUseAvx2 is zero. Since SetUseAvx2 sets that
// flag only when AVX2 is present, this includes every processor without AVX2.
const FasterKernels g_FasterKernelsSse2 = {"SSE2",
                                           &kTable16,
                                           &kTable32,
                                           raster::Fill16Groups<L>,
                                           raster::SetTransparent16Groups<L>,
                                           raster::ClearTransparent16Groups<L>,
                                           raster::Fill32Groups<L>};
