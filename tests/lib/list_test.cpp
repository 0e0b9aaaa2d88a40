/*
 * Tests the intrusive lists of lib/list: groups link their nodes through next and prev, keep a
 * count, set each node's owner, and delete the nodes they still hold when destroyed, while
 * deleting a node unlinks it from its group. CListGroup and CDoubleListGroup are checked the same
 * way through Values, which compares a walk from the head with a walk from the tail and with
 * count. ListChainAppend and ListChainAt work on plain structs linked only by next. g_destroyed
 * counts item destructions so that ownership can be checked.
 */
#include "lib/list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Counts destructions so that ownership can be checked.
int g_destroyed = 0;

struct Item : CListNode<Item> {
  explicit Item(int v) : value(v) {}
  ~Item() override { ++g_destroyed; }
  int value;
};

// The group type names itself and its node type, so Head, Tail and At return Item pointers.
struct Items : CListGroup<Items, Item> {};

struct DItem : CDoubleListNode<DItem> {
  explicit DItem(int v) : value(v) {}
  ~DItem() override { ++g_destroyed; }
  int value;
};

struct DItems : CDoubleListGroup<DItems, DItem> {};

// A chain of new items linked through next, ready for Insert.
template <typename T>
T* Chain(std::initializer_list<int> values) {
  // Links new items through next and prev, with the first item's prev null; owner is left unset,
  // and an empty list of values gives null.
  T* first = nullptr;
  T* last = nullptr;
  for (int v : values) {
    T* item = new T(v);
    if (last) {
      last->next = item;
      item->prev = last;
    } else {
      first = item;
    }
    last = item;
  }
  if (first) first->prev = nullptr;
  return first;
}

template <typename G>
std::vector<int> Values(const G& group) {
  std::vector<int> forward, backward;
  for (auto* n = group.Head(); n; n = n->Next()) forward.push_back(n->value);
  for (auto* n = group.Tail(); n; n = n->Prev()) backward.insert(backward.begin(), n->value);
  EXPECT_EQ(forward, backward) << "prev links disagree with next links";
  EXPECT_EQ(static_cast<int>(forward.size()), group.count);
  return forward;
}

TEST(ListGroup, InsertAtEndAndBefore) {
  Items items;
  // Inserting at nullptr appends the whole chain and returns its last node.
  ListNode* last = items.Insert(nullptr, Chain<Item>({1, 2}));
  EXPECT_EQ(last, items.Tail());
  items.Insert(nullptr, Chain<Item>({5}));
  // At this point the values are 1, 2 and 5, so At(2) is 5.
  items.Insert(items.At(2), Chain<Item>({3, 4}));  // before 5
  items.Insert(items.Head(), Chain<Item>({0}));    // before the head: new head
  EXPECT_EQ(Values(items), (std::vector<int>{0, 1, 2, 3, 4, 5}));
  for (auto* n = items.Head(); n; n = n->Next()) EXPECT_EQ(n->owner, &items);
}

TEST(ListGroup, ArgumentsAreChecked) {
  Items a, b;
  a.Insert(nullptr, Chain<Item>({1}));
  b.Insert(nullptr, Chain<Item>({2}));
  // Each rejected call returns null and changes neither group; the loose item was never taken in,
  // so the test deletes it.
  EXPECT_EQ(a.Insert(nullptr, nullptr), nullptr);
  EXPECT_EQ(a.Remove(nullptr), nullptr);
  EXPECT_EQ(a.Remove(b.Head()), nullptr);  // another group's node
  Item* loose = Chain<Item>({9});
  EXPECT_EQ(a.Insert(b.Head(), loose), nullptr);  // `before` of another group
  delete loose;
  EXPECT_EQ(Values(a), std::vector<int>{1});
  EXPECT_EQ(Values(b), std::vector<int>{2});
  Items empty;
  EXPECT_EQ(empty.Remove(a.Head()), nullptr);
}

