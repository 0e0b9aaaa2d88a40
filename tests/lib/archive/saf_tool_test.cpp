// The saf command: packing folders, listing and extracting, and its answers to damaged archives.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>

#include "archive_test_util.h"
#include "platform/system/text_codec.h"

using namespace ArchiveTest;

namespace {

struct ToolRun {
  int status;
  std::string output;
};

ToolRun RunSaf(const std::string& arguments) {
  std::string command = std::string(SAF_TOOL) + " " + arguments + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  ToolRun run{-1, {}};
  if (!pipe) return run;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

class SafToolTest : public testing::Test {
 protected:
  void SetUp() override {
    temp_.WriteFile("in/a.txt", Bytes("alpha"));
    temp_.WriteFile("in/Folder/深い名前.bin", Pattern(70000));
    temp_.WriteFile("in/empty", {});
    temp_.WriteFile("inner/x.txt", Bytes("inner member"));
  }
  std::filesystem::path Out(const std::string& name) const { return temp_.Path() / name; }

  TempFolder temp_;
};

TEST_F(SafToolTest, PackListAndExtractRoundTrip) {
  for (const char* options : {"", "--zlib", "--lzss --scramble", "--version 5 --zlib --scramble"}) {
    SCOPED_TRACE(options);
    bool v5 = std::string(options).find("--version 5") != std::string::npos;
    if (v5) std::filesystem::rename(temp_.Path() / "in/Folder/深い名前.bin", temp_.Path() / "in/Folder/J.bin");
    std::string member = v5 ? "Folder/J.bin" : "Folder/深い名前.bin";
    ASSERT_EQ(RunSaf(std::string("pack ") + options + " " + Quoted(temp_.Path() / "in") + " " + Quoted(Out("o.saf"))).status,
              0);
    ToolRun list = RunSaf("list " + Quoted(Out("o.saf")));
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.output, member + "\t70000\na.txt\t5\nempty\t0\n");
    ToolRun extract = RunSaf("extract " + Quoted(Out("o.saf")) + " '" + (v5 ? "folder\\j.BIN" : member) + "'");
    EXPECT_EQ(extract.status, 0);
    std::vector<uint8_t> expected = Pattern(70000);
    EXPECT_EQ(extract.output, std::string(expected.begin(), expected.end()));
    if (v5) std::filesystem::rename(temp_.Path() / "in/Folder/J.bin", temp_.Path() / "in/Folder/深い名前.bin");
  }
}

TEST_F(SafToolTest, NestedArchivesStayMembers) {
  ASSERT_EQ(RunSaf("pack --lzss " + Quoted(temp_.Path() / "inner") + " " + Quoted(temp_.Path() / "in/inner.saf")).status, 0);
  ASSERT_EQ(RunSaf("pack --zlib " + Quoted(temp_.Path() / "in") + " " + Quoted(Out("outer.saf"))).status, 0);
  ArchivePtr outer(OpenSafArchive(Platform::Utf8ToUtf16(Out("outer.saf").string()).c_str()));
  ASSERT_NE(outer.get(), nullptr);
  ArchivePtr inner(outer->OpenArchive(u"inner.saf"));
  ASSERT_NE(inner.get(), nullptr);
  bool ok;
  EXPECT_EQ(ReadMember(inner.get(), u"x.txt", &ok), Bytes("inner member"));
}

TEST_F(SafToolTest, DamagedArchivesAndBadRequestsExitNonZero) {
  ASSERT_EQ(RunSaf("pack " + Quoted(temp_.Path() / "in") + " " + Quoted(Out("good.saf"))).status, 0);
  std::ifstream in(Out("good.saf"), std::ios::binary);
  std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(Out("short.saf"), std::ios::binary) << good.substr(0, 9);
  std::ofstream(Out("zero.saf"), std::ios::binary) << "";

  EXPECT_EQ(RunSaf("list " + Quoted(Out("short.saf"))).status, 1);
  EXPECT_EQ(RunSaf("list " + Quoted(Out("zero.saf"))).status, 1);
  EXPECT_EQ(RunSaf("list " + Quoted(Out("missing.saf"))).status, 1);
  EXPECT_EQ(RunSaf("extract " + Quoted(Out("short.saf")) + " a.txt").status, 1);
  EXPECT_EQ(RunSaf("extract " + Quoted(Out("good.saf")) + " absent.txt").status, 1);
  EXPECT_EQ(RunSaf("pack --version 5 --lzss " + Quoted(temp_.Path() / "in") + " " + Quoted(Out("x.saf"))).status, 1);
  EXPECT_NE(RunSaf("frobnicate").status, 0);

  // A folder linking to itself cannot be packed: a message, not a crash.
  std::filesystem::create_directory_symlink(temp_.Path() / "in", temp_.Path() / "in/loop");
  EXPECT_EQ(RunSaf("pack " + Quoted(temp_.Path() / "in") + " " + Quoted(Out("loop.saf"))).status, 1);
}

}  // namespace
