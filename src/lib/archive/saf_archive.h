// The ".saf" archive readers, CArchive5 and CArchive6, over one shared implementation of the
// IArchive operations. A loaded archive never changes, so members may be opened on any thread.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lib/archive/archive.h"

class SafSource;  // the bounded reader of an archive's bytes

class CSafArchive : public CComImpl<IArchive> {
 public:
  win::HRESULT QueryInterface(const win::IID& iid, void** out) override;

  bool Exists(const char16_t* path) override { return Lookup(path) >= 0; }
  IArchiveFile* OpenFile(const char16_t* path) override;
  IMappingFile* OpenMapping(const char16_t* path) override;
  IArchive* OpenArchive(const char16_t* path) override;
  std::list<ARCHIVEENTRYINFO> Enumerate() override;
  IArchive* GetSelf() override;
  bool IsCompressed(const char16_t* path) override;
  ICompressedFile* OpenCompressed(const char16_t* path) override;

  // Reads the header and tables of the archive that starts at `base` in the file at `path` and
  // spans `extent` bytes. False when any part is missing, short or inconsistent.
  [[nodiscard]] bool Load(const char16_t* path, uint64_t base, uint64_t extent);

  // The index of the entry the path names (without regard to case, "/" or "\" between folders),
  // or -1.
  int Lookup(const char16_t* path) const;

 protected:
  // One directory entry with its name converted into the wide name table.
  struct Entry {
    uint32_t name = 0;  // index of the name's first unit in m_names
    bool folder = false;
    uint32_t first = 0;              // file: first sector; folder: index of the first child
    uint32_t size = 0;               // file: stored size
    uint32_t unpacked_or_count = 0;  // file: unpacked size (0 = stored as is); folder: child count
  };

  explicit CSafArchive(uint8_t version) : m_nVersion(version) {}

  // Reads the version's header, table and name pool into the entries and names.
  [[nodiscard]] virtual bool ReadTables(SafSource& source) = 0;
  // Whether packed members are LZSS rather than zlib.
  virtual bool PackedAsLzss() const = 0;

  uint32_t AddName(std::u16string_view name);

  std::vector<Entry> m_entries;
  std::u16string m_names;  // every name NUL-terminated, one after another
  uint8_t m_nFlags = 0;

 private:
  struct Level {
    uint32_t first = 0;
    uint32_t count = 0;
  };
  Level ChildrenOf(uint32_t index) const;
  int FindInLevel(Level level, std::u16string_view name) const;
  std::u16string_view NameOf(const Entry& entry) const;
  bool FoldersFormATree() const;
  // The entry of a member whose bytes lie inside the archive, and where they start relative to the
  // archive; null when absent or out of bounds. An empty member is never out of bounds: a writer that
  // does not pad the last sector puts its start past the data, and it reads as empty.
  const Entry* FindMember(const char16_t* path, uint64_t* start) const;

  uint8_t m_nVersion;
  std::u16string m_strPath;
  uint64_t m_nBase = 0;
  uint64_t m_nExtent = 0;
};

class CArchive5 : public CSafArchive {
 public:
  CArchive5() : CSafArchive(5) {}

 protected:
  [[nodiscard]] bool ReadTables(SafSource& source) override;
  bool PackedAsLzss() const override { return false; }
};

class CArchive6 : public CSafArchive {
 public:
  CArchive6() : CSafArchive(6) {}

 protected:
  [[nodiscard]] bool ReadTables(SafSource& source) override;
  bool PackedAsLzss() const override;
};

// Loads the archive at [base, base + extent) of the file, or the whole file, by its own version
// byte; null when it is no archive of either version. For archives inside archives and folders,
// and for OpenSafArchive.
IArchive* LoadSafArchive(const char16_t* path, uint64_t base, uint64_t extent);
IArchive* LoadSafArchive(const char16_t* path);
