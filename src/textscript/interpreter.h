// The script interpreter: ScriptStateGroup::Run runs a compiled script from its top or from a page,
// asking each node to execute itself (ScriptStateNode::Execute gives the node to run next). The
// base node carries out the engine's own kinds (variables, jumps, random, conditional and table
// jumps, resets); the host's node class carries out everything that shows, sounds or waits and
// hands the remaining kinds to the base.
//
// A node may set the group's wait task, a standalone ACT node (lib/act.h). Before the next node
// runs, the interpreter runs that task once per turn of its wait loop, turns the host's frame
// function once, sends the task ACTMSG_SKIP while a skip button is held, and deletes the task once
// its state word is kACTStateFinished.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/error.h"
#include "platform/system/state_entry.h"

namespace TextScript {

class ScriptStateGroup;

// What the interpreter needs from the program around it while it waits.
class ScriptHost {
 public:
  virtual ~ScriptHost() = default;
  // One frame of the program: input, tasks, drawing. May throw ScriptException or the error object
  // (the quit request among them).
  virtual void YieldFrame() = 0;
  // The frame's held-button mask, as read by the last frame.
  virtual uint32_t HeldButtons() const = 0;
};

// The held buttons that send the wait task its skip request: the game's bits of left Shift (and
// numeric-pad 7), 0x10000, and of left Ctrl, 0x40000.
constexpr uint32_t kWaitSkipButtons = 0x10000 | 0x40000;

// Run results.
constexpr int32_t kRunEnded = 0;     // the list ran to its end, or an error object ended the run
constexpr int32_t kRunToTitle = 1;   // back to the title (ScriptException 0)
constexpr int32_t kRunLoadSlot = 2;  // load a save slot (ScriptException 1)
constexpr int32_t kRunStepBack = 3;  // step back (ScriptException 2): no snapshot is taken

// What a run says when it cannot start from the page it was given (the line of its error is the
// page number).
inline constexpr char16_t kNoResumePageMessage[] = u"再開できるページが見つかりません";
// Whether a run can start from `page`: the top (-1), or a page break of that number with a node
// after it.
bool CanResumeAt(const ScriptStateGroup& group, int32_t page);

// The last error object (never the quit request) that ended a run, kept for the program's shell,
// which reports it after its orderly shutdown. Taking it clears it; false when there is none.
bool TakeRunError(ErrorObject* error);
// The held error's entries of the program-wide state (textscript/textscript_state.h).
std::vector<StateEntry> RunErrorState();

// The page now running: cleared by Prepare, set by Run when it starts from a page and by the
// game's page-break handling. Stored with a save slot.
extern int32_t g_nCurrentPage;
// While non-zero (the scene replay), PST and PJP nodes do nothing.
extern uint32_t g_bSceneReplay;

}  // namespace TextScript
