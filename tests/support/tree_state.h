// The reset and the check of a binary below the game: the program-wide state of the trees that it
// links, each tree's list from its own owner, and the headless platform's reset when it links the
// platform. Each tovi_test_main_<tree> passes them to RunAllTests.
#pragma once

#include <string>
#include <vector>

#include "platform/system/state_entry.h"
#include "support/test_main.h"

namespace TestSupport {

// The entries of the owners' trees, in the order given (higher trees first); made once.
template <auto... Owners>
const std::vector<StateEntry>& TreeEntries() {
  static const std::vector<StateEntry> entries = [] {
    std::vector<StateEntry> all;
    (AppendState(all, Owners()), ...);
    return all;
  }();
  return entries;
}

// The platform's reset of a binary that links no platform.
inline void NoPlatform() {}

// The trees' state, then the platform's.
template <void (*platform_reset)(), auto... Owners>
int RunTreeTests(int argc, char** argv) {
  const TestReset reset{[] {
                          ResetState(TreeEntries<Owners...>());
                          platform_reset();
                        },
                        [] { return ChangedState(TreeEntries<Owners...>()); },
                        [] { ResetState(TreeEntries<Owners...>()); }};
  return RunAllTests(argc, argv, reset);
}

}  // namespace TestSupport
