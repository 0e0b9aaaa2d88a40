// The node runner: ScriptStateNode_App::Execute (declared with the game's script classes in
// game_run.h) carries out one statement of the story by its kind. Handled here so far: text lines
// with their voices and the backlog, music, voices, the two effect channels, scene names, closing
// the message window and the page break's snapshot; every other kind goes to the engine.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace TextScript {
struct PlayerNames;
}

// A text line is expanded into a buffer of 1024 units with its terminator.
constexpr size_t kMessageUnits = 1024;

// The text with "#1" and "#2" replaced by the names (each up to its terminator or its 64th unit), cut
// to kMessageUnits - 1 units.
std::u16string ExpandMessageText(std::u16string_view text, const TextScript::PlayerNames& names);
