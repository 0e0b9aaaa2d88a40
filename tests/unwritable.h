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
  explicit UnwritableFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    if (geteuid() == 0) {
      made_ = std::system(("chattr +i '" + folder_.string() + "' 2>/dev/null").c_str()) == 0;
      immutable_ = made_;
    } else {
      std::error_code error;
      std::filesystem::permissions(folder_, std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                                 std::filesystem::perms::others_write,
                                   std::filesystem::perm_options::remove, error);
      made_ = !error;
    }
  }
  ~UnwritableFolder() {
    if (immutable_) {
      (void)std::system(("chattr -i '" + folder_.string() + "'").c_str());
    } else if (made_) {
      std::error_code error;
      std::filesystem::permissions(folder_, std::filesystem::perms::owner_write, std::filesystem::perm_options::add,
                                   error);
    }
  }
  UnwritableFolder(const UnwritableFolder&) = delete;
  UnwritableFolder& operator=(const UnwritableFolder&) = delete;

  bool Made() const { return made_; }

 private:
  std::filesystem::path folder_;
  bool made_ = false;
  bool immutable_ = false;
};

}  // namespace TestSupport
