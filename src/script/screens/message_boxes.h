// The two boxes that the game shows on its own screen: the yes/no question of the title and of the
// quick load, and the timed notice after a save. Each is a half-transparent frame cut from the
// window-part picture "SYSTEM" with a text layer over it, built under the screen surface and removed
// on every way out. While a box is up it takes a font change for itself and sets the font-changed
// bit again when it goes, so that the story's own text views rebuild their fonts too.
#pragma once

#include <cstdint>

// Asks the question; true when "はい" was chosen with the left button.
bool AskYesNo(const char16_t* question);

// Shows the text, first until no input at all is held, then until an advance press or `ms`
// milliseconds have passed.
void ShowTimedMessage(const char16_t* text, uint32_t ms);
