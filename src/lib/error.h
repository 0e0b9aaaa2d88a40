// The engine's error object, thrown by value, and the assertion hook.
//
// Raising an error is always: construct, SetSource with the raiser's file name and line, Format into
// a second object, throw that object; RaiseError does all of it. Catchers compare Type with
// kErrorTypeQuit before they report.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <vector>

#include "lib/wide.h"
#include "platform/system/state_entry.h"

constexpr int32_t kErrorTypeError = 0;
constexpr int32_t kErrorTypeQuit = 1;  // the quit request: unwinds the game, never reported

template <typename T>
struct ExceptionHandleT {
  T Source[256];   // source file (for script errors: the script's name)
  int32_t Line;    // line in that file
  intptr_t Ptr;    // a pointer or value the raiser attaches, 0 when none
  T Message[256];  // the formatted message
  int32_t Type;    // kErrorTypeError or kErrorTypeQuit

  ExceptionHandleT() : Source{}, Line(0), Ptr(0), Message{}, Type(kErrorTypeError) {}

  // Copies the name (cut to the field) and stores the line.
  ExceptionHandleT& SetSource(const T* source, int32_t line);
  // The same for a narrow (code page 932) name such as __FILE__.
  ExceptionHandleT& SetSource(const char* source, int32_t line);

  // Stores type and pointer, formats Message (cut to the field) and copies the object to `out`.
  ExceptionHandleT& Format(ExceptionHandleT& out, int32_t type, intptr_t ptr, const T* format, ...);
  ExceptionHandleT& FormatV(ExceptionHandleT& out, int32_t type, intptr_t ptr, const T* format, va_list args);

  bool IsQuit() const { return Type == kErrorTypeQuit; }
};

extern template struct ExceptionHandleT<char16_t>;
using ErrorObject = ExceptionHandleT<char16_t>;

// Builds and throws an error object; `source` is the raiser's file name without folders.
[[noreturn]] void RaiseError(const char16_t* source, int32_t line, intptr_t ptr, const char16_t* format, ...);
// The quit request (type 1); the frame function raises it with source "main" and message "Quit".
[[noreturn]] void RaiseQuit(const char16_t* source = u"main", int32_t line = 0, const char16_t* message = u"Quit");

// The file name part of a path such as __FILE__ ("src/lib/pool.cpp" gives "pool.cpp").
const char* SourceFileName(const char* path);

// Raises an error from the calling source file and line.
#define TOVI_RAISE(format, ...) \
  ::RaiseErrorAt(__FILE__, __LINE__, 0, format __VA_OPT__(, ) __VA_ARGS__)
[[noreturn]] void RaiseErrorAt(const char* file, int32_t line, intptr_t ptr, const char16_t* format, ...);

// Debug-output report of an error object, one field a line.
void ReportError(const ErrorObject& error);

// Assertions stay enabled in every build. A failed check calls the assertion handler with the
// expression, the source file and the line; the default handler writes them to the debug output and
// lets the program go on. The game installs its own check box.
using AssertHandler = void (*)(const char* expression, const char* file, int line);
AssertHandler SetAssertHandler(AssertHandler handler);  // returns the previous handler
// The assertion handler's entry of the program-wide state (lib/lib_state.h).
std::vector<StateEntry> AssertHandlerState();
void AssertFailed(const char* expression, const char* file, int line);

#define TOVI_ASSERT(expr) \
  ((expr) ? static_cast<void>(0) : ::AssertFailed(#expr, ::SourceFileName(__FILE__), __LINE__))
