// The headless run: the game on the headless back end, played by the event script (TOVI_EVENTS) on
// the virtual clock, with its records (run_records.h) in TOVI_OUTPUT. Each frame moves the virtual
// clock on one frame (platform/headless/virtual_clock.h) after the drawing, mixes that much audio
// and runs one sound service pass (the service thread does not run). kEventTimeOutMs of virtual
// time after the last event the run ends in order with kExitTimeOut. Main thread only.
#pragma once

#include <cstdint>

constexpr int kExitBadEvents = 2;       // the event script has a bad line
constexpr int kExitTimeOut = 3;         // nothing happened for kEventTimeOutMs after the last event
constexpr int kExitSecondInstance = 4;  // another instance of the game is running
constexpr uint32_t kEventTimeOutMs = 60000;

// Reads TOVI_SEED and TOVI_FRAME_EVERY (run_environment.h), installs the headless back end, reads
// the event script, runs `program` with the headless run's host and finishes the records with its
// exit code. Returns the exit code of the whole run.
int RunHeadless(int (*program)());
