#include "lib/combase.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "lib/counted_ptr.h"
#include "failing_new.h"
#include "lib/error.h"

namespace {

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

  void* out = reinterpret_cast<void*>(1);
  CThing other;
  EXPECT_EQ(other.QueryInterface(IID_IUnknown, &out), win::E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
}

TEST(CComImpl, ReleaseOfZeroCountFailsItsCheckAndKeepsTheObject) {
  g_deleted = 0;
  g_checks.clear();
  AssertHandler previous = SetAssertHandler(&RecordCheck);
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

struct Sprite {
  int releases = 0;
  void Release() { ++releases; }
};

TEST(CountedPtr, NullDestroysNothingAndSharedBlockDestroysOnce) {
  { counted_ptr<Sprite> empty(nullptr); EXPECT_EQ(empty.use_count(), 0); }

  Sprite sprite;
  {
    counted_ptr<Sprite> a(&sprite);
    {
      counted_ptr<Sprite> b = a;
      EXPECT_EQ(a.use_count(), 2);
    }
    EXPECT_EQ(sprite.releases, 0);
    counted_ptr<Sprite> c = std::move(a);
    EXPECT_EQ(c.use_count(), 1);
  }
  EXPECT_EQ(sprite.releases, 1);
}

TEST(CountedPtr, ObjectIsDestroyedWhenTheSharedBlockCannotBeMade) {
  for (int passing : {0, 1}) {  // the deleter's allocation fails, then the block's
    SCOPED_TRACE(passing);
    Sprite sprite;
    bool threw = false;
    {
      FailingNew::Scope fail(passing);
      try {
        counted_ptr<Sprite> owner(&sprite);
      } catch (const std::bad_alloc&) {
        threw = true;
      }
      EXPECT_TRUE(fail.Failed());
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(sprite.releases, 1);  // handed over, so released, not leaked
  }
}

int g_array_deletes = 0;
struct Tracked {
  ~Tracked() { ++g_array_deletes; }
};

TEST(CountedPtr, ArrayDeleterAndDeleterHandover) {
  g_array_deletes = 0;
  { counted_array<Tracked> arr(new Tracked[3]); }
  EXPECT_EQ(g_array_deletes, 3);

  g_array_deletes = 0;
  deleter_impl<Tracked, array_deleter<Tracked>, int> prototype(5);
  deleter_base* clone = prototype.Clone();
  using TrackedDeleter = deleter_impl<Tracked, array_deleter<Tracked>, int>;
  EXPECT_EQ(static_cast<TrackedDeleter*>(clone)->extra(), 5);
  { DestroyWithDeleter holder(new Tracked[2], clone); }
  EXPECT_EQ(g_array_deletes, 2);

  Tracked* kept = new Tracked[1];
  {
    DestroyWithDeleter holder(kept, prototype.Clone());
    EXPECT_EQ(holder.Release(), kept);
  }
  EXPECT_EQ(g_array_deletes, 2);
  delete[] kept;
}

TEST(Counting, CountsChangedOnSeveralThreadsStayExact) {
  g_deleted = 0;
  auto* thing = new CThing;
  Sprite sprite;
  {
    counted_ptr<Sprite> shared(&sprite);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
      threads.emplace_back([thing, &shared] {
        for (int i = 0; i < 20000; ++i) {
          thing->AddRef();
          counted_ptr<Sprite> copy = shared;
          thing->Release();
        }
      });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(thing->RefCount(), 1u);
    EXPECT_EQ(shared.use_count(), 1);
  }
  EXPECT_EQ(sprite.releases, 1);
  EXPECT_EQ(g_deleted, 0);
  thing->Release();
  EXPECT_EQ(g_deleted, 1);
}

TEST(ComHolder, ReleasesOnScopeExit) {
  g_deleted = 0;
  { ComHolder<CThing> holder(new CThing); }
  EXPECT_EQ(g_deleted, 1);
}

}  // namespace
