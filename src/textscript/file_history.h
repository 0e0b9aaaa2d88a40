// Lists of base names seen during the program's life: the scripts that have been run and the
// pictures that have been shown. Each name is kept once.
#pragma once

#include <string_view>

#include "lib/cstringw.h"
#include "lib/list.h"

namespace TextScript {

class FILEHISTNODE : public CListNode<FILEHISTNODE> {
 public:
  explicit FILEHISTNODE(std::u16string_view base_name) : name(base_name) {}
  CStringW name;
};

class FILEHISTGROUP : public CListGroup<FILEHISTGROUP, FILEHISTNODE> {
 public:
  // True when the name is in the list (compared without regard to case).
  bool Find(std::u16string_view name) const;
  // 1 when the name was present (nothing added), else 0 after appending it.
  int Add(std::u16string_view name);
  // Deletes every name.
  void Clear();
};

extern FILEHISTGROUP g_ScriptHistory;   // scripts that have been run
extern FILEHISTGROUP g_PictureHistory;  // pictures that have been shown

// The path without drive, folders and extension.
CStringW BaseName(const char16_t* path);

// Adds the path's base name to g_PictureHistory; the result is that of Add.
int RecordShownFile(const char16_t* path);

}  // namespace TextScript
