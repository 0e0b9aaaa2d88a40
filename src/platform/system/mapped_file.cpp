/*
 * Maps read-only, shared views of an open file with mmap, and caches the page size from sysconf
 * after the first call.
 */
#include "platform/system/mapped_file.h"

#include <sys/mman.h>
#include <unistd.h>

namespace Platform {

uint64_t MappingGranularity() {
  static const uint64_t granularity = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  return granularity;
}

const void* MapFileView(FileHandle file, uint64_t offset, size_t length) {
  // An invalid handle, a zero length or an unaligned offset returns null before mmap is called, as
  // does MAP_FAILED.
  if (file == kInvalidFile || length == 0 || offset % MappingGranularity() != 0) return nullptr;
  void* view = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, static_cast<int>(file), static_cast<off_t>(offset));
  return view == MAP_FAILED ? nullptr : view;
}

void UnmapFileView(const void* view, size_t length) {
  if (view) ::munmap(const_cast<void*>(view), length);
}

}  // namespace Platform
