// Replays the fuzz harness's seed inputs through its entry point in the normal test build.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(FuzzSeeds, EverySeedRunsCleanly) {
  int replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(FUZZ_SEED_DIR)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(LLVMFuzzerTestOneInput(data.data(), data.size()), 0);
    ++replayed;
  }
  EXPECT_GT(replayed, 0);
}
