/*
 * Tests the ssView and ssGroup tree: sibling order, message routes, focus moving on detach,
 * destruction order, show and hide, refused attachments, and Update and Draw walks that go on
 * while views are destroyed mid-walk. Recording wraps either base class and appends every message,
 * flag change and deletion to one shared log, so each test asserts on the exact sequence of calls.
 * Probe adds Update and Draw hooks that can destroy the probe itself or chosen siblings. The
 * ViewTree fixture builds root with a, b and c and clears the log; its TearDown destroys root,
 * which deletes every child still attached.
 */
#include "dxdraw/view/view.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lib/error.h"

namespace {

using Log = std::vector<std::string>;

// A view (Base = ssView) or group (Base = ssGroup) that writes what happens to it into a shared
// log and answers messages other than VM_COUNT with a chosen result.
template <typename Base>
class Recording : public Base {
 public:
  // result is what every message other than VM_COUNT returns; the default 1 makes ROUTE_FIND pass
  // over this view, so tests give 0 to the view they expect it to find.
  Recording(Log* log, std::string name, intptr_t result = 1) : log_(log), name_(std::move(name)), result_(result) {}

  intptr_t OnMessage(uint32_t message, intptr_t a, intptr_t b) override {
    log_->push_back(name_ + ":msg" + std::to_string(message));
    // VM_COUNT goes on to the base class so the subtree count still runs through this view and its
    // children; every other message stops here with result_.
    if (message == VM_COUNT) return Base::OnMessage(message, a, b);
    return result_;
  }
  void SetFlag(uint16_t mask, int32_t on) override {
    log_->push_back(name_ + ":flag" + std::to_string(mask) + "=" + std::to_string(on));
    Base::SetFlag(mask, on);
  }

 protected:
  // Protected, so a view cannot be deleted or made on the stack from outside and ends through
  // Destroy; this entry shows when, and in which order, Destroy deletes it.
  ~Recording() override { log_->push_back(name_ + ":deleted"); }

  Log* log_;
  std::string name_;

 private:
  intptr_t result_;
};

class Probe : public Recording<ssView> {
 public:
  using Recording::Recording;
  // Victims go first and self-destruction last, so nothing of this probe is used after its own
  // Destroy.
  void Update() override {
    log_->push_back(name_ + ":update");
    DestroyVictims();
    if (destroy_on_update_) Destroy();
  }
  void Draw(DrawContext*) override {
    log_->push_back(name_ + ":draw");
    DestroyVictims();
  }
  void DestroyOnUpdate() { destroy_on_update_ = true; }
  // Views this one destroys in its next Update or Draw.
  void DestroyInItsCall(std::vector<ssView*> victims) { victims_ = std::move(victims); }

 private:
  // The list is cleared after use, so a later Update or Draw of the same probe destroys nothing
  // again.
  void DestroyVictims() {
    for (ssView* victim : victims_) victim->Destroy();
    victims_.clear();
  }

  bool destroy_on_update_ = false;
  std::vector<ssView*> victims_;
};

using ProbeGroup = Recording<ssGroup>;

// A root group with three leaves a, b, c; the log starts empty.
class ViewTree : public ::testing::Test {
 protected:
  // The log is cleared last so the attach messages of a, b and c never show in a test's log.
  void SetUp() override {
    root = new ProbeGroup(&log, "root");
    a = new Probe(&log, "a");
    b = new Probe(&log, "b");
    c = new Probe(&log, "c");
    root->AddChild(a);
    root->AddChild(b);
    root->AddChild(c);
    log.clear();
  }
  // Destroying root takes its remaining children with it; a test that destroys root itself sets it
  // to nullptr first.
  void TearDown() override {
    if (root) root->Destroy();
  }

