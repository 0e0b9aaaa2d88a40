#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/system/debug_output.h"
#include "temp_folder.h"

namespace {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

using Platform::CopyDebugOutputTo;
using Platform::DebugOutput;

// The copy and standard error get the same text: each message on a line of its own, whether it
// ends with a line end or not (a message cut to its buffer loses its own).
TEST(DebugOutput, EachMessageIsALineOfItsOwn) {
  TestSupport::TempFolder folder;
  const std::filesystem::path copy = folder.Path() / "debug.txt";
  ASSERT_TRUE(CopyDebugOutputTo(copy.c_str()));
  testing::internal::CaptureStderr();
  for (const char16_t* message : {u"DirectX=800", u"DirectX=800", u"ends\n", u"ends\r\n", u"", u"\n", u"a\nb"})
    DebugOutput(message);
  const std::string standard_error = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(CopyDebugOutputTo(nullptr));
  const std::string expected = "DirectX=800\nDirectX=800\nends\nends\r\n\na\nb\n";
  EXPECT_EQ(ReadBytes(copy), expected);
  EXPECT_EQ(standard_error, expected);
}

// A copy whose writes fail (a full device) says so when it stops, and the next copy starts clean.
TEST(DebugOutput, AFailedWriteToTheCopyIsReportedWhenItStops) {
  ASSERT_TRUE(CopyDebugOutputTo("/dev/full"));
  testing::internal::CaptureStderr();
  DebugOutput(u"lost");
  testing::internal::GetCapturedStderr();
  EXPECT_FALSE(CopyDebugOutputTo(nullptr));

  TestSupport::TempFolder folder;
  const std::filesystem::path copy = folder.Path() / "debug.txt";
  ASSERT_TRUE(CopyDebugOutputTo(copy.c_str()));
  EXPECT_TRUE(CopyDebugOutputTo(nullptr));
  EXPECT_FALSE(CopyDebugOutputTo((folder.Path() / "missing" / "debug.txt").c_str()));
  EXPECT_TRUE(CopyDebugOutputTo(nullptr));
}

}  // namespace