TEST(ListGroup, GetAtWalksFromTheNearerEnd) {
  Items items;
  items.Insert(nullptr, Chain<Item>({10, 11, 12, 13, 14}));
  struct Case {
    int index;
    int value;  // -1: null
  };
  // Negative indices count from the tail: -1 is the last of five and -5 the first, while -6 and 5
  // and above give null.
  const Case cases[] = {{0, 10}, {2, 12}, {3, 13}, {4, 14}, {-1, 14}, {-5, 10}, {-6, -1}, {5, -1}, {1000, -1}};
  for (const auto& c : cases) {
    Item* n = items.At(c.index);
    if (c.value < 0) {
      EXPECT_EQ(n, nullptr) << c.index;
    } else {
      ASSERT_NE(n, nullptr) << c.index;
      EXPECT_EQ(n->value, c.value) << c.index;
    }
  }
}

TEST(ListGroup, DestroyingAChildUnlinksIt) {
  Items items;
  items.Insert(nullptr, Chain<Item>({1, 2, 3}));
  // Deleting a node removes it from its group, updating head, tail and count.
  delete items.Head();
  EXPECT_EQ(Values(items), (std::vector<int>{2, 3}));
  delete items.Tail();
  EXPECT_EQ(Values(items), std::vector<int>{2});
  delete items.Head();
  EXPECT_EQ(items.Head(), nullptr);
  EXPECT_EQ(items.Tail(), nullptr);
  EXPECT_EQ(items.count, 0);
}

TEST(ListGroup, DestroyingAGroupDeletesGrandchildren) {
  g_destroyed = 0;
  // A group can itself be inserted as a node: destroying outer deletes inner (1), whose destructor
  // deletes its three items, and item 4, for 5 in all.
  struct Nested : Items {
    ~Nested() override { ++g_destroyed; }
  };
  {
    ListGroup outer;
    auto* inner = new Nested;
    inner->Insert(nullptr, Chain<Item>({1, 2, 3}));
    outer.Insert(nullptr, inner);
    outer.Insert(nullptr, Chain<Item>({4}));
    EXPECT_EQ(outer.count, 2);
  }
  EXPECT_EQ(g_destroyed, 5);
}

TEST(DoubleListGroup, SameBehaviourAndChecks) {
  g_destroyed = 0;
  {
    DItems items;
    items.Insert(nullptr, Chain<DItem>({1, 3}));
    // Insert places the chain before the given node, so 2 goes before the tail 3.
    items.Insert(items.Tail(), Chain<DItem>({2}));
    EXPECT_EQ(Values(items), (std::vector<int>{1, 2, 3}));
    DItems other;
    EXPECT_EQ(other.Remove(items.Head()), nullptr);
    EXPECT_EQ(items.Insert(nullptr, nullptr), nullptr);
    // Remove unlinks the node, clears its owner and returns it without deleting it, so the test
    // deletes it; with the two still held, 3 destructions in all.
    DItem* removed = static_cast<DItem*>(items.Remove(items.Head()));
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(removed->owner, nullptr);
    delete removed;
    EXPECT_EQ(Values(items), (std::vector<int>{2, 3}));
  }
  EXPECT_EQ(g_destroyed, 3);
}

TEST(ListChain, AppendAndAt) {
  struct Link {
    Link* next = nullptr;
    int value = 0;
  };
  Link a{nullptr, 1}, b{nullptr, 2}, c{nullptr, 3};
  // With a null head, the appended link becomes the head; later appends keep the same head.
  // ListChainAt counts from 0 and gives null past the end or on a null head.
  void* head = ListChainAppend(nullptr, &a);
  EXPECT_EQ(head, &a);
  head = ListChainAppend(head, &b);
  head = ListChainAppend(head, &c);
  EXPECT_EQ(head, &a);
  EXPECT_EQ(ListChainAt(head, 0), &a);
  EXPECT_EQ(ListChainAt(head, 2), &c);
  EXPECT_EQ(ListChainAt(head, 3), nullptr);
  EXPECT_EQ(ListChainAt(nullptr, 0), nullptr);
  EXPECT_EQ(ListChainAt(nullptr, 2), nullptr);
}

}  // namespace
