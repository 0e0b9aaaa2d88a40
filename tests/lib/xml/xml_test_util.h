// Helpers of the XML reader tests: Shift-JIS inputs and a log of the parser's events.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace XmlTest {

// The Shift-JIS bytes of a text.
std::string Sjis(std::u16string_view text);

// A parse of the bytes through XmlParser::Parse, its events written one after another, separated
// by blanks: "S" start of document, "<name a=v ...>" start of element, "</name>" end of element,
// "T[text]" text, "I[text]" instruction or comment. With `stop_after` >= 0 the callbacks return
// false from that event on (the start of document is event 0).
struct EventLog {
  int result;
  std::u16string events;
};
EventLog ParseEvents(std::string_view bytes, uint32_t flags, int stop_after = -1);

}  // namespace XmlTest
