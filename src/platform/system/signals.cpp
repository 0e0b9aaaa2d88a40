#include "platform/system/signals.h"

#include <atomic>
#include <csignal>

namespace Platform {
namespace {

std::atomic<bool> g_termination{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the signal handler needs a lock-free flag");

void OnTerminationSignal(int) { g_termination.store(true, std::memory_order_relaxed); }

}  // namespace

void InstallTerminationHandlers() {
  static const bool installed = [] {
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return true;
  }();
  (void)installed;
}

bool TerminationRequested() { return g_termination.load(std::memory_order_relaxed); }

bool TakeTerminationRequest() { return g_termination.exchange(false, std::memory_order_relaxed); }

void RequestTermination() { g_termination.store(true, std::memory_order_relaxed); }

}  // namespace Platform
