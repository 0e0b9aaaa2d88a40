// The faster kernel tables and rectangle kernels that the dispatchers call: each entry runs the entry of
// the same index of the variant chosen at start-up.
#include "dxdraw/raster/faster_kernels.h"

#include "dxdraw/raster/rect_kernels.h"

namespace {

// Each instantiation forwards to entry Index of the active variant's 16-bit table. The variant is
// looked up on every call, so a change to g_bUseAvx2 takes effect at the next blit without
// rebuilding this table.
template <uint32_t Index>
void ChosenKernel16(void* dest, const void* src, const void* rule, int32_t width, const BLTPARAM* param,
                    int32_t destPitch, int32_t srcPitch, int32_t rulePitch, int32_t height) {
  (*ActiveFasterKernels().table16)[Index](dest, src, rule, width, param, destPitch, srcPitch, rulePitch, height);
}

// This is the 32-bit counterpart. Index is row | slot, and only the slots named in the 32-bit row
// macro are instantiated, so empty slots stay null here instead of forwarding to a null entry.
template <uint32_t Index>
void ChosenKernel32(void* dest, const void* src, const void* rule, int32_t width, const BLTPARAM* param,
                    int32_t destPitch, int32_t srcPitch, int32_t rulePitch, int32_t height) {
  (*ActiveFasterKernels().table32)[Index](dest, src, rule, width, param, destPitch, srcPitch, rulePitch, height);
}

}  // namespace

// Slots 0-13 of a 16-bit row, then the two empty slots.
#define TOVI_CHOSEN_KERNEL16_ROW(row)                                                                          \
  ChosenKernel16<row | 0>, ChosenKernel16<row | 1>, ChosenKernel16<row | 2>, ChosenKernel16<row | 3>,          \
      ChosenKernel16<row | 4>, ChosenKernel16<row | 5>, ChosenKernel16<row | 6>, ChosenKernel16<row | 7>,      \
      ChosenKernel16<row | 8>, ChosenKernel16<row | 9>, ChosenKernel16<row | 10>, ChosenKernel16<row | 11>,    \
      ChosenKernel16<row | 12>, ChosenKernel16<row | 13>, nullptr, nullptr

// Slots 0-5, 10 and 11 of a 32-bit row.
#define TOVI_CHOSEN_KERNEL32_ROW(row)                                                                            \
  ChosenKernel32<row | 0>, ChosenKernel32<row | 1>, ChosenKernel32<row | 2>, ChosenKernel32<row | 3>,            \
      ChosenKernel32<row | 4>, ChosenKernel32<row | 5>, nullptr, nullptr, nullptr, nullptr, ChosenKernel32<row | 10>, \
      ChosenKernel32<row | 11>, nullptr, nullptr, nullptr, nullptr

// The rows must stay in the order of the alpha-row values 0x00, 0x10, 0x20 and 0x30, because
// FindBltKernel indexes by the low byte of dwFlags. Four rows of sixteen fill all 64 entries.
const BltTable g_BltTable16Mmx = {
    TOVI_CHOSEN_KERNEL16_ROW(BLTALPHA_SOURCE),
    TOVI_CHOSEN_KERNEL16_ROW(BLTALPHA_ADD),
    TOVI_CHOSEN_KERNEL16_ROW(BLTALPHA_SUB),
    TOVI_CHOSEN_KERNEL16_ROW(BLTALPHA_KEEP),
};

// The row layout is the same as the 16-bit table's. Slots 6-9 and 12-15 are null, so FindBltKernel
// returns null for them.
const BltTable g_BltTable32Mmx = {
    TOVI_CHOSEN_KERNEL32_ROW(BLTALPHA_SOURCE),
    TOVI_CHOSEN_KERNEL32_ROW(BLTALPHA_ADD),
    TOVI_CHOSEN_KERNEL32_ROW(BLTALPHA_SUB),
    TOVI_CHOSEN_KERNEL32_ROW(BLTALPHA_KEEP),
};

// Each rectangle kernel looks up the active variant on every call and passes its arguments through
// unchanged.
void Fill16Mmx(void* dest, int32_t width, int32_t pitch, uint16_t colour, int32_t height) {
  ActiveFasterKernels().fill16(dest, width, pitch, colour, height);
}

void SetTransparent16Mmx(void* dest, int32_t width, int32_t pitch, int32_t height) {
  ActiveFasterKernels().setTransparent16(dest, width, pitch, height);
}

void ClearTransparent16Mmx(void* dest, int32_t width, int32_t pitch, int32_t height) {
  ActiveFasterKernels().clearTransparent16(dest, width, pitch, height);
}

// The variants' fill32 expects an even width, so callers of this wrapper must keep to that too.
void Fill32Mmx(void* dest, int32_t width, int32_t pitch, uint32_t colour, int32_t height) {
  ActiveFasterKernels().fill32(dest, width, pitch, colour, height);
}
