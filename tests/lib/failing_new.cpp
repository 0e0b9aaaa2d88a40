/*
 * Replaces the program's global new and delete with malloc and free versions that count each
 * allocation and, while a Scope is armed, throw std::bad_alloc on one chosen allocation. All state
 * is thread_local, so arming on one thread and counting on one thread leave the others alone.
 * Scope sets the countdown and clears the failed flag, and its destructor disarms. Counter takes
 * the thread's allocation total when made and reports the difference later.
 */
#include "failing_new.h"

#include <cstdlib>
#include <new>

namespace {
// -1 means disarmed, 0 means fail the next allocation, and n > 0 means let n more pass.
thread_local int t_countdown = -1;  // -1: not armed
thread_local bool t_failed = false;
thread_local long t_allocations = 0;

// Every call is counted, the failing one too. For example, Scope(2) lets two allocations pass (2
// to 1, then 1 to 0), makes the third throw and disarms, so the fourth succeeds. A zero-size
// request gets 1 byte so it still returns a distinct pointer.
void* Allocate(std::size_t size) {
  ++t_allocations;
  if (t_countdown == 0) {
    t_countdown = -1;
    t_failed = true;
    throw std::bad_alloc();
  }
  if (t_countdown > 0) --t_countdown;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

// Every plain form is replaced, so that whatever form allocates, the matching delete frees it.
void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
// The nothrow form turns the planned failure into nullptr; t_failed is still set.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return Allocate(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace FailingNew {

Scope::Scope(int allocations_to_pass) {
  t_countdown = allocations_to_pass;
  t_failed = false;
}
// Disarms but keeps t_failed, so Failed can still be asked after the scope ends.
Scope::~Scope() { t_countdown = -1; }
bool Scope::Failed() const { return t_failed; }

Counter::Counter() : m_start(t_allocations) {}
long Counter::Allocations() const { return t_allocations - m_start; }

}  // namespace FailingNew
