/*
 * Tests the reference-counting bases: CComImpl for interface objects, CComBaseT, which can forward
 * its counting to an outer object, RefCounted, and the counted_ptr holder. Destruction is seen
 * through g_deleted, which each test that reads it sets to zero first. Failed checks are caught by
 * swapping in RecordCheck as the assert handler and restoring the previous one. The last tests
 * check that holders release while unwinding and that counts changed on four threads at once stay
 * exact.
 */
#include "lib/combase.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "lib/counted_ptr.h"
#include "lib/error.h"

namespace {

// Counts destructor runs of CThing, CInner and Plain.
int g_deleted = 0;
std::vector<std::string> g_checks;
void RecordCheck(const char* expression, const char* file, int line) {
  g_checks.push_back(std::string(expression) + "@" + file + ":" + std::to_string(line));
}

class IThing : public IUnknown {
 public:
  virtual int Value() = 0;
};

class CThing : public CComImpl<IThing> {
 public:
  // The count starts at 1 by default, so a new CThing is already owned by one reference; passing 0
  // sets up the zero-count Release case.
  explicit CThing(uint32_t initial = 1) : CComImpl<IThing>(initial) {}
  ~CThing() override { ++g_deleted; }
  int Value() override { return 7; }
};

TEST(CComImpl, CountsAndDeletesAtZero) {
  g_deleted = 0;
  auto* thing = new CThing;
  EXPECT_EQ(thing->AddRef(), 2u);
  EXPECT_EQ(thing->Release(), 1u);
  EXPECT_EQ(g_deleted, 0);
  EXPECT_EQ(thing->Release(), 0u);
  EXPECT_EQ(g_deleted, 1);

  // out starts non-null to show that a failed QueryInterface writes null; CThing answers no
  // identifier here, not even IID_IUnknown.
  void* out = reinterpret_cast<void*>(1);
  CThing other;
  EXPECT_EQ(other.QueryInterface(IID_IUnknown, &out), win::E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST(CComImpl, ReleaseOfZeroCountFailsItsCheckAndKeepsTheObject) {
  g_deleted = 0;
  g_checks.clear();
  AssertHandler previous = SetAssertHandler(&RecordCheck);
  // With a count of 0, Release returns 0 without deleting and reports one failed check, so the
  // test deletes the object itself; the recorded expression is "0" and the location is the fixed
  // text "lib/combase:33".
  auto* thing = new CThing(0);
  EXPECT_EQ(thing->Release(), 0u);
  EXPECT_EQ(g_deleted, 0);
  delete thing;
  SetAssertHandler(previous);
  ASSERT_EQ(g_checks.size(), 1u);
  EXPECT_EQ(g_checks[0], "0@lib/combase:33");
}

class CInner : public CComBaseT {
 public:
  using CComBaseT::CComBaseT;
  ~CInner() override { ++g_deleted; }
};

TEST(CComBaseT, InnerCountingAndZeroCount) {
  g_deleted = 0;
  // Unlike CComImpl, CComBaseT starts at 0: the first AddRef gives 1, and the Release that brings
  // the count to 0 deletes.
  auto* inner = new CInner;
  EXPECT_EQ(inner->AddRef(), 1u);
  EXPECT_EQ(inner->AddRef(), 2u);
  EXPECT_EQ(inner->Release(), 1u);
  EXPECT_EQ(inner->Release(), 0u);
  EXPECT_EQ(g_deleted, 1);

  CInner idle;
  EXPECT_EQ(idle.InnerRelease(), 0u);  // count already 0: nothing happens
  EXPECT_EQ(g_deleted, 1);
}

TEST(CComBaseT, AggregatedObjectForwardsToItsOuter) {
  g_deleted = 0;
  CThing outer(1);
  {
    // Given an outer object, AddRef and Release move the outer count from 1 to 2 and back while
    // the inner count stays 0; QueryInterface goes to the outer, which answers E_NOINTERFACE.
    CInner inner(&outer);
    EXPECT_EQ(inner.AddRef(), 2u);  // the outer object's count
    EXPECT_EQ(inner.RefCount(), 0u);
    EXPECT_EQ(inner.Release(), 1u);
    EXPECT_EQ(outer.RefCount(), 1u);
    void* out = nullptr;
    EXPECT_EQ(inner.QueryInterface(IID_IUnknown, &out), win::E_NOINTERFACE);
  }
  EXPECT_EQ(g_deleted, 1);  // only the stack-held inner object
}

// Records its count's changes in order, to show which the holder makes.
struct Counted {
  // Starts at 1, like an object just made, so an adopting holder brings it back to 0.
  int count = 1;
  std::string log;
  void AddRef() {
    ++count;
    log += "+";
  }
  void Release() {
    --count;
    log += "-";
  }
};

class Plain : public RefCounted {
 public:
  ~Plain() override { ++g_deleted; }
};

TEST(RefCounted, MadeWithOneReferenceAndDeletedWithTheLast) {
  g_deleted = 0;
  auto* plain = new Plain;
  EXPECT_EQ(plain->RefCount(), 1u);
  EXPECT_EQ(plain->AddRef(), 2u);
  EXPECT_EQ(plain->Release(), 1u);
  EXPECT_EQ(g_deleted, 0);
  EXPECT_EQ(plain->Release(), 0u);
  EXPECT_EQ(g_deleted, 1);
}

TEST(CountedPtr, AdoptsOneReferenceCopiesAddAndEachHolderReleasesOnce) {
  { counted_ptr<Counted> empty(nullptr); EXPECT_FALSE(empty); }
  Counted object;
  {
    counted_ptr<Counted> a(&object);  // adopts the reference it was made with
    EXPECT_EQ(object.log, "");
    {
      counted_ptr<Counted> b = a;
      EXPECT_EQ(object.count, 2);
    }
    EXPECT_EQ(object.count, 1);
    counted_ptr<Counted> c = std::move(a);
    EXPECT_FALSE(a);
    EXPECT_EQ(c.get(), &object);
  }
  EXPECT_EQ(object.count, 0);
  // The log shows one AddRef, from copying into b, and two Releases, from b and c; the move added
  // nothing and the moved-from a released nothing.
  EXPECT_EQ(object.log, "+--");
}

TEST(CountedPtr, ReleaseHandsOverAndResetReleasesTheOldFirst) {
  Counted first;
  Counted second;
  {
    counted_ptr<Counted> holder(&first);
    // reset releases the old object first (first goes from 1 to 0) and adopts the new one without
    // AddRef; release() then hands it back without Release, so second keeps 1 and an empty log.
    holder.reset(&second);
    EXPECT_EQ(first.count, 0);
    EXPECT_EQ(holder.release(), &second);
    EXPECT_FALSE(holder);
  }
  EXPECT_EQ(second.count, 1);  // handed over, so not released
  EXPECT_EQ(second.log, "");
}

TEST(CountedPtr, ReleasesWhileUnwinding) {
  g_deleted = 0;
  try {
    counted_ptr<CThing> holder(new CThing);
    throw std::runtime_error("unwind");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(g_deleted, 1);
}

// thing is counted by raw AddRef and Release calls, other through counted_ptr copies; each of 4
// threads makes 20000 balanced pairs, so any lost update would leave a count other than 1.
TEST(Counting, CountsChangedOnSeveralThreadsStayExact) {
  g_deleted = 0;
  auto* thing = new CThing;
  auto* other = new CThing;
  {
    counted_ptr<CThing> shared(other);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([thing, &shared] {
        for (int i = 0; i < 20000; ++i) {
          thing->AddRef();
          counted_ptr<CThing> copy = shared;
          thing->Release();
        }
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(thing->RefCount(), 1u);
    EXPECT_EQ(other->RefCount(), 1u);
  }
  // Leaving the scope releases shared, whose object other is deleted, while thing still holds its
  // first reference.
  EXPECT_EQ(g_deleted, 1);  // the holder's object
  thing->Release();
  EXPECT_EQ(g_deleted, 2);
}

TEST(CountedPtr, ReleasesOnScopeExit) {
  g_deleted = 0;
  { counted_ptr<CThing> holder(new CThing); }
  EXPECT_EQ(g_deleted, 1);
}

}  // namespace
