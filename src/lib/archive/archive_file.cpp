/*
 * Presents one archive member as a seekable stream of positions 0 to size - 1 over its own
 * container handle, the member being bytes [base, base + size) of that file. Seek, Tell and Read
 * all work through the handle's position, adding or removing m_nBase, so Read learns where it is
 * from Tell. Each member keeps its archive referenced until destruction, and Clone reopens the
 * same path through it. OpenArchiveMember places a fresh handle at the base before wrapping it.
 */
#include "lib/archive/archive_file.h"

#include <algorithm>

#include "platform/system/mapped_file.h"

CArchiveFile::CArchiveFile(const char16_t* path, IArchive* archive, Platform::FileHandle handle, uint64_t base,
                           uint64_t size)
    : m_pArchive(archive), m_strPath(path), m_hFile(handle), m_nBase(base), m_nSize(size) {
  m_pArchive->AddRef();
}

CArchiveFile::~CArchiveFile() {
  Platform::CloseFile(m_hFile);
  m_pArchive->Release();
}

win::HRESULT CArchiveFile::QueryInterface(const win::IID& iid, void** out) {
  return AnswerQueryInterface(this, IID_IArchiveFile, m_pArchive, IID_IArchive, iid, out);
}

int64_t CArchiveFile::Seek(int64_t offset, int origin) {
  const int64_t size = static_cast<int64_t>(m_nSize);
  int64_t from;
  switch (origin) {
    case 0: from = 0; break;
    case 1:
      from = Tell();
      if (from < 0) return -1;
      break;
    // Counted from the last byte: offset 0 lands on size - 1.
    case 2: from = size - 1; break;
    default: return -1;
  }
  int64_t target;
  // The target must fall in 0..size-1: for size 10, Seek(0, 2) gives 9 while Seek(1, 2) would give
  // 10 and is refused. An empty member refuses every seek, and an overflowing sum is refused too.
  if (__builtin_add_overflow(from, offset, &target) || target < 0 || target >= size) return -1;
  int64_t moved = Platform::SeekFile(m_hFile, static_cast<int64_t>(m_nBase) + target, Platform::SeekOrigin::Begin);
  return moved < 0 ? -1 : moved - static_cast<int64_t>(m_nBase);
}

int64_t CArchiveFile::Tell() {
  int64_t position = Platform::SeekFile(m_hFile, 0, Platform::SeekOrigin::Current);
  return position < 0 ? -1 : position - static_cast<int64_t>(m_nBase);
}

uint64_t CArchiveFile::Read(void* buffer, uint64_t count) {
  int64_t position = Tell();
  // At or past the member's end nothing is read, even when the container holds more bytes after
  // it.
  if (position < 0 || static_cast<uint64_t>(position) >= m_nSize) return 0;
  // Size 100, position 90 and count 50 give wanted = 10.
  uint64_t wanted = std::min(count, m_nSize - static_cast<uint64_t>(position));
  int64_t done = Platform::ReadFile(m_hFile, buffer, static_cast<size_t>(wanted));
  return done < 0 ? 0 : static_cast<uint64_t>(done);
}

IArchiveFile* CArchiveFile::Clone() {
  IArchiveFile* clone = m_pArchive->OpenFile(m_strPath);
  if (clone) {
    int64_t position = Seek(0, 1);  // refused at the member's end: the clone stays at 0
    if (position >= 0) clone->Seek(position, 0);
  }
  return clone;
}

uint64_t CArchiveFile::GetFilePointer() {
  int64_t position = Platform::SeekFile(m_hFile, 0, Platform::SeekOrigin::Current);
  // A failed position query gives 0, not a negative value.
  return position < 0 ? 0 : static_cast<uint64_t>(position);
}

const void* CArchiveFile::MapView(uint64_t offset, size_t length) {
  return Platform::MapFileView(m_hFile, offset, length);
}

void CArchiveFile::UnmapView(const void* view, size_t length) { Platform::UnmapFileView(view, length); }

IArchiveFile* OpenArchiveMember(IArchive* archive, const char16_t* container, const char16_t* member_path,
                                uint64_t base, uint64_t size) {
  Platform::FileHandle handle = Platform::OpenFileForRead(container);
  if (handle == Platform::kInvalidFile) return nullptr;
  if (Platform::SeekFile(handle, static_cast<int64_t>(base), Platform::SeekOrigin::Begin) < 0) {
    // No object owns the handle yet, so it is closed here.
    Platform::CloseFile(handle);
    return nullptr;
  }
  return new CArchiveFile(member_path, archive, handle, base, size);
}

win::HRESULT AnswerQueryInterface(IUnknown* self, const win::IID& own_iid, IUnknown* outer, const win::IID& outer_iid,
                                  const win::IID& iid, void** out) {
  if (!out) return win::E_POINTER;
  IUnknown* answer = nullptr;
  // own_iid is checked first, so when outer_iid equals it, `self` is answered and `outer` is never
  // handed out.
  if (iid == IID_IUnknown || iid == own_iid) {
    answer = self;
  } else if (iid == outer_iid) {
    answer = outer;
  }
  *out = answer;
  if (!answer) return win::E_NOINTERFACE;
  answer->AddRef();
  return win::S_OK;
}
