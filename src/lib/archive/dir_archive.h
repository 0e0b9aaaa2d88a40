// CDirArchive: a plain folder seen as an archive (the development layout). Member paths are file
// paths below the folder, matched without regard to case with "/" or "\" between folders; the
// folder cannot be listed and nothing in it is packed.
#pragma once

#include <string>

#include "lib/archive/archive.h"

class CDirArchive : public CComImpl<IArchive> {
 public:
  // Makes the folder absolute, ending with "/"; false when it does not exist.
  bool SetRoot(const char16_t* folder);
  const std::u16string& Root() const { return m_strRoot; }

  win::HRESULT QueryInterface(const win::IID& iid, void** out) override;

  bool Exists(const char16_t* path) override { return !Resolve(path).empty(); }
  IArchiveFile* OpenFile(const char16_t* path) override;
  IMappingFile* OpenMapping(const char16_t* path) override;
  IArchive* OpenArchive(const char16_t* path) override;
  std::list<ARCHIVEENTRYINFO> Enumerate() override { return {}; }
  IArchive* GetSelf() override;
  bool IsCompressed(const char16_t*) override { return false; }
  ICompressedFile* OpenCompressed(const char16_t* path) override;

 private:
  // The file or folder the member path names below the root, as it exists on disk; empty when
  // absent, absolute, or reaching above the root with "..".
  std::u16string Resolve(const char16_t* path) const;

  std::u16string m_strRoot;
};
