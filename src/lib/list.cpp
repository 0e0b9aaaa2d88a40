/*
 * Implements the intrusive list nodes and groups, plus two helpers for chains linked through an
 * item's first word. A node's destructor and a group's destructor both go through Remove, so a
 * child destroyed on its own or by its group leaves head, tail and count consistent. The templates
 * are instantiated here for both tags, matching the header's extern declarations.
 */
#include "lib/list.h"

#include <cstring>

namespace list_detail {

template <typename Tag>
BasicNode<Tag>::~BasicNode() {
  // Remove clears the node's links and owner, so when a group deletes its head the next child
  // becomes head.
  if (owner) owner->Remove(this);
}

// Deleting the head runs that child's destructor, which unlinks it and lowers count, so the loop
// empties the list front to back.
template <typename Tag>
BasicGroup<Tag>::~BasicGroup() {
  while (count > 0 && head) delete head;  // each child unlinks itself
}

template <typename Tag>
typename BasicGroup<Tag>::Node* BasicGroup<Tag>::Insert(Node* before, Node* chain) {
  if (chain == nullptr) return nullptr;
  // Checked before any change, so a rejected call leaves both the chain and the group untouched.
  if (before != nullptr && before->owner != this) return nullptr;
  Node* last = chain;
  for (Node* n = chain; n != nullptr; n = n->next) {
    n->owner = this;
    ++count;
    last = n;
  }
  // The node the chain goes after: before's predecessor, or the tail when appending; null when
  // inserting at the front or into an empty list.
  Node* after = before ? before->prev : tail;
  chain->prev = after;
  if (after) after->next = chain;
  else head = chain;
  last->next = before;
  if (before) before->prev = last;
  else tail = last;
  return last;
}

template <typename Tag>
typename BasicGroup<Tag>::Node* BasicGroup<Tag>::Remove(Node* node) {
  if (node == nullptr || count <= 0 || node->owner != this) return nullptr;
  if (node->prev) node->prev->next = node->next;
  else head = node->next;
  if (node->next) node->next->prev = node->prev;
  else tail = node->prev;
  node->prev = nullptr;
  node->next = nullptr;
  node->owner = nullptr;
  --count;
  return node;
}

// Example with count 5: index -1 gives k 4, past count/2 = 2, so it walks count-k-1 = 0 steps back
// from the tail; index 2 gives k 2 and two steps from the head.
template <typename Tag>
typename BasicGroup<Tag>::Node* BasicGroup<Tag>::GetAt(int32_t index) const
  requires std::is_same_v<Tag, SingleTag>
{
  int64_t k = index;  // position from the head
  if (k < 0) k += count;
  if (k < 0 || k >= count) return nullptr;
  Node* n;
  if (k <= count / 2) {
    n = head;
    for (int64_t i = 0; i < k; ++i) n = n->next;
  } else {
    n = tail;
    for (int64_t i = 0; i < count - k - 1; ++i) n = n->prev;
  }
  return n;
}

template class BasicNode<SingleTag>;
template class BasicNode<DoubleTag>;
template class BasicGroup<SingleTag>;
template class BasicGroup<DoubleTag>;

}  // namespace list_detail

// Walks to the item whose link is null and stores `item` there; the new item's own link is left as
// it is. A null head makes `item` the chain.
void* ListChainAppend(void* head, void* item) {
  if (head == nullptr) return item;
  void* last = head;
  for (;;) {
    void* next;
    std::memcpy(&next, last, sizeof(next));
    if (next == nullptr) break;
    last = next;
  }
  std::memcpy(last, &item, sizeof(item));
  return head;
}

void* ListChainAt(void* head, int32_t n) {
  if (n < 0) return nullptr;
  void* item = head;
  // Each step replaces item by the pointer stored in its first bytes; a chain shorter than n ends
  // at null.
  for (int32_t i = 0; i < n && item != nullptr; ++i) std::memcpy(&item, item, sizeof(item));
  return item;
}
