// The page break (a blank line of the script) and the replay's end (SED). At a page break the page
// just read is recorded as read; then, when text was shown, the page waits for a click unless skip
// mode or automatic advance carries the story on. While it waits, a blinking page cursor shows, and
// the message window's five buttons offer the backlog, skip, automatic advance, quick save and quick
// load; the right button or Esc hides the window until the next click, and a held Shift skips. Then
// the window is cleared, the page snapshot taken and the next page begins. In a scene replay SED runs
// the same wait and ends the replay. Main thread only.
#pragma once

#include <cstdint>

namespace DxDraw {
class DxSprite;
}
namespace TextScript {
class ScriptStateNode;
}

// Pause between two pages in skip mode, and the automatic advance's wait without a setting.
constexpr uint32_t kSkipPageMs = 100;
constexpr uint32_t kAutoWaitWithoutSetting = 100;
// The page cursor blinks with this half period.
constexpr uint32_t kPageCursorBlinkMs = 200;
// What a quick save shows, and for how long.
constexpr char16_t kQuickSavedMessage[] = u"セーブしました";
constexpr uint32_t kQuickSavedMs = 2000;
constexpr char16_t kQuickLoadQuestion[] = u"ロードしてもよろしいですか？";

// The read pages of the COMMON record as skipping sees them. The last bit is the system flag, not a
// page: page 16383 is never recorded and always counts as unread.
bool IsPageReadForSkip(int32_t page);
void RecordPageRead(int32_t page);

// The page break node: the next node, or the page break of the debug window's jump.
TextScript::ScriptStateNode* ExecutePageBreak(TextScript::ScriptStateNode& node);
// SED: outside a replay the next node; in a replay the page's wait, then null (the run ends).
TextScript::ScriptStateNode* ExecuteReplayEnd(TextScript::ScriptStateNode& node);

// The page cursor while a page waits for a click; null otherwise.
DxDraw::DxSprite* PageCursor();
// Sets it: the page's wait while it shows one, and the reset of the program-wide state (null).
void SetPageCursor(DxDraw::DxSprite* cursor);
