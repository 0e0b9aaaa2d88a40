#include "platform/system/debug_output.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/system/text_codec.h"

namespace Platform {

namespace {

std::mutex g_lock;
std::FILE* g_copy = nullptr;  // guarded by g_lock

}  // namespace

void DebugOutput(const char16_t* text) {
  if (text == nullptr) return;
  std::string utf8 = Utf16ToUtf8(text);
  std::lock_guard<std::mutex> guard(g_lock);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
  if (g_copy) {
    std::fwrite(utf8.data(), 1, utf8.size(), g_copy);
    std::fflush(g_copy);
  }
}

bool CopyDebugOutputTo(const char* path) {
  std::lock_guard<std::mutex> guard(g_lock);
  if (g_copy) std::fclose(g_copy);
  g_copy = nullptr;
  if (path == nullptr || *path == '\0') return true;
  g_copy = std::fopen(path, "wb");
  return g_copy != nullptr;
}

}  // namespace Platform
