// The archive writer behind the `saf` tool: builds version 5 or 6 ".saf" files from a tree of
// folders and member bytes, with stored, zlib or LZSS members and optional scrambling.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Saf {

enum class Encoding { Store, Zlib, Lzss };

struct WriteOptions {
  int version = 6;
  Encoding encoding = Encoding::Store;
  bool scramble = false;
};

// A folder (with children) or a member file (with its bytes). Names are UTF-16.
struct Node {
  std::u16string name;
  bool folder = false;
  std::vector<uint8_t> data;
  std::vector<Node> children;
};

// Builds the archive's bytes. Members whose names end in ".saf" and empty members are always
// stored as is, so that nested archives can be opened in place. On failure (a name the version
// cannot hold, too many entries, an archive over 4 GiB) the result is empty and `error` says why.
std::vector<uint8_t> BuildArchive(const Node& root, const WriteOptions& options, std::string* error);

// The tree of a folder on disk, children in name order.
Node ReadFolderTree(const std::filesystem::path& folder);

}  // namespace Saf
