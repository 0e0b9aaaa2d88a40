/*
 * Reads the ".saf" directory of an archive that may sit anywhere inside a host file and serves its
 * members by path. Load reads the version byte and flags, lets the version's ReadTables fill the
 * flat entry table and the wide name table, and then checks that the folders form a tree; after
 * that nothing changes. Lookup walks the folder levels, and FindMember turns an entry into a
 * bounded byte range. The Open methods hand that range to member files, mappings, nested archives
 * or unpacking readers. Every read goes through SafSource, so no position beyond the archive's
 * extent is touched.
 */
#include "lib/archive/saf_archive.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "lib/archive/archive_file.h"
#include "lib/archive/member_readers.h"
#include "lib/archive/saf_format.h"
#include "lib/error.h"
#include "lib/utf16.h"
#include "platform/system/path_lookup.h"

// Reads exact byte ranges of one archive: positions count from the archive's base, and nothing
// past its extent is read.
class SafSource {
 public:
  SafSource(const char16_t* path, uint64_t base, uint64_t extent)
      : m_hFile(Platform::OpenFileForRead(path)), m_nBase(base), m_nExtent(extent) {}
  ~SafSource() { Platform::CloseFile(m_hFile); }
  SafSource(const SafSource&) = delete;
  SafSource& operator=(const SafSource&) = delete;

  bool IsOpen() const { return m_hFile != Platform::kInvalidFile; }

  // Reads `length` bytes from `position`; false when they do not all lie in the archive.
  bool Read(uint64_t position, void* buffer, uint64_t length) {
    // The length is compared with the room left after position rather than added to it, so the
    // check cannot overflow: position 10 with a length near 2^64 fails here instead of wrapping.
    if (position > m_nExtent || length > m_nExtent - position) return false;
    if (length == 0) return true;
    if (Platform::SeekFile(m_hFile, static_cast<int64_t>(m_nBase + position), Platform::SeekOrigin::Begin) < 0) {
      return false;
    }
    return Platform::ReadFile(m_hFile, buffer, static_cast<size_t>(length)) == static_cast<int64_t>(length);
  }

  std::vector<uint8_t> ReadBlock(uint64_t position, uint64_t length, bool* ok) {
    std::vector<uint8_t> block;
    *ok = position <= m_nExtent && length <= m_nExtent - position;
    if (*ok) {
      block.resize(static_cast<size_t>(length));
      *ok = Read(position, block.data(), length);
    }
    return block;
  }

 private:
  Platform::FileHandle m_hFile;
  uint64_t m_nBase;
  uint64_t m_nExtent;
};

namespace {

template <typename Archive>
IArchive* LoadAs(const char16_t* path, uint64_t base, uint64_t extent) {
  Archive* archive = new Archive;
  if (!archive->Load(path, base, extent)) {
    archive->Release();
    return nullptr;
  }
  return archive;
}

uint64_t FileSizeOf(const char16_t* path) {
  Platform::FileHandle file = Platform::OpenFileForRead(path);
  int64_t size = Platform::FileSize(file);
  Platform::CloseFile(file);
  return size < 0 ? 0 : static_cast<uint64_t>(size);
}

bool IsPathSeparator(char16_t c) { return c == u'/' || c == u'\\'; }

// The archive at [base, base + extent) by its version byte. Any other version byte means a file
// that is simply not an archive: null, as for a damaged one, and no assertion, which would reach
// the player (or a tool's user) as an internal fault.
IArchive* LoadByVersion(const char16_t* path, uint64_t base, uint64_t extent) {
  SafSource source(path, base, extent);
  uint8_t start[4];
  // Four bytes are required even though only the version at byte 1 is used here, so shorter files
  // are refused.
  if (!source.IsOpen() || !source.Read(0, start, sizeof start)) return nullptr;
  switch (start[1]) {
    case 5: return LoadAs<CArchive5>(path, base, extent);
    case 6: return LoadAs<CArchive6>(path, base, extent);
    default: return nullptr;
  }
}

}  // namespace

// ---- Loading ----

bool CSafArchive::Load(const char16_t* path, uint64_t base, uint64_t extent) {
  m_strPath = path ? path : u"";
  m_nBase = base;
  m_nExtent = extent;
  SafSource source(m_strPath.c_str(), base, extent);
  if (!source.IsOpen()) return false;
  uint8_t start[2];
  // Byte 1 must equal this class's version, so CreateArchive5 and CreateArchive6 refuse a file of
  // the other version instead of misreading its tables.
  if (!source.Read(0, start, sizeof start) || start[1] != m_nVersion) return false;
  m_nFlags = start[0];
  // The empty check comes before FoldersFormATree, which indexes entry 0 as the root.
  return ReadTables(source) && !m_entries.empty() && FoldersFormATree();
}

