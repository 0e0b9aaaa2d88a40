/*
 * Shows a failed assertion in an Abort/Retry/Ignore box over the frame's window; only Abort raises
 * an error, while Retry and Ignore both return to the caller.
 */
#include "script/app/assert_box.h"

#include <string>

#include "lib/error.h"
#include "lib/wide_format.h"
#include "platform/message_box.h"
#include "script/app/frame.h"

void AssertFailed(const char* expression, const char* file, int32_t line, const char* extra) {
  const std::u16string text =
      extra ? FormatToString(u"Assert(%hs);\nFile %hs, line %d.  %hs", expression, file, line, extra)
            : FormatToString(u"Assert(%hs);\nFile %hs, line %d.", expression, file, line);
  const int answer = Platform::MessageBox(GetFrameTargets().window, text.c_str(), u"TOVI",
                                          Platform::MB_ABORTRETRYIGNORE | Platform::MB_ICONERROR);
  if (answer == Platform::IDABORT) RaiseError(kAssertSource, kAssertAbortLine, 0, u"%s", text.c_str());
}
