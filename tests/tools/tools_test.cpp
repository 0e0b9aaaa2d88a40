// The data tools run as commands: their usage on -h and --help, their answers to wrong command
// lines (exit status 2, one sentence, then the usage) and to files they cannot read or write (status
// 1, one sentence with the reason).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_folder.h"
#include "unwritable.h"

namespace {

// One run of a tool: its exit status, or -1 when it did not exit normally, and everything it wrote
// to each stream.
struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

// A missing file gives an empty string, since the stream simply reads nothing.
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Without a newline, find returns npos and substr takes the whole text.
std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A 2 x 1 RGBA picture.
const char kPng[] =
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x06"
    "\x00\x00\x00\xF4\x22\x7F\x8A\x00\x00\x00\x0E\x49\x44\x41\x54\x78\x9C\x63\xF8\xCF\xC0\x00\x42\xFF\x01\x0F"
    "\xF9\x03\xFD\x85\x11\x99\x76\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82";

// CRC-32 as PNG chunks carry it.
uint32_t Crc32(const std::string& bytes) {
  // The mask 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the
  // constant is folded in only on odd values, without a branch.
  uint32_t crc = 0xFFFFFFFF;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  // The register starts inverted and is inverted again at the end.
  return ~crc;
}

// PNG stores lengths and sizes most significant byte first; each cast keeps the low eight bits of
// the shifted value.
std::string BigEndian32(uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
          static_cast<char>(value)};
}

// The length counts only the data, so the four type letters are subtracted; "IEND" alone gets
// length 0. The CRC covers type and data but not the length.
std::string PngChunk(const std::string& type_and_data) {
  return BigEndian32(static_cast<uint32_t>(type_and_data.size() - 4)) + type_and_data +
         BigEndian32(Crc32(type_and_data));
}

// An RGBA PNG whose header claims width x height pixels, with an empty data chunk after it.
std::string PngHeader(uint32_t width, uint32_t height) {
  // Explicit lengths keep the zero bytes after the sizes, which a plain C string would cut off at
  // the first zero.
  return std::string("\x89PNG\r\n\x1A\n", 8) +
         PngChunk("IHDR" + BigEndian32(width) + BigEndian32(height) + std::string("\x08\x06\0\0\0", 5)) +
         PngChunk("IDAT") + PngChunk("IEND");
}

// Each test runs the tools in a folder of its own ("work", holding the input files) and keeps
// their output apart from it.
class ToolsTest : public testing::Test {
 protected:
  // Each test starts from three inputs: the whole picture, its first 40 bytes as a damaged
  // picture, and a text file that is not a picture. sizeof kPng - 1 drops the literal's closing
  // zero.
  void SetUp() override {
    std::filesystem::create_directory(Work());
    Write("in.png", std::string(kPng, sizeof kPng - 1));
    Write("cut.png", std::string(kPng, 40));
    Write("text.txt", "<config/>\n");
  }

  // temp_ owns the test's folder. The stdout and stderr files sit beside work, so they never
  // appear among WorkFiles.
  std::filesystem::path Work() const { return temp_.Path() / "work"; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Work() / name, std::ios::binary) << bytes;
  }
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Work())) names.push_back(entry.path().filename());
    // Sorting keeps comparisons with kInputs independent of directory order.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Changing to the work folder makes relative names resolve there. The single quotes hold only
  // while the paths contain no single quote.
  ToolRun Run(const std::string& tool, const std::string& args) const {
    const std::filesystem::path out = temp_.Path() / "stdout", err = temp_.Path() / "stderr";
    const std::string command = "cd '" + Work().string() + "' && '" + tool + "' " + args + " >'" + out.string() +
                                "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    // std::system returns a wait status; WEXITSTATUS gives the tool's own exit code only after
    // WIFEXITED.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWhole(out), ReadWhole(err)};
  }

  TestSupport::TempFolder temp_;
};

// Sorted, as WorkFiles returns names. Tests check the work folder still holds exactly these files.
const std::vector<std::string> kInputs = {"cut.png", "in.png", "text.txt"};

