// Command-line switches. The process command line and the options file's Options value are joined
// and parsed together, so a switch can be made permanent in the file.
//
//   --SELDRIVER  choose the display driver in the driver dialog (name without regard to case)
//   -A           never use the development folders
//   -D, -D2      debug level 1, or 2 with a "2" right after the letter
//   -M           do not use the MMX pixel kernels
//   -S           no sound
//   -W           windowed: FullScreen becomes false for this run
// The letter is taken in either case; anything after it (but the "2" of -D2) and any other letter
// are ignored.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

extern bool g_bSelectDriver;
extern bool g_bForceArchives;
extern int32_t g_nDebugLevel;
extern bool g_bNoMmx;
extern bool g_bNoSound;

// The process command line, then, when `options` is not empty, one blank and `options`. The
// result has any length.
std::u16string JoinCommandLine(std::u16string_view command_line, std::u16string_view options);

// Resets the switches and parses the joined command line in order, so a later switch of the same
// kind wins. Tokens come from the argument reader ("@file" gives the file's tokens). The first
// token that does not begin with "-" is the program's path: its folder (with any drive, ending
// with the separator) goes to `program_folder` when that is given; later such tokens are ignored.
// Returns the name of an argument file that could not be read (parsing stops there; empty for a
// bare "@"), else none.
std::optional<std::u16string> ParseOptions(const char16_t* command_line, std::u16string* program_folder);
