/*
 * Tests the case-blind path lookup over a real temporary tree. FindPathIgnoringCase matches each
 * component of a relative path against what is on disk and returns the path as stored there. It
 * returns an empty string when any part is missing or climbs to a parent. EqualsIgnoringCase,
 * AbsolutePath, IsFolder and PathExists are checked against the same tree.
 */
#include "platform/system/path_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/system/text_codec.h"

namespace {

class PathLookupTest : public testing::Test {
 protected:
  void SetUp() override {
    // A random suffix keeps repeated or parallel runs from sharing a tree, and TearDown removes it
    // whole.
    root_ = std::filesystem::temp_directory_path() / ("tovi_path_lookup_" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(root_ / "Data" / "Sub");
    // A non-ASCII folder and file check that components outside ASCII are found too.
    std::filesystem::create_directories(root_ / "日本");
    std::ofstream(root_ / "Data" / "Sub" / "File.TXT") << "x";
    std::ofstream(root_ / "日本" / "ファイル.txt") << "y";
    // The trailing slash lets tests append relative paths directly, and every expected result is
    // built from it.
    folder_ = Platform::Utf8ToUtf16(root_.string()) + u"/";
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path root_;
  std::u16string folder_;
};

TEST_F(PathLookupTest, ComponentsMatchWithoutRegardToCase) {
  std::u16string expected = folder_ + u"Data/Sub/File.TXT";
  // Backslashes, doubled slashes and a lone dot are taken as separators and skipped, and each
  // spelling comes back as it is stored on disk.
  for (const char16_t* relative : {u"Data/Sub/File.TXT", u"data/sub/file.txt", u"DATA\\SUB\\file.Txt",
                                   u"data//./sub/file.txt"}) {
    EXPECT_EQ(Platform::FindPathIgnoringCase(folder_, relative), expected);
  }
  // Only the ASCII extension differs in case here, so the Japanese names must match exactly.
  EXPECT_EQ(Platform::FindPathIgnoringCase(folder_, u"日本/ファイル.TXT"), folder_ + u"日本/ファイル.txt");
  EXPECT_EQ(Platform::FindPathIgnoringCase(folder_, u"data/sub"), folder_ + u"Data/Sub");
}

TEST_F(PathLookupTest, MissingComponentsAndParentsFindNothing) {
  for (const char16_t* relative : {u"data/missing.txt", u"missing/file.txt", u"data/sub/file.txt/more",
                                   u"data/../data/sub/file.txt", u".."}) {
    EXPECT_EQ(Platform::FindPathIgnoringCase(folder_, relative), u"");
  }
}

TEST_F(PathLookupTest, EqualsIgnoringCaseFoldsOnlyAsciiLetters) {
  EXPECT_TRUE(Platform::EqualsIgnoringCase(u"Start.TXT", u"start.txt"));
  EXPECT_FALSE(Platform::EqualsIgnoringCase(u"start", u"start "));
  EXPECT_FALSE(Platform::EqualsIgnoringCase(u"Ａ", u"ａ"));  // full-width letters are distinct
  EXPECT_FALSE(Platform::EqualsIgnoringCase(u"[", u"{"));
}

TEST_F(PathLookupTest, AbsolutePathsAndExistence) {
  // Backslashes come back as slashes.
  EXPECT_EQ(Platform::AbsolutePath(u"/a\\b"), u"/a/b");
  std::u16string relative = Platform::AbsolutePath(u"x/y");
  // A relative input comes back absolute and ends with the input's own components.
  EXPECT_EQ(relative.front(), u'/');
  EXPECT_EQ(relative.substr(relative.size() - 4), u"/x/y");
  EXPECT_TRUE(Platform::IsFolder(folder_ + u"Data"));
  EXPECT_FALSE(Platform::IsFolder(folder_ + u"Data/Sub/File.TXT"));
  EXPECT_TRUE(Platform::PathExists(folder_ + u"Data/Sub/File.TXT"));
  EXPECT_FALSE(Platform::PathExists(folder_ + u"nothing"));
}

}  // namespace
