// The game's check box: a failed check of the game's own code is shown to the player, who can end
// the program (abort) or let the game carry on (retry, ignore). The library's checks come here too,
// through the assertion handler that start-up installs. Main thread only.
#pragma once

#include <cstdint>

// Where the box's abort is raised from.
constexpr char16_t kAssertSource[] = u"misc";
constexpr int32_t kAssertAbortLine = 55;

// Shows "Assert(<expression>);\nFile <file>, line <line>." (with "  <extra>" after it when extra is
// given) in a box captioned "TOVI" with abort, retry and ignore, owned by the main window. The
// narrow texts are code page 932. Abort throws an error object (type 0, source "misc", line 55)
// whose message is the box's text; retry and ignore return.
void AssertFailed(const char* expression, const char* file, int32_t line, const char* extra);

// Makes the calling thread the main thread and the library's checks go to LibraryAssertFailed.
// Returns the handler it replaced.
using LibraryAssertHandler = void (*)(const char* expression, const char* file, int line);
LibraryAssertHandler InstallAssertBox();

// A failed library check. The box is shown only on the main thread and while it does not hold the
// sound lock (a box there would stall the sound or be shown from the wrong thread); otherwise the
// check becomes a debug line. Abort sets g_bQuit, so that the program ends in order at the next
// frame, instead of throwing through library code (which may be a destructor).
void LibraryAssertFailed(const char* expression, const char* file, int line);
