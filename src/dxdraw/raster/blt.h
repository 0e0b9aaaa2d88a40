// Blit parameters, the kernel type and the four kernel tables.
//
// Every blit of a 16-bit or 32-bit surface is done by a small kernel chosen from a constant table by the
// low byte of BLTPARAM::dwFlags (alpha row x 16 + operation slot). The surfaces' dispatchers clip, fill
// their own copy of BLTPARAM, compute the pointers and call the kernel.
//
// Pixel formats:
//   16-bit: one little-endian word, bit 15 = transparent, bits 14-10 red, 9-5 green, 4-0 blue.
//   32-bit: bytes blue, green, red, alpha; the alpha byte is stored inverted (0 = opaque, 255 = transparent).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/system/state_entry.h"
#include "platform/system/win_types.h"

namespace DxDraw {
class DxImage;
}

// Operation slots (dwFlags bits 0-3).
inline constexpr uint32_t BLTOP_COPY = 0;
inline constexpr uint32_t BLTOP_BRIGHTNESS = 1;
inline constexpr uint32_t BLTOP_BLEND = 2;
inline constexpr uint32_t BLTOP_ADD = 3;
inline constexpr uint32_t BLTOP_SUB = 4;
inline constexpr uint32_t BLTOP_RULE = 5;
inline constexpr uint32_t BLTOP_RULEHARD = 6;    // 16-bit only
inline constexpr uint32_t BLTOP_EFFECTADD = 7;   // 16-bit only
inline constexpr uint32_t BLTOP_EFFECTSUB = 8;   // 16-bit only
inline constexpr uint32_t BLTOP_EFFECTCOPY = 9;  // 16-bit only
inline constexpr uint32_t BLTOP_XOR = 10;
inline constexpr uint32_t BLTOP_DESTBLEND = 11;
inline constexpr uint32_t BLTOP_DESTKEYBLEND = 12;  // 16-bit only
inline constexpr uint32_t BLTOP_AND = 13;           // 16-bit only
inline constexpr uint32_t BLTOP_SLOT_MASK = 0x0F;

// Alpha rows (dwFlags bits 4-7): how the transparency of each written pixel is formed.
//   SOURCE: the source's transparency.
//   ADD:    16-bit opaque; 32-bit the two opacities added.
//   SUB:    16-bit transparent; 32-bit the source's opacity taken from the destination's.
//   KEEP:   16-bit the inverse of the destination's bit 15; 32-bit the destination's alpha kept.
inline constexpr uint32_t BLTALPHA_SOURCE = 0x00;
inline constexpr uint32_t BLTALPHA_ADD = 0x10;
inline constexpr uint32_t BLTALPHA_SUB = 0x20;
inline constexpr uint32_t BLTALPHA_KEEP = 0x30;
inline constexpr uint32_t BLTALPHA_ROW_MASK = 0xF0;

// Option bits (a kernel compares dwFlags & BLT_OPTION_MASK with exact values) and the shortcut switch.
//   TRANSPARENT: 16-bit skip sources with bit 15; 32-bit weigh each source by its own opacity.
//   RULEINVERT:  dispatchers turn it into dwRuleXor and clear it before a kernel runs.
//   COLORKEY:    16-bit skip sources equal to wColorKey; 32-bit AND the source colours with dwColor.
//   NOSHORTCUT:  32-bit blends go through the blend kernel even at level 0 and 256.
inline constexpr uint32_t BLT_TRANSPARENT = 0x10000;
inline constexpr uint32_t BLT_RULEINVERT = 0x20000;
inline constexpr uint32_t BLT_COLORKEY = 0x40000;
inline constexpr uint32_t BLT_OPTION_MASK = 0xFF0000;
inline constexpr uint32_t BLT_NOSHORTCUT = 0x10000000;

struct BLTPARAM {
  uint32_t dwFlags = 0;                   // slot | row | option bits | BLT_NOSHORTCUT
  int16_t nLevel = 0;                     // level of the operation; each slot has its own range
  uint16_t wColorKey = 0;                 // 16-bit source key, low 15 bits compared
  uint16_t wDestColorKey = 0;             // 16-bit destination key of BLTOP_DESTKEYBLEND, low 15 bits compared
  uint32_t dwColor = 0;                   // 16-bit: AND colour of BLTOP_AND; 32-bit: colour mask of BLT_COLORKEY
  DxDraw::DxImage* pRuleImage = nullptr;  // rule image of BLTOP_RULE / BLTOP_RULEHARD
  uint64_t dwRuleXor = 0;                 // all ones when the rule image is inverted (16-bit rule kernels)
};

