// The parameters of a statement node: a chain of cells, each holding an expression tree. The
// compiler makes only single word or text nodes, so a parameter is in practice one text.
// Both come from fixed-block pools sized for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lib/cstringw.h"
#include "lib/pool.h"

namespace TextScript {

constexpr int32_t kExprWord = 1;  // a word or a text: the only kind the compiler makes

// The text of an expression node, owned by it: most parameters are short words, which are kept in
// the node itself; a longer text is kept in a string of its own.
class ExprText {
 public:
  static constexpr size_t kInlineUnits = 11;  // most units kept in the node, terminator excluded

  explicit ExprText(std::u16string_view text);
  ExprText(const ExprText&) = delete;
  ExprText& operator=(const ExprText&) = delete;

  const char16_t* GetString() const { return long_.IsEmpty() ? short_ : long_.GetString(); }

 private:
  CStringW long_;                     // a long text; empty when the text is short
  char16_t short_[kInlineUnits + 1];  // a short text, terminated; empty when the text is long
};

class ExprNode : public PoolAllocated<ExprNode> {
 public:
  ExprNode(int32_t node_kind, std::u16string_view node_text) : kind(node_kind), text(node_text) {}
  ExprNode(const ExprNode&) = delete;
  ExprNode& operator=(const ExprNode&) = delete;
  // Frees the chain hanging off this node and both subtrees.
  ~ExprNode();

  ExprNode* parent = nullptr;
  ExprNode* left = nullptr;
  ExprNode* right = nullptr;
  ExprNode* next = nullptr;  // a further chain of nodes hanging off this one
  int32_t kind = 0;
  ExprText text;
};

// A node of the given kind with a copy of the text, with the children linked under it.
ExprNode* MakeExprNode(int32_t kind, std::u16string_view text, ExprNode* left = nullptr,
                       ExprNode* right = nullptr);

class ParamCell : public PoolAllocated<ParamCell> {
 public:
  explicit ParamCell(ExprNode* expr) : expression(expr) {}
  ~ParamCell() { delete expression; }
  ParamCell(const ParamCell&) = delete;
  ParamCell& operator=(const ParamCell&) = delete;

  ParamCell* next = nullptr;  // the chain link
  ExprNode* expression;       // owned
};

}  // namespace TextScript
