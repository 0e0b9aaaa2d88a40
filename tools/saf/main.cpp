// saf: writes ".saf" archives and reads them back through the engine's archive layer.
//   saf pack [--version 5|6] [--store|--zlib|--lzss] [--scramble] DIR OUT.saf
//   saf list ARCHIVE            one member path per line, a tab, its size (unpacked)
//   saf extract ARCHIVE PATH    the member's bytes to standard output
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/command_line.h"
#include "common/output_file.h"
#include "lib/archive/archive.h"
#include "platform/system/text_codec.h"
#include "saf_writer.h"

namespace {

namespace Cli = ToolCommandLine;

// The tool's name and usage text, passed with every Cli call in this file.
const Cli::Tool kTool = {"saf",
                         "usage: saf pack [--version 5|6] [--store|--zlib|--lzss] [--scramble] DIR OUT.saf\n"
                         "       saf list ARCHIVE\n"
                         "       saf extract ARCHIVE PATH\n"};

// Reports the message through Cli::Fail and returns its result. This lets each command report an
// error and return its exit status in one expression.
int Fail(const std::string& message) { return Cli::Fail(kTool, message); }

int Pack(const std::vector<std::string>& args) {
  // --version is the only option marked with a second field; the encoding and scramble switches
  // are bare.
  const Cli::Arguments arguments(args, {{"--version", true}, {"--store"}, {"--zlib"}, {"--lzss"}, {"--scramble"}});
  // Exactly two operands are expected: the folder to pack, then the output path.
  const std::vector<std::string>& operands = arguments.Operands("pack", "DIR OUT.saf", 2);
  Saf::WriteOptions options;
  // Without --version the WriteOptions default of 6 is kept; 5 and 6 are the bounds given for the
  // value.
  options.version = arguments.Integer("--version", options.version, 5, 6);
  // When several encoding switches appear, only the last counts: "--zlib --store" stores. With
  // none, or with --store, the Store default stays.
  const std::string_view encoding = arguments.LastOf({"--store", "--zlib", "--lzss"});
  if (encoding == "--zlib") options.encoding = Saf::Encoding::Zlib;
  if (encoding == "--lzss") options.encoding = Saf::Encoding::Lzss;
  options.scramble = arguments.Has("--scramble");
  std::error_code ec;
  // Checked before reading the tree, so a missing path or a plain file gets this message rather
  // than a filesystem_error.
  if (!std::filesystem::is_directory(operands[0], ec)) return Fail("not a folder: " + operands[0]);
  Saf::Node tree;
  try {
    tree = Saf::ReadFolderTree(operands[0]);
  } catch (const std::filesystem::filesystem_error& failure) {
    return Fail(std::string("cannot read the folder: ") + failure.what());  // unreadable, or links in a loop
  }
  std::string error;
  std::vector<uint8_t> archive = Saf::BuildArchive(tree, options, &error);
  // A built archive holds at least its header rounded to a sector, so an empty result can only
  // mean failure, with `error` already set.
  if (archive.empty()) return Fail(error);
  // Views the same bytes as characters for WriteFile, without copying them.
  const std::string_view bytes(reinterpret_cast<const char*>(archive.data()), archive.size());
  return ToolOutput::WriteFile(operands[1], bytes, &error) ? Cli::kExitOk : Fail(error);
}

// The archive, or null after one sentence that says why it cannot be read.
IArchive* OpenForReading(const std::string& path) {
  // On failure the archive layer gives no reason, so the path's existence is checked to choose
  // between two messages.
  IArchive* archive = OpenSafArchive(Platform::Utf8ToUtf16(path).c_str());
  if (archive) return archive;
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    Fail("cannot read '" + path + "': no such file");
  } else {
    Fail("cannot read '" + path + "': not a .saf archive, or a damaged one");
  }
  return nullptr;
}

int List(const std::string& path) {
  counted_ptr<IArchive> archive(OpenForReading(path));
  // OpenForReading has already printed the reason, so only the status is returned here.
  if (!archive.get()) return 1;
  // The listing goes on past a damaged member, so one bad member does not hide the rest, but the
  // final status still reports it.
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
  // Checked first, so an absent member gets a different message from one that exists but cannot be
  // read.
  if (!archive->Exists(member_path.c_str())) return Fail("no member '" + member + "' in " + path);
  uint64_t size = 0;
  // The returned buffer belongs to the caller and is released with std::free below.
  void* data = ReadArchiveMember(archive.get(), member_path.c_str(), nullptr, &size);
  if (!data) return Fail("cannot read member '" + member + "': damaged or not a file");
  size_t written = std::fwrite(data, 1, static_cast<size_t>(size), stdout);
  std::free(data);
  // Output to stdout is buffered, so the flush is checked too; a write that failed in the buffer
  // only shows up there.
  return written == size && std::fflush(stdout) == 0 ? 0 : Fail("cannot write to standard output");
}

}  // namespace

int main(int argc, char** argv) {
  return Cli::Run(kTool, argc, argv, [](const std::vector<std::string>& args) {
    // pack parses its own options; list and extract below declare none.
    const Cli::Command command = Cli::SplitCommand(args);
    if (command.name == "pack") return Pack(command.args);
    const Cli::Arguments arguments(command.args, {});
    if (command.name == "list") return List(arguments.Operands("list", "ARCHIVE", 1)[0]);
    if (command.name == "extract") {
      const std::vector<std::string>& operands = arguments.Operands("extract", "ARCHIVE PATH", 2);
      return Extract(operands[0], operands[1]);
    }
    Cli::UnknownCommand(command.name);
  });
}
