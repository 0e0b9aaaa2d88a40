#include "script/app/global_state.h"
#include "support/test_main.h"

namespace TestSupport {

void ResetGameState() {
  ResetGlobalState();
  ResetState(RunSeededStateEntries());  // a start leaves the seed to the run that sets it
}

std::vector<std::string> ChangedGameState() {
  std::vector<std::string> changed = ChangedGlobalState();
  for (std::string& name : ChangedState(RunSeededStateEntries())) changed.push_back(std::move(name));
  return changed;
}

}  // namespace TestSupport