uint32_t CSafArchive::AddName(std::u16string_view name) {
  uint32_t index = static_cast<uint32_t>(m_names.size());
  m_names += name;
  m_names += u'\0';
  return index;
}

bool CArchive5::ReadTables(SafSource& source) {
  uint8_t header[Saf::kHeaderSize5];
  if (!source.Read(0, header, sizeof header)) return false;
  const uint32_t count = Saf::LoadU16(header + 2);
  bool ok;
  std::vector<uint8_t> table = source.ReadBlock(Saf::kHeaderSize5, uint64_t{count} * Saf::kEntrySize5, &ok);
  if (!ok) return false;
  // Descrambling must come before every field read below, since the folder bit, the names and the
  // numbers are all covered by it.
  if (m_nFlags & Saf::kFlagScrambled) Saf::ScrambleTable5(table.data(), table.size());

  m_entries.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    uint8_t* raw = &table[i * Saf::kEntrySize5];
    Entry& entry = m_entries[i];
    entry.folder = (raw[0] & Saf::kFolderBit5) != 0;
    // The folder flag shares the first name byte, so it is cleared before conversion; otherwise
    // the first character would come out wrong.
    raw[0] &= static_cast<uint8_t>(~Saf::kFolderBit5);
    char16_t wide[Saf::kNameBytes5];
    int units = AnsiToWide(wide, Saf::kNameBytes5, reinterpret_cast<const char*>(raw), Saf::kNameBytes5);
    std::u16string_view name(wide, static_cast<size_t>(units));
    // Names end at the first blank or NUL. With neither present, min gives npos and the whole
    // field is kept; for example, "DATA" followed by sixteen blanks becomes "DATA".
    name = name.substr(0, std::min(name.find(u' '), name.find(u'\0')));
    entry.name = AddName(name);
    entry.first = Saf::LoadU32(raw + Saf::kEntryNumbers5);
    entry.size = Saf::LoadU32(raw + Saf::kEntryNumbers5 + 4);
    entry.unpacked_or_count = Saf::LoadU32(raw + Saf::kEntryNumbers5 + 8);
  }
  return true;
}

bool CArchive6::ReadTables(SafSource& source) {
  uint8_t header[Saf::kHeaderSize6];
  if (!source.Read(0, header, sizeof header)) return false;
  const uint32_t count = Saf::LoadU16(header + 2);
  const uint32_t pool_size = Saf::LoadU32(header + 4);
  const uint64_t table_size = uint64_t{count} * Saf::kEntrySize6;
  bool ok;
  std::vector<uint8_t> table = source.ReadBlock(Saf::kHeaderSize6, table_size, &ok);
  if (!ok) return false;
  std::vector<uint8_t> pool = source.ReadBlock(Saf::kHeaderSize6 + table_size, pool_size, &ok);
  if (!ok) return false;
  if (m_nFlags & Saf::kFlagScrambled) {
    Saf::ScrambleTable6(table.data(), table.size());
    Saf::ScrambleNamePool6(pool.data(), pool.size());
  }

  // Entries that share a pool offset share its converted name. The names at distinct offsets, with
  // their NULs, must fit in the pool, as they do when no two overlap: this bounds the table and the
  // search for each name's end by the pool's size.
  std::unordered_map<uint32_t, uint32_t> converted;  // pool offset -> index in m_names
  // Example: a 10-byte pool holding "AB\0" at 0 and "CD\0" at 3 leaves 7 bytes after the first
  // name and 4 after the second. A third distinct name of 4 or more bytes then finds no NUL within
  // its limit, and loading fails.
  uint64_t pool_left = pool_size;
  m_entries.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* raw = &table[i * Saf::kEntrySize6];
    Entry& entry = m_entries[i];
    const uint32_t name_field = Saf::LoadU32(raw);
    const uint32_t offset = name_field & ~Saf::kFolderBit6;
    // try_emplace both looks up and reserves the offset; a repeated offset reuses the name index
    // stored the first time.
    auto [known, is_new] = converted.try_emplace(offset, 0);
    if (is_new) {
      if (offset >= pool_size) return false;
      const char* name = reinterpret_cast<const char*>(pool.data() + offset);
      const void* end = std::memchr(name, 0, static_cast<size_t>(std::min<uint64_t>(pool_size - offset, pool_left)));
      if (!end) return false;
      const size_t length = static_cast<size_t>(static_cast<const char*>(end) - name);
      pool_left -= length + 1;
      known->second = AddName(AnsiToWideString(std::string_view(name, length)));
    }
    entry.name = known->second;
    entry.folder = (name_field & Saf::kFolderBit6) != 0;
    entry.first = Saf::LoadU32(raw + Saf::kEntryNumbers6);
    entry.size = Saf::LoadU32(raw + Saf::kEntryNumbers6 + 4);
    entry.unpacked_or_count = Saf::LoadU32(raw + Saf::kEntryNumbers6 + 8);
  }
  return true;
}

