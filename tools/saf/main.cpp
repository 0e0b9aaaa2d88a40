// saf: writes ".saf" archives and reads them back through the engine's archive layer.
//   saf pack [--version 5|6] [--store|--zlib|--lzss] [--scramble] DIR OUT.saf
//   saf list ARCHIVE            one member path per line, a tab, its size (unpacked)
//   saf extract ARCHIVE PATH    the member's bytes to standard output
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "lib/archive/archive.h"
#include "platform/system/text_codec.h"
#include "saf_writer.h"

namespace {

int Usage() {
  std::fputs(
      "usage: saf pack [--version 5|6] [--store|--zlib|--lzss] [--scramble] DIR OUT.saf\n"
      "       saf list ARCHIVE\n"
      "       saf extract ARCHIVE PATH\n",
      stderr);
  return 2;
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "saf: %s\n", message.c_str());
  return 1;
}

int Pack(const std::vector<std::string>& args) {
  Saf::WriteOptions options;
  std::vector<std::string> operands;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--version" && i + 1 < args.size()) {
      options.version = std::atoi(args[++i].c_str());
    } else if (arg == "--store") {
      options.encoding = Saf::Encoding::Store;
    } else if (arg == "--zlib") {
      options.encoding = Saf::Encoding::Zlib;
    } else if (arg == "--lzss") {
      options.encoding = Saf::Encoding::Lzss;
    } else if (arg == "--scramble") {
      options.scramble = true;
    } else if (arg.rfind("--", 0) == 0) {
      return Usage();
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.size() != 2) return Usage();
  std::error_code ec;
  if (!std::filesystem::is_directory(operands[0], ec)) return Fail("not a folder: " + operands[0]);
  Saf::Node tree;
  try {
    tree = Saf::ReadFolderTree(operands[0]);
  } catch (const std::filesystem::filesystem_error& failure) {
    return Fail(std::string("cannot read the folder: ") + failure.what());  // unreadable, or links in a loop
  }
  std::string error;
  std::vector<uint8_t> archive = Saf::BuildArchive(tree, options, &error);
  if (archive.empty()) return Fail(error);
  std::ofstream out(operands[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(archive.data()), static_cast<std::streamsize>(archive.size()));
  out.close();
  if (!out) return Fail("cannot write " + operands[1]);
  return 0;
}

// The archive, or null after a message.
IArchive* OpenForReading(const std::string& path) {
  IArchive* archive = OpenSafArchive(Platform::Utf8ToUtf16(path).c_str());
  if (!archive) Fail("cannot read archive '" + path + "': missing, damaged or not a .saf archive");
  return archive;
}

int List(const std::string& path) {
  counted_ptr<IArchive> archive(OpenForReading(path));
  if (!archive.get()) return 1;
  int status = 0;
  for (const ARCHIVEENTRYINFO& entry : archive->Enumerate()) {
    std::string name = Platform::Utf16ToUtf8(entry.path);
    counted_ptr<ICompressedFile> member(archive->OpenCompressed(entry.path));
    if (!member.get()) {
      status = Fail("damaged member '" + name + "'");
      continue;
    }
    std::printf("%s\t%llu\n", name.c_str(), static_cast<unsigned long long>(member->GetSize()));
  }
  return status;
}

int Extract(const std::string& path, const std::string& member) {
  counted_ptr<IArchive> archive(OpenForReading(path));
  if (!archive.get()) return 1;
  std::u16string member_path = Platform::Utf8ToUtf16(member);
  if (!archive->Exists(member_path.c_str())) return Fail("no member '" + member + "' in " + path);
  uint64_t size = 0;
  void* data = ReadArchiveMember(archive.get(), member_path.c_str(), nullptr, &size);
  if (!data) return Fail("cannot read member '" + member + "': damaged or not a file");
  size_t written = std::fwrite(data, 1, static_cast<size_t>(size), stdout);
  std::free(data);
  return written == size && std::fflush(stdout) == 0 ? 0 : Fail("cannot write to standard output");
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return Usage();
  const std::string command = args[0];
  args.erase(args.begin());
  if (command == "pack") return Pack(args);
  if (command == "list" && args.size() == 1) return List(args[0]);
  if (command == "extract" && args.size() == 2) return Extract(args[0], args[1]);
  return Usage();
}
