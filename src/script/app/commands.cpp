/*
 * Carries out the main window's menu commands: an id in one of the three speed ranges checks its
 * radio item and applies that speed, and any other id is matched one by one. Save and load go
 * through the shell hooks' dialogs. Load, step back and back-to-title only set g_nRequest for the
 * game loop to act on. The step back first asks, and only while the story-running test holds.
 */
#include "script/app/commands.h"

#include "dxdraw/surface/screen_surface.h"
#include "dxdraw/window/window_frame.h"
#include "platform/dialog/message_box.h"
#include "script/app/menus.h"
#include "script/base/frame.h"
#include "script/base/options.h"
#include "script/base/shell_hooks.h"
#include "script/base/speeds.h"
#include "script/present/scene.h"
#include "script/story/story_hooks.h"

namespace {

bool SceneRuns() { return SceneExists(); }
// Starts as the scene check; SetStoryRunningTest can replace it.
StoryRunningTest g_storyRunning = &SceneRuns;

void SetDrawSpeed(uint32_t id) {
  CheckRadioCommand(kCmdDrawSpeedFirst, kCmdDrawSpeedLast, id);
  DxDraw::DxScreenSurface* screen = GetFrameTargets().screen;
  // Without a screen surface only the check mark moves; the skip settings and g_nSkipFrame keep
  // their values.
  if (!screen) return;
  const DrawSpeedSetting setting = DrawSpeedOfCommand(id);
  screen->SetFrameSkipCounter(setting.counter);
  screen->SetFrameSkip(setting.reload);
  g_nSkipFrame = setting.skip_frame;
}

void Save() {
  // A -1 from the save dialog means nothing was saved, so no confirmation is shown; the two-second
  // notice also needs the story hook.
  if (g_ShellHooks.ShowSaveDialog() == -1) return;
  if (g_StoryHooks.ShowTimedMessage) g_StoryHooks.ShowTimedMessage(u"セーブしました", 2000);
}

void Load() {
  const int32_t slot = g_ShellHooks.ShowLoadDialog();
  if (slot == -1) return;
  // A cancelled dialog (-1) leaves both the slot and the request unchanged.
  g_nLoadSlot = slot;
  g_nRequest = kRequestLoadSlot;
}

// Only a story can take a step back; elsewhere (the title, the album) nothing would catch it.
void AskStepBack(win::HWND window) {
  if (!g_storyRunning()) return;
  if (Platform::MessageBox(window, u"シナリオを少し戻ります。よろしいですか？", u"確認", Platform::MB_YESNO) ==
      Platform::IDYES) {
    g_nRequest = kRequestStepBack;
  }
}

}  // namespace

StoryRunningTest SetStoryRunningTest(StoryRunningTest test) {
  const StoryRunningTest previous = g_storyRunning;
  // Null restores the scene check, so the stored test is never null.
  g_storyRunning = test ? test : &SceneRuns;
  return previous;
}

DrawSpeedSetting DrawSpeedOfCommand(uint32_t id) {
  switch (id) {
    case kCmdDrawSpeed2x:
      // Speed N gives counter and reload N-1 and skip_frame N: 4x is {3, 3, 4}.
      return {1, 1, 2};
    case kCmdDrawSpeed4x:
      return {3, 3, 4};
    case kCmdDrawSpeed8x:
      return {7, 7, 8};
    case kCmdDrawSpeed16x:
      return {15, 15, 16};
    case kCmdDrawSpeedAuto:
      return {0, 0, 0};  // automatic
    default:
      // Any other id in the range gives no skipping, with skip_frame 1.
      return {0, 0, 1};
  }
}

bool RunMenuCommand(DxDraw::DxFrame& frame, uint32_t id) {
  const win::HWND window = frame.GetHandle();
  // The ranges are tested before the switch, so an id in any of them never reaches it.
  if (id >= kCmdDrawSpeedFirst && id <= kCmdDrawSpeedLast) {
    SetDrawSpeed(id);
    return true;
  }
  if (id >= kCmdMessageSpeedFirst && id <= kCmdMessageSpeedLast) {
    CheckRadioCommand(kCmdMessageSpeedFirst, kCmdMessageSpeedLast, id);
    SetMessageSpeed(MessageSpeedOfCommand(id));
    return true;
  }
  if (id >= kCmdAutoSpeedFirst && id <= kCmdAutoSpeedLast) {
    CheckRadioCommand(kCmdAutoSpeedFirst, kCmdAutoSpeedLast, id);
    SetAutoSpeed(AutoSpeedOfCommand(id));
    return true;
  }
  switch (id) {
    case kCmdExit:
      // SendMessageW hands WM_CLOSE to the window procedure at once, which decides how the program
      // closes.
      win::SendMessageW(window, win::WM_CLOSE, 0, 0);
      return true;
    case kCmdToggleFullScreen:
      frame.ToggleFullScreen();
      return true;
    case kCmdBackToTitle:
      g_nRequest = kRequestTitle;
      return true;
    case kCmdSave:
      Save();
      return true;
    case kCmdLoad:
      Load();
      return true;
    case kCmdStepBack:
      AskStepBack(window);
      return true;
    case kCmdDebugWindow:
      g_ShellHooks.ShowDebugWindow();
      return true;
    case kCmdFlagNumber:
      g_ShellHooks.ShowFlagNumber();
      return true;
    case kCmdSoundSettings:
      g_ShellHooks.ShowSoundSettings();
      return true;
    case kCmdSystemSettings:
      g_ShellHooks.ShowSystemSettings();
      return true;
    case kCmdHeroName:
      g_ShellHooks.ShowHeroName();
      return true;
    case kCmdManual:
      g_ShellHooks.ShowManual();
      return true;
    default:
      return false;
  }
}
