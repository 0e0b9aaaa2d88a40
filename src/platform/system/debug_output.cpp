#include "platform/system/debug_output.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/system/text_codec.h"

namespace Platform {

namespace {

std::mutex g_lock;
std::FILE* g_copy = nullptr;  // guarded by g_lock
bool g_copy_failed = false;   // a write to the copy failed; guarded by g_lock

}  // namespace

void DebugOutput(const char16_t* text) {
  if (text == nullptr || *text == u'\0') return;
  std::string utf8 = Utf16ToUtf8(text);
  // A message cut short or written without a line end still gets a line of its own.
  if (utf8.back() != '\n') utf8 += '\n';
  std::lock_guard<std::mutex> guard(g_lock);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
  if (g_copy) {
    if (std::fwrite(utf8.data(), 1, utf8.size(), g_copy) != utf8.size() || std::fflush(g_copy) != 0)
      g_copy_failed = true;
  }
}

bool CopyDebugOutputTo(const char* path) {
  std::lock_guard<std::mutex> guard(g_lock);
  bool written = true;
  if (g_copy) written = std::fclose(g_copy) == 0 && !g_copy_failed;
  g_copy = nullptr;
  g_copy_failed = false;
  if (path == nullptr || *path == '\0') return written;
  g_copy = std::fopen(path, "wb");
  return g_copy != nullptr;
}

std::vector<StateEntry> DebugOutputState() {
  const auto locked = [](auto read) {
    return [read] {
      std::lock_guard<std::mutex> guard(g_lock);
      return read();
    };
  };
  return {{"debug_output.cpp:Platform::g_copy", [] { CopyDebugOutputTo(nullptr); },
           locked([] { return g_copy == nullptr; })},
          {"debug_output.cpp:Platform::g_copy_failed", [] { CopyDebugOutputTo(nullptr); },
           locked([] { return !g_copy_failed; })}};
}

}  // namespace Platform
