#include "textscript/expr_node.h"

#include <algorithm>

namespace TextScript {

ExprText::ExprText(std::u16string_view text) {
  if (text.size() <= kInlineUnits) {
    std::copy(text.begin(), text.end(), short_);
    short_[text.size()] = 0;
  } else {
    short_[0] = 0;
    long_ = CStringW(text);
  }
}

ExprNode::~ExprNode() {
  // The chain is freed in a loop, so a long chain needs no deep recursion.
  ExprNode* link = next;
  while (link) {
    ExprNode* following = link->next;
    link->next = nullptr;
    delete link;
    link = following;
  }
  delete left;
  delete right;
}

ExprNode* MakeExprNode(int32_t kind, std::u16string_view text, ExprNode* left, ExprNode* right) {
  ExprNode* node = new ExprNode(kind, text);
  node->left = left;
  node->right = right;
  if (left) left->parent = node;
  if (right) right->parent = node;
  return node;
}

}  // namespace TextScript
