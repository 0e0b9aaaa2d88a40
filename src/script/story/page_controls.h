// What the page break, the choices and the selection screen share: the menu items that are offered
// while a page or a choice is on screen, the message window's menu buttons, skipping ended at a
// choice, the debug window's jump, and the message text shown again in the window (expanded with the
// COMMON names, in the FontName option's face). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace DxDraw {
class DxSprite;
}
namespace TextScript {
class DxMessView2;
class ScriptStateNode;
struct PlayerNames;
}  // namespace TextScript

// ---- Menu items and the message window's buttons ----

// The page break enables kCmdSave and kCmdDebugWindow while a page is shown and grays them between
// pages.
// Enables the debug window item and, outside a replay, the save item; or grays both.
void EnableChoiceMenuItems(bool enabled);

// The message window's menu button (TextScript::SystemPicture::MenuButton); null without a window.
DxDraw::DxSprite* MenuButton(int32_t index);
// Shows the button lit or dimmed, flagged for repainting.
void LightMenuButton(int32_t index, bool lit);

// With the TextSkip2 option, a choice ends skip mode, or else automatic advance, and dims its button.
void EndSkippingAtChoice();

// ---- The debug window's jump ----

// With the debug switch and a jump that the debug window asked for: the page break before its label
// on a black screen (the request is used up); null otherwise, and when the label has no page break.
// The page break, the choices and the selection screen take it before anything else.
TextScript::ScriptStateNode* TakeDebugJump(TextScript::ScriptStateNode& node);

// ---- Message text ----

// A text line is expanded into a buffer of 1024 units with its terminator.
constexpr size_t kMessageUnits = 1024;

// The COMMON names as message text expands them.
TextScript::PlayerNames CommonNames();
// The text with "#1" and "#2" replaced by the names (each up to its terminator or its 64th unit), cut
// to kMessageUnits - 1 units.
std::u16string ExpandMessageText(std::u16string_view text, const TextScript::PlayerNames& names);
// Whether a text line opens with a speaker's name (【): no line break goes before it.
bool OpensWithSpeaker(std::u16string_view text);
// The view's font again, at the size and margin of its character cell, with the FontName option's
// face; clears the font-changed bit of the settings-changed word.
void ResetMessageFont(TextScript::DxMessView2& view);
// The view's text colour as 0xRRGGBB.
uint32_t MessageTextRgb(TextScript::DxMessView2& view);
// Shows the text at once, after a line break unless it opens with a speaker's name.
void ShowMessageAtOnce(TextScript::DxMessView2& view, uint32_t rgb, const std::u16string& text);
