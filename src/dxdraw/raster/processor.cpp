// The processor feature test and the switch between the plain and the faster kernel tables.
#include <cpuid.h>

#include "dxdraw/raster/blt.h"

namespace {

int g_mmxPresentOverride = -1;   // -1: ask the processor
int g_avx2PresentOverride = -1;  // -1: ask the processor

win::BOOL ProcessorHasMmx() {
  // __get_cpuid_max checks that CPUID exists (the EFLAGS ID bit on 32-bit processors) and returns the
  // highest basic leaf, 0 when there is none.
  if (__get_cpuid_max(0, nullptr) == 0) {
    return 0;
  }
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  if (!__get_cpuid(1, &eax, &ebx, &ecx, &edx)) {
    return 0;
  }
  return (edx & bit_MMX) != 0 ? 1 : 0;
}

win::BOOL ProcessorHasAvx2() {
  if (__get_cpuid_max(0, nullptr) < 7) {
    return 0;
  }
  unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
  __get_cpuid(1, &eax, &ebx, &ecx, &edx);
  // The operating system must save the SSE and AVX register state (XCR0 bits 1 and 2).
  if ((ecx & bit_OSXSAVE) == 0 || (ecx & bit_AVX) == 0) {
    return 0;
  }
  unsigned xcr0Low = 0, xcr0High = 0;
  __asm__("xgetbv" : "=a"(xcr0Low), "=d"(xcr0High) : "c"(0));
  if ((xcr0Low & 0x6) != 0x6) {
    return 0;
  }
  __cpuid_count(7, 0, eax, ebx, ecx, edx);
  return (ebx & bit_AVX2) != 0 ? 1 : 0;
}

// AVX2 counts only together with MMX.
win::BOOL ProcessorHasMmxAndAvx2() { return ProcessorHasMmx() && ProcessorHasAvx2() ? 1 : 0; }

}  // namespace

// The processor's own answers from the program's start, the faster kernels on where present.
win::BOOL g_bMmxPresent = ProcessorHasMmx();
win::BOOL g_bUseMmx = g_bMmxPresent;
win::BOOL g_bAvx2Present = ProcessorHasMmxAndAvx2();
win::BOOL g_bUseAvx2 = g_bAvx2Present;

win::BOOL IsMmxPresent() {
  if (g_mmxPresentOverride >= 0) {
    return g_mmxPresentOverride != 0 ? 1 : 0;
  }
  return ProcessorHasMmx();
}

win::BOOL IsAvx2Present() {
  if (g_avx2PresentOverride >= 0) {
    return g_avx2PresentOverride != 0 ? 1 : 0;
  }
  return ProcessorHasAvx2();
}

void DetectPixelMode() {
  g_bMmxPresent = IsMmxPresent();
  g_bUseMmx = g_bMmxPresent;
  g_bAvx2Present = g_bMmxPresent && IsAvx2Present() ? 1 : 0;
  g_bUseAvx2 = g_bAvx2Present;
}

void SetUseMmx(win::BOOL use) {
  if (g_bMmxPresent) {
    g_bUseMmx = use;
  }
}

void SetUseAvx2(win::BOOL use) {
  if (g_bAvx2Present) {
    g_bUseAvx2 = use;
  }
}

void SetMmxPresentOverride(int present) { g_mmxPresentOverride = present < 0 ? -1 : present; }
void SetAvx2PresentOverride(int present) { g_avx2PresentOverride = present < 0 ? -1 : present; }

std::vector<StateEntry> ProcessorState() {
  const win::BOOL mmx = ProcessorHasMmx();
  const win::BOOL avx2 = ProcessorHasMmxAndAvx2();
  return {StateVariable("processor.cpp:g_mmxPresentOverride", g_mmxPresentOverride, -1),
          StateVariable("processor.cpp:g_avx2PresentOverride", g_avx2PresentOverride, -1),
          StateVariable("g_bMmxPresent", g_bMmxPresent, mmx),
          StateVariable("g_bUseMmx", g_bUseMmx, mmx),
          StateVariable("g_bAvx2Present", g_bAvx2Present, avx2),
          StateVariable("g_bUseAvx2", g_bUseAvx2, avx2)};
}
