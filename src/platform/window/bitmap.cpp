#include "platform/window/bitmap.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace Platform {
namespace {

std::atomic<int> g_failing_allocations{0};
std::atomic<int> g_failing_dcs{0};

// Takes one injected failure when any is pending.
bool ConsumeFailure(std::atomic<int>& pending) {
  int count = pending.load();
  while (count > 0) {
    if (pending.compare_exchange_weak(count, count - 1)) return true;
  }
  return false;
}

}  // namespace

void* AllocateBitmapBits(size_t bytes) {
  if (ConsumeFailure(g_failing_allocations) || bytes == 0) return nullptr;
  return std::calloc(bytes, 1);
}

void FreeBitmapBits(void* bits) { std::free(bits); }

BitmapDC* CreateBitmapDC(uint8_t* top_row, int32_t pitch, int32_t width, int32_t height, int32_t bit_count) {
  if (ConsumeFailure(g_failing_dcs) || top_row == nullptr) return nullptr;
  return new (std::nothrow) BitmapDC{top_row, pitch, width, height, bit_count};
}

void DeleteBitmapDC(BitmapDC* dc) { delete dc; }

namespace Headless {

void FailBitmapAllocations(int count) { g_failing_allocations = count; }
void FailBitmapDCs(int count) { g_failing_dcs = count; }

}  // namespace Headless
}  // namespace Platform
