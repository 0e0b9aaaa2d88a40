/*
 * Returns each part of the headless back end to its starting state between tests. This covers
 * windows, the event script and target, the shot handler, menus and items, dialogs, message boxes
 * and their handler, display, input and audio, the bitmap failure settings, and the clock set to
 * zero.
 */
#include "platform/audio/audio_device.h"
#include "platform/display/display_device.h"
#include "platform/headless/event_script.h"
#include "platform/input/input_device.h"
#include "platform/system/clock.h"
#include "platform/window/bitmap.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/menu_state.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "support/test_main.h"

namespace TestSupport {

void ResetHeadlessPlatform() {
  namespace Headless = Platform::Headless;
  Headless::ResetWindows();  // also the event script and the menus
  Headless::ClearEventScript();
  Headless::SetEventTarget(nullptr);
  Headless::SetShotHandler(nullptr);
  Headless::ResetMenus();
  Headless::ResetMenuItems();
  Headless::ResetDialogs();
  Headless::ResetMessageBoxes();
  Platform::SetMessageBoxHandler(nullptr);
  Headless::ResetDisplay();
  Headless::ResetInput();
  Headless::ResetAudio();
  Headless::FailBitmapAllocations(0);
  Headless::FailBitmapDCs(0);
  Headless::SetClockMicroseconds(0);
}

}  // namespace TestSupport
