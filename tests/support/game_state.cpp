#include "platform/backend/platform_state.h"
#include "script/app/global_state.h"
#include "support/test_main.h"

namespace TestSupport {
namespace {

// Made once: the platform's entries, which the program's start does not reset.
const std::vector<StateEntry>& PlatformEntries() {
  static const std::vector<StateEntry> entries = Platform::PlatformStateEntries();
  return entries;
}

}  // namespace

void ResetGameState() {
  ResetGlobalState();
  ResetState(RunSeededStateEntries());  // a start leaves the seed to the run that sets it
  ResetState(PlatformEntries());
}

std::vector<std::string> ChangedGameState() {
  std::vector<std::string> changed = ChangedGlobalState();
  for (std::string& name : ChangedState(RunSeededStateEntries())) changed.push_back(std::move(name));
  for (std::string& name : ChangedState(PlatformEntries())) changed.push_back(std::move(name));
  return changed;
}

}  // namespace TestSupport
