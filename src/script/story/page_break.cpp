#include "script/story/page_break.h"

#include <array>
#include <string>
#include <utility>

#include "dxdraw/view/hover_tracker.h"
#include "lib/debug_print.h"
#include "lib/error.h"
#include "platform/window/menu_state.h"
#include "script/base/command_ids.h"
#include "script/base/frame.h"
#include "script/base/game_data.h"
#include "script/base/input_map.h"
#include "script/base/options.h"
#include "script/base/speeds.h"
#include "script/base/story_state.h"
#include "script/base/switches.h"
#include "script/base/utilities.h"
#include "script/base/waits.h"
#include "script/present/scene.h"
#include "script/present/sound_presenters.h"
#include "script/save/save_slots.h"
#include "script/story/backlog.h"
#include "script/story/game_run.h"
#include "script/story/page_controls.h"
#include "script/story/page_snapshot.h"
#include "script/story/slot_scene.h"
#include "script/story/story_hooks.h"
#include "script/text/message_window.h"
#include "script/text/system_picture_layout.h"
#include "script/text/system_picture_sprite.h"
#include "textscript/interpreter.h"
#include "textscript/script_error.h"
#include "textscript/script_exception.h"

namespace {

using TextScript::ScriptStateNode;
namespace Button = TextScript::SystemPicture::MenuButton;

// The last read-page bit is the system flag of the game run.
constexpr int32_t kSystemFlagPage = kReadPageCount - 1;

constexpr int32_t kPageCursorX = 752;  // in the message window
constexpr int32_t kPageCursorY = 160;
constexpr uint32_t kShiftHeld = GB_SHIFT_L | GB_SHIFT_R;
constexpr uint32_t kHideWindowPress = GB_MOUSE_R | GB_CANCEL;
constexpr uint32_t kAdvancePress = GB_MOUSE_L | GB_ENTER;
constexpr char16_t kQuickSaveFailedFormat[] = u"セーブできませんでした。\n%s";

DxDraw::DxSprite* g_page_cursor = nullptr;

void ShowButton(int32_t index, bool shown) {
  if (DxDraw::DxSprite* button = MenuButton(index)) {
    shown ? button->Show() : button->Hide();
    button->AddChangeFlags(DxDraw::CHG_ALL);
  }
}

bool VoicePlaying() { return GetSoundState(GetSoundChannelId(kVoiceChannel)) == 1; }

// Skipping may go on into the next page: with TextSkip1 only when it has been read.
bool SkipAllowed(int32_t next_page) { return !g_Options.nTextSkip1 || IsPageReadForSkip(next_page); }

void StopSkipping() {
  g_nSkipMode = kSkipOff;
  LightMenuButton(Button::kSkip, false);
}

// Whether the page waits for a click: not while skipping or advancing automatically, unless an
// unread page, an input or the end of a Shift hold stops it.
bool DecideWait(int32_t next_page) {
  bool wait = true;
  if (g_nSkipMode != kSkipOff) {
    wait = false;
    if (!SkipAllowed(next_page)) {
      StopSkipping();
      wait = true;
    } else if (g_nSkipMode == kSkipFromMenu) {
      if (WaitInput(kSkipPageMs, kWaitOnAdvance | kWaitOnSkipHold) != 0) {
        StopSkipping();
        wait = true;
      }
    } else {
      YieldFrame();
      if ((g_Input.held & kShiftHeld) == 0) {
        StopSkipping();
        wait = true;
      } else {
        WaitInput(kSkipPageMs, 0);
      }
    }
    if (g_nSkipMode != kSkipOff) LightMenuButton(Button::kSkip, true);
  } else if (g_nAutoMode != kAutoOff) {
    // Once the voice has ended, twice the automatic advance setting; a left click turns it off.
    wait = false;
    while (VoicePlaying()) {
      YieldFrame();
      if (g_Input.pressed & GB_MOUSE_L) {
        g_nAutoMode = kAutoOff;
        wait = true;
        break;
      }
    }
    if (!wait) {
      TextScript::DxMessView2* view = g_Scene.message_window ? g_Scene.message_window->GetTextLayer() : nullptr;
      const uint32_t setting = view ? view->GetHoldWait() : 0;
      if (WaitInput(setting ? 2 * setting : kAutoWaitWithoutSetting, kWaitOnAdvance | kWaitOnSkipHold) & GB_MOUSE_L) {
        g_nAutoMode = kAutoOff;
        wait = true;
      }
    }
  }
  if (DxDraw::DxSprite* skip = MenuButton(Button::kSkip)) skip->AddChangeFlags(DxDraw::CHG_ALL);
  LightMenuButton(Button::kAuto, g_nAutoMode != kAutoOff);
  return wait;
}

// ---- The click wait ----

// The page cursor in the message window, known to PageCursor() while it lives.
class PageCursorSprite {
 public:
  PageCursorSprite() {
    TextScript::MessageWindow* window = g_Scene.message_window;
    if (!window || !g_GameData.system_picture) return;
    const DxDraw::SPRITEINFO info = TextScript::SystemPictureSprite(TextScript::SystemPicture::kPageCursor);
    auto* cursor = new DxDraw::DxSprite(g_GameData.system_picture, &info, BLT_TRANSPARENT);
    cursor->SetPositionInt(kPageCursorX, kPageCursorY);
    window->AddChild(cursor);
    sprite_ = cursor;
    SetPageCursor(cursor);
  }
  ~PageCursorSprite() {
    SetPageCursor(nullptr);
    if (sprite_) sprite_->Destroy();
  }
  PageCursorSprite(const PageCursorSprite&) = delete;
  PageCursorSprite& operator=(const PageCursorSprite&) = delete;

