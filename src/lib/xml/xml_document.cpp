/*
 * Builds an element tree from XmlParser events and offers name look-ups on it. TreeBuilder
 * receives the text, start and end events and keeps a stack of open elements, so each new node is
 * attached to the innermost open element. Each node owns its children through unique_ptr and
 * points back to its parent. ParseXmlDocument decodes the bytes as Shift-JIS and runs the parser.
 * It returns the root, or null with the position where parsing stopped.
 */
#include "lib/xml/xml_document.h"

#include <utility>

#include "lib/error.h"
#include "platform/system/win_types.h"

namespace {

// Any null name passed to a look-up goes to RaiseErrorAt, together with the E_FAIL code and the
// caller's file and line.
void RequireName(const char16_t* name, const char* file, int line) {
  if (name == nullptr) {
    RaiseErrorAt(file, line, static_cast<intptr_t>(static_cast<uint32_t>(win::E_FAIL)), u"null name in an XML look-up");
  }
}
#define REQUIRE_NAME(name) RequireName(name, __FILE__, __LINE__)

// The tree under construction: the root and the elements still open, innermost last.
struct TreeBuilder {
  // Owns the whole tree; it stays null until the first start tag.
  std::unique_ptr<XmlNode> root;
  // Non-owning pointers into the tree held by root, innermost last.
  std::vector<XmlNode*> open;

  // Always returns true, so building a tree never stops the parse.
  static bool OnText(XmlParser&, void* context, const CStringW& text) {
    auto* self = static_cast<TreeBuilder*>(context);
    if (self->open.empty()) return true;  // text after the root element
    auto node = std::make_unique<XmlNode>(kXmlTextNode);
    node->text = text;
    self->open.back()->AppendChild(std::move(node));
    return true;
  }

  static bool OnStartElement(XmlParser&, void* context, const CStringW& name, const XmlAttributeList& attributes) {
    auto* self = static_cast<TreeBuilder*>(context);
    auto node = std::make_unique<XmlNode>(kXmlElementNode);
    node->name = name;
    node->attributes = attributes;
    // The raw pointer is taken before the move, which empties node.
    XmlNode* element = node.get();
    if (self->open.empty()) {
      self->root = std::move(node);  // a later top-level element replaces (and frees) the earlier one
    } else {
      self->open.back()->AppendChild(std::move(node));
    }
    self->open.push_back(element);
    return true;
  }

  // The end tag's name is ignored: in <a><b></a> the end tag closes b, the innermost open element.
  static bool OnEndElement(XmlParser&, void* context, const CStringW&) {
    auto* self = static_cast<TreeBuilder*>(context);
    if (!self->open.empty()) self->open.pop_back();  // a stray end tag closes nothing
    return true;
  }
};

}  // namespace

// Each node is cut off from its children before it is destroyed, so its own destructor finds
// nothing left to free and recursion never goes deeper than one level.
XmlNode::~XmlNode() {
  // Iterative, so that deeply nested input cannot exhaust the stack.
  std::vector<std::unique_ptr<XmlNode>> doomed = std::move(children);
  while (!doomed.empty()) {
    std::unique_ptr<XmlNode> node = std::move(doomed.back());
    doomed.pop_back();
    for (auto& child : node->children) doomed.push_back(std::move(child));
    node->children.clear();
  }
}

// A linear scan in document order; the first exact match wins.
XmlNode* XmlNode::FindChild(const char16_t* child_name) const {
  REQUIRE_NAME(child_name);
  for (const auto& child : children) {
    if (child->name == child_name) return child.get();
  }
  return nullptr;
}

std::vector<XmlNode*> XmlNode::FindChildren(const char16_t* child_name) const {
  REQUIRE_NAME(child_name);
  std::vector<XmlNode*> found;
  for (const auto& child : children) {
    if (child->name == child_name) found.push_back(child.get());
  }
  return found;
}

const XmlAttribute* XmlNode::FindAttribute(const char16_t* attribute_name) const {
  REQUIRE_NAME(attribute_name);
  for (const XmlAttribute& attribute : attributes) {
    if (attribute.name == attribute_name) return &attribute;
  }
  return nullptr;
}

// Only the direct text children count; text inside child elements is not included.
CStringW XmlNode::GetText() const {
  CStringW joined;
  for (const auto& child : children) {
    if (child->type == kXmlTextNode) joined += child->text;
  }
  return joined;
}

void XmlNode::AppendChild(std::unique_ptr<XmlNode> child) {
  child->parent = this;
  children.push_back(std::move(child));
}

std::unique_ptr<XmlNode> ParseXmlDocument(const void* bytes, size_t size, uint32_t flags,
                                          XmlPosition* error_position) {
  // The two null entries leave the parser's other events unhandled, so they add nothing to the
  // tree.
  static constexpr XmlParseCallbacks kCallbacks = {
      nullptr, &TreeBuilder::OnText, &TreeBuilder::OnStartElement, &TreeBuilder::OnEndElement, nullptr};
  CMemoryReaderSJIS reader(bytes, size);
  TreeBuilder builder;
  XmlPosition stopped_at;
  // A syntax error throws away the partly built tree, so the caller never sees half a document.
  if (XmlParser::Parse(reader, kCallbacks, &builder, flags, &stopped_at) == kXmlSyntaxError) builder.root.reset();
  // Without a root the parse ran to the end of the input, which is where an element was missing.
  if (!builder.root && error_position) *error_position = stopped_at;
  return std::move(builder.root);
}
