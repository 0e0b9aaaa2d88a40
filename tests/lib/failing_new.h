// Replaces the global operator new of the test program: to make it fail on request, to test what
// code does when an allocation throws std::bad_alloc, and to count the allocations of a thread.
#pragma once

namespace FailingNew {

// While alive, the allocation after `allocations_to_pass` successful ones throws std::bad_alloc
// (once); allocations of other threads are not affected.
class Scope {
 public:
  explicit Scope(int allocations_to_pass);
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;
  bool Failed() const;  // whether an allocation was made to fail
};

// Counts the allocations the thread that makes it makes from then on (ask on that thread).
class Counter {
 public:
  Counter();
  long Allocations() const;

 private:
  long m_start;
};

}  // namespace FailingNew
