// A file test, whole-file reading, file creation, 64-bit seeking and path splitting.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/system/file.h"

using Platform::FileHandle;
using Platform::kInvalidFile;

// True when `path` names a regular file that opens for reading (closed again at once); false for
// folders, missing files and files that cannot be read. A relative path starts at the current
// folder (the program's folder).
bool FileExists(const char16_t* path);

// Creates the file anew for writing (shared for reading); kInvalidFile on failure.
FileHandle CreateFileForWrite(const char16_t* path);

// Reads a whole file. With a null buffer the result is a new malloc block of the file's size (free
// it with free); with a buffer, `capacity` bytes are available there and a larger file fails.
// Null when the file cannot be opened or read, or the memory cannot be had. No terminator is added.
// An empty file gives a non-null block of size 0.
void* ReadWholeFile(const char16_t* path, void* buffer, size_t capacity, int64_t* size);

// Moves the file position; returns the new position or -1 on failure. Origin 0 begin, 1 current, 2 end.
int64_t SeekFile64(FileHandle file, int64_t distance, int origin);

// Splits `path` into drive ("C:" style, 3 units), folder, name and extension (256 units each) and
// writes to `out` (capacity `out_capacity` units) the path built from them, taking each non-null
// argument in place of the part split from the path. Parts longer than their fields are cut.
constexpr size_t kPathPartUnits = 256;
void ReplacePathParts(char16_t* out, size_t out_capacity, const char16_t* path, const char16_t* drive,
                      const char16_t* folder, const char16_t* name, const char16_t* extension);
