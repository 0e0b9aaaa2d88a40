/*
 * Maps member paths onto files below a root folder. SetRoot fixes the absolute root, and each open
 * call first goes through Resolve, which finds the path's case-insensitive match on disk. A member
 * is a whole file, so its CArchiveFile starts at base 0 and spans the file's size, and
 * OpenCompressed wraps that file in a flat reader. SetRoot has to succeed before the other calls,
 * which OpenDirArchive ensures by releasing the object on failure.
 */
#include "lib/archive/dir_archive.h"

#include "lib/archive/archive_file.h"
#include "lib/archive/member_readers.h"
#include "lib/archive/saf_archive.h"
#include "platform/system/path_lookup.h"

bool CDirArchive::SetRoot(const char16_t* folder) {
  std::u16string root(folder ? folder : u"");
  // The trailing separator keeps the root a folder prefix; an empty or null folder becomes "/".
  if (root.empty() || (root.back() != u'/' && root.back() != u'\\')) root += u'/';
  m_strRoot = Platform::AbsolutePath(root);
  return Platform::IsFolder(m_strRoot);
}

std::u16string CDirArchive::Resolve(const char16_t* path) const {
  if (!path) return {};
  std::u16string_view member(path);
  // A leading separator, or a colon in the second unit as after a drive letter, would escape the
  // root, so such a path resolves to empty and Exists and every open refuse it.
  bool absolute = (!member.empty() && (member[0] == u'/' || member[0] == u'\\')) ||
                  (member.size() >= 2 && member[1] == u':');
  if (absolute) return {};
  return Platform::FindPathIgnoringCase(m_strRoot, member);
}

win::HRESULT CDirArchive::QueryInterface(const win::IID& iid, void** out) {
  return AnswerQueryInterface(this, IID_IArchive, nullptr, IID_IArchive, iid, out);
}

IArchiveFile* CDirArchive::OpenFile(const char16_t* path) {
  std::u16string found = Resolve(path);
  if (found.empty() || Platform::IsFolder(found)) return nullptr;
  Platform::FileHandle handle = Platform::OpenFileForRead(found.c_str());
  int64_t size = Platform::FileSize(handle);
  if (size < 0) {
    Platform::CloseFile(handle);
    return nullptr;
  }
  return new CArchiveFile(path, this, handle, 0, static_cast<uint64_t>(size));
}

IMappingFile* CDirArchive::OpenMapping(const char16_t* path) {
  return MappingOver(OpenFile(path));
}

IArchive* CDirArchive::OpenArchive(const char16_t* path) {
  std::u16string found = Resolve(path);
  return found.empty() ? nullptr : LoadSafArchive(found.c_str());
}

IArchive* CDirArchive::GetSelf() {
  AddRef();
  return this;
}

ICompressedFile* CDirArchive::OpenCompressed(const char16_t* path) {
  IArchiveFile* file = OpenFile(path);
  if (!file) return nullptr;
  ICompressedFile* reader = new CFlatFile(file, file->GetSize());
  file->Release();
  return reader;
}

IArchive* OpenDirArchive(const char16_t* folder) {
  CDirArchive* archive = new CDirArchive;
  if (!archive->SetRoot(folder)) {
    archive->Release();
    return nullptr;
  }
  return archive;
}
