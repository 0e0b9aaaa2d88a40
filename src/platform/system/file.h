// Files with 64-bit sizes and positions. Paths are UTF-16; '\' is accepted as a separator.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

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

// Makes `bytes` the whole content of the file at `path`, never leaving it half written. A symbolic
// link is followed to the file it names (made when missing), so the link stays a link. The new
// bytes go to a file of this writer's own beside that one (its name followed by ".new-" and six
// random characters; removed when the write fails), flushed to disk and renamed over it with its
// permissions, so that writers at the same time each put a whole file in place. A file with more than one name (hard links) keeps its identity, so
// that every name sees the change: it is written in place, flushed, and given its old bytes back
// when that fails. A file that may not be written (read-only) is never replaced.
// False when the file cannot be written; `error` then says why.
[[nodiscard]] bool ReplaceFileContents(const char16_t* path, std::string_view bytes, std::error_code& error);

// The native (UTF-8, '/'-separated) form of a path.
std::string NativePath(const char16_t* path);

}  // namespace Platform
