#include "platform/headless/headless_platform.h"
#include "script/app/global_state.h"
#include "support/test_main.h"

namespace {

void ResetAll() {
  TestSupport::ResetGameState();
  Platform::Headless::Reset();
}

}  // namespace

int main(int argc, char** argv) { return TestSupport::RunAllTests(argc, argv, {&ResetAll, &TestSupport::ChangedGameState, &TestSupport::ResetGameState}); }
