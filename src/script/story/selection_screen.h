// The four-way selection screen (SSL): the scene fades to black, the turn caption ("ターン n", n =
// TURN + 1) fades in and out over "turnbg", and the routes A, B, C and D stand as picture buttons
// over "select/selbg", A and B merged into one button while A010 or B010 is set, C and D while C010
// or D010 is. The clicked route's number (A 1, B 2, C 3, D 4, AB 5, CD 6) goes to the jump and judge
// tables of "iv.txt". Everything the screen shows lies under the screen surface, above the scene, and
// goes on every way out; the scene's picture is black afterwards. Main thread only.
#pragma once

namespace TextScript {
class ScriptStateNode;
}

// SSL: the screen, then the page break that the tables give for the route, or the debug window's
// jump. Its parameter is evaluated and not used. A missing picture is the picture loader's error.
TextScript::ScriptStateNode* ExecuteSelectionScreen(TextScript::ScriptStateNode& node);

// True while the route buttons wait for their click.
bool SelectionButtonsShown();
// Sets it: the screen while they wait, and the reset of the program-wide state (false).
void SetSelectionButtonsShown(bool shown);
