// SIGINT and SIGTERM ask the program to end in order: the handler only sets a lock-free flag, which
// the game's pump reads and turns into its quit; an open dialog or message box ends with IDCANCEL.
#pragma once

#include <vector>

#include "platform/system/state_entry.h"

namespace Platform {

// Installs the handlers (once; later calls do nothing). A handler the system refuses is named in
// the debug output, with the reason.
void InstallTerminationHandlers();
// Whether a termination was asked for and not yet taken.
bool TerminationRequested();
// Reads and clears the request.
bool TakeTerminationRequest();
// Sets the request as the handler does (for tests and for the toolkit's own quit).
void RequestTermination();
// The request, as a program-wide state entry: fresh while none is pending.
std::vector<StateEntry> TerminationState();

}  // namespace Platform