  Log log;
  ProbeGroup* root = nullptr;
  Probe* a = nullptr;
  Probe* b = nullptr;
  Probe* c = nullptr;
};

// Sibling getters stop at the ends, with nothing after c and nothing before a, even though the
// focus wraps from the last child to the first.
TEST_F(ViewTree, RingOrderAndSiblings) {
  EXPECT_EQ(root->GetFirstChild(), a);
  EXPECT_EQ(root->GetLastChild(), c);
  EXPECT_EQ(a->GetNextSibling(), b);
  EXPECT_EQ(c->GetNextSibling(), nullptr);
  EXPECT_EQ(a->GetPrevSibling(), nullptr);
  EXPECT_EQ(c->GetPrevSibling(), b);
  EXPECT_EQ(b->GetParent(), root);
}

TEST_F(ViewTree, AttachingSendsAttachedToTheChild) {
  Probe* d = new Probe(&log, "d");
  EXPECT_TRUE(root->AddChild(d));
  // Attaching sends message 1 to the new child only; the group logs nothing, and the child goes
  // last.
  EXPECT_EQ(log, Log({"d:msg1"}));
  EXPECT_EQ(root->GetLastChild(), d);
}

// VM_COUNT adds one to the int32_t behind its first argument for each view, the sending group
// included.
TEST_F(ViewTree, CountCoversTheWholeSubtree) {
  ProbeGroup* inner = new ProbeGroup(&log, "inner");
  inner->AddChild(new Probe(&log, "x"));
  inner->AddChild(new Probe(&log, "y"));
  root->RemoveChild(c);
  c->Destroy();
  root->AddChild(inner);  // root holds a, b and a group of two: 6 views
  int32_t counter = 0;
  root->SendMessage(ROUTE_SELF, VM_COUNT, reinterpret_cast<intptr_t>(&counter), 0);
  EXPECT_EQ(counter, 6);
}

TEST_F(ViewTree, Routes) {
  ProbeGroup* inner = new ProbeGroup(&log, "inner");
  Probe* x = new Probe(&log, "x", 0);
  inner->AddChild(x);
  root->AddChild(inner);
  log.clear();

  // ROUTE_FOCUS with no focus child reaches no view, not even root, and returns 1.
  EXPECT_EQ(root->SendMessage(ROUTE_FOCUS, 77, 0, 0), 1) << "no focus child";
  EXPECT_TRUE(log.empty());

  // Focus is set at each level; ROUTE_FOCUS follows it down to x, delivers only there and returns
  // x's answer.
  root->SetFocus(inner);
  inner->SetFocus(x);
  log.clear();
  EXPECT_EQ(root->SendMessage(ROUTE_FOCUS, 77, 0, 0), 0) << "x answers 0";
  EXPECT_EQ(log, Log({"x:msg77"}));

  log.clear();
  // ROUTE_FIRSTCHILD reaches a alone; root itself gets nothing.
  root->SendMessage(ROUTE_FIRSTCHILD, 77, 0, 0);
  EXPECT_EQ(log, Log({"a:msg77"}));

  log.clear();
  // Broadcast visits the sending group first, then each child in order, going into inner after c.
  EXPECT_EQ(root->SendMessage(ROUTE_BROADCAST, 77, 0, 0), 1);
  EXPECT_EQ(log, Log({"root:msg77", "a:msg77", "b:msg77", "c:msg77", "inner:msg77", "x:msg77"}));

  log.clear();
  // ROUTE_FIND walks in the broadcast order and returns the first view answering 0; root, a, b, c
  // and inner answer 1, so x is returned.
  EXPECT_EQ(root->SendMessage(ROUTE_FIND, 77, 0, 0), reinterpret_cast<intptr_t>(static_cast<ssView*>(x)));
  EXPECT_EQ(root->SendMessage(9, 77, 0, 0), 1) << "unknown route";
  ProbeGroup* empty = new ProbeGroup(&log, "empty", 0);
  root->AddChild(empty);
  log.clear();
  // An empty group has no first child, so the message reaches no view and 1 comes back.
  EXPECT_EQ(empty->SendMessage(ROUTE_FIRSTCHILD, 77, 0, 0), 1) << "no child takes it";
  EXPECT_TRUE(log.empty());
}

// Here inner answers 0 as well and comes before x in the walk, so the group is returned; a search
// sent from x finds x, and a subtree where every view answers 1 gives 0.
TEST(ViewRoutes, FindPrefersAGroupBeforeItsChildrenAndGivesNullWhenNobodyAnswers) {
  Log log;
  ProbeGroup* root = new ProbeGroup(&log, "root");
  ProbeGroup* inner = new ProbeGroup(&log, "inner", 0);
  Probe* x = new Probe(&log, "x", 0);
  inner->AddChild(x);
  root->AddChild(new Probe(&log, "a"));
  root->AddChild(inner);
  EXPECT_EQ(root->SendMessage(ROUTE_FIND, 5, 0, 0), reinterpret_cast<intptr_t>(static_cast<ssView*>(inner)));
  EXPECT_EQ(x->SendMessage(ROUTE_FIND, 5, 0, 0), reinterpret_cast<intptr_t>(static_cast<ssView*>(x)));
  ProbeGroup* quiet = new ProbeGroup(&log, "quiet");
  quiet->AddChild(new Probe(&log, "q"));
  EXPECT_EQ(quiet->SendMessage(ROUTE_FIND, 5, 0, 0), 0);
  // These groups belong to no fixture, so each is destroyed by hand, children included.
  quiet->Destroy();
  root->Destroy();
}

// After the focused child is detached, the group's focus moves to the next child, from b to c and
// from c round to a, and VF_FOCUS moves with it.
TEST_F(ViewTree, DetachingTheFocusChildMovesTheFocusAlongTheRing) {
  struct Case {
    const char* name;
    int focused;   // index of a, b, c
    int expected;  // index of the new focus
  };
  for (const Case& test : {Case{"middle", 1, 2}, Case{"last wraps to first", 2, 0}}) {
    // TearDown then SetUp gives each case a fresh tree; the fixture's own TearDown frees the last
    // one.
    TearDown();
    SetUp();
    ssView* views[] = {a, b, c};
    root->SetFocus(views[test.focused]);
    views[test.focused]->Detach();
    EXPECT_EQ(root->GetFocus(), views[test.expected]) << test.name;
    EXPECT_TRUE(views[test.expected]->GetFlags() & VF_FOCUS) << test.name;
    EXPECT_FALSE(views[test.focused]->GetFlags() & VF_FOCUS) << test.name;
    EXPECT_EQ(views[test.focused]->GetParent(), nullptr) << test.name;
    // A detached view is no longer freed with root, so each case frees it.
    views[test.focused]->Destroy();
  }
}

TEST(ViewDetach, OnlyChildLeavesAnEmptyGroupWithoutFocus) {
  Log log;
  ProbeGroup* root = new ProbeGroup(&log, "root");
  Probe* only = new Probe(&log, "only");
  root->AddChild(only);
  root->SetFocus(only);
  log.clear();
  only->Detach();
  // Detaching sends message 2, then clears mask 1, the one Hide clears, and mask 4; with no other
  // child left, the group keeps no focus.
  EXPECT_EQ(log, Log({"only:msg2", "only:flag1=0", "only:flag4=0"}));
  EXPECT_EQ(root->GetFirstChild(), nullptr);
  EXPECT_EQ(root->GetFocus(), nullptr);
  EXPECT_FALSE(only->IsVisible());
  only->Destroy();
  root->Destroy();
}

TEST_F(ViewTree, DestroyingAGroupHidesAllChildrenThenDeletesThemLastToFirst) {
  root->Destroy();
  // root is already gone, so TearDown must not destroy it again.
  root = nullptr;
  EXPECT_EQ(log, Log({"c:flag1=0", "b:flag1=0", "a:flag1=0",                        // all hidden first
                      "c:msg2", "c:deleted", "b:msg2", "b:deleted", "a:msg2", "a:deleted",  // last to first
                      "root:msg2", "root:flag1=0", "root:deleted"}));
}

// Show on a visible view and a second Hide never reach SetFlag, so only one entry is logged.
TEST_F(ViewTree, ShowAndHideOnlyChangeWhatDiffers) {
  a->Show();
  EXPECT_TRUE(log.empty());
  a->Hide();
  a->Hide();
  EXPECT_EQ(log, Log({"a:flag1=0"}));
  a->Show();
  EXPECT_TRUE(a->IsVisible());
}

// Failed checks are counted here instead of going to the default handler, so the refused AddChild
// calls can be counted.
int g_failed_checks = 0;
void CountCheck(const char*, const char*, int) { ++g_failed_checks; }

TEST_F(ViewTree, AddingAViewThatIsAttachedElsewhereIsRefused) {
  // The earlier handler comes back before the expectations, so later failures go to it again.
  AssertHandler previous = SetAssertHandler(&CountCheck);
  g_failed_checks = 0;
  ProbeGroup* other = new ProbeGroup(&log, "other");
  EXPECT_FALSE(other->AddChild(b));
  EXPECT_FALSE(other->AddChild(nullptr));
  EXPECT_FALSE(root->AddChild(root));
  ProbeGroup* inner = new ProbeGroup(&log, "inner");
  root->AddChild(inner);
  EXPECT_FALSE(inner->AddChild(root)) << "a detached ancestor would close a loop";
  SetAssertHandler(previous);
  // Four refusals, each reporting one failed check: b already under root, a null child, root into
  // itself, and root into inner, its own descendant.
  EXPECT_EQ(g_failed_checks, 4);
  // The refused calls leave other empty and the order a, b, c under root unchanged.
  EXPECT_EQ(other->GetFirstChild(), nullptr);
  EXPECT_EQ(b->GetParent(), root);
  EXPECT_EQ(a->GetNextSibling(), b);
  EXPECT_EQ(b->GetNextSibling(), c);
  other->Destroy();
}

// Whichever of a, b and c destroys itself in its own Update, the walk still visits all three in
// order and leaves two children.
TEST_F(ViewTree, UpdateWalkSurvivesAChildDestroyingItself) {
  for (int index = 0; index < 3; ++index) {
    TearDown();
    SetUp();
    Probe* leaving = index == 0 ? a : index == 1 ? b : c;
    const std::string name = "leaving " + std::to_string(index);
    leaving->DestroyOnUpdate();
    root->Update();
    Log updates;
    // Only update entries are kept; the log also holds the destroyed view's messages and its
    // deletion.
    for (const std::string& entry : log) {
      if (entry.ends_with(":update")) updates.push_back(entry);
    }
    EXPECT_EQ(updates, Log({"a:update", "b:update", "c:update"})) << name;
    int32_t counter = 0;
    root->OnMessage(VM_COUNT, reinterpret_cast<intptr_t>(&counter), 0);
    EXPECT_EQ(counter, 3) << name << ": the group and two children";
  }
}

TEST_F(ViewTree, WalksSurviveACallDestroyingSiblings) {
  // The child whose Update or Draw runs destroys other children of the same group (the ring is
  // a, b, c); the walk goes on with the children that are left.
  struct Case {
    const char* name;
    int caller;
    std::vector<int> victims;
    std::vector<std::string> visited;
  };
  const Case cases[] = {
      {"a destroys its next sibling", 0, {1}, {"a", "c"}},
      {"b destroys the last child", 1, {2}, {"a", "b"}},
      {"a destroys both siblings", 0, {1, 2}, {"a"}},
      {"a destroys c, then b", 0, {2, 1}, {"a"}},
      {"c destroys the first child, after which the walk has ended", 2, {0}, {"a", "b", "c"}},
      {"b destroys a, already visited", 1, {0}, {"a", "b", "c"}},
  };
  // Every case runs once through Update and once through Draw, and both walks are expected to
  // visit the same children.
  for (const bool drawing : {false, true}) {
    for (const Case& test : cases) {
      SCOPED_TRACE(std::string(test.name) + (drawing ? " in Draw" : " in Update"));
      TearDown();
      SetUp();
      Probe* const views[] = {a, b, c};
      std::vector<ssView*> victims;
      for (int index : test.victims) victims.push_back(views[index]);
      views[test.caller]->DestroyInItsCall(victims);
      // Draw gets a null context, which Probe::Draw never reads.
      drawing ? root->Draw(nullptr) : root->Update();
      Log visited;
      const std::string suffix = drawing ? ":draw" : ":update";
      for (const std::string& entry : log) {
        if (entry.ends_with(suffix)) visited.push_back(entry.substr(0, entry.size() - suffix.size()));
      }
      EXPECT_EQ(visited, test.visited);
      int32_t counter = 0;
      root->OnMessage(VM_COUNT, reinterpret_cast<intptr_t>(&counter), 0);
      // Root plus three children minus those destroyed, for example 1 + 3 - 2 = 2 when a destroys
      // b and c.
      EXPECT_EQ(counter, 1 + 3 - static_cast<int32_t>(test.victims.size()));
    }
  }
}

TEST_F(ViewTree, NestedWalksOfOneGroupBothMoveOn) {
  // While b's Update runs inside an outer walk, a broadcast walks the same group again; a child
  // that the inner walk's visit destroys is skipped by both.
  class Broadcaster : public Probe {
   public:
    using Probe::Probe;
    void Update() override {
      log_->push_back(name_ + ":update");
      // Broadcast from inside the outer Update walk, over the whole group again, b included.
      GetParent()->SendMessage(ROUTE_BROADCAST, 0x7000, 0, 0);
    }
  };
  class Leaver : public Probe {
   public:
    Leaver(Log* log, std::string name, ssView** victim) : Probe(log, std::move(name)), victim_(victim) {}
    intptr_t OnMessage(uint32_t message, intptr_t x, intptr_t y) override {
      // std::exchange clears the shared pointer before Destroy, so the victim is destroyed once
      // even if 0x7000 arrives again.
      if (message == 0x7000 && *victim_) std::exchange(*victim_, nullptr)->Destroy();
      return Probe::OnMessage(message, x, y);
    }

   private:
    ssView** victim_;
  };
  // The fixture's tree is freed and a four-child root built in its place; the fixture's TearDown
  // frees that one.
  TearDown();
  root = new ProbeGroup(&log, "root");
  ssView* victim = nullptr;
  auto* first = new Probe(&log, "a");
  auto* broadcaster = new Broadcaster(&log, "b");
  auto* leaver = new Leaver(&log, "c", &victim);
  auto* last = new Probe(&log, "d");
  for (ssView* view : {static_cast<ssView*>(first), static_cast<ssView*>(broadcaster), static_cast<ssView*>(leaver),
                       static_cast<ssView*>(last)}) {
    root->AddChild(view);
  }
  // d becomes the victim: c destroys it during b's broadcast, before the outer walk reaches it.
  victim = last;
  log.clear();
  root->Update();
  Log updates;
  for (const std::string& entry : log) {
    if (entry.ends_with(":update")) updates.push_back(entry);
  }
  // d never updates and c is now the last child, so the outer walk skipped the destroyed view.
  EXPECT_EQ(updates, Log({"a:update", "b:update", "c:update"}));
  EXPECT_EQ(root->GetLastChild(), leaver);
}

}  // namespace
