// The fuzz entry point for the XML reader. Bit 0 of the first input byte is the trim flag; the rest
// is the document. It is parsed into a tree, which is walked with every look-up the game uses, and
// parsed again into events with a callback that stops after as many events as the first byte's
// other bits say.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "lib/xml/xml_document.h"

namespace {

constexpr size_t kMaxNodesWalked = 4096;

void Check(bool condition) {
  if (!condition) std::abort();
}

void WalkTree(const XmlNode* root) {
  Check(root->parent == nullptr && root->type == kXmlElementNode);
  std::vector<const XmlNode*> pending{root};
  for (size_t walked = 0; !pending.empty() && walked < kMaxNodesWalked; ++walked) {
    const XmlNode* node = pending.back();
    pending.pop_back();
    volatile int text_length = node->GetText().GetLength();
    (void)text_length;
    for (const XmlAttribute& attribute : node->attributes) Check(node->FindAttribute(attribute.name) != nullptr);
    for (const auto& child : node->children) {
      Check(child->parent == node);
      Check(node->FindChild(child->name) != nullptr);
      Check(!node->FindChildren(child->name).empty());
      pending.push_back(child.get());
    }
  }
}

// Counts the events down; false once the count has run out.
bool CountEvent(void* events_left) { return (*static_cast<int*>(events_left))-- > 0; }

int ParseWithStop(const uint8_t* data, size_t size, uint32_t flags, int stop_after) {
  static const XmlParseCallbacks kCallbacks = {
      [](XmlParser&, void* context) { return CountEvent(context); },
      [](XmlParser&, void* context, const CStringW&) { return CountEvent(context); },
      [](XmlParser&, void* context, const CStringW&, const XmlAttributeList&) { return CountEvent(context); },
      [](XmlParser&, void* context, const CStringW&) { return CountEvent(context); },
      [](XmlParser&, void* context, const CStringW&) { return CountEvent(context); },
  };
  CMemoryReaderSJIS reader(data, size);
  int events_left = stop_after;
  return XmlParser::Parse(reader, kCallbacks, &events_left, flags);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  uint32_t flags = data[0] & kXmlTrimText;
  XmlPosition at;
  std::unique_ptr<XmlNode> root = ParseXmlDocument(data + 1, size - 1, flags, &at);
  if (root) WalkTree(root.get());
  // The place of a refusal lies inside the input, or just after its last character.
  Check(at.line >= 1 && at.column >= 1 && static_cast<size_t>(at.line) <= size && static_cast<size_t>(at.column) <= size);
  int result = ParseWithStop(data + 1, size - 1, flags, data[0] >> 1);
  Check(result == kXmlParsed || result == kXmlStopped || result == kXmlSyntaxError);
  return 0;
}
