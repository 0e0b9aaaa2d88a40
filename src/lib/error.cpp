/*
 * The engine's thrown error objects are built here, and the replaceable assertion handler is held
 * here. Each Raise function fills one object with SetSource, lets FormatV store type, pointer and
 * message and copy the whole object into a second one, and throws that copy by value. The handler
 * is one atomic function pointer that AssertFailed reads on each failed check.
 */
#include "lib/error.h"

#include <atomic>
#include <cstring>
#include <string>

#include "lib/debug_print.h"
#include "lib/wide_format.h"
#include "platform/system/text_codec.h"

template <typename T>
ExceptionHandleT<T>& ExceptionHandleT<T>::SetSource(const T* source, int32_t line) {
  CopyToField(Source, source ? std::u16string_view(source) : std::u16string_view());
  Line = line;
  return *this;
}

template <typename T>
ExceptionHandleT<T>& ExceptionHandleT<T>::SetSource(const char* source, int32_t line) {
  // A null name becomes empty; the converted text lives only until the wide overload has copied it
  // into Source.
  std::u16string wide = Platform::Cp932ToUtf16(source ? source : "");
  return SetSource(wide.c_str(), line);
}

template <typename T>
ExceptionHandleT<T>& ExceptionHandleT<T>::FormatV(ExceptionHandleT& out, int32_t type, intptr_t ptr,
                                                  const T* format, va_list args) {
  Type = type;
  Ptr = ptr;
  // Message holds 256 units including the terminator.
  FormatWideV(Message, 256, format, args);
  // Every field, including the Source and Line set earlier on this object, is copied into `out`.
  out = *this;
  return out;
}

template <typename T>
ExceptionHandleT<T>& ExceptionHandleT<T>::Format(ExceptionHandleT& out, int32_t type, intptr_t ptr,
                                                 const T* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(out, type, ptr, format, args);
  va_end(args);
  return out;
}

// The one instantiation, which the header's extern template declaration refers to.
template struct ExceptionHandleT<char16_t>;

const char* SourceFileName(const char* path) {
  if (!path) return "";
  const char* name = path;
  for (const char* p = path; *p; ++p) {
    // Both separators count, so "a\\b/c.cpp" gives "c.cpp", and a path ending in a separator gives
    // "".
    if (*p == '/' || *p == '\\') name = p + 1;
  }
  return name;
}

void RaiseError(const char16_t* source, int32_t line, intptr_t ptr, const char16_t* format, ...) {
  ErrorObject raiser, error;
  raiser.SetSource(source, line);
  va_list args;
  va_start(args, format);
  raiser.FormatV(error, kErrorTypeError, ptr, format, args);
  va_end(args);
  throw error;
}

void RaiseErrorAt(const char* file, int32_t line, intptr_t ptr, const char16_t* format, ...) {
  ErrorObject raiser, error;
  raiser.SetSource(SourceFileName(file), line);
  va_list args;
  va_start(args, format);
  raiser.FormatV(error, kErrorTypeError, ptr, format, args);
  va_end(args);
  throw error;
}

void RaiseQuit(const char16_t* source, int32_t line, const char16_t* message) {
  ErrorObject raiser, quit;
  raiser.SetSource(source, line);
  // The message goes through "%s", so percent signs in it are not read as directives.
  raiser.Format(quit, kErrorTypeQuit, 0, u"%s", message);
  throw quit;
}

void ReportError(const ErrorObject& error) {
  DebugPrint(u"    Type: %d\n", error.Type);
  DebugPrint(u"  Source: %s\n", error.Source);
  DebugPrint(u"    Line: %d\n", error.Line);
  DebugPrint(u"     Ptr: %p\n", reinterpret_cast<void*>(error.Ptr));
  DebugPrint(u" Message: %s\n", error.Message);
}

namespace {

void DefaultAssertHandler(const char* expression, const char* file, int line) {
  DebugPrint(u"Assert(%hs);\nFile %hs, line %d.\n", expression, file, line);
}

std::atomic<AssertHandler> g_assert_handler{&DefaultAssertHandler};

}  // namespace

AssertHandler SetAssertHandler(AssertHandler handler) {
  // A null handler restores the default; the exchange swaps in the new handler and returns the old
  // one in one atomic step.
  return g_assert_handler.exchange(handler ? handler : &DefaultAssertHandler);
}

std::vector<StateEntry> AssertHandlerState() {
  return {StateVariable("error.cpp:g_assert_handler", g_assert_handler, &DefaultAssertHandler)};
}

void AssertFailed(const char* expression, const char* file, int line) {
  // The handler is read at the moment of failure, so one set later applies to later checks.
  g_assert_handler.load()(expression, file, line);
}
