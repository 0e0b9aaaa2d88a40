// The CG album: pages of thumbnails laid out by the `cgalbum` section of "config.xml". A thumbnail
// opens only once its CG is in the album list (the ALBUM record), which the story fills as it shows
// backgrounds; opening it shows the entry's CGs full screen one after another. Main thread only.
#pragma once

#include <string_view>

// True when the album list holds the name, compared without regard to case; an empty list holds
// nothing.
bool AlbumListContains(std::u16string_view name);

// Blocks until the player leaves. Plays the album music and leaves it playing.
void ShowCgAlbum();

// Shows the CG composed from `code` over the whole screen until a left press (1: go on) or a right
// press (0: stop).
int32_t ShowCgFull(const char16_t* code);
