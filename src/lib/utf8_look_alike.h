// Text files the game reads as Shift-JIS (the story scripts, iv.txt, config.xml) that were saved
// as UTF-8: they are read as Shift-JIS all the same, and their text comes out garbled, so the debug
// output names them.
#pragma once

#include <string_view>

// Whether the bytes look like UTF-8: they start with its byte order mark, or they are well-formed
// UTF-8 with at least one character beyond ASCII. Japanese Shift-JIS text is seldom well-formed
// UTF-8 (the first byte of its kana and of most kanji cannot start a UTF-8 character), but a
// short text can be, such as a few half-width katakana: the rule says only what it sees.
bool LooksLikeUtf8(std::string_view bytes);

// Writes "<file>: looks like UTF-8; read as Shift-JIS" to the debug output when the bytes look like
// UTF-8; nothing else.
void ReportUtf8LookAlike(const char16_t* file, std::string_view bytes);
