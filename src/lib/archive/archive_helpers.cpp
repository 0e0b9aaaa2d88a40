// The functions that read a whole member and test for one.
#include <cstdlib>
#include <cstring>

#include "lib/archive/archive.h"

namespace {

// Reads the member into the buffer (allocated with `extra` more bytes when null); the bytes the
// reader did not produce are zero-filled. Null when absent, or when a non-empty member gave
// nothing.
void* ReadMember(IArchive* archive, const char16_t* path, void* buffer, uint64_t extra, uint64_t* size,
                 uint64_t* produced) {
  counted_ptr<ICompressedFile> member(archive ? archive->OpenCompressed(path) : nullptr);
  if (!member.get()) return nullptr;
  const uint64_t member_size = member->GetSize();
  void* allocated = nullptr;
  if (!buffer) {
    if (member_size > SIZE_MAX - extra) return nullptr;
    // At least one byte, so that an empty member gives a buffer too.
    buffer = allocated = std::malloc(static_cast<size_t>(member_size + extra) + 1);
    if (!buffer) return nullptr;
  }
  *produced = member_size == 0 ? 0 : member->ReadAll(buffer);
  if (member_size != 0 && *produced == 0) {
    std::free(allocated);
    return nullptr;
  }
  if (*produced < member_size) {
    std::memset(static_cast<uint8_t*>(buffer) + *produced, 0, static_cast<size_t>(member_size - *produced));
  }
  if (size) *size = member_size;
  return buffer;
}

}  // namespace

void* ReadArchiveMember(IArchive* archive, const char16_t* path, void* buffer, uint64_t* size) {
  uint64_t produced = 0;
  return ReadMember(archive, path, buffer, 0, size, &produced);
}

void* ReadArchiveText(IArchive* archive, const char16_t* path, void* buffer, uint64_t* size) {
  uint64_t produced = 0;
  uint8_t* text = static_cast<uint8_t*>(ReadMember(archive, path, buffer, 1, nullptr, &produced));
  if (!text) return nullptr;
  text[produced] = 0;
  if (size) *size = produced;
  return text;
}

bool ArchiveHasFile(IArchive* archive, const char16_t* name, CStringW* output) {
  if (!archive || !name) return false;
  bool has_separator = false;
  for (const char16_t* p = name; *p; ++p) has_separator |= (*p == u'/' || *p == u'\\');
  if (has_separator && output) *output = name;
  bool exists = archive->Exists(name);
  if (exists && !has_separator && output) *output = name;
  return exists;
}
