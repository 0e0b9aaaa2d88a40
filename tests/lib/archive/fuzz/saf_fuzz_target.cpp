// The fuzz entry point for the archive readers. The first input byte chooses the target:
// even, the LZSS decoder over the rest; odd, a ".saf" file made of the rest, opened and walked
// the way the game reads archives (listing, lookups, whole members, views, nested archives).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/archive/archive.h"
#include "lib/archive/lzss.h"
#include "lib/error.h"
#include "platform/system/text_codec.h"

namespace {

constexpr uint64_t kMaxMemberSize = 1 << 20;  // larger claimed sizes are only opened, not read
constexpr size_t kMaxMembersWalked = 64;

// The file the archive inputs are written to, removed when the process ends.
class ScratchFile {
 public:
  ScratchFile()
      : m_path(std::filesystem::temp_directory_path() /
               ("tovi_saf_fuzz_" + std::to_string(reinterpret_cast<uintptr_t>(this)) + ".saf")),
        m_wide(Platform::Utf8ToUtf16(m_path.string())) {}
  ~ScratchFile() {
    std::error_code ec;
    std::filesystem::remove(m_path, ec);
  }
  const char16_t* Write(const uint8_t* data, size_t size) {
    std::ofstream out(m_path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return m_wide.c_str();
  }

 private:
  std::filesystem::path m_path;
  std::u16string m_wide;
};

void FuzzLzss(const uint8_t* data, size_t size) {
  if (size < 2) return;
  size_t output_size = (data[0] | (data[1] << 8)) * 4u;
  std::vector<uint8_t> output(output_size);
  size_t produced = LzssDecode(output.data(), output.size(), data + 2, size - 2);
  if (produced > output_size) std::abort();
}

void WalkMember(IArchive* archive, const char16_t* path) {
  archive->Exists(path);
  archive->IsCompressed(path);
  if (IArchiveFile* file = archive->OpenFile(path)) {
    uint8_t buffer[64];
    file->Read(buffer, sizeof buffer);
    file->Seek(0, 2);
    file->Read(buffer, sizeof buffer);
    if (IArchiveFile* clone = file->Clone()) clone->Release();
    file->Release();
  }
  if (ICompressedFile* member = archive->OpenCompressed(path)) {
    if (member->GetSize() <= kMaxMemberSize) {
      std::vector<uint8_t> buffer(static_cast<size_t>(member->GetSize()) + 1);
      if (member->ReadAll(buffer.data()) > member->GetSize()) std::abort();
    }
    member->Release();
  }
  if (IMappingFile* mapping = archive->OpenMapping(path)) {
    if (const uint8_t* view = static_cast<const uint8_t*>(mapping->Map(0, 0))) {
      volatile uint8_t last = view[mapping->GetSize() - 1];
      (void)last;
    }
    mapping->Release();
  }
}

void WalkArchive(IArchive* archive, int depth) {
  std::list<ARCHIVEENTRYINFO> entries = archive->Enumerate();
  size_t walked = 0;
  for (const ARCHIVEENTRYINFO& entry : entries) {
    if (walked++ == kMaxMembersWalked) break;
    WalkMember(archive, entry.path);
    if (depth < 2) {
      if (IArchive* nested = archive->OpenArchive(entry.path)) {
        WalkArchive(nested, depth + 1);
        nested->Release();
      }
    }
  }
  for (const char16_t* path : {u"", u"/", u"a", u"A\\b", u"x/y/z.txt"}) WalkMember(archive, path);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if ((data[0] & 1) == 0) {
    FuzzLzss(data + 1, size - 1);
    return 0;
  }
  static ScratchFile scratch;
  // Unknown version bytes are expected here; their assertion is not reported.
  AssertHandler previous = SetAssertHandler([](const char*, const char*, int) {});
  if (IArchive* archive = OpenSafArchive(scratch.Write(data + 1, size - 1))) {
    WalkArchive(archive, 0);
    archive->Release();
  }
  SetAssertHandler(previous);
  return 0;
}
