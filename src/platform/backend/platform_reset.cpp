#include "platform/backend/platform_reset.h"

#include "platform/backend/backend.h"
#include "platform/display/display_device.h"
#include "platform/input/input_device.h"
#include "platform/system/injected_failure.h"
#include "platform/window/menu.h"
#include "platform/window/menu_state.h"
#include "platform/window/window.h"

namespace Platform {

void ResetPlatformForTests() {
  // The windows go while their back end is still installed, so that it lets go of them too.
  ResetWindows();
  ResetMenus();
  ResetMenuItems();
  ClearInjectedFailures();
  ResetDisplay();
  ResetInput();
  InstallBackend(nullptr);
}

}  // namespace Platform
