// The instruction-set variants of the faster kernels. The faster tables and rectangle kernels that the
// dispatchers call (g_BltTable16Mmx, g_BltTable32Mmx, Fill16Mmx, ...) run the variant chosen at
// start-up: AVX2 where the processor has it (g_bUseAvx2), else SSE2. Both give the same bytes.
#pragma once

#include <cstdint>

#include "dxdraw/raster/blt.h"

struct FasterKernels {
  const char* name;  // "SSE2" or "AVX2"
  const BltTable* table16;
  const BltTable* table32;
  void (*fill16)(void* dest, int32_t width, int32_t pitch, uint16_t colour, int32_t height);
  void (*setTransparent16)(void* dest, int32_t width, int32_t pitch, int32_t height);
  void (*clearTransparent16)(void* dest, int32_t width, int32_t pitch, int32_t height);
  void (*fill32)(void* dest, int32_t width, int32_t pitch, uint32_t colour, int32_t height);  // even width
};

extern const FasterKernels g_FasterKernelsSse2;
// Runs only on a processor with AVX2 (IsAvx2Present).
extern const FasterKernels g_FasterKernelsAvx2;

// The variant that the faster tables and rectangle kernels run now.
inline const FasterKernels& ActiveFasterKernels() { return g_bUseAvx2 ? g_FasterKernelsAvx2 : g_FasterKernelsSse2; }
