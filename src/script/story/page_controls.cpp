/*
 * Helpers shared by the page break, the choices and the selection screen. The menu-item and button
 * helpers act on the menu and on g_Scene's message window. The debug jump takes up a label left on
 * the script group and clears it. The message-text helpers expand the COMMON names into a line and
 * show it in a message view. The file keeps no state of its own: everything it reads or changes is
 * program-wide.
 */
#include "script/story/page_controls.h"

#include "dxdraw/raster/blt.h"
#include "dxdraw/surface/sprite.h"
#include "lib/debug_print.h"
#include "platform/window/menu_state.h"
#include "script/base/command_ids.h"
#include "script/base/frame.h"
#include "script/base/options.h"
#include "script/base/speeds.h"
#include "script/base/story_state.h"
#include "script/base/switches.h"
#include "script/present/scene.h"
#include "script/story/game_run.h"
#include "script/text/glyph_command.h"
#include "script/text/message_view.h"
#include "script/text/message_window.h"
#include "script/text/system_picture_layout.h"
#include "textscript/script_error.h"

namespace {

using TextScript::ScriptStateNode;
namespace Button = TextScript::SystemPicture::MenuButton;

// Blit levels written to a menu button: kLitLevel for lit, kDimLevel for dimmed.
constexpr int32_t kLitLevel = 0xFF;
constexpr int32_t kDimLevel = 0x80;
constexpr char16_t kSpeakerBracket = u'\u3010';

}  // namespace

void EnableChoiceMenuItems(bool enabled) {
  EnableMenuCommand(kCmdDebugWindow, enabled);
  EnableMenuCommand(kCmdSave, enabled && !g_bReplay);
}

DxDraw::DxSprite* MenuButton(int32_t index) {
  TextScript::MessageWindow* window = g_Scene.message_window;
  // With no window, or an index outside 0 to kCount - 1, the result is null, and LightMenuButton
  // then does nothing.
  return window && index >= 0 && index < Button::kCount ? window->GetButton(index) : nullptr;
}

void LightMenuButton(int32_t index, bool lit) {
  if (DxDraw::DxSprite* button = MenuButton(index)) {
    button->BltParam().nLevel = lit ? kLitLevel : kDimLevel;
    button->AddChangeFlags(DxDraw::CHG_ALL);
  }
}

void EndSkippingAtChoice() {
  if (!g_Options.nTextSkip2) return;
  // Skip mode comes first: when skip and automatic advance are both on, only skip ends here and
  // automatic advance stays on.
  if (g_nSkipMode != kSkipOff) {
    g_nSkipMode = kSkipOff;
    LightMenuButton(Button::kSkip, false);
  } else if (g_nAutoMode != kAutoOff) {
    g_nAutoMode = kAutoOff;
    LightMenuButton(Button::kAuto, false);
  }
}

ScriptStateNode* TakeDebugJump(ScriptStateNode& node) {
  auto* group = dynamic_cast<ScriptStateGroup_App*>(node.Group());
  // The dynamic_cast gives null for a group of another type, which counts as no request.
  if (g_nDebugLevel == 0 || !group || group->debug_jump_label.empty()) return nullptr;
  // The label is moved out and then cleared, so the request is used up even when the lookup throws
  // or finds no page break.
  const std::u16string label = std::move(group->debug_jump_label);
  group->debug_jump_label.clear();
  ScriptStateNode* target = nullptr;
  try {
    target = group->FindLabel(label);
  } catch (const TextScript::ScriptError2& error) {
    DebugPrint(u"debug jump: %s\n", error.message);
  }
  if (!target) {
    DebugPrint(u"debug jump: no page break before label %s: the story goes on\n", label.c_str());
    return nullptr;
  }
  // A frame runs on the black screen before the jump is returned.
  ShowPlainColour(0x000000);
  YieldFrame();
  g_dwPictureState |= kPicturePlainColour;
  return target;
}

TextScript::PlayerNames CommonNames() {
  return {g_SystemRecords.common.first_name, g_SystemRecords.common.second_name};
}

std::u16string ExpandMessageText(std::u16string_view text, const TextScript::PlayerNames& names) {
  // One unit is left for the buffer's terminator: a 2000-unit line comes back as 1023 units.
  constexpr size_t kLimit = kMessageUnits - 1;
  std::u16string expanded;
  const auto append_name = [&](const char16_t* name) {
    // A null name adds nothing; once the limit is reached, further name units are dropped.
    for (size_t i = 0; name && i < TextScript::kPlayerNameLength && name[i] != u'\0'; ++i) {
      if (expanded.size() < kLimit) expanded.push_back(name[i]);
    }
  };
  for (size_t i = 0; i < text.size() && expanded.size() < kLimit; ++i) {
    // Only "#1" and "#2" are replaced; a "#" before any other unit, or at the end, is copied as it
    // is.
    if (text[i] == u'#' && i + 1 < text.size() && (text[i + 1] == u'1' || text[i + 1] == u'2')) {
      append_name(text[i + 1] == u'1' ? names.first : names.second);
      ++i;
    } else {
      expanded.push_back(text[i]);
    }
  }
  return expanded;
}

bool OpensWithSpeaker(std::u16string_view text) { return !text.empty() && text[0] == kSpeakerBracket; }

void ResetMessageFont(TextScript::DxMessView2& view) {
  win::SIZE cell{};
  view.GetCellSize(&cell);
  // The cell's width is the font size and the rest of its height the margin: a 32 x 40 cell gives
  // size 32 and margin 8.
  view.SetFont(cell.cx, cell.cy - cell.cx, g_Options.szFontName);
  g_dwConfigChanged &= ~kConfigFont;
}

uint32_t MessageTextRgb(TextScript::DxMessView2& view) {
  const uint32_t colour = view.GetTextColor();  // COLORREF: the red and blue bytes swap
  // For example, 0x00332211 becomes 0x00112233; the top byte and the green byte stay where they
  // are.
  return (colour & 0xFF00FF00u) | ((colour >> 16) & 0xFF) | ((colour & 0xFF) << 16);
}

void ShowMessageAtOnce(TextScript::DxMessView2& view, uint32_t rgb, const std::u16string& text) {
  if (!OpensWithSpeaker(text)) view.SetText(0, rgb, 0, u"\n", nullptr, nullptr, 0);
  view.SetText(0, rgb, 0, text.c_str(), nullptr, nullptr, 0);
}