bool CArchive6::PackedAsLzss() const { return (m_nFlags & Saf::kFlagLzss) != 0; }

// Every entry lies in at most one folder reachable from the root, and the root in none. This
// refuses folders that contain themselves or an ancestor, and levels shared between folders, which
// would make listing and this check cost the square of the table.
bool CSafArchive::FoldersFormATree() const {
  std::vector<bool> placed(m_entries.size());
  // The root counts as placed, so any folder that lists entry 0 as a child is refused.
  placed[0] = true;
  std::vector<uint32_t> folders{0};
  while (!folders.empty()) {
    Level level = ChildrenOf(folders.back());
    folders.pop_back();
    // Each entry can be placed only once, so the walk visits at most the whole table. A level
    // outside the table's range comes back empty from ChildrenOf and adds nothing.
    for (uint32_t child = level.first; child < level.first + level.count; ++child) {
      if (placed[child]) return false;
      placed[child] = true;
      if (m_entries[child].folder) folders.push_back(child);
    }
  }
  return true;
}

// ---- Lookup ----

CSafArchive::Level CSafArchive::ChildrenOf(uint32_t index) const {
  const Entry& entry = m_entries[index];
  // The sum is taken in 64 bits, so a huge first index plus count cannot wrap past the check;
  // out-of-range levels become empty.
  if (uint64_t{entry.first} + entry.unpacked_or_count > m_entries.size()) return {};
  return {entry.first, entry.unpacked_or_count};
}

std::u16string_view CSafArchive::NameOf(const Entry& entry) const {
  return std::u16string_view(m_names.c_str() + entry.name);
}

int CSafArchive::FindInLevel(Level level, std::u16string_view name) const {
  for (uint32_t i = level.first; i < level.first + level.count; ++i) {
    if (Platform::EqualsIgnoringCase(NameOf(m_entries[i]), name)) return static_cast<int>(i);
  }
  return -1;
}

int CSafArchive::Lookup(const char16_t* path) const {
  if (!path) return -1;
  std::u16string_view rest(path);
  if (rest.size() >= 2 && rest[1] == u':') rest.remove_prefix(2);  // a drive part is ignored
  Level level = ChildrenOf(0);
  // Each component before a separator must name an entry in the current level, whose children then
  // become the next level. For "C:data\bg\a.bmp" the drive is dropped, "data" is found among the
  // root's children and "bg" among data's, and the final call then searches bg's level for
  // "a.bmp".
  for (size_t end; (end = static_cast<size_t>(std::find_if(rest.begin(), rest.end(), IsPathSeparator) - rest.begin())) <
                     rest.size();) {
    int folder = FindInLevel(level, rest.substr(0, end));
    if (folder < 0) return -1;
    level = ChildrenOf(static_cast<uint32_t>(folder));
    rest.remove_prefix(end + 1);
  }
  return FindInLevel(level, rest);
}

const CSafArchive::Entry* CSafArchive::FindMember(const char16_t* path, uint64_t* start) const {
  int index = Lookup(path);
  if (index < 0) return nullptr;
  const Entry& entry = m_entries[static_cast<size_t>(index)];
  *start = uint64_t{entry.first} * Saf::kSectorSize;
  if (entry.size == 0) {
    *start = std::min(*start, m_nExtent);
    return &entry;
  }
  if (*start > m_nExtent || entry.size > m_nExtent - *start) return nullptr;
  return &entry;
}

// ---- IArchive ----

win::HRESULT CSafArchive::QueryInterface(const win::IID& iid, void** out) {
  return AnswerQueryInterface(this, IID_IArchive, nullptr, IID_IArchive, iid, out);
}

