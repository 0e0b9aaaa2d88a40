// Finding files the way the game's data names them: without regard to letter case, with '\'
// accepted as a separator.
#pragma once

#include <string>
#include <string_view>

namespace Platform {

// Equality of two names with ASCII letters compared without regard to case.
bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b);

// The absolute form of a path ('\' read as '/', relative paths taken from the working folder).
std::u16string AbsolutePath(std::u16string_view path);

// Whether the path names an existing file or folder, and whether a folder.
bool PathExists(std::u16string_view path);
bool IsFolder(std::u16string_view path);

// Finds `relative` below `folder` (an existing folder path ending with '/'): each component is
// matched exactly first, else by the first folder entry equal to it without regard to case.
// Empty and "." components are skipped; a ".." component finds nothing, so the result never
// leaves `folder`. Returns the path as it exists on disk, or an empty
// string when some component is missing.
std::u16string FindPathIgnoringCase(std::u16string_view folder, std::u16string_view relative);

}  // namespace Platform
