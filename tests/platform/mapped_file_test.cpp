/*
 * Checks file mapping: a view must start at a multiple of MappingGranularity, and it shows the
 * file from that offset.
 */
#include "platform/system/mapped_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/system/text_codec.h"

namespace {

TEST(MappedFile, ViewsShowTheFileFromAnAlignedOffset) {
  const uint64_t granularity = Platform::MappingGranularity();
  ASSERT_GT(granularity, 0u);
  std::filesystem::path path =
      std::filesystem::temp_directory_path() / ("tovi_mapped_" + std::to_string(std::random_device()()));
  // Two granules plus 10 bytes of 'a', with 'B' as the first byte of the second granule, so a view
  // from that offset starts with it.
  std::string content(granularity * 2 + 10, 'a');
  content[granularity] = 'B';
  std::ofstream(path, std::ios::binary) << content;
  // The path goes through UTF-16 because OpenFileForRead takes a wide string.
  Platform::FileHandle file = Platform::OpenFileForRead(Platform::Utf8ToUtf16(path.string()).c_str());
  ASSERT_NE(file, Platform::kInvalidFile);

  const char* view = static_cast<const char*>(Platform::MapFileView(file, granularity, 20));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view[0], 'B');
  Platform::UnmapFileView(view, 20);

  EXPECT_EQ(Platform::MapFileView(file, 1, 20), nullptr);  // unaligned
  EXPECT_EQ(Platform::MapFileView(file, 0, 0), nullptr);   // empty
  EXPECT_EQ(Platform::MapFileView(Platform::kInvalidFile, 0, 20), nullptr);
  Platform::CloseFile(file);
  std::filesystem::remove(path);
}

}  // namespace
