// The sound around a step back. The music and the looping effects that play when the step back
// comes go on while the page that runs again sets its scene (pictures, sounds, variables): its
// music, or a looping effect of the same name on the same channel, then plays on without a break,
// whether it comes from the page's snapshot or from the page's own command. When the page first
// shows a line, waits for the player or ends, the channels are brought in line with the media
// records: what the page did not take over stops, and the music and loops that the records name
// and that do not play start. A music carried over (also one a load has started from the records)
// waits for that moment: the page's music commands before it only change the record, so that the
// track the page ends with is decided from all of them and goes on when it plays. Main thread only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/system/state_entry.h"

// At a step back's tear-down: the music and the looping effects that play are carried into the page
// run again; the voice and the one-shot effects stop.
void CarrySoundOver();
// At the start of a story run: the music and the looping effects that the media records name start
// (a music that plays goes on), the music carried until the page settles; after a step back they
// wait for SettleCarriedSound.
void StartRecordedSound();
// True while a music carried over a step back or started by a load waits for the page to settle.
bool MusicCarried();
// A looping effect command of the page run again: true when the channel carries that effect (the
// name without regard to case) and it still plays, so that it goes on as the page's own.
bool CarriedLoopPlays(uint32_t channel, std::u16string_view name);
// Brings the channels in line with the media records after a step back, and the music after a load
// that started one; nothing otherwise.
void SettleCarriedSound();
// Stops every sound channel and forgets what a step back carried.
void StopStorySound();
// Forgets what a step back carried, leaving the channels alone, as a new process finds it.
void ResetCarriedSound();
// What a step back carried: its entries of the program-wide state (script/app/global_state.h).
std::vector<StateEntry> CarriedSoundState();
