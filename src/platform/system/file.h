// Files with 64-bit sizes and positions. Paths are UTF-16; '\' is accepted as a separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Platform {

using FileHandle = intptr_t;
constexpr FileHandle kInvalidFile = -1;

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

// Opens an existing file for reading; kInvalidFile when it cannot be opened.
FileHandle OpenFileForRead(const char16_t* path);
// Creates (or truncates) a file for writing; kInvalidFile on failure.
FileHandle CreateFileForWrite(const char16_t* path);
void CloseFile(FileHandle file);

// Bytes transferred, or -1 on failure. Short counts happen only at the end of the file.
[[nodiscard]] int64_t ReadFile(FileHandle file, void* buffer, size_t count);
[[nodiscard]] int64_t WriteFile(FileHandle file, const void* buffer, size_t count);
// The new position, or -1 on failure.
int64_t SeekFile(FileHandle file, int64_t distance, SeekOrigin origin);
// The file's size, or -1 on failure.
int64_t FileSize(FileHandle file);

// The native (UTF-8, '/'-separated) form of a path.
std::string NativePath(const char16_t* path);

}  // namespace Platform
