// A fresh folder under the system's temporary folder for one test, removed with its contents
// when the object goes.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "platform/system/text_codec.h"

namespace TestSupport {

class TempFolder {
 public:
  TempFolder() {
    static std::atomic<int> counter{0};
    m_path = std::filesystem::temp_directory_path() /
             ("tovi_test_" + std::to_string(std::random_device()()) + "_" + std::to_string(counter++));
    std::filesystem::create_directories(m_path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

  // The UTF-16 form of a path below the folder (the folder itself for "").
  std::u16string Wide(const std::string& relative = "") const {
    return Platform::Utf8ToUtf16((m_path / relative).string());
  }

  // Writes a file (making its folders) and returns its UTF-16 path.
  std::u16string WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    std::filesystem::path path = m_path / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return Platform::Utf8ToUtf16(path.string());
  }

 private:
  std::filesystem::path m_path;
};

}  // namespace TestSupport
