// ACT task lists: small cooperative tasks with a callback, kept in a tree under 16 root levels and
// run level by level once per frame, each level depth-first. All nodes come from one static array
// of 128 (16 of them the roots), so making and deleting tasks never allocates. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/system/state_entry.h"

struct ACT;

// (task, message, argument a, argument b) -> result (unused by the lists themselves).
using ACTCallback = intptr_t (*)(ACT* act, uint32_t message, intptr_t a, intptr_t b);

enum ACTMessage : uint32_t {
  ACTMSG_CREATE = 1,        // by MakeACT, after the node is set up
  ACTMSG_DESTROY = 2,       // to a node being killed, after its children are gone and it left its parent
  ACTMSG_CHILDREMOVED = 3,  // to the parent of a node being killed (a = the child), before it is unlinked
  ACTMSG_ATTACH = 4,        // by AttachACT, after linking
  ACTMSG_RUN = 5,           // each run, before the node's children run
  ACTMSG_AFTERRUN = 6,      // each run, after the node's children ran
  ACTMSG_SKIP = 0x8000,     // the script interpreter's skip request to its wait task
};

constexpr uint32_t ACTF_ACTIVE = 0x1;       // only active children are run
constexpr uint32_t ACTF_FREE = 0x80000000;  // the node is on the free list
constexpr int32_t kACTStateFinished = -1;   // the interpreter's wait task is done
constexpr int kACTLevels = 16;
constexpr int kACTNodes = 128;

struct ACT {
  ACT* parent;       // null for a root and for a task that is not attached
  ACT* next;         // next sibling in the parent's ring; in a free node, the free-list link
  ACT* last_child;   // last child of the ring (the first is its next), null without children
  ACTCallback callback;
  intptr_t user;     // set at creation for the callback's use (may carry a pointer)
  intptr_t work;     // 0 at creation; the callback's
  uint32_t flags;    // ACTF_ACTIVE at creation
  int32_t state;     // 0 at creation; the callback's
  uint32_t serial;   // changes each time the node is made, so a walk can tell a reused node
};

// Links the nodes into the free list and takes the 16 level roots.
void InitACT();
// A new, unattached, active task; sends it ACTMSG_CREATE when it has a callback.
// Throws the error object "MakeACT: Empty Memory!!" when all nodes are in use.
ACT* MakeACT(ACTCallback callback, intptr_t user);
// Appends the task as the last child of a level's root and sends it ACTMSG_ATTACH.
void AttachACT(int level, ACT* act);
// Sends RUN, runs the active children in ring order, then sends AFTERRUN. A task may delete
// itself or its siblings while it runs: the walk skips tasks that have gone.
void RunACT(ACT* act);
// Runs the roots of levels from..to (to = -1: 15); nothing when from > to.
void RunACTLevels(int from, int to);
intptr_t SendACTMessage(ACT* act, uint32_t message, intptr_t a, intptr_t b);
// Kills the children (last first), leaves the parent (telling it first), then sends DESTROY.
void KillACTTree(ACT* act);
// KillACTTree, then the node goes back to the free list. Deleting a free node or a level's root
// does nothing.
int DeleteACT(ACT* act);
// Kills every level and returns all nodes.
void FreeAllACT();
// Removes the child from the parent's ring; nothing when it is not there.
void UnlinkACTChild(ACT* parent, ACT* child);

ACT* GetACTLevel(int level);  // the root of a level, null outside 0..15 or before InitACT
int CountFreeACT();           // for tests and diagnostics
// Back to what a new process finds: no node in use, no free list, no level (InitACT makes them).
void ResetACT();
// The task lists' entries of the program-wide state (lib/lib_state.h).
std::vector<StateEntry> ACTState();
