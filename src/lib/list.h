// Intrusive doubly linked lists in which the container is itself a node: a group owns its children
// and deletes them when it goes; a node that is destroyed unlinks itself from its group.
// Two parallel families share the layout: ListNode/ListGroup and DoubleListNode/DoubleListGroup.
// Both check their arguments (a null chain, a node of another group) and change nothing then.
#pragma once

#include <cstdint>
#include <type_traits>

namespace list_detail {

struct SingleTag;
struct DoubleTag;

template <typename Tag>
class BasicGroup;

template <typename Tag>
class BasicNode {
 public:
  BasicNode() = default;
  BasicNode(const BasicNode&) = delete;
  BasicNode& operator=(const BasicNode&) = delete;
  virtual ~BasicNode();

  BasicNode* prev = nullptr;
  BasicNode* next = nullptr;
  BasicGroup<Tag>* owner = nullptr;
};

template <typename Tag>
class BasicGroup : public BasicNode<Tag> {
 public:
  using Node = BasicNode<Tag>;
  ~BasicGroup() override;

  // Inserts a chain of nodes linked through next (first's prev null, last's next null) in front of
  // `before`, or at the end when `before` is null. Returns the chain's last node; null (and nothing
  // changed) for a null chain or a `before` that is not a child of this group.
  Node* Insert(Node* before, Node* chain);
  // Unlinks a child; null (and nothing changed) for null, an empty group or another group's node.
  Node* Remove(Node* node);

  // Index 0 is the head, -1 the tail; null outside the list. Walks from the nearer end.
  Node* GetAt(int32_t index) const
    requires std::is_same_v<Tag, SingleTag>;

  Node* head = nullptr;
  Node* tail = nullptr;
  int32_t count = 0;
};

extern template class BasicNode<SingleTag>;
extern template class BasicNode<DoubleTag>;
extern template class BasicGroup<SingleTag>;
extern template class BasicGroup<DoubleTag>;

}  // namespace list_detail

using ListNode = list_detail::BasicNode<list_detail::SingleTag>;
using ListGroup = list_detail::BasicGroup<list_detail::SingleTag>;
using DoubleListNode = list_detail::BasicNode<list_detail::DoubleTag>;
using DoubleListGroup = list_detail::BasicGroup<list_detail::DoubleTag>;

// Typed views: no data and no code of their own.
template <typename T>
class CListNode : public ListNode {
 public:
  T* Next() const { return static_cast<T*>(next); }
  T* Prev() const { return static_cast<T*>(prev); }
};

template <typename T, typename Child>
class CListGroup : public ListGroup {
 public:
  Child* Head() const { return static_cast<Child*>(head); }
  Child* Tail() const { return static_cast<Child*>(tail); }
  Child* At(int32_t index) const { return static_cast<Child*>(GetAt(index)); }
};

template <typename T>
class CDoubleListNode : public DoubleListNode {
 public:
  T* Next() const { return static_cast<T*>(next); }
  T* Prev() const { return static_cast<T*>(prev); }
};

template <typename T, typename Child>
class CDoubleListGroup : public DoubleListGroup {
 public:
  Child* Head() const { return static_cast<Child*>(head); }
  Child* Tail() const { return static_cast<Child*>(tail); }
};

// Singly linked chains whose link is an item's first word (a pointer to the next item).
void* ListChainAppend(void* head, void* item);
void* ListChainAt(void* head, int32_t n);  // null when the chain ends first, or for a null head
