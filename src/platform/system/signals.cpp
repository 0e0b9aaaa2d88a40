/*
 * Keeps the termination request in one atomic flag: the SIGINT and SIGTERM handler sets it, and
 * the main code reads it, takes it, sets it or resets it through the state entry.
 * InstallTerminationHandlers registers the handler through a function-local static, so only its
 * first call registers anything.
 */
#include "platform/system/signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>

#include "platform/system/debug_output.h"
#include "platform/system/text_codec.h"

namespace Platform {
namespace {

std::atomic<bool> g_termination{false};
// A signal handler may only touch lock-free atomics, so the assert stops the build on a target
// where this flag would need a lock.
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

// Relaxed order is enough because the flag carries no other data that the reader would need to
// see.
void OnTerminationSignal(int) { g_termination.store(true, std::memory_order_relaxed); }

// Installs the handler of one signal; a refusal is said in the debug output (the program runs on,
// ended by that signal as before).
void InstallHandler(int signal_number, const char* name, const struct sigaction& action) {
  if (sigaction(signal_number, &action, nullptr) == 0) return;
  const std::string reason = std::strerror(errno);
  DebugOutput((u"Signals: no handler for " + Utf8ToUtf16(name) + u": " + Utf8ToUtf16(reason)).c_str());
}

}  // namespace

void InstallTerminationHandlers() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, a system call that the signal interrupts resumes instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    InstallHandler(SIGINT, "SIGINT", action);
    InstallHandler(SIGTERM, "SIGTERM", action);
    return true;
  }();
  (void)installed;
}

bool TerminationRequested() { return g_termination.load(std::memory_order_relaxed); }

// The exchange reads and clears the flag in one step, so a signal that arrives between a read and
// a clear is not lost.
bool TakeTerminationRequest() { return g_termination.exchange(false, std::memory_order_relaxed); }

void RequestTermination() { g_termination.store(true, std::memory_order_relaxed); }

std::vector<StateEntry> TerminationState() {
  return {StateVariable("signals.cpp:Platform::g_termination", g_termination, false)};
}

}  // namespace Platform
