// Screen effects of the story's scene. So far: the message window's background colour.
#pragma once

struct GameOptions;

// Repaints the scene's message window background (when there is one) from the BaseColor option: the
// window part of the "SYSTEM" picture tinted with its red, green and blue over opaque black, blended
// over the scene at its fourth byte's level.
void ApplyMessageWindowColor(const GameOptions& options);
