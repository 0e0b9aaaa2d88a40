/*
 * Keeps the snapshot's copies of the media records, the kept figure ground and a backlog mark in
 * file-local variables; the variables' copy is the script engine's own. TakePageSnapshot fills
 * every part, and RestorePageSnapshot writes every part back. Before the first take, a restore
 * puts back the records as the program starts with them and the initial mark.
 */
#include "script/story/page_snapshot.h"

#include <algorithm>
#include <iterator>

#include "script/base/story_state.h"
#include "script/story/backlog.h"
#include "script/story/figure_ground.h"
#include "textscript/variables.h"

namespace {

MediaRecord g_snapshot_media[kMediaRecordCount];
KeptFigureGround g_snapshot_ground;
// The mark held before any snapshot, and the value the state entry resets it to.
constexpr uint64_t kFreshBacklogMark = 1;
uint64_t g_snapshot_backlog_mark = kFreshBacklogMark;

}  // namespace

void TakePageSnapshot() {
  TextScript::SnapshotVariables();
  std::copy(std::begin(g_MediaRecords), std::end(g_MediaRecords), std::begin(g_snapshot_media));
  g_snapshot_ground = GetKeptFigureGround();
  g_snapshot_backlog_mark = g_Backlog.Mark();
}

void RestorePageSnapshot() {
  TextScript::g_LiveVariables.CopyFrom(TextScript::g_PageSnapshot);
  std::copy(std::begin(g_snapshot_media), std::end(g_snapshot_media), std::begin(g_MediaRecords));
  SetKeptFigureGround(g_snapshot_ground);
  // Drops what was added after the mark, so the page that runs again does not add its lines twice.
  g_Backlog.DropSince(g_snapshot_backlog_mark);
}

const MediaRecord& SnapshotMedia(MediaSlot slot) { return g_snapshot_media[slot]; }

// Each copy is named with its reset value: the ground's empty value and kFreshBacklogMark for the
// mark.
std::vector<StateEntry> PageSnapshotState() {
  return {StateArray("page_snapshot.cpp:g_snapshot_media", g_snapshot_media),
          StateVariable("page_snapshot.cpp:g_snapshot_ground", g_snapshot_ground, KeptFigureGround{}),
          StateVariable("page_snapshot.cpp:g_snapshot_backlog_mark", g_snapshot_backlog_mark, kFreshBacklogMark)};
}
