// The node runner: ScriptStateNode_App::Execute (declared with the game's script classes in
// game_run.h) carries out one statement of the story by its kind: text lines with their pending
// picture, voices and the backlog, backgrounds and figures, music, voices, the two effect channels,
// scene names, the flash, closing the message window, the endings, and the page break and the
// replay's end (page_break.h); every other kind goes to the engine. Before a line, a choice, the
// selection screen, a page break or an ending, the sound that a step back carried is settled
// (step_back_sound.h). The debug output names a text line that runs under the message window's
// buttons, and a sound that cannot be played, by the place of the line or command.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace TextScript {
class DxMessView2;
struct PlayerNames;
}  // namespace TextScript
