// Fixtures of the archive tests: temporary folders, archives written by the saf writer, and raw
// edits of archive bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "lib/archive/archive.h"
#include "lib/error.h"
#include "saf_writer.h"
#include "temp_folder.h"

namespace ArchiveTest {

using TestSupport::TempFolder;

Saf::Node File(std::u16string name, std::vector<uint8_t> data);
Saf::Node Folder(std::u16string name, std::vector<Saf::Node> children);
std::vector<uint8_t> Bytes(const std::string& text);
// Bytes that repeat with some variation, so that every encoding has work to do.
std::vector<uint8_t> Pattern(size_t size, uint32_t seed = 1);

// Builds an archive with the writer (failing the test when it cannot).
std::vector<uint8_t> BuildArchive(const Saf::Node& root, const Saf::WriteOptions& options = {});

// Holds an archive opened from a file; null when it did not open.
using ArchivePtr = counted_ptr<IArchive>;

// Counts the assertions raised while it lives (they are not reported otherwise).
class AssertionCounter {
 public:
  AssertionCounter();
  ~AssertionCounter();
  AssertionCounter(const AssertionCounter&) = delete;
  AssertionCounter& operator=(const AssertionCounter&) = delete;

  int Count() const;

 private:
  AssertHandler m_previous;
};

// The whole member through ReadArchiveMember; `ok` tells whether it gave a buffer.
std::vector<uint8_t> ReadMember(IArchive* archive, const char16_t* path, bool* ok);

}  // namespace ArchiveTest
