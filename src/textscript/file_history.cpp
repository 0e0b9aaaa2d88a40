/*
 * Keeps two program-wide lists of base names in which each name, compared without regard to case,
 * appears once. Add consults Find before inserting, and Clear unlinks each node before deleting
 * it. BaseName strips drive, folders and extension through a fixed buffer, and RecordShownFile
 * feeds the picture list.
 */
#include "textscript/file_history.h"

#include "lib/file_util.h"
#include "textscript/text_util.h"

namespace TextScript {

FILEHISTGROUP g_ScriptHistory;
FILEHISTGROUP g_PictureHistory;

bool FILEHISTGROUP::Find(std::u16string_view name) const {
  for (FILEHISTNODE* node = Head(); node; node = node->Next()) {
    if (EqualsNoCase(node->name.View(), name)) return true;
  }
  return false;
}

int FILEHISTGROUP::Add(std::u16string_view name) {
  if (Find(name)) return 1;
  Insert(nullptr, new FILEHISTNODE(name));
  return 0;
}

void FILEHISTGROUP::Clear() {
  while (FILEHISTNODE* node = Head()) {
    Remove(node);
    delete node;
  }
}

CStringW BaseName(const char16_t* path) {
  char16_t name[kPathPartUnits];
  ReplacePathParts(name, kPathPartUnits, path, u"", u"", nullptr, u"");
  return CStringW(name);
}

int RecordShownFile(const char16_t* path) { return g_PictureHistory.Add(BaseName(path).View()); }

}  // namespace TextScript
