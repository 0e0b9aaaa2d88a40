/*
 * Keeps shown lines in a bounded queue, each stamped with a rising serial that a mark can cut back
 * to.
 */
#include "script/story/backlog.h"

#include <utility>

Backlog g_Backlog;

void Backlog::Add(std::u16string text, std::optional<std::u16string> voice) {
  entries_.push_back(BacklogEntry{std::move(text), std::move(voice), next_serial_++});
  if (entries_.size() > kBacklogLimit) entries_.pop_front();
}

void Backlog::DropSince(uint64_t mark) {
  while (!entries_.empty() && entries_.back().serial >= mark) entries_.pop_back();
}
