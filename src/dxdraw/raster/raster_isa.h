// The instruction set the raster code of a file is compiled for.
//
// Most files are built for the baseline (SSE2 on x86-64); one file is built for AVX2 with its own
// compiler flag. Every inline function of the kernel headers lives in an inline namespace named after
// the instruction set, so the copies that the AVX2 file emits can never be picked by the linker for
// the baseline code (which may run on a processor without AVX2). Callers write raster::Name as usual.
#pragma once

#if defined(__AVX2__)
#define TOVI_RASTER_ISA isa_avx2
#else
#define TOVI_RASTER_ISA isa_base
#endif
