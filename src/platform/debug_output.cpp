/*
 * Writes UTF-16 debug text to standard error as UTF-8. Each write is serialised by one lock and
 * flushed. Null text writes nothing.
 */
#include "platform/debug_output.h"

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/text_codec.h"

namespace Platform {

void DebugOutput(const char16_t* text) {
  if (text == nullptr) return;
  std::string utf8 = Utf16ToUtf8(text);
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  std::fwrite(utf8.data(), 1, utf8.size(), stderr);
  std::fflush(stderr);
}

}  // namespace Platform
