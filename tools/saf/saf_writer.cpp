/*
 * Builds a ".saf" archive in memory and reads the folder tree it is built from. The tree is
 * flattened breadth-first into table entries, member bytes are encoded, and each member is placed
 * on a sector boundary. Header, table, name pool and data are then copied into one zero-filled
 * buffer. The table is encoded twice: once to learn its size, which fixes where data begins, and
 * again after sector numbers and sizes are known. Version 5 keeps names in fixed-width fields
 * inside each entry; version 6 keeps them in a separate pool of zero-terminated strings addressed
 * by offset.
 */
#include "saf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "lib/archive/saf_format.h"
#include "lib/utf16.h"
#include "lzss_encoder.h"
#include "platform/system/path_lookup.h"
#include "platform/system/text_codec.h"

namespace Saf {
namespace {

// One table entry as it will be written.
struct PlannedEntry {
  // Points into the caller's tree, which must outlive the planned entries.
  const Node* node;
  std::string name;    // code page 932
  // For a folder, the index of its first child among the entries; for a member, its first sector.
  uint32_t first = 0;              // first sector or first child
  uint32_t size = 0;               // stored size
  uint32_t unpacked_or_count = 0;  // unpacked size or child count
  // Filled only for members, by EncodeMember.
  std::vector<uint8_t> stored;
};

bool EndsWithSaf(const std::u16string& name) {
  // The comparison ignores case, so "Data.SAF" counts as a nested archive.
  return name.size() >= 4 && Platform::EqualsIgnoringCase(std::u16string_view(name).substr(name.size() - 4), u".saf");
}

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& data) {
  // compressBound gives the worst-case output size. compress2 then sets `length` to the bytes it
  // wrote, and the resize trims to that.
  uLongf length = compressBound(data.size());
  std::vector<uint8_t> packed(length);
  compress2(packed.data(), &length, data.data(), data.size(), Z_BEST_COMPRESSION);
  packed.resize(length);
  return packed;
}

// Entries in breadth-first order, so that each folder's children are consecutive.
bool PlanEntries(const Node& root, const WriteOptions& options, std::vector<PlannedEntry>* entries,
                 std::string* error) {
  // The root is entry 0 and has an empty name.
  entries->push_back(PlannedEntry{&root, {}, 0, 0, 0, {}});
  // The bound is read again on each pass, so appended children are visited later. With a root
  // holding folders A and B, entries become [root, A, B, A's children..., B's children...].
  for (size_t i = 0; i < entries->size(); ++i) {
    const Node& node = *(*entries)[i].node;
    if (!node.folder) continue;
    (*entries)[i].first = static_cast<uint32_t>(entries->size());
    (*entries)[i].unpacked_or_count = static_cast<uint32_t>(node.children.size());
    for (const Node& child : node.children) {
      std::string name = WideToAnsiString(child.name);
      // A name must survive conversion to code page 932 and back unchanged; otherwise a character
      // was lost.
      if (AnsiToWideString(name) != child.name) {
        *error = "a name has characters that code page 932 cannot hold: " + Platform::Utf16ToUtf8(child.name);
        return false;
      }
      // Blanks are refused because EncodeTable pads version 5 names with blanks. The first byte
      // must be below 0x80 because kFolderBit5 is ORed into it.
      if (options.version == 5 &&
          (name.size() > kNameBytes5 || name.find(' ') != std::string::npos ||
           (!name.empty() && static_cast<uint8_t>(name[0]) >= 0x80))) {
        *error = "a version 5 name must be at most 20 bytes, without blanks, starting with a single-byte "
                 "character: " + Platform::Utf16ToUtf8(child.name);
        return false;
      }
      entries->push_back(PlannedEntry{&child, name, 0, 0, 0, {}});
    }
    // The header stores the entry count in 16 bits, so the limit is checked after each folder's
    // children are added.
    if (entries->size() > 0xFFFF) {
      *error = "more than 65535 entries";
      return false;
    }
  }
  return true;
}

void EncodeMember(PlannedEntry& entry, const WriteOptions& options) {
  const std::vector<uint8_t>& data = entry.node->data;
  // unpacked_or_count 0 marks a member stored as is.
  if (options.encoding == Encoding::Store || data.empty() || EndsWithSaf(entry.node->name)) {
    entry.stored = data;
    entry.unpacked_or_count = 0;
    return;
  }
  // Every encoding other than Zlib is LZSS here; BuildArchive has already rejected LZSS for
  // version 5.
  entry.stored = options.encoding == Encoding::Zlib ? Deflate(data) : LzssEncode(data.data(), data.size());
  entry.unpacked_or_count = static_cast<uint32_t>(data.size());
}

std::vector<uint8_t> EncodeTable(const std::vector<PlannedEntry>& entries, const WriteOptions& options,
                                 std::vector<uint8_t>* pool) {
  std::vector<uint8_t> table;
  for (const PlannedEntry& entry : entries) {
    if (options.version == 5) {
      uint8_t raw[kEntrySize5];
      std::fill(raw, raw + kNameBytes5, ' ');
      std::copy(entry.name.begin(), entry.name.end(), raw);
      if (entry.node->folder) raw[0] |= kFolderBit5;
      StoreU32(raw + kEntryNumbers5, entry.first);
      StoreU32(raw + kEntryNumbers5 + 4, entry.size);
      StoreU32(raw + kEntryNumbers5 + 8, entry.unpacked_or_count);
      table.insert(table.end(), raw, raw + sizeof raw);
    } else {
      uint8_t raw[kEntrySize6];
      // The name's offset is the pool size so far. The pool must be empty at the first entry,
      // which is why BuildArchive clears it before the second pass.
      StoreU32(raw, static_cast<uint32_t>(pool->size()) | (entry.node->folder ? kFolderBit6 : 0));
      pool->insert(pool->end(), entry.name.begin(), entry.name.end());
      // Each name ends in a zero byte, so the root contributes a single zero.
      pool->push_back(0);
      StoreU32(raw + kEntryNumbers6, entry.first);
      StoreU32(raw + kEntryNumbers6 + 4, entry.size);
      StoreU32(raw + kEntryNumbers6 + 8, entry.unpacked_or_count);
      table.insert(table.end(), raw, raw + sizeof raw);
    }
  }
  return table;
}

// For example, 0 stays 0, 1 becomes kSectorSize, and kSectorSize + 1 becomes twice kSectorSize.
uint64_t RoundToSector(uint64_t n) { return (n + kSectorSize - 1) / kSectorSize * kSectorSize; }

}  // namespace

