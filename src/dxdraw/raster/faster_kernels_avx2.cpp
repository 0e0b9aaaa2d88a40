// The AVX2 variant of the faster kernels. This file alone is compiled for AVX2 (see CMakeLists.txt);
// its code runs only when the processor test found AVX2.
#include "dxdraw/raster/faster_kernels.h"
#include "dxdraw/raster/mmx_kernels16.h"
#include "dxdraw/raster/mmx_kernels32.h"
#include "dxdraw/raster/mmx_rect_kernels.h"
#include "dxdraw/raster/simd_lanes_avx2.h"

namespace {

using L = raster::Avx2Lanes;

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

const FasterKernels g_FasterKernelsAvx2 = {"AVX2",
                                           &kTable16,
                                           &kTable32,
                                           raster::Fill16Groups<L>,
                                           raster::SetTransparent16Groups<L>,
                                           raster::ClearTransparent16Groups<L>,
                                           raster::Fill32Groups<L>};
