/*
 * Supplies the bytes of a sound stream through IStreamReader, from a file on disk or from a member
 * of an archive. Each reader has one source open at a time: Open closes the current one first.
 * While nothing is open, Read gives 0, Seek and Tell give -1, and GetSize gives 0.
 */
#include "sound/stream_reader.h"

#include <algorithm>

#include "platform/system/file.h"

namespace {

class CStreamFileReader : public CComImpl<IStreamReader> {
 public:
  ~CStreamFileReader() override { Close(); }

  win::BOOL Open(const char16_t* path) override {
    Close();
    m_hFile = Platform::OpenFileForRead(path);
    if (m_hFile == Platform::kInvalidFile) return 0;
    // A negative size from the platform is taken as 0.
    m_nSize = static_cast<uint64_t>(std::max<int64_t>(0, Platform::FileSize(m_hFile)));
    return 1;
  }

  win::BOOL Close() override {
    if (m_hFile != Platform::kInvalidFile) Platform::CloseFile(m_hFile);
    m_hFile = Platform::kInvalidFile;
    m_nSize = 0;
    return 1;
  }

  size_t Read(void* buffer, size_t bytes) override {
    if (m_hFile == Platform::kInvalidFile) return 0;
    int64_t read = Platform::ReadFile(m_hFile, buffer, bytes);
    return read < 0 ? 0 : static_cast<size_t>(read);
  }

  int64_t Seek(int64_t offset, int origin) override {
    // Origins outside 0-2 are refused here rather than cast to a SeekOrigin.
    if (m_hFile == Platform::kInvalidFile || origin < 0 || origin > 2) return -1;
    return Platform::SeekFile(m_hFile, offset, static_cast<Platform::SeekOrigin>(origin));
  }

  int64_t Tell() override { return Seek(0, 1); }
  uint64_t GetSize() override { return m_nSize; }

 private:
  Platform::FileHandle m_hFile = Platform::kInvalidFile;
  uint64_t m_nSize = 0;
};

class CStreamArchiveReader : public CComImpl<IStreamReader> {
 public:
  // The reader holds what GetSelf returns and releases it in the destructor, after closing its
  // member.
  explicit CStreamArchiveReader(IArchive* archive) : m_pArchive(archive ? archive->GetSelf() : nullptr) {}
  ~CStreamArchiveReader() override {
    Close();
    if (m_pArchive) m_pArchive->Release();
  }

  win::BOOL Open(const char16_t* path) override {
    Close();
    if (m_pArchive) m_pFile = m_pArchive->OpenFile(path);
    return m_pFile ? 1 : 0;
  }

  win::BOOL Close() override {
    if (m_pFile) m_pFile->Release();
    m_pFile = nullptr;
    return 1;
  }

  size_t Read(void* buffer, size_t bytes) override {
    if (!m_pFile) return 0;
    const int64_t position = m_pFile->Tell();
    const uint64_t size = m_pFile->GetSize();
    // A failed Tell, or a position at or past the member's end, reads nothing. Otherwise the
    // request is capped at the member's size, and the member's own Read decides how many bytes
    // come back.
    if (position < 0 || static_cast<uint64_t>(position) >= size) return 0;
    return static_cast<size_t>(m_pFile->Read(buffer, std::min<uint64_t>(bytes, size)));
  }

  int64_t Seek(int64_t offset, int origin) override { return m_pFile ? m_pFile->Seek(offset, origin) : -1; }
  int64_t Tell() override { return m_pFile ? m_pFile->Tell() : -1; }
  uint64_t GetSize() override { return m_pFile ? m_pFile->GetSize() : 0; }

 private:
  IArchive* m_pArchive;
  IArchiveFile* m_pFile = nullptr;
};

}  // namespace

IStreamReader* CreateStreamFileReader() { return new CStreamFileReader(); }
IStreamReader* CreateStreamArchiveReader(IArchive* archive) { return new CStreamArchiveReader(archive); }