std::vector<uint8_t> BuildArchive(const Node& root, const WriteOptions& options, std::string* error) {
  if (options.version != 5 && options.version != 6) {
    *error = "the version must be 5 or 6";
    return {};
  }
  if (options.version == 5 && options.encoding == Encoding::Lzss) {
    *error = "version 5 archives pack members with zlib only";
    return {};
  }
  std::vector<PlannedEntry> entries;
  if (!PlanEntries(root, options, &entries, error)) return {};

  // The table's size does not depend on the sectors, so the data's start is known first.
  std::vector<uint8_t> pool;
  const size_t header_size = options.version == 5 ? kHeaderSize5 : kHeaderSize6;
  // The table's size depends only on the entry count and version, and the pool's only on the
  // names. So this first pass, with numbers still zero, gives the right sizes.
  const size_t table_size = EncodeTable(entries, options, &pool).size();
  uint64_t position = RoundToSector(header_size + table_size + pool.size());
  for (PlannedEntry& entry : entries) {
    if (entry.node->folder) continue;
    EncodeMember(entry, options);
    // This cannot overflow, because the previous iteration kept `position` within 32 bits.
    entry.first = static_cast<uint32_t>(position / kSectorSize);
    entry.size = static_cast<uint32_t>(entry.stored.size());
    position = RoundToSector(position + entry.stored.size());
    // Checked after rounding, since the rounded end is where the next member or the file's end
    // lies.
    if (position > 0xFFFFFFFFu) {
      *error = "the archive would exceed 4 GiB";
      return {};
    }
  }

  // Cleared so that the second pass assigns the same offsets as the first.
  pool.clear();
  std::vector<uint8_t> table = EncodeTable(entries, options, &pool);
  uint8_t flags = 0;
  if (options.scramble) {
    flags |= kFlagScrambled;
    if (options.version == 5) {
      // Scrambling is applied in place to the final table; version 6 also scrambles its name pool.
      ScrambleTable5(table.data(), table.size());
    } else {
      ScrambleTable6(table.data(), table.size());
      ScrambleNamePool6(pool.data(), pool.size());
    }
  }
  if (options.version == 6 && options.encoding == Encoding::Lzss) flags |= kFlagLzss;

  // Zero-filled, so the gaps up to each sector boundary are zero.
  std::vector<uint8_t> file(position, 0);
  file[0] = flags;
  file[1] = static_cast<uint8_t>(options.version);
  // PlanEntries guarantees the count fits 16 bits.
  StoreU16(&file[2], static_cast<uint16_t>(entries.size()));
  if (options.version == 6) StoreU32(&file[4], static_cast<uint32_t>(pool.size()));
  std::copy(table.begin(), table.end(), file.data() + header_size);
  std::copy(pool.begin(), pool.end(), file.data() + header_size + table.size());
  for (const PlannedEntry& entry : entries) {
    // The multiplication is done in 64 bits so that first × kSectorSize cannot wrap.
    if (!entry.node->folder) std::copy(entry.stored.begin(), entry.stored.end(), file.data() + uint64_t{entry.first} * kSectorSize);
  }
  return file;
}

Node ReadFolderTree(const std::filesystem::path& folder) {
  Node node;
  node.folder = true;
  // The root's name is set here, but PlanEntries gives the root entry an empty name.
  node.name = Platform::Utf8ToUtf16(folder.filename().string());
  std::vector<std::filesystem::path> children;
  for (const auto& item : std::filesystem::directory_iterator(folder)) children.push_back(item.path());
  // Sorting makes the entry order independent of the order in which the directory is listed.
  std::sort(children.begin(), children.end());
  for (const std::filesystem::path& child : children) {
    // is_directory follows symbolic links, so a link to a folder is read as a folder.
    if (std::filesystem::is_directory(child)) {
      node.children.push_back(ReadFolderTree(child));
      continue;
    }
    Node file;
    file.name = Platform::Utf8ToUtf16(child.filename().string());
    std::ifstream in(child, std::ios::binary);
    file.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    node.children.push_back(std::move(file));
  }
  return node;
}

}  // namespace Saf