// Help is honoured even after a command and its operands, as in "jpeg in.png out.jpg -h".
TEST_F(ToolsTest, HelpPrintsTheUsageAndDoesNothingElse) {
  struct Case {
    const char* tool;
    const char* args;
    const char* usage;  // its first line
  };
  const Case cases[] = {
      {SAF_TOOL, "--help", "usage: saf pack [--version 5|6] [--store|--zlib|--lzss] [--scramble] DIR OUT.saf"},
      {SAF_TOOL, "-h", "usage: saf pack [--version 5|6] [--store|--zlib|--lzss] [--scramble] DIR OUT.saf"},
      {SAF_TOOL, "list --help", "usage: saf pack [--version 5|6] [--store|--zlib|--lzss] [--scramble] DIR OUT.saf"},
      {PICCONV_TOOL, "--help", "usage: picconv jpeg IN.png OUT.jpg [--quality N]"},
      {PICCONV_TOOL, "jpeg in.png out.jpg -h", "usage: picconv jpeg IN.png OUT.jpg [--quality N]"},
      {SYSTEMPIC_TOOL, "--help", "usage: systempic OUT.svg"},
      {SYSTEMPIC_TOOL, "-h", "usage: systempic OUT.svg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.args);
    ToolRun run = Run(c.tool, c.args);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(FirstLine(run.out), c.usage);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(WorkFiles(), kInputs);  // no file made, none named "--help"
  }
}

// Status 2 marks a wrong command line, status 1 a file that cannot be read.
TEST_F(ToolsTest, WrongCommandLinesAndUnreadableFilesSayWhy) {
  struct Case {
    const char* tool;
    const char* args;
    int status;
    const char* sentence;  // the first line of standard error, whole
  };
  const Case cases[] = {
      // Unknown commands and options, missing operands and values.
      {SAF_TOOL, "", 2, "saf: no command given"},
      {SAF_TOOL, "frob", 2, "saf: unknown command 'frob'"},
      {SAF_TOOL, "pack --frob . out.saf", 2, "saf: unknown option '--frob'"},
      {SAF_TOOL, "list", 2, "saf: list expects ARCHIVE"},
      {SAF_TOOL, "extract a.saf", 2, "saf: extract expects ARCHIVE PATH"},
      {SAF_TOOL, "pack --version", 2, "saf: --version needs a value"},
      {PICCONV_TOOL, "frob a b", 2, "picconv: unknown command 'frob'"},
      {PICCONV_TOOL, "tiff in.png out.tif --frob", 2, "picconv: unknown option '--frob'"},
      {PICCONV_TOOL, "jpeg in.png", 2, "picconv: jpeg expects IN.png OUT.jpg"},
      {PICCONV_TOOL, "scale in.png out.png 5", 2, "picconv: scale expects IN.png OUT.png WIDTH HEIGHT"},
      {PICCONV_TOOL, "thumbs out.png --lit-x 9 --step 9 --locked in.png", 2, "picconv: thumbs needs --size"},
      {SYSTEMPIC_TOOL, "", 2, "systempic: expects OUT.svg"},
      {SYSTEMPIC_TOOL, "a.svg b.svg", 2, "systempic: expects OUT.svg"},
      {SYSTEMPIC_TOOL, "--frob", 2, "systempic: unknown option '--frob'"},
      // Values outside their range.
      {SAF_TOOL, "pack --version 7 . out.saf", 2, "saf: --version must be 5 or 6, not '7'"},
      {PICCONV_TOOL, "jpeg in.png out.jpg --quality 200", 2,
       "picconv: --quality must be a whole number from 1 to 100, not '200'"},
      {PICCONV_TOOL, "jpeg in.png out.jpg --quality 0", 2,
       "picconv: --quality must be a whole number from 1 to 100, not '0'"},
      {PICCONV_TOOL, "jpeg in.png out.jpg --quality high", 2,
       "picconv: --quality must be a whole number from 1 to 100, not 'high'"},
      {PICCONV_TOOL, "scale in.png out.png 0 5", 2, "picconv: WIDTH must be a whole number from 1 to 16384, not '0'"},
      {PICCONV_TOOL, "thumbs out.png --size 10x10 --lit-x 5 --step 10 --locked in.png", 2,
       "picconv: --lit-x must be a whole number from 10 to 16384, not '5'"},
      {PICCONV_TOOL, "thumbs out.png --size 10by10 --lit-x 10 --step 10 --locked in.png", 2,
       "picconv: --size must be WIDTHxHEIGHT, not '10by10'"},
      // Files that cannot be read.
      {SAF_TOOL, "list missing.saf", 1, "saf: cannot read 'missing.saf': no such file"},
      {SAF_TOOL, "list text.txt", 1, "saf: cannot read 'text.txt': not a .saf archive, or a damaged one"},
      {SAF_TOOL, "extract in.png a.txt", 1, "saf: cannot read 'in.png': not a .saf archive, or a damaged one"},
      {PICCONV_TOOL, "jpeg missing.png out.jpg", 1, "picconv: cannot read 'missing.png': No such file or directory"},
      {PICCONV_TOOL, "bmp text.txt out.bmp", 1, "picconv: cannot read 'text.txt': not a PNG picture"},
      {PICCONV_TOOL, "thumbs out.png --size 10x10 --lit-x 10 --step 10 --locked text.txt", 1,
       "picconv: cannot read 'text.txt': not a PNG picture"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " " + c.args);
    ToolRun run = Run(c.tool, c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(FirstLine(run.err), c.sentence);
    // A wrong command line is followed by the usage; a failure is the one sentence alone.
    const std::string rest = run.err.substr(std::min(run.err.size(), FirstLine(run.err).size() + 1));
    if (c.status == 2) {
      // rfind from position 0 only tests for a prefix.
      EXPECT_EQ(rest.rfind("usage: ", 0), 0u) << rest;
    } else {
      EXPECT_EQ(rest, "");
    }
    EXPECT_EQ(run.out, "");
    // Neither refusals nor failures leave a file behind in the work folder.
    EXPECT_EQ(WorkFiles(), kInputs);
  }
}

// A damaged picture is named with what the decoder found.
TEST_F(ToolsTest, DamagedPictureIsOneSentence) {
  // cut.png holds only the first 40 bytes of in.png, so its decoding fails partway.
  ToolRun run = Run(PICCONV_TOOL, "jpeg cut.png out.jpg");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("picconv: cannot read 'cut.png': damaged PNG picture (", 0), 0u) << run.err;
  // The decoder's detail varies, so only the prefix is fixed; a single newline, at the very end,
  // proves one line.
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

TEST_F(ToolsTest, GoodCommandLinesStillWork) {
  // These runs build on each other: the archive packed later holds out.jpg, small.png and
  // system.svg made here.
  EXPECT_EQ(Run(PICCONV_TOOL, "jpeg in.png out.jpg --quality 100").status, 0);
  EXPECT_EQ(Run(PICCONV_TOOL, "scale in.png small.png 1 1").status, 0);
  EXPECT_EQ(Run(SYSTEMPIC_TOOL, "system.svg").status, 0);
  // The archive is written to the parent folder, so the folder being packed does not hold it.
  EXPECT_EQ(Run(SAF_TOOL, "pack --lzss --zlib --version 5 . ../o.saf").status, 0);
  // list prints name, tab, size, in name order. in.png is all of kPng, cut.png is 40 bytes,
  // text.txt is ten characters; the sizes of tool-made files are read from disk.
  EXPECT_EQ(Run(SAF_TOOL, "list ../o.saf").out, "cut.png\t40\nin.png\t71\nout.jpg\t" +
                                                    std::to_string(std::filesystem::file_size(Work() / "out.jpg")) +
                                                    "\nsmall.png\t" +
                                                    std::to_string(std::filesystem::file_size(Work() / "small.png")) +
                                                    "\nsystem.svg\t" +
                                                    std::to_string(std::filesystem::file_size(Work() / "system.svg")) +
                                                    "\ntext.txt\t10\n");
}

// A picture is refused from its header when a side is larger than the tool takes, before any
// memory is taken for its pixels; a side at the limit is read.
TEST_F(ToolsTest, PicturesLargerThanTheLimitAreRefusedFromTheirHeader) {
  struct Case {
    uint32_t width, height;
    const char* size;  // as the sentence says it
  };
  const Case cases[] = {
      {60000, 60000, "60000 x 60000"},
      {16385, 1, "16385 x 1"},
      {1, 16385, "1 x 16385"},
      {16384, 16385, "16384 x 16385"},
  };
  // Each header has at least one side over 16384 and an empty data chunk, so only a refusal based
  // on the header gives this exact sentence.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    Write("big.png", PngHeader(c.width, c.height));
    // Both commands must refuse, and neither may leave an output file.
    for (const char* command : {"bmp big.png out.bmp", "thumbs out.png --size 9x9 --lit-x 9 --step 9 --locked big.png"}) {
      SCOPED_TRACE(command);
      ToolRun run = Run(PICCONV_TOOL, command);
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, std::string("picconv: cannot read 'big.png': ") + c.size +
                             " pixels, larger than the largest picture of 16384 x 16384\n");
      EXPECT_FALSE(std::filesystem::exists(Work() / "out.bmp"));
      EXPECT_FALSE(std::filesystem::exists(Work() / "out.png"));
    }
  }
  // Removed so the work folder is back to its inputs; the edge pictures below go to the parent
  // folder.
  std::filesystem::remove(Work() / "big.png");
  for (const char* size : {"16384 1", "1 16384"}) {
    SCOPED_TRACE(size);
    // scale makes a picture at the limit in one side, 16384 by 1 or 1 by 16384.
    ASSERT_EQ(Run(PICCONV_TOOL, std::string("scale in.png ../edge.png ") + size).status, 0);
    ToolRun run = Run(PICCONV_TOOL, "bmp ../edge.png ../edge.bmp --32");
    EXPECT_EQ(run.status, 0) << run.err;
    // 16384 pixels at 4 bytes each with --32, plus 54 bytes of headers: 54 + 65536 = 65590 bytes
    // either way round.
    EXPECT_EQ(std::filesystem::file_size(temp_.Path() / "edge.bmp"), 54u + 16384u * 4u);
  }
}

