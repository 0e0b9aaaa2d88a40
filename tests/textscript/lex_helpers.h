// Helpers for the script engine tests: Shift-JIS sources from UTF-16 literals and readable token
// transcripts.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "textscript/script_reader.h"

namespace textscript_test {

// The UTF-16 text as code page 932 bytes (line ends and ASCII are kept as they are).
std::string Sjis(std::u16string_view text);

// A private copy of exactly the text's bytes, without a terminator, so that a read past its end
// shows under the sanitizers.
std::unique_ptr<char[]> ExactCopy(std::string_view text);

// UTF-8 for test messages.
std::string Utf8(std::u16string_view text);

// Lexes the whole source (given with its length, no terminator needed) and describes each token:
// "WORD:X", "TEXT:X", "NL", "AT", "#:X" (number-sign line), "////:X" (four-slash line), the
// keyword's name, or "'c'" / "c<number>" for a single character. Line ends inside values are "\n".
// Ends with "END"; stops after 100000 tokens.
std::vector<std::string> Lex(std::string_view source);

}  // namespace textscript_test
