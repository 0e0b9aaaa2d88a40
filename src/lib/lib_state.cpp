/*
 * Builds the engine base's state list: ACTState's entries first, then the assertion handler's
 * appended.
 */
#include "lib/lib_state.h"

#include "lib/act.h"
#include "lib/error.h"

std::vector<StateEntry> LibStateEntries() {
  std::vector<StateEntry> entries = ACTState();
  AppendState(entries, AssertHandlerState());
  return entries;
}
