// Choice menus: a run of consecutive SEL statements is one menu of lines over the scene, in the
// choice frame of the window-part picture "SYSTEM"; the player clicks a line and the story goes on at
// the page break before that line's label. A choice ends skipping and automatic advance (TextSkip2),
// the save and debug window items are enabled while the player chooses, and the debug window's jump
// goes first (page_controls.h). Main thread only.
#pragma once

#include <cstdint>

namespace TextScript {
class ScriptStateNode;
}

// The frame of "SYSTEM" has room for this many lines; SEL statements after the tenth of a run are
// left out of the menu (with a debug line).
constexpr int32_t kMaxChoiceRows = 10;

// SEL: shows the menu of the SEL run that starts at `node` and returns the page break before the
// chosen line's label, or the debug window's jump. A label that no LAB names is the script error
// "ラベルが見つかりません。[<label>]" (the node runner gives it the first SEL's line). The frame and the
// text go on every way out; a font change seen while the menu is up is handed on to the message view.
TextScript::ScriptStateNode* ExecuteChoices(TextScript::ScriptStateNode& node);

// True while a menu waits for its click.
bool ChoiceMenuShown();
// Sets it: the menu while it waits, and the reset of the program-wide state (false).
void SetChoiceMenuShown(bool shown);
