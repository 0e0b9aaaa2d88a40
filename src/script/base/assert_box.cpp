/*
 * Builds a failed check's text once and shows it in an abort/retry/ignore box owned by the main
 * window. A game check throws on abort, while a library check only sets g_bQuit, or becomes a
 * debug line away from the main thread or under the sound lock. InstallAssertBox must run on the
 * main thread first.
 */
#include "script/base/assert_box.h"

#include <string>
#include <thread>

#include "lib/debug_print.h"
#include "lib/error.h"
#include "lib/wide_format.h"
#include "platform/dialog/message_box.h"
#include "script/base/frame.h"
#include "script/base/utilities.h"
#include "sound/sound_engine.h"

namespace {

// A default id equals no thread's id, so library checks before InstallAssertBox only print.
std::thread::id g_mainThread;

std::u16string AssertText(const char* expression, const char* file, int32_t line, const char* extra) {
  return extra ? FormatToString(u"Assert(%hs);\nFile %hs, line %d.  %hs", expression, file, line, extra)
               : FormatToString(u"Assert(%hs);\nFile %hs, line %d.", expression, file, line);
}

int ShowAssertBox(const std::u16string& text) {
  return Platform::MessageBox(GetFrameTargets().window, text.c_str(), kProgramCaption,
                              Platform::MB_ABORTRETRYIGNORE | Platform::MB_ICONERROR);
}

}  // namespace

void AssertFailed(const char* expression, const char* file, int32_t line, const char* extra) {
  const std::u16string text = AssertText(expression, file, line, extra);
  // The text goes through "%s", so percent signs in the expression or file are not read as format
  // directives.
  if (ShowAssertBox(text) == Platform::IDABORT) RaiseError(kAssertSource, kAssertAbortLine, 0, u"%s", text.c_str());
}

LibraryAssertHandler InstallAssertBox() {
  g_mainThread = std::this_thread::get_id();
  return SetAssertHandler(&LibraryAssertFailed);
}

void LibraryAssertFailed(const char* expression, const char* file, int line) {
  const std::u16string text = AssertText(expression, file, line, nullptr);
  if (std::this_thread::get_id() != g_mainThread || SoundLockHeldByThisThread()) {
    DebugPrint(u"%s\n", text.c_str());
    return;
  }
  if (ShowAssertBox(text) == Platform::IDABORT) g_bQuit = 1;
}
