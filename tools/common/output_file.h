// Writing a tool's output file, and the one sentence that says why it could not be written.
#pragma once

#include <string>
#include <string_view>

namespace ToolOutput {

// Makes `bytes` the whole content of the file at `path` (made when missing). False when the file
// cannot be opened or written; `error` then gets "cannot write PATH: REASON", the reason being the
// system's text (a missing folder, no right to write, a full disk).
bool WriteFile(const std::string& path, std::string_view bytes, std::string* error);

}  // namespace ToolOutput
