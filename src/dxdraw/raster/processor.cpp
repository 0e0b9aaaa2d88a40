// The processor feature test and the switch between the plain and the faster kernel tables.
#include <cpuid.h>

#include "dxdraw/raster/blt.h"

win::BOOL g_bMmxPresent = 0;
win::BOOL g_bUseMmx = 0;

namespace {

int g_mmxPresentOverride = -1;  // -1: ask the processor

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

}  // namespace

win::BOOL IsMmxPresent() {
  if (g_mmxPresentOverride >= 0) {
    return g_mmxPresentOverride != 0 ? 1 : 0;
  }
  return ProcessorHasMmx();
}

void DetectPixelMode() {
  g_bMmxPresent = IsMmxPresent();
  g_bUseMmx = g_bMmxPresent;
}

void SetUseMmx(win::BOOL use) {
  if (g_bMmxPresent) {
    g_bUseMmx = use;
  }
}

void SetMmxPresentOverride(int present) { g_mmxPresentOverride = present < 0 ? -1 : present; }
