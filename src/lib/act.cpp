#include "lib/act.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <cstring>

#include "lib/error.h"

namespace {

ACT g_nodes[kACTNodes];
ACT* g_free_head = nullptr;
ACT* g_levels[kACTLevels] = {};

// Snapshots of the children being walked, one frame per nested RunACT. A snapshot keeps each
// child's serial, so a child that was deleted (and perhaps made anew) during the walk is skipped.
struct WalkEntry {
  ACT* act;
  uint32_t serial;
};
constexpr size_t kWalkCapacity = 4 * kACTNodes;
std::array<WalkEntry, kWalkCapacity> g_walk;
size_t g_walk_top = 0;

void Clear(ACT* act) {
  uint32_t serial = act->serial;
  std::memset(static_cast<void*>(act), 0, sizeof(ACT));
  act->serial = serial;
}

void PushFree(ACT* act) {
  Clear(act);
  act->flags = ACTF_FREE;
  act->next = g_free_head;
  g_free_head = act;
}

ACT* PopFree() {
  ACT* act = g_free_head;
  if (act == nullptr) RaiseError(u"act", 224, 0, u"MakeACT: Empty Memory!!");
  g_free_head = act->next;
  Clear(act);
  ++act->serial;
  return act;
}

bool IsNode(const ACT* act) { return act >= g_nodes && act < g_nodes + kACTNodes; }

}  // namespace

void InitACT() {
  g_free_head = nullptr;
  for (int i = kACTNodes - 1; i >= 0; --i) PushFree(&g_nodes[i]);
  for (int level = 0; level < kACTLevels; ++level) {
    ACT* root = PopFree();
    root->flags = ACTF_ACTIVE;
    g_levels[level] = root;
  }
  g_walk_top = 0;
}

ACT* MakeACT(ACTCallback callback, intptr_t user) {
  ACT* act = PopFree();
  act->callback = callback;
  act->user = user;
  act->flags = ACTF_ACTIVE;
  if (callback) SendACTMessage(act, ACTMSG_CREATE, 0, 0);
  return act;
}

void AttachACT(int level, ACT* act) {
  if (level < 0 || level >= kACTLevels || g_levels[level] == nullptr || act == nullptr) return;
  ACT* root = g_levels[level];
  if (root->last_child == nullptr) {
    act->next = act;
  } else {
    act->next = root->last_child->next;
    root->last_child->next = act;
  }
  root->last_child = act;
  act->parent = root;
  SendACTMessage(act, ACTMSG_ATTACH, 0, 0);
}

void RunACT(ACT* act) {
  if (act == nullptr || (act->flags & ACTF_FREE)) return;
  // The task may delete itself while it runs, and its node may even be made anew for another task
  // at once: then neither its children nor its AFTERRUN belong to this run.
  const uint32_t serial = act->serial;
  auto gone = [act, serial] { return (act->flags & ACTF_FREE) != 0 || act->serial != serial; };
  SendACTMessage(act, ACTMSG_RUN, 0, 0);
  if (!gone() && act->last_child != nullptr) {
    size_t base = g_walk_top;
    ACT* child = act->last_child->next;
    for (;;) {
      if (g_walk_top == kWalkCapacity) {
        g_walk_top = base;
        RaiseError(u"act", 0, 0, u"RunACT: tasks nested too deeply");
      }
      g_walk[g_walk_top++] = {child, child->serial};
      if (child == act->last_child) break;
      child = child->next;
    }
    size_t end = g_walk_top;
    try {
      for (size_t i = base; i < end; ++i) {
        WalkEntry entry = g_walk[i];
        ACT* c = entry.act;
        // Skip children that were deleted, re-made or moved elsewhere while the walk went on.
        if (c->serial != entry.serial || (c->flags & ACTF_FREE) || c->parent != act) continue;
        if (c->flags & ACTF_ACTIVE) RunACT(c);
      }
    } catch (...) {
      g_walk_top = base;
      throw;
    }
    g_walk_top = base;
  }
  if (!gone()) SendACTMessage(act, ACTMSG_AFTERRUN, 0, 0);
}

