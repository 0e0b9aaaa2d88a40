// The data tools run as commands: their usage on -h and --help, their answers to wrong command
// lines (exit status 2, one sentence, then the usage) and to files they cannot read (status 1, one
// sentence).
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace {

struct ToolRun {
  int status;
  std::string out;
  std::string err;
};

std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

// A 2 x 1 RGBA picture.
const char kPng[] =
    "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A\x00\x00\x00\x0D\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00\x01\x08\x06"
    "\x00\x00\x00\xF4\x22\x7F\x8A\x00\x00\x00\x0E\x49\x44\x41\x54\x78\x9C\x63\xF8\xCF\xC0\x00\x42\xFF\x01\x0F"
    "\xF9\x03\xFD\x85\x11\x99\x76\x00\x00\x00\x00\x49\x45\x4E\x44\xAE\x42\x60\x82";

// Each test runs the tools in a folder of its own ("work", holding the input files) and keeps
// their output apart from it.
class ToolsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(Work());
    Write("in.png", std::string(kPng, sizeof kPng - 1));
    Write("cut.png", std::string(kPng, 40));
    Write("text.txt", "<config/>\n");
  }

  std::filesystem::path Work() const { return temp_.Path() / "work"; }
  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Work() / name, std::ios::binary) << bytes;
  }
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(Work())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  ToolRun Run(const std::string& tool, const std::string& args) const {
    const std::filesystem::path out = temp_.Path() / "stdout", err = temp_.Path() / "stderr";
    const std::string command = "cd '" + Work().string() + "' && '" + tool + "' " + args + " >'" + out.string() +
                                "' 2>'" + err.string() + "'";
    const int status = std::system(command.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadWhole(out), ReadWhole(err)};
  }

  TestSupport::TempFolder temp_;
};

const std::vector<std::string> kInputs = {"cut.png", "in.png", "text.txt"};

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
      EXPECT_EQ(rest.rfind("usage: ", 0), 0u) << rest;
    } else {
      EXPECT_EQ(rest, "");
    }
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(WorkFiles(), kInputs);
  }
}

// A damaged picture is named with what the decoder found.
TEST_F(ToolsTest, DamagedPictureIsOneSentence) {
  ToolRun run = Run(PICCONV_TOOL, "jpeg cut.png out.jpg");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err.rfind("picconv: cannot read 'cut.png': damaged PNG picture (", 0), 0u) << run.err;
  EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
}

TEST_F(ToolsTest, GoodCommandLinesStillWork) {
  EXPECT_EQ(Run(PICCONV_TOOL, "jpeg in.png out.jpg --quality 100").status, 0);
  EXPECT_EQ(Run(PICCONV_TOOL, "scale in.png small.png 1 1").status, 0);
  EXPECT_EQ(Run(SYSTEMPIC_TOOL, "system.svg").status, 0);
  EXPECT_EQ(Run(SAF_TOOL, "pack --lzss --zlib --version 5 . ../o.saf").status, 0);
  EXPECT_EQ(Run(SAF_TOOL, "list ../o.saf").out, "cut.png\t40\nin.png\t71\nout.jpg\t" +
                                                    std::to_string(std::filesystem::file_size(Work() / "out.jpg")) +
                                                    "\nsmall.png\t" +
                                                    std::to_string(std::filesystem::file_size(Work() / "small.png")) +
                                                    "\nsystem.svg\t" +
                                                    std::to_string(std::filesystem::file_size(Work() / "system.svg")) +
                                                    "\ntext.txt\t10\n");
}

}  // namespace
