// The timed behaviours of the message window: the character-by-character reveal of its text, the
// opening and closing of the window (at once, a fade or a wipe of its background) and the animated
// icon that waits for a click at the end of a page. Reveal and icon follow the millisecond clock; the
// window effects move a fixed step per frame.
//
// The effects are standalone ACT tasks, never attached to a level: whoever starts one runs it, a
// frame and then a step at a time, until its state is kACTStateFinished, and deletes it (also when a
// frame throws). Main thread only.
#pragma once

#include <cstdint>

#include "lib/act.h"

namespace TextScript {
class DxMessView2;
class DxMessWindow;
}  // namespace TextScript

// The game's no-wait switch: while it is set characters appear without waiting. Nothing in the game
// sets it.
extern uint32_t g_bNoCharacterWait;

// Makes the character wait and the wait icon the text layers' hooks (start-up and tests).
void InstallTextReveal();

// Runs after every character drawn. With a character delay set and enabled: the view's per-character
// callback, then WaitInput(delay, advance or skip hold) unless a Ctrl key is held or the no-wait
// switch is on. A click hurries the current character only; a held skip input lets each character
// take one frame; Ctrl lets the rest appear at once.
void CharacterWait(TextScript::DxMessView2* view);

// ---- Window effects ----

// The task that opens a hidden window by its effect kind (a visible window: the task has finished at
// once). The background fades in by 2 levels a frame up to its level, or grows from a centre column
// (row) by 8 pixels a side a frame; the text layer appears at the end.
ACT* StartWindowOpen(TextScript::DxMessWindow* window);
// The task that closes a visible window: the reverse; the background's record and position come back
// at the end, its level stays 0 after a fade (set again before the next opening fade).
ACT* StartWindowClose(TextScript::DxMessWindow* window);
// Start the effect and run its task to its end.
void RunWindowOpen(TextScript::DxMessWindow* window);
void RunWindowClose(TextScript::DxMessWindow* window);

// Runs a standalone effect task to its end, a frame and then a step at a time (so that every step
// sees the input of the frame before it), and deletes it, also when a frame throws. A null task does
// nothing.
void RunEffectTask(ACT* task);

intptr_t WindowOpenProc(ACT* act, uint32_t message, intptr_t a, intptr_t b);
intptr_t WindowCloseProc(ACT* act, uint32_t message, intptr_t a, intptr_t b);

// ---- Wait icon ----

// Message to the wait icon's task: with a = 0, writes the result (uint32_t) to the pointer in b.
constexpr uint32_t kEffectMessageResult = 7;

// Starts the wait icon of the effect index (an index outside the table shows the first icon) on the
// view: a sprite of the "SYSTEM" picture in the view's parent group at the view's bottom-right
// corner. Its task ends on an advance press (left button, Enter, Esc), when the voice that played on
// the channel (not -1) at the start has ended (result 0), or once a skip input has been held for the
// view's hold wait (not 0); it then stops that voice and hides the icon. Deleting the task removes
// the icon.
ACT* StartWaitIcon(TextScript::DxMessView2* view, int32_t effect, int32_t channel);
// Starts the wait icon and runs it to its end; the pressed buttons that ended it.
uint32_t RunWaitIcon(TextScript::DxMessView2* view, int32_t effect, int32_t channel);

intptr_t MessViewEffectProc(ACT* act, uint32_t message, intptr_t a, intptr_t b);