  void Blink() {
    if (!sprite_) return;
    sprite_->IsVisible() ? sprite_->Hide() : sprite_->Show();
    sprite_->AddChangeFlags(DxDraw::CHG_ALL);
  }

 private:
  DxDraw::DxSprite* sprite_ = nullptr;
};

// The font of the message view again, and the last line shown again at once with it.
void RedisplayWithNewFont() {
  TextScript::DxMessView2* view = g_Scene.message_window ? g_Scene.message_window->GetTextLayer() : nullptr;
  if (!view) return;
  ResetMessageFont(*view);
  view->Clear(0);
  view->SetPen(0, 0);
  if (!g_Backlog.Entries().empty()) ShowMessageAtOnce(*view, MessageTextRgb(*view), g_Backlog.Entries().back().text);
}

void QuickSaveFromMenu() {
  try {
    QuickSave();
  } catch (const ErrorObject& error) {
    if (error.IsQuit()) throw;
    ErrorMessageBox(GetFrameTargets().window, kErrorCaption, kQuickSaveFailedFormat, error.Message);
    return;
  }
  if (g_StoryHooks.ShowTimedMessage) g_StoryHooks.ShowTimedMessage(kQuickSavedMessage, kQuickSavedMs);
}

// A quick save that does not read (a damaged entry, a save file that cannot be read) is told in a
// box before anything is requested, so the page stays.
void QuickLoadFromMenu() {
  if (!g_StoryHooks.AskYesNo || !g_StoryHooks.AskYesNo(kQuickLoadQuestion)) return;
  int32_t slot = -1;
  try {
    slot = FindQuickSaveSlot();
    if (slot != -1) CheckSlotReadable(slot + 1);
  } catch (const ErrorObject& error) {
    if (error.IsQuit()) throw;
    ErrorMessageBox(GetFrameTargets().window, kErrorCaption, u"%s\n%s", kSlotReadFailedText, error.Message);
    return;
  }
  if (slot == -1) return;
  g_nLoadSlot = slot;
  g_nRequest = kRequestLoadSlot;  // thrown by the next frame
}

// A left click on a menu button; true when it ends the wait.
bool PressButton(int32_t index) {
  TextScript::MessageWindow* window = g_Scene.message_window;
  switch (index) {
    case Button::kBacklog:
      window->Hide();
      if (g_StoryHooks.ShowBacklog) g_StoryHooks.ShowBacklog();
      window->Show();
      return false;
    case Button::kSkip:
      if (!MenuButton(Button::kSkip)->IsVisible()) return false;
      g_nSkipMode = kSkipFromMenu;
      return true;
    case Button::kAuto:
      g_nAutoMode = kAutoOn;
      return true;
    case Button::kSave:
      if (!g_bReplay) QuickSaveFromMenu();
      return false;
    case Button::kLoad:
      QuickLoadFromMenu();
      return false;
    default:
      return false;
  }
}

// Turns frames until a click, a key or a button ends the wait.
void WaitForClick(PageCursorSprite& cursor, int32_t next_page) {
  TextScript::MessageWindow* window = g_Scene.message_window;
  std::array<win::RECT, Button::kCount> rects{};
  for (int32_t i = 0; i < Button::kCount; ++i) rects[static_cast<size_t>(i)] = window->GetButtonRect(i);
  HoverTracker hover;
  MsTimer blink;
  blink.Start();
  for (;;) {
    YieldFrame();
    if (blink.IsElapsed(kPageCursorBlinkMs)) {
      blink.Start();
      cursor.Blink();
    }
    if (g_dwConfigChanged & kConfigTextSkip1) {
      ShowButton(Button::kSkip, SkipAllowed(next_page));
      g_dwConfigChanged &= ~kConfigTextSkip1;
    }
    const int32_t hovered =
        hover.Update(rects.data(), Button::kCount, g_Input.cursor_x, g_Input.cursor_y, nullptr);
    if (hover.changed) {
      LightMenuButton(hover.previous, false);
      LightMenuButton(hovered, true);
    }
    if ((g_Input.pressed & GB_MOUSE_L) && hovered >= 0) {
      if (PressButton(hovered)) return;
      continue;
    }
    if (g_Input.pressed & kHideWindowPress) {
      // Hidden until the next click; a left click also goes on.
      window->Hide();
      YieldFrame();
      WaitClick();
      window->Show();
    }
    if (g_Input.held & kShiftHeld) {
      g_nSkipMode = kSkipHeld;
      return;
    }
    if (g_Input.pressed & kAdvancePress) return;
    if (g_dwConfigChanged & kConfigFont) RedisplayWithNewFont();
  }
}

// The wait with its cursor; the voice stops when it ends, however it ends.
void ClickWait(int32_t next_page) {
  PageCursorSprite cursor;
  ShowButton(Button::kSkip, SkipAllowed(next_page));
  ShowButton(Button::kSave, !g_bReplay);
  try {
    WaitForClick(cursor, next_page);
  } catch (const ScriptException&) {
    StopSoundChannel(kVoiceChannel);
    YieldFrame();
    throw;
  } catch (...) {
    StopSoundChannel(kVoiceChannel);
    throw;
  }
  StopSoundChannel(kVoiceChannel);
  YieldFrame();
}

// The steps of a page break and of SED: the wait when text was shown, then the snapshot.
void EndPage(ScriptStateNode& node) {
  EnableMenuCommand(kCmdDebugWindow, true);
  if (!g_bReplay) EnableMenuCommand(kCmdSave, true);
  const auto gray_items = [] {
    EnableMenuCommand(kCmdSave, false);
    EnableMenuCommand(kCmdDebugWindow, false);
  };
  if (g_bMessageShown && g_Scene.message_window) {
    try {
      const int32_t next_page = static_cast<int32_t>(node.page);
      if (DecideWait(next_page)) ClickWait(next_page);
      g_Scene.message_window->GetTextLayer()->Clear(0);
      YieldFrame();
    } catch (...) {
      gray_items();  // saving is offered only while the page is on screen
      throw;
    }
  }
  g_bMessageShown = 0;
  gray_items();
  TakePageSnapshot();
}


}  // namespace

bool IsPageReadForSkip(int32_t page) {
  return page != kSystemFlagPage && IsPageRead(g_SystemRecords.common, page);
}

void RecordPageRead(int32_t page) {
  if (page != kSystemFlagPage) MarkPageRead(g_SystemRecords.common, page);
}

ScriptStateNode* ExecutePageBreak(ScriptStateNode& node) {
  RecordPageRead(TextScript::g_nCurrentPage);
  EndPage(node);
  TextScript::g_nCurrentPage = static_cast<int32_t>(node.page);
  if (ScriptStateNode* target = TakeDebugJump(node)) return target;
  return node.Next();
}

ScriptStateNode* ExecuteReplayEnd(ScriptStateNode& node) {
  if (!g_bReplay) return node.Next();
  EndPage(node);
  return nullptr;
}

DxDraw::DxSprite* PageCursor() { return g_page_cursor; }

void SetPageCursor(DxDraw::DxSprite* cursor) { g_page_cursor = cursor; }

