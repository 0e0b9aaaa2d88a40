// Makes a folder refuse new files for the life of the object, for tests of what cannot be written.
// The superuser writes into read-only folders, so for it the folder is made immutable instead
// (which not every file system allows: Made() then tells).
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

namespace TestSupport {

class UnwritableFolder {
 public:
  explicit UnwritableFolder(std::filesystem::path folder) : m_folder(std::move(folder)) {
    if (geteuid() == 0) {
      m_made = std::system(("chattr +i '" + m_folder.string() + "' 2>/dev/null").c_str()) == 0;
      m_immutable = m_made;
    } else {
      std::error_code error;
      std::filesystem::permissions(m_folder, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                 std::filesystem::perms::others_write,
                                   std::filesystem::perm_options::remove, error);
      m_made = !error;
    }
  }
  ~UnwritableFolder() {
    if (m_immutable) {
      (void)std::system(("chattr -i '" + m_folder.string() + "'").c_str());
    } else if (m_made) {
      std::error_code error;
      std::filesystem::permissions(m_folder, std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                   error);
    }
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;

  bool Made() const { return m_made; }

 private:
  std::filesystem::path m_folder;
  bool m_made = false;
  bool m_immutable = false;
};

}  // namespace TestSupport