// The highest level a slot accepts (the lowest is 0); 0 for slots that use no level. Dispatchers clamp
// nLevel into this range, and the kernels clamp again so that no lookup can leave its table.
constexpr int MaxBltLevel16(uint32_t slot) {
  switch (slot) {
    case BLTOP_COPY:
    case BLTOP_XOR:
    case BLTOP_AND:
      return 0;
    case BLTOP_BRIGHTNESS:
    case BLTOP_ADD:
    case BLTOP_RULE:
    case BLTOP_EFFECTADD:
      return 64;
    default:
      return 32;
  }
}

constexpr int MaxBltLevel32(uint32_t slot) {
  switch (slot) {
    case BLTOP_BRIGHTNESS:
    case BLTOP_BLEND:
      return 512;
    case BLTOP_RULE:
      return 511;
    case BLTOP_ADD:
    case BLTOP_SUB:
    case BLTOP_XOR:
    case BLTOP_DESTBLEND:
      return 256;
    default:
      return 0;
  }
}

// Every table entry. Pitches are signed byte distances from one row to the next; width and height are
// the numbers of pixels and rows (a count of 0 or less draws nothing). rule is null outside the rule
// slots. A kernel writes only the destination rectangle.
using BltKernel = void (*)(void* dest, const void* src, const void* rule, int32_t width, const BLTPARAM* param,
                           int32_t destPitch, int32_t srcPitch, int32_t rulePitch, int32_t height);

// Four rows of sixteen slots each; empty entries are null.
inline constexpr int kBltTableSize = 64;
using BltTable = BltKernel[kBltTableSize];

extern const BltTable g_BltTable16;     // 16-bit, slots 0-13 in every row
extern const BltTable g_BltTable16Mmx;  // 16-bit faster variants, the same entries
extern const BltTable g_BltTable32;     // 32-bit, slots 0-5, 10 and 11 in every row
extern const BltTable g_BltTable32Mmx;  // 32-bit faster variants (pixel pairs, even widths only)
// Each faster entry runs the kernel of the same index in the table of the chosen instruction set
// (faster_kernels.h), which this file's processor state selects once at start-up.

// The kernel for the low byte of flags, or null when the entry is empty or the row does not exist
// (rows 4-15 are outside the tables).
inline BltKernel FindBltKernel(const BltTable& table, uint32_t flags) {
  uint32_t index = flags & 0xFF;
  return index < kBltTableSize ? table[index] : nullptr;
}

// Processor state. g_bUseMmx chooses the faster tables and rectangle kernels in every dispatcher;
// g_bUseAvx2 runs their AVX2 variants instead of the SSE2 ones (same results, wider steps).
extern win::BOOL g_bMmxPresent;
extern win::BOOL g_bUseMmx;
extern win::BOOL g_bAvx2Present;
extern win::BOOL g_bUseAvx2;

// 1 when the processor offers MMX, else 0. A test override replaces the processor's answer.
win::BOOL IsMmxPresent();
// 1 when the processor and the operating system offer AVX2 (the 256-bit registers are saved), else 0.
win::BOOL IsAvx2Present();
// Runs the processor tests (the program starts with the processor's answers; the start-up asks
// again): g_bMmxPresent and g_bUseMmx from IsMmxPresent, and g_bAvx2Present and g_bUseAvx2 from
// IsAvx2Present (AVX2 only together with MMX).
void DetectPixelMode();
// Sets g_bUseMmx only when g_bMmxPresent is set, so the faster kernels can never be switched on without MMX.
void SetUseMmx(win::BOOL use);
// Sets g_bUseAvx2 only when g_bAvx2Present is set: 0 keeps the faster kernels on their SSE2 variants.
void SetUseAvx2(win::BOOL use);

// Replace the processor's answers of IsMmxPresent and IsAvx2Present (for tests): 0 or 1, or -1 to ask
// the processor again.
void SetMmxPresentOverride(int present);
void SetAvx2PresentOverride(int present);

// The processor state's entries of the program-wide state (dxdraw/window/dxdraw_state.h): the
// processor's own answers, as the program starts with them, the faster kernels on where present.
std::vector<StateEntry> ProcessorState();

// Ends the processor's MMX state after a faster kernel, so that floating-point code may run again: the
// 32-bit faster kernels call it before they return, and the 16-bit dispatcher after each kernel call. The
// faster kernels use SSE registers only, which need no such step, so it does nothing.
inline void EndMmxState() {}
