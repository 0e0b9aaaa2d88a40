#include "textscript/expr_node.h"

namespace TextScript {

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
