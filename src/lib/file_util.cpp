#include "lib/file_util.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "lib/wide.h"
#include "platform/system/path_lookup.h"

bool FileExists(const char16_t* path) {
  if (path == nullptr || *path == u'\0') return false;
  // A folder opens for reading on this system but is no file.
  if (Platform::IsFolder(std::u16string_view(path))) return false;
  const Platform::FileHandle file = Platform::OpenFileForRead(path);
  if (file == Platform::kInvalidFile) return false;
  Platform::CloseFile(file);
  return true;
}

FileHandle CreateFileForWrite(const char16_t* path) { return Platform::CreateFileForWrite(path); }

void* ReadWholeFile(const char16_t* path, void* buffer, size_t capacity, int64_t* size) {
  FileHandle file = Platform::OpenFileForRead(path);
  if (file == kInvalidFile) return nullptr;
  int64_t length = Platform::FileSize(file);
  void* result = nullptr;
  if (length >= 0 && static_cast<uint64_t>(length) <= SIZE_MAX / 2) {
    size_t bytes = static_cast<size_t>(length);
    void* target = buffer;
    if (target == nullptr) {
      target = std::malloc(bytes > 0 ? bytes : 1);
    } else if (bytes > capacity) {
      target = nullptr;  // the caller's buffer is too small
    }
    if (target != nullptr) {
      if (Platform::ReadFile(file, target, bytes) == length) {
        result = target;
        if (size) *size = length;
      } else if (buffer == nullptr) {
        std::free(target);
      }
    }
  }
  Platform::CloseFile(file);
  return result;
}

int64_t SeekFile64(FileHandle file, int64_t distance, int origin) {
  if (origin < 0 || origin > 2) return -1;
  return Platform::SeekFile(file, distance, static_cast<Platform::SeekOrigin>(origin));
}

namespace {

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

std::u16string_view Cut(std::u16string_view part, size_t field) {
  return part.size() < field ? part : part.substr(0, field - 1);
}

}  // namespace

void ReplacePathParts(char16_t* out, size_t out_capacity, const char16_t* path, const char16_t* drive,
                      const char16_t* folder, const char16_t* name, const char16_t* extension) {
  std::u16string_view p = path ? std::u16string_view(path) : std::u16string_view();
  // Split as the C runtime's path splitter does: drive "X:", folder up to the last separator
  // (kept), extension from the last '.' of the file name (kept), the name between.
  std::u16string_view split_drive, split_folder, split_name, split_ext;
  if (p.size() >= 2 && p[1] == u':') {
    split_drive = p.substr(0, 2);
    p.remove_prefix(2);
  }
  size_t last_sep = std::u16string_view::npos;
  for (size_t i = 0; i < p.size(); ++i) {
    if (IsSeparator(p[i])) last_sep = i;
  }
  if (last_sep != std::u16string_view::npos) {
    split_folder = p.substr(0, last_sep + 1);
    p.remove_prefix(last_sep + 1);
  }
  size_t dot = p.rfind(u'.');
  if (dot != std::u16string_view::npos) {
    split_ext = p.substr(dot);
    p = p.substr(0, dot);
  }
  split_name = p;

  auto choose = [](const char16_t* given, std::u16string_view split, size_t field) {
    return Cut(given ? std::u16string_view(given) : split, field);
  };
  std::u16string_view d = choose(drive, split_drive, 3);
  std::u16string_view f = choose(folder, split_folder, kPathPartUnits);
  std::u16string_view n = choose(name, split_name, kPathPartUnits);
  std::u16string_view e = choose(extension, split_ext, kPathPartUnits);

  // Join as the C runtime's path maker does: a separator after a folder without one, a '.' before
  // an extension without one.
  std::u16string result;
  result.append(d);
  if (!d.empty() && d.back() != u':') result.push_back(u':');
  result.append(f);
  if (!f.empty() && !IsSeparator(f.back())) result.push_back(u'\\');
  result.append(n);
  if (!e.empty() && e.front() != u'.') result.push_back(u'.');
  result.append(e);
  CopyToField(out, out_capacity, result);
}
