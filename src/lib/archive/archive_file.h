// CArchiveFile: one member of any archive, as a byte range [base, base + size) of a file handle
// of its own.
#pragma once

#include "lib/archive/archive.h"

class CArchiveFile : public CComImpl<IArchiveFile> {
 public:
  // Takes a reference on the archive and ownership of the handle, which the archive has placed at
  // the member's base.
  CArchiveFile(const char16_t* path, IArchive* archive, Platform::FileHandle handle, uint64_t base, uint64_t size);
  ~CArchiveFile() override;

  win::HRESULT QueryInterface(const win::IID& iid, void** out) override;

  uint64_t GetSize() override { return m_nSize; }
  int64_t Seek(int64_t offset, int origin) override;
  int64_t Tell() override;
  uint64_t Read(void* buffer, uint64_t count) override;
  IArchiveFile* Clone() override;
  Platform::FileHandle GetHandle() override { return m_hFile; }
  uint64_t GetFilePointer() override;
  const void* MapView(uint64_t offset, size_t length) override;
  void UnmapView(const void* view, size_t length) override;

 private:
  IArchive* m_pArchive;
  CStringW m_strPath;
  Platform::FileHandle m_hFile;
  uint64_t m_nBase;
  uint64_t m_nSize;
};

// Opens the container file at `path` for a member at [base, base + size) and wraps it; null when
// the file cannot be opened or positioned.
IArchiveFile* OpenArchiveMember(IArchive* archive, const char16_t* container, const char16_t* member_path,
                                uint64_t base, uint64_t size);

// Answers QueryInterface for an object that is `self` for IUnknown and `own_iid`, and hands out
// `outer` (with a reference) for `outer_iid`.
win::HRESULT AnswerQueryInterface(IUnknown* self, const win::IID& own_iid, IUnknown* outer, const win::IID& outer_iid,
                                  const win::IID& iid, void** out);