// A file that cannot be written is named with the system's reason: a missing folder, a folder
// without the right to write (the reason that the system gives there), a full disk (/dev/full).
TEST_F(ToolsTest, FilesThatCannotBeWrittenSayTheSystemsReason) {
  struct Output {
    const char* tool;
    const char* args;  // OUT stands for the file written
  };
  const Output outputs[] = {
      {SAF_TOOL, "pack . OUT"},
      {SYSTEMPIC_TOOL, "OUT"},
      {PICCONV_TOOL, "jpeg in.png OUT"},
      {PICCONV_TOOL, "tiff in.png OUT --alpha"},
      {PICCONV_TOOL, "bmp in.png OUT"},
      {PICCONV_TOOL, "hbm in.png OUT --zlib"},
      {PICCONV_TOOL, "scale in.png OUT 1 1"},
      {PICCONV_TOOL, "dither in.png OUT"},
      {PICCONV_TOOL, "thumbs OUT --size 10x10 --lit-x 10 --step 10 --locked in.png in.png"},
  };
  const std::filesystem::path locked = temp_.Path() / "locked";
  std::filesystem::create_directory(locked);
  // The folder stays unwritable only while unwritable lives.
  TestSupport::UnwritableFolder unwritable(locked);
  // What the system says to a new file there, for whoever runs the test.
  const std::string locked_file = (locked / "out").string();
  // The probe takes the reason from the system itself, whatever user runs the test; O_EXCL makes
  // it fail rather than open a file already there.
  errno = 0;
  const int probe = ::open(locked_file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  const std::string locked_reason = std::strerror(errno);
  // If the probe succeeds, the folder is not really locked, and that place is skipped below.
  if (probe >= 0) ::close(probe);
  struct Place {
    std::string path;
    std::string reason;
    bool usable;
  };
  const Place places[] = {
      {"missing/out", "No such file or directory", true},
      {"/dev/full", "No space left on device", std::filesystem::is_character_file("/dev/full")},
      {locked_file, locked_reason, unwritable.Made() && probe < 0},
  };
  for (const Place& place : places) {
    if (!place.usable) continue;
    for (const Output& output : outputs) {
      std::string args = output.args;
      // The path is quoted for the shell, but the expected sentence names it unquoted.
      args.replace(args.find("OUT"), 3, "'" + place.path + "'");
      SCOPED_TRACE(std::string(output.tool) + " " + args);
      ToolRun run = Run(output.tool, args);
      EXPECT_EQ(run.status, 1);
      // Sentences begin with the tool's file name, not the full path it was run from.
      const std::string name = std::filesystem::path(output.tool).filename().string();
      EXPECT_EQ(run.err, name + ": cannot write " + place.path + ": " + place.reason + "\n");
      EXPECT_EQ(run.out, "");
    }
  }
  // Failed writes leave nothing new in the work folder and nothing in the locked one.
  EXPECT_EQ(WorkFiles(), kInputs);
  EXPECT_TRUE(std::filesystem::is_empty(locked));
}

}  // namespace
