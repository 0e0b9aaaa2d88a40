// The example game builds from a copy of its folder alone, as an author who copies it builds it: the
// folder copied to a temporary place with nothing else of the tree, configured with the build's
// tools folder as the guide tells, built, and its three archives hold the members of the archives
// that the tree's build packs.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "temp_folder.h"

namespace {

const std::filesystem::path kExampleSource = std::filesystem::path(TOVI_SOURCE_DIR) / "docs" / "example";

// The standard output and error of a shell command, and its exit status.
struct CommandResult {
  int status;
  std::string output;
};

CommandResult RunCommand(const std::string& command) {
  CommandResult result{-1, ""};
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  for (size_t read; (read = fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, read);
  result.status = pclose(pipe);
  return result;
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// The member names of an archive, as `saf list` gives them (without their sizes).
std::set<std::string> Members(const std::filesystem::path& archive) {
  const CommandResult list = RunCommand(Quoted(TOVI_SAF) + " list " + Quoted(archive));
  EXPECT_EQ(list.status, 0) << list.output;
  std::set<std::string> members;
  std::istringstream lines(list.output);
  for (std::string line; std::getline(lines, line);) members.insert(line.substr(0, line.find('\t')));
  return members;
}

TEST(ExampleAlone, BuildsFromACopyOfItsFolderWithTheBuildsTools) {
  TestSupport::TempFolder folder;
  const std::filesystem::path game = folder.Path() / "mygame";
  const std::filesystem::path build = folder.Path() / "build";
  std::filesystem::copy(kExampleSource, game, std::filesystem::copy_options::recursive);

  const CommandResult configure =
      RunCommand(Quoted(TOVI_CMAKE) + " -S " + Quoted(game) + " -B " + Quoted(build) + " -G '" TOVI_CMAKE_GENERATOR
                 "' -DCMAKE_MAKE_PROGRAM=" + Quoted(TOVI_MAKE_PROGRAM) + " -DTOVI_TOOLS=" + Quoted(TOVI_TOOLS_DIR));
  ASSERT_EQ(configure.status, 0) << configure.output;
  const CommandResult built = RunCommand(Quoted(TOVI_CMAKE) + " --build " + Quoted(build));
  ASSERT_EQ(built.status, 0) << built.output;

  for (const char* archive : {"system.saf", "script.saf", "sound.saf"}) {
    SCOPED_TRACE(archive);
    const std::set<std::string> members = Members(build / "data" / archive);
    EXPECT_FALSE(members.empty());
    EXPECT_EQ(members, Members(std::filesystem::path(TOVI_DEMO_DATA_DIR) / archive));
  }
}

}  // namespace