void RunACTLevels(int from, int to) {
  if (to == -1) to = kACTLevels - 1;
  if (from < 0) from = 0;
  if (to >= kACTLevels) to = kACTLevels - 1;
  for (int level = from; level <= to; ++level) {
    if (g_levels[level]) RunACT(g_levels[level]);
  }
}

intptr_t SendACTMessage(ACT* act, uint32_t message, intptr_t a, intptr_t b) {
  if (act == nullptr || act->callback == nullptr) return 0;
  return act->callback(act, message, a, b);
}

void UnlinkACTChild(ACT* parent, ACT* child) {
  if (parent == nullptr || child == nullptr || parent->last_child == nullptr) return;
  ACT* prev = parent->last_child;
  ACT* cur = prev->next;
  for (;;) {
    if (cur == child) {
      if (cur->next == cur) {
        parent->last_child = nullptr;  // it was the only child
      } else {
        prev->next = cur->next;
        if (parent->last_child == cur) parent->last_child = prev;
      }
      return;
    }
    if (cur == parent->last_child) return;  // went round: not a child
    prev = cur;
    cur = cur->next;
  }
}

void KillACTTree(ACT* act) {
  if (act == nullptr || (act->flags & ACTF_FREE)) return;
  while (act->last_child != nullptr) {
    ACT* child = act->last_child;
    KillACTTree(child);
    if (act->last_child == child) UnlinkACTChild(act, child);  // a callback kept it linked
    if ((child->flags & ACTF_FREE) == 0) PushFree(child);
  }
  if (act->parent != nullptr) {
    ACT* parent = act->parent;
    SendACTMessage(parent, ACTMSG_CHILDREMOVED, reinterpret_cast<intptr_t>(act), 0);
    UnlinkACTChild(parent, act);
    act->parent = nullptr;
    act->next = nullptr;
  }
  SendACTMessage(act, ACTMSG_DESTROY, 0, 0);
}

namespace {
bool IsLevelRoot(const ACT* act) {
  for (const ACT* root : g_levels)
    if (root == act) return true;
  return false;
}
}  // namespace

int DeleteACT(ACT* act) {
  if (act == nullptr || !IsNode(act) || (act->flags & ACTF_FREE)) return 0;  // already free: ignored
  // A level's root belongs to the lists themselves: freeing it would leave the level pointing at a
  // free node that the next MakeACT hands out again. Only FreeAllACT returns the roots.
  if (IsLevelRoot(act)) return 0;
  KillACTTree(act);
  if ((act->flags & ACTF_FREE) == 0) PushFree(act);
  return 0;
}

void FreeAllACT() {
  for (int level = 0; level < kACTLevels; ++level) {
    if (g_levels[level] == nullptr) continue;
    KillACTTree(g_levels[level]);
    PushFree(g_levels[level]);
    g_levels[level] = nullptr;
  }
}

void ResetACT() {
  std::memset(static_cast<void*>(g_nodes), 0, sizeof(g_nodes));
  g_free_head = nullptr;
  std::fill(std::begin(g_levels), std::end(g_levels), nullptr);
  g_walk_top = 0;
}

std::vector<StateEntry> ACTState() {
  return {{"act.cpp:g_nodes", &ResetACT,
           [] { return std::none_of(std::begin(g_nodes), std::end(g_nodes), [](const ACT& node) { return (node.flags & ACTF_ACTIVE) != 0; }); }},
          {"act.cpp:g_levels", &ResetACT, [] { return std::all_of(std::begin(g_levels), std::end(g_levels), [](const ACT* root) { return root == nullptr; }); }},
          StateVariable("act.cpp:g_walk_top", g_walk_top, 0)};
}

ACT* GetACTLevel(int level) { return (level >= 0 && level < kACTLevels) ? g_levels[level] : nullptr; }

int CountFreeACT() {
  int n = 0;
  for (ACT* a = g_free_head; a; a = a->next) ++n;
  return n;
}
