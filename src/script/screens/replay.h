// The scene replay: pages of thumbnails laid out by the `sceneplay` section of "config.xml", like the
// CG album's. A thumbnail opens once its scene name is among the recorded scene names (the SCENE
// record); opening it runs the story again from the label of that name in replay mode (no variable
// is set or tested) until the script's end-of-replay command or the menu's back command, and comes
// back to the same page. A load chosen from the menu during a replay closes the screen and reaches
// the title as a load request. Main thread only.
#pragma once

// Blocks until the player leaves; throws ScriptException 1 when a replay ended by a load request. A
// label that the script does not hold is an error object naming "config.xml".
void ShowScenePlay();
