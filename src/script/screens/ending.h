// The ending pictures: after an ending of the story, "ed01" up to the count that "config.xml" gives
// (g_SystemConfig.nEndingCount) are shown one after another, each fading in, waiting for a click
// (five seconds, twenty for the last) and fading out; then the music fades out over four seconds
// and stops. Main thread only.
#pragma once

#include <cstdint>

// Fades: +16 (in) or -16 (out) a frame, the last step cut to the end level.
constexpr int32_t kEndingFadeStep = 16;
// How long a picture waits for a click.
constexpr uint32_t kEndingWaitMs = 5000;
constexpr uint32_t kEndingLastWaitMs = 20000;
// The music's fade: 40 steps at least 100 ms apart.
constexpr int32_t kEndingMusicSteps = 40;
constexpr uint32_t kEndingMusicStepMs = 100;

// Shows the sequence. With a count of 0 nothing is shown and the music goes on. A ScriptException or
// the quit request removes the picture and passes on.
void ShowEnding();

// Makes the sequence the story's ending pictures (g_StoryHooks.ShowEnding).
void InstallEndingPictures();
