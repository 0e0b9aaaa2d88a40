// Settings files in the INI form ("[section]" lines, then "key=value" lines), read and written with
// the semantics of the Windows profile-string calls, and the per-user data folder they live in.
//
// Files: UTF-16LE when they begin with the byte-order mark FF FE; UTF-8 when they begin with its
// mark EF BB BF, or when they hold characters beyond ASCII and every one is a three-byte UTF-8
// sequence (Japanese text saved by a Linux editor; code page 932 text, half-width katakana above
// all, can be valid UTF-8 of other lengths); code page 932 otherwise. A file is written back in the
// encoding it was read in, its mark kept; a UTF-16LE file's stray last byte (an odd byte count) is
// dropped. A new (missing or empty) file is written as UTF-16LE with its mark, and a code page 932
// file becomes one when a written line has no code page 932 form, so that every name survives.
// Written bytes that a read would take for another encoding get a mark: a UTF-8 file its own, a
// code page 932 file becomes UTF-16LE. Lines end at LF (a CR before it is dropped). Section and key names are matched without
// regard to the case of ASCII letters; of several sections or keys of one name the first counts.
// Names and values lose their leading and trailing blanks; a value enclosed in a pair of matching
// single or double quotes loses the quotes when read. Lines starting with ';' are comments.
#pragma once

#include <cstdint>
#include <string>

namespace Platform {

// Copies the value of `key` in `section` of the file at `path` into `buffer` (`size` units) and
// returns the units copied, terminator excluded. A missing file, section or key gives
// `default_text` (null: empty) without its trailing blanks. A value that does not fit is cut to
// size - 1 units.
// A null `key` gives the key names of the section, a null `section` the section names: each
// name terminated, the list ended by a second terminator; a list that does not fit is cut and
// ended by two terminators, and the result is then size - 2.
uint32_t GetPrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* default_text,
                                 char16_t* buffer, uint32_t size, const char16_t* path);

// Sets `key` of `section` to `value` ("key=value"), replacing the key's line in place, or adding it
// after the section's last line, or adding the section at the end of the file; the file is made
// when missing. A key whose value already reads as `value` keeps its line as it is spelled, so a
// file whose values are unchanged is left alone, whatever its line ends, blanks or name case. A
// value that a read would change (blanks at either end, enclosing quotes) is written in double
// quotes, so that it reads back as given. A null `value` removes the key, a null `key` the whole
// section. Every other line of the file stays as it was. A file whose bytes would not change is
// left alone; otherwise the file is written as ReplaceFileContents does (through links, never half
// written, never when read-only).
// False when `section` is null or the file cannot be read or written; `reason`, when given, then
// gets the system's text for why the file could not be read or written.
[[nodiscard]] bool WritePrivateProfileString(const char16_t* section, const char16_t* key, const char16_t* value,
                               const char16_t* path, std::u16string* reason = nullptr);

// The folder for the user's own data files: $XDG_DATA_HOME when it is an absolute path, else
// $HOME/.local/share; made when missing. False when neither can be had or made.
[[nodiscard]] bool GetUserDataFolder(std::u16string& folder);

}  // namespace Platform
