// The element tree built from a parse, with the look-ups the game's configuration readers use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "lib/cstringw.h"
#include "lib/xml/xml_parser.h"

constexpr int32_t kXmlElementNode = 0;
constexpr int32_t kXmlTextNode = 1;

// An element (name, attributes, children) or a text node (text). A node owns its children.
class XmlNode {
 public:
  explicit XmlNode(int32_t node_type) : type(node_type) {}
  ~XmlNode();
  XmlNode(const XmlNode&) = delete;
  XmlNode& operator=(const XmlNode&) = delete;

  // Names are compared exactly, case included. A null name raises an error object (E_FAIL).
  XmlNode* FindChild(const char16_t* child_name) const;           // the first, or null
  std::vector<XmlNode*> FindChildren(const char16_t* child_name) const;  // in document order
  const XmlAttribute* FindAttribute(const char16_t* attribute_name) const;  // the first, or null
  // The texts of the text children joined in order; empty when there are none.
  CStringW GetText() const;

  // Takes the child over and sets its parent.
  void AppendChild(std::unique_ptr<XmlNode> child);

  XmlNode* parent = nullptr;  // null for the root
  int32_t type;
  CStringW name;                 // elements
  XmlAttributeList attributes;   // elements, in document order, duplicates kept
  std::vector<std::unique_ptr<XmlNode>> children;
  CStringW text;                 // text nodes
};

// Parses Shift-JIS bytes into a tree. Null on a syntax error or when the input holds no element;
// then `error_position`, when given, receives where the input stops being well formed: the
// offending character, or the end of the input when it ends too early or holds no element.
// Text outside the root element is dropped; of several top-level elements the last one is the root.
// The callers pass kXmlTrimText.
std::unique_ptr<XmlNode> ParseXmlDocument(const void* bytes, size_t size, uint32_t flags,
                                          XmlPosition* error_position = nullptr);
