#include "lib/act.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/error.h"
#include "support/test_main.h"

namespace {

// Every message a task receives, as "name:message[:a-name]".
std::vector<std::string> g_log;

std::string Name(ACT* act) { return act ? std::string(reinterpret_cast<const char*>(act->user)) : "-"; }

intptr_t Logger(ACT* act, uint32_t message, intptr_t a, intptr_t) {
  std::string line = Name(act);
  line += ':';
  line += std::to_string(message);
  if (message == ACTMSG_CHILDREMOVED) {
    line += ':';
    line += Name(reinterpret_cast<ACT*>(a));
  }
  g_log.push_back(line);
  return 0;
}

ACT* Make(const char* name, ACTCallback callback = &Logger) {
  return MakeACT(callback, reinterpret_cast<intptr_t>(name));
}

void Adopt(ACT* parent, ACT* child) {
  // Children of non-root tasks are linked the way AttachACT links them under a root.
  if (parent->last_child == nullptr) {
    child->next = child;
  } else {
    child->next = parent->last_child->next;
    parent->last_child->next = child;
  }
  parent->last_child = child;
  child->parent = parent;
}

class ActTest : public testing::Test {
 protected:
  void SetUp() override {
    InitACT();
    g_log.clear();
  }
  // A task made and never attached stays in use after FreeAllACT: the one reset takes them all.
  void TearDown() override { TestSupport::ResetProgramState(); }
};

TEST_F(ActTest, MakeAndAttachSendTheirMessages) {
  ACT* a = Make("a");
  EXPECT_EQ(a->flags, ACTF_ACTIVE);
  EXPECT_EQ(a->parent, nullptr);
  AttachACT(3, a);
  EXPECT_EQ(a->parent, GetACTLevel(3));
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:1", "a:4"}));
}

TEST_F(ActTest, PoolOf112TasksThenEmptyMemory) {
  EXPECT_EQ(CountFreeACT(), 112);
  for (int i = 0; i < 112; ++i) Make("t", nullptr);
  try {
    Make("t", nullptr);
    FAIL() << "the 113th task was made";
  } catch (const ErrorObject& e) {
    EXPECT_EQ(std::u16string(e.Source), u"act");
    EXPECT_EQ(e.Line, 224);
    EXPECT_EQ(e.Type, 0);
    EXPECT_EQ(e.Ptr, 0);
    EXPECT_EQ(std::u16string(e.Message), u"MakeACT: Empty Memory!!");
  }
}

TEST_F(ActTest, RunOrderLevelsAndInactiveSubtrees) {
  ACT* a = Make("a");
  ACT* b = Make("b");
  ACT* c = Make("c");
  ACT* b1 = Make("b1");
  ACT* hidden = Make("hidden");
  AttachACT(1, a);
  AttachACT(1, b);
  AttachACT(5, c);
  Adopt(b, b1);
  Adopt(b1, hidden);
  b1->flags = 0;  // inactive: neither it nor its children run
  g_log.clear();
  RunACTLevels(0, -1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:5", "a:6", "b:5", "b:6", "c:5", "c:6"}));

  g_log.clear();
  b1->flags = ACTF_ACTIVE;
  RunACTLevels(3, -1);  // levels 3 to 15 only
  EXPECT_EQ(g_log, (std::vector<std::string>{"c:5", "c:6"}));

  g_log.clear();
  RunACTLevels(1, 1);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:5", "a:6", "b:5", "b1:5", "hidden:5", "hidden:6", "b1:6", "b:6"}));

  g_log.clear();
  RunACTLevels(6, 2);  // from > to: nothing
  EXPECT_TRUE(g_log.empty());
}

TEST_F(ActTest, KillSendsChildRemovedAndDestroyInOrder) {
  ACT* node = Make("n");
  AttachACT(0, node);
  Adopt(node, Make("c1"));
  Adopt(node, Make("c2"));
  Adopt(node, Make("c3"));
  int free_before = CountFreeACT();
  g_log.clear();
  DeleteACT(node);
  // The level root has no callback, so the node's own removal is not logged.
  EXPECT_EQ(g_log, (std::vector<std::string>{"n:3:c3", "c3:2", "n:3:c2", "c2:2", "n:3:c1", "c1:2", "n:2"}));
  EXPECT_EQ(CountFreeACT(), free_before + 4);
  EXPECT_EQ(GetACTLevel(0)->last_child, nullptr);
}

// A task that deletes itself, or a sibling, while it runs.
ACT* g_victim = nullptr;
intptr_t SelfDeleter(ACT* act, uint32_t message, intptr_t a, intptr_t b) {
  Logger(act, message, a, b);
  if (message == ACTMSG_RUN) DeleteACT(act);
  return 0;
}
intptr_t SiblingDeleter(ACT* act, uint32_t message, intptr_t a, intptr_t b) {
  Logger(act, message, a, b);
  if (message == ACTMSG_RUN && g_victim) {
    DeleteACT(g_victim);
    DeleteACT(g_victim);  // twice: the second is ignored
    g_victim = nullptr;
  }
  return 0;
}

TEST_F(ActTest, WalkSurvivesSelfAndSiblingRemoval) {
  AttachACT(2, Make("a"));
  AttachACT(2, Make("self", &SelfDeleter));
  AttachACT(2, Make("killer", &SiblingDeleter));
  g_victim = Make("victim");
  AttachACT(2, g_victim);
  AttachACT(2, Make("z"));
  int free_before = CountFreeACT();
  g_log.clear();
  RunACTLevels(2, 2);
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:5", "a:6", "self:5", "self:2", "killer:5", "victim:2",
                                             "killer:6", "z:5", "z:6"}));
  EXPECT_EQ(CountFreeACT(), free_before + 2);

  g_log.clear();
  RunACTLevels(2, 2);  // the ring is intact
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:5", "a:6", "killer:5", "killer:6", "z:5", "z:6"}));
}