IArchiveFile* CSafArchive::OpenFile(const char16_t* path) {
  uint64_t start = 0;
  const Entry* entry = FindMember(path, &start);
  if (!entry) return nullptr;
  // Adding the archive's base turns the member's position into its absolute offset in the host
  // file.
  return OpenArchiveMember(this, m_strPath.c_str(), path, m_nBase + start, entry->size);
}

IMappingFile* CSafArchive::OpenMapping(const char16_t* path) {
  return MappingOver(OpenFile(path));
}

IArchive* CSafArchive::OpenArchive(const char16_t* path) {
  uint64_t start = 0;
  const Entry* entry = FindMember(path, &start);
  if (!entry) return nullptr;
  return LoadSafArchive(m_strPath.c_str(), m_nBase + start, entry->size);
}

std::list<ARCHIVEENTRYINFO> CSafArchive::Enumerate() {
  std::list<ARCHIVEENTRYINFO> result;
  std::vector<bool> visited(m_entries.size());
  visited[0] = true;
  struct Frame {
    Level level;
    uint32_t next;
    size_t prefix_length;
  };
  std::u16string prefix;  // the folders of the current frame, each followed by "/"
  // Each frame holds its level, the next child to visit and how much of prefix belongs to its
  // parent folders; the walk is depth-first with an explicit stack.
  std::vector<Frame> frames{{ChildrenOf(0), ChildrenOf(0).first, 0}};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next >= frame.level.first + frame.level.count) {
      frames.pop_back();
      continue;
    }
    // next is advanced here because frame is not used after the push_back below, which may move it
    // when the vector grows.
    const uint32_t index = frame.next++;
    if (visited[index]) continue;
    visited[index] = true;
    const Entry& entry = m_entries[index];
    // Cutting prefix back to the frame's length drops the previous sibling's name before this one
    // is appended.
    prefix.resize(frame.prefix_length);
    prefix += NameOf(entry);
    // Folders produce no result entry; only files are listed, each with its full path built from
    // the folder names.
    if (entry.folder) {
      prefix += u'/';
      Level children = ChildrenOf(index);
      frames.push_back({children, children.first, prefix.size()});
      continue;
    }
    ARCHIVEENTRYINFO& info = result.emplace_back();
    CopyToField(info.path, prefix);
    info.size = entry.size;
    info.offset = uint64_t{entry.first} * Saf::kSectorSize;
  }
  return result;
}

IArchive* CSafArchive::GetSelf() {
  AddRef();
  return this;
}

bool CSafArchive::IsCompressed(const char16_t* path) {
  int index = Lookup(path);
  // A file entry with a nonzero unpacked size is packed; zero means it is stored as is.
  return index >= 0 && m_entries[static_cast<size_t>(index)].unpacked_or_count != 0;
}

ICompressedFile* CSafArchive::OpenCompressed(const char16_t* path) {
  uint64_t start = 0;
  const Entry* entry = FindMember(path, &start);
  if (!entry || (entry->unpacked_or_count != 0 &&
                 entry->unpacked_or_count > LargestUnpackedSize(entry->size, PackedAsLzss()))) {
    return nullptr;
  }
  IArchiveFile* file = OpenFile(path);
  if (!file) return nullptr;
  ICompressedFile* reader;
  if (entry->unpacked_or_count == 0) {
    reader = new CFlatFile(file, file->GetSize());
  } else if (PackedAsLzss()) {
    reader = new CEggFile(file, entry->unpacked_or_count);
  } else {
    reader = new CZipFile(file, entry->unpacked_or_count);
  }
  file->Release();
  return reader;
}

// ---- Factories ----

IArchive* LoadSafArchive(const char16_t* path, uint64_t base, uint64_t extent) {
  return LoadByVersion(path, base, extent);
}

// FileSizeOf yields 0 when FileSize reports a negative size. An extent of 0 then fails the first
// 4-byte read, so null comes back.
IArchive* LoadSafArchive(const char16_t* path) { return LoadSafArchive(path, 0, FileSizeOf(path)); }

IArchive* OpenSafArchive(const char16_t* path) { return LoadSafArchive(path); }

IArchive* CreateArchive5(const char16_t* path) { return LoadAs<CArchive5>(path, 0, FileSizeOf(path)); }

IArchive* CreateArchive6(const char16_t* path) { return LoadAs<CArchive6>(path, 0, FileSizeOf(path)); }
