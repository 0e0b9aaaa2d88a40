// How the program runs: the program's entry (main.cpp) picks the back end from the environment and
// runs the game on it, on the desktop (desktop_run.h) or headless (headless_run.h):
//
//   TOVI_PLATFORM     "desktop" (no display: a line on standard error, exit 1) or "headless"
//   TOVI_EVENTS       headless: the event script (platform/headless/event_script.h); a bad line: exit 2
//   TOVI_OUTPUT       a folder for "NAME.png" shots, "frame-NNNNNN.png" presented frames,
//                     "messageboxes.txt", "dialogs.txt", "menu.txt" (the menu's command items at
//                     each shot), "sound.txt" (the sound channels and the master volume at each
//                     shot), "debug.txt" and "run.txt" (run_records.h)
//   TOVI_FRAME_EVERY  headless: every n-th presented frame is written to the output folder, n from 1
//                     to 4294967295 (unset: none)
//   TOVI_SEED         headless: the seed of the random jumps, 0 to 4294967295; unset, 1. The desktop
//                     seeds them from the clock.
// A number outside its range or not a plain decimal number (also an empty one) ends the run at once
// with a line on standard error and exit code 1.
//
// A shot, a frame or a record that cannot be written is named on standard error and the run ends
// with at least exit code 1. On both back ends SIGINT and SIGTERM end the game in order at the next
// frame. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

enum class RunPlatform { Desktop, Headless };

// TOVI_PLATFORM's back end; anything but "desktop", "headless" or nothing is named on standard
// error, and there is none.
std::optional<RunPlatform> ChosenPlatform();

// A number the environment may give: unset, `*value` keeps its default; set, it must be a decimal
// number from `least` to 4294967295 and nothing else (no sign, space or unit), or a line on
// standard error names the variable and the value is refused (false).
bool ReadEnvironmentNumber(const char* name, uint32_t least, uint32_t* value);

// TOVI_OUTPUT made absolute (the start-up makes the program's folder the current one before
// anything is written); empty when unset.
std::filesystem::path OutputFolder();
