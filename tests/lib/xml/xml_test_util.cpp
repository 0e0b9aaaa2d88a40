/*
 * Builds Shift-JIS inputs and runs XmlParser::Parse with a fixed callback table, each of whose
 * entries turns one event into text and appends it to a Recorder. ParseEvents makes a new reader
 * and Recorder for every call, so nothing lasts from one parse to the next. The Recorder's counter
 * decides from which event on the callbacks return false, which is how tests stop a parse at a
 * chosen point.
 */
#include "xml_test_util.h"

#include "lib/utf16.h"
#include "lib/xml/xml_parser.h"

namespace XmlTest {

std::string Sjis(std::u16string_view text) { return WideToAnsiString(text); }

namespace {

// `stop_after` below 0 never stops. `count` counts the events accepted so far.
struct Recorder {
  std::u16string events;
  int stop_after;
  int count = 0;

  // The event is appended before the answer is decided, so the event that stops the parse is still
  // in the log. With stop_after 2, the third event finds count at 2 and returns false.
  bool Add(std::u16string_view event) {
    if (!events.empty()) events += u' ';
    events += event;
    return stop_after < 0 || count++ < stop_after;
  }
};

Recorder& Of(void* context) { return *static_cast<Recorder*>(context); }

// This is positional initialisation, so the entries follow XmlParseCallbacks' member order: start
// of document, text, start of element, end of element, and instruction or comment.
const XmlParseCallbacks kRecordingCallbacks = {
    [](XmlParser&, void* context) { return Of(context).Add(u"S"); },
    [](XmlParser&, void* context, const CStringW& text) {
      return Of(context).Add(u"T[" + std::u16string(text.View()) + u"]");
    },
    [](XmlParser&, void* context, const CStringW& name, const XmlAttributeList& attributes) {
      std::u16string event = u"<" + std::u16string(name.View());
      for (const XmlAttribute& attribute : attributes) {
        event += u" " + std::u16string(attribute.name.View()) + u"=" + std::u16string(attribute.value.View());
      }
      return Of(context).Add(event + u">");
    },
    [](XmlParser&, void* context, const CStringW& name) {
      return Of(context).Add(u"</" + std::u16string(name.View()) + u">");
    },
    [](XmlParser&, void* context, const CStringW& text) {
      return Of(context).Add(u"I[" + std::u16string(text.View()) + u"]");
    },
};

}  // namespace

EventLog ParseEvents(std::string_view bytes, uint32_t flags, int stop_after) {
  CMemoryReaderSJIS reader(bytes.data(), bytes.size());
  // `count` starts at 0 from its default member initialiser.
  Recorder recorder{{}, stop_after};
  int result = XmlParser::Parse(reader, kRecordingCallbacks, &recorder, flags);
  return {result, recorder.events};
}

}  // namespace XmlTest
