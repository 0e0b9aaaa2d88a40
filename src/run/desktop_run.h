// The desktop run: the game on the desktop back end, which the program's entry links and hands in
// (only the entry includes a toolkit's back end), with its records (run_records.h: debug.txt and
// run.txt) in TOVI_OUTPUT. Main thread only.
#pragma once

#include <string>

struct DesktopBackEnd {
  bool (*start)() = nullptr;  // installs the desktop back end; false when there is no display to show the game on
  void (*stop)() = nullptr;
  // Why the last start failed, in the toolkit's words; empty when the toolkit was not asked.
  const std::string& (*start_failure)() = nullptr;
};

// Seeds the random jumps from the wall clock, so that each start plays its own; starts the desktop
// back end (none: a line on standard error, then the toolkit's reason if it gave one, exit code 1),
// runs `program` with the records' host, finishes the records with its exit code and stops the
// back end. Returns the exit code of the whole run.
int RunDesktop(int (*program)(), const DesktopBackEnd& desktop);
