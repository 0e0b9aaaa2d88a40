// Read-only memory views of an open file.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/system/file.h"

namespace Platform {

// The alignment a view's file offset must have (the page size).
uint64_t MappingGranularity();

// Maps `length` bytes of the file from `offset` (a multiple of MappingGranularity) for reading.
// Null when the range is empty or the mapping fails.
const void* MapFileView(FileHandle file, uint64_t offset, size_t length);
void UnmapFileView(const void* view, size_t length);

}  // namespace Platform