// A task that ends its run by deleting itself and making its successor, which takes the same node.
intptr_t HandOver(ACT* act, uint32_t message, intptr_t a, intptr_t b) {
  Logger(act, message, a, b);
  if (message == ACTMSG_RUN) {
    DeleteACT(act);
    AttachACT(2, Make("next"));
  }
  return 0;
}

TEST_F(ActTest, ANodeMadeAnewDuringItsOwnRunIsNotRunOnAsTheOldTask) {
  ACT* first = Make("first", &HandOver);
  AttachACT(2, first);
  g_log.clear();
  RunACTLevels(2, 2);
  ASSERT_EQ(GetACTLevel(2)->last_child, first);  // the successor reuses the freed node
  EXPECT_EQ(g_log, (std::vector<std::string>{"first:5", "first:2", "next:1", "next:4"}));

  g_log.clear();
  RunACTLevels(2, 2);  // the successor runs from the next frame on
  EXPECT_EQ(g_log, (std::vector<std::string>{"next:5", "next:6"}));
}

TEST_F(ActTest, DoubleDeleteAndStandaloneTasks) {
  ACT* lone = Make("lone");
  RunACT(lone);  // a standalone task runs by itself
  EXPECT_EQ(g_log, (std::vector<std::string>{"lone:1", "lone:5", "lone:6"}));
  int free_before = CountFreeACT();
  DeleteACT(lone);
  DeleteACT(lone);
  EXPECT_EQ(CountFreeACT(), free_before + 1);
  EXPECT_EQ(DeleteACT(nullptr), 0);
}

TEST_F(ActTest, DeletingALevelRootIsRefused) {
  ACT* child = Make("child");
  AttachACT(4, child);
  const int free_before = CountFreeACT();
  ACT* root = GetACTLevel(4);
  EXPECT_EQ(DeleteACT(root), 0);
  EXPECT_EQ(CountFreeACT(), free_before);
  EXPECT_EQ(GetACTLevel(4), root);
  EXPECT_EQ(root->last_child, child);
  g_log.clear();
  RunACTLevels(4, 4);  // the level still runs its task
  EXPECT_EQ(g_log, (std::vector<std::string>{"child:5", "child:6"}));
}

TEST_F(ActTest, UnlinkOfANonChildChangesNothing) {
  ACT* a = Make("a");
  ACT* b = Make("b");
  AttachACT(4, a);
  UnlinkACTChild(GetACTLevel(4), b);
  EXPECT_EQ(GetACTLevel(4)->last_child, a);
  UnlinkACTChild(GetACTLevel(4), a);
  EXPECT_EQ(GetACTLevel(4)->last_child, nullptr);
  a->parent = nullptr;
  DeleteACT(a);
  DeleteACT(b);
}

TEST_F(ActTest, UserValueHoldsAPointer) {
  static int target = 5;
  ACT* a = MakeACT(nullptr, reinterpret_cast<intptr_t>(&target));
  EXPECT_EQ(*reinterpret_cast<int*>(a->user), 5);
  static_assert(sizeof(a->work) == sizeof(void*));
  DeleteACT(a);
}

}  // namespace
