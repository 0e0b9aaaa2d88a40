#include "platform/system/file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/system/text_codec.h"

namespace Platform {
namespace {

constexpr int kMaxLinks = 40;  // links followed before giving up, as the system does

// The system's last error; an input or output error when it gives none.
std::error_code LastError() {
  return errno != 0 ? std::error_code(errno, std::generic_category()) : std::make_error_code(std::errc::io_error);
}

// Writes all of `bytes` at `offset`; false on a failure (errno says why).
bool WriteAllAt(int fd, std::string_view bytes, off_t offset) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t r = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + static_cast<off_t>(done));
    if (r < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<size_t>(r);
  }
  return true;
}

// Makes `path` the file it names once its symbolic links are followed; a link to a missing file
// names the file it would make. False for a link that cannot be read or a circle of links.
bool FollowLinks(std::filesystem::path& path, std::error_code& error) {
  for (int hops = 0; hops < kMaxLinks; ++hops) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return true;
    std::filesystem::path target = std::filesystem::read_symlink(path, error);
    if (error) return false;
    path = target.is_absolute() ? target : path.parent_path() / target;
  }
  error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
  return false;
}

// A file that may not be written: its owner took the write permission away (which the superuser
// would not be held to), or the system refuses it to this process. Renaming a new file over it
// would still succeed, so it is asked here.
bool IsReadOnly(const struct stat& st, const char* native, std::error_code& why) {
  if (!S_ISREG(st.st_mode)) return false;
  if ((st.st_mode & S_IWUSR) == 0) {
    why = std::make_error_code(std::errc::permission_denied);
    return true;
  }
  errno = 0;
  if (::access(native, W_OK) == 0) return false;
  why = LastError();
  return true;
}

// Writes a file that has other names in place, so that they all keep seeing it; its old bytes go
// back when the write fails.
bool WriteInPlace(const char* native, std::string_view bytes, std::error_code& error) {
  errno = 0;
  int fd = ::open(native, O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    error = LastError();
    return false;
  }
  std::string old;
  struct stat st;
  bool ok = ::fstat(fd, &st) == 0;
  if (ok) {
    old.resize(static_cast<size_t>(st.st_size));
    ok = ReadFile(fd, old.data(), old.size()) == st.st_size;
  }
  if (ok) {
    ok = WriteAllAt(fd, bytes, 0) && ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
    if (!ok) {
      error = LastError();
      (void)(WriteAllAt(fd, old, 0) && ::ftruncate(fd, static_cast<off_t>(old.size())) == 0 && ::fsync(fd) == 0);
    }
  } else {
    error = LastError();
  }
  ::close(fd);
  return ok;
}

// Makes a new file beside `target` that is this writer's alone: the target's name, ".new-" and six
// random letters or digits, tried again while the name is taken. Another writer's file in the making
// is never touched. The file gets `mode`, narrowed by the process's file mask as any new file is.
// The open file, or -1 (errno says why).
int CreateTemporaryBeside(const std::filesystem::path& target, mode_t mode, std::filesystem::path& temporary) {
  constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr int kTries = 100;
  for (int attempt = 0; attempt < kTries; ++attempt) {
    unsigned char random[6];
    if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return -1;
    std::string suffix = ".new-";
    for (unsigned char byte : random) suffix += kLetters[byte % kLetters.size()];
    temporary = target;
    temporary += suffix;
    errno = 0;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;  // errno: EEXIST
}

// Writes the bytes to a new file of its own beside `target`, with the permissions of the file it
// replaces (`existing`, null for none), and renames it over `target`: the file in place is always
// one writer's whole file, however many write at once.
bool WriteBeside(const std::filesystem::path& target, const struct stat* existing, std::string_view bytes,
                 std::error_code& error) {
  const mode_t mode = existing != nullptr ? existing->st_mode & 07777 : 0666;
  std::filesystem::path temporary;
  int fd = CreateTemporaryBeside(target, mode, temporary);
  if (fd < 0) {
    error = LastError();
    return false;
  }
  // The old file's own permissions, which the process's file mask would narrow.
  bool ok = (existing == nullptr || ::fchmod(fd, mode) == 0) && WriteAllAt(fd, bytes, 0) && ::fsync(fd) == 0;
  if (!ok) error = LastError();
  ::close(fd);
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    error = LastError();
    ok = false;
  }
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

}  // namespace

std::string NativePath(const char16_t* path) {
  std::string native = Utf16ToUtf8(path ? path : u"");
  for (char& c : native) {
    if (c == '\\') c = '/';
  }
  return native;
}

FileHandle OpenFileForRead(const char16_t* path) {
  int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return kInvalidFile;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return kInvalidFile;
  }
  return fd;
}

FileHandle CreateFileForWrite(const char16_t* path) {
  int fd = ::open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return fd < 0 ? kInvalidFile : fd;
}

void CloseFile(FileHandle file) {
  if (file != kInvalidFile) ::close(static_cast<int>(file));
}

int64_t ReadFile(FileHandle file, void* buffer, size_t count) {
  if (file == kInvalidFile) return -1;
  size_t done = 0;
  while (done < count) {
    ssize_t r = ::read(static_cast<int>(file), static_cast<char*>(buffer) + done, count - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (r == 0) break;
    done += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(done);
}

int64_t WriteFile(FileHandle file, const void* buffer, size_t count) {
  if (file == kInvalidFile) return -1;
  size_t done = 0;
  while (done < count) {
    ssize_t r = ::write(static_cast<int>(file), static_cast<const char*>(buffer) + done, count - done);
    if (r < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    done += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(done);
}

int64_t SeekFile(FileHandle file, int64_t distance, SeekOrigin origin) {
  if (file == kInvalidFile) return -1;
  int whence = origin == SeekOrigin::Begin ? SEEK_SET : origin == SeekOrigin::Current ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(static_cast<int>(file), static_cast<off_t>(distance), whence);
  return r < 0 ? -1 : static_cast<int64_t>(r);
}

int64_t FileSize(FileHandle file) {
  if (file == kInvalidFile) return -1;
  struct stat st;
  if (::fstat(static_cast<int>(file), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool ReplaceFileContents(const char16_t* path, std::string_view bytes, std::error_code& error) {
  error.clear();
  std::filesystem::path target(NativePath(path));
  if (!FollowLinks(target, error)) return false;
  struct stat st;
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && IsReadOnly(st, target.c_str(), error)) return false;
  const bool regular = exists && S_ISREG(st.st_mode);
  if (regular && st.st_nlink > 1) return WriteInPlace(target.c_str(), bytes, error);
  return WriteBeside(target, regular ? &st : nullptr, bytes, error);
}

}  // namespace Platform
