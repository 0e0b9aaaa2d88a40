// The backlog: the text lines of the story as they were shown, names expanded, each with the voice
// that was written next to it. At most 60 lines are kept; the oldest goes first. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

constexpr size_t kBacklogLimit = 60;

struct BacklogEntry {
  std::u16string text;                  // as shown: "#1" and "#2" already replaced
  std::optional<std::u16string> voice;  // upper-cased voice name, absent without a voice
  uint64_t serial = 0;                  // 1 for the first entry ever added, then 2, 3, ...
  friend bool operator==(const BacklogEntry&, const BacklogEntry&) = default;
};

class Backlog {
 public:
  // Appends the entry; when more than kBacklogLimit are held, the first one goes.
  void Add(std::u16string text, std::optional<std::u16string> voice);
  void Clear() { entries_.clear(); }

  // A mark of the present end: the entries added after it can be dropped again.
  uint64_t Mark() const { return next_serial_; }
  // Drops every entry added since the mark.
  void DropSince(uint64_t mark);

  const std::deque<BacklogEntry>& Entries() const { return entries_; }

  friend bool operator==(const Backlog&, const Backlog&) = default;

 private:
  std::deque<BacklogEntry> entries_;
  uint64_t next_serial_ = 1;
};

extern Backlog g_Backlog;
