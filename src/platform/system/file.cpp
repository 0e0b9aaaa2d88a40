#include "platform/system/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/system/text_codec.h"

namespace Platform {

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

}  // namespace Platform
