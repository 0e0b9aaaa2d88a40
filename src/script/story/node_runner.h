// The node runner: ScriptStateNode_App::Execute (declared with the game's script classes in
// game_run.h) carries out one statement of the story by its kind: text lines with their pending
// picture, voices and the backlog, backgrounds and figures, music, voices, the two effect channels,
// scene names, the flash, closing the message window, the endings, and the page break and the
// replay's end (page_break.h); every other kind goes to the engine.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace TextScript {
class DxMessView2;
struct PlayerNames;
}  // namespace TextScript

// A text line is expanded into a buffer of 1024 units with its terminator.
constexpr size_t kMessageUnits = 1024;

// The text with "#1" and "#2" replaced by the names (each up to its terminator or its 64th unit), cut
// to kMessageUnits - 1 units.
std::u16string ExpandMessageText(std::u16string_view text, const TextScript::PlayerNames& names);

// The view's font again, at the size and margin of its character cell, with the FontName option's
// face; clears the font-changed bit of the settings-changed word.
void ResetMessageFont(TextScript::DxMessView2& view);
// The view's text colour as 0xRRGGBB.
uint32_t MessageTextRgb(TextScript::DxMessView2& view);
// Shows the text at once, after a line break unless it opens with a speaker's name (【).
void ShowMessageAtOnce(TextScript::DxMessView2& view, uint32_t rgb, const std::u16string& text);
