/*
 * Writes a byte string as the whole content of a file through POSIX open, write and close, and
 * turns the errno of whichever call fails into the caller's one sentence.
 */
#include "common/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ToolOutput {
namespace {

std::string CannotWrite(std::string_view path, int error_number) {
  return "cannot write " + std::string(path) + ": " + std::strerror(error_number);
}

}  // namespace

bool WriteFile(const std::string& path, std::string_view bytes, std::string* error) {
  const auto failed = [&](int error_number) {
    if (error) *error = CannotWrite(path, error_number);
    return false;
  };
  // O_TRUNC drops any earlier content; the mode 0666 is narrowed by the process umask when the
  // file is made.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return failed(errno);
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      // errno is kept before close, which may overwrite it.
      const int reason = errno;
      ::close(fd);
      return failed(reason);
    }
    done += static_cast<size_t>(written);
  }
  // A file system may report a failed write only when the file is closed.
  if (::close(fd) != 0) return failed(errno);
  return true;
}

}  // namespace ToolOutput
