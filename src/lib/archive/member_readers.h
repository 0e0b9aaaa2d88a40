// The readers over an opened member: whole-member readers for stored (CFlatFile), zlib-packed
// (CZipFile) and LZSS-packed (CEggFile) members, and memory views (CMappingFile). Each holds a
// reference on its IArchiveFile.
#pragma once

#include "lib/archive/archive.h"

// Shared by the three whole-member readers: the file, the unpacked size, QueryInterface.
class CMemberReader : public CComImpl<ICompressedFile> {
 public:
  CMemberReader(IArchiveFile* file, uint64_t unpacked_size);
  ~CMemberReader() override;

  win::HRESULT QueryInterface(const win::IID& iid, void** out) override;
  uint64_t GetSize() override { return m_nUnpackedSize; }
  uint64_t GetStoredSize() override { return m_pFile->GetSize(); }

 protected:
  // The whole stored data; false when it cannot be read whole.
  [[nodiscard]] bool ReadStored(void* buffer);

  IArchiveFile* m_pFile;
  uint64_t m_nUnpackedSize;
};

// A member stored as is.
class CFlatFile : public CMemberReader {
 public:
  CFlatFile(IArchiveFile* file, uint64_t size) : CMemberReader(file, size) {}
  uint64_t ReadAll(void* buffer) override;
};

// A zlib-deflated member (with the zlib header). Members below kStreamThreshold stored bytes are
// inflated in one call; larger ones stream through an input buffer of that size.
class CZipFile : public CMemberReader {
 public:
  static constexpr uint64_t kStreamThreshold = 0x20000;

  CZipFile(IArchiveFile* file, uint64_t unpacked_size) : CMemberReader(file, unpacked_size) {}
  uint64_t ReadAll(void* buffer) override;

 private:
  uint64_t InflateWhole(void* buffer);
  uint64_t InflateStreamed(void* buffer);
};

// An LZSS-packed member.
class CEggFile : public CMemberReader {
 public:
  CEggFile(IArchiveFile* file, uint64_t unpacked_size) : CMemberReader(file, unpacked_size) {}
  uint64_t ReadAll(void* buffer) override;
};

// A member seen through one memory view at a time.
class CMappingFile : public CComImpl<IMappingFile> {
 public:
  explicit CMappingFile(IArchiveFile* file);
  ~CMappingFile() override;

  win::HRESULT QueryInterface(const win::IID& iid, void** out) override;
  uint64_t GetSize() override { return m_pFile->GetSize(); }
  const void* Map(uint64_t offset, uint32_t size) override;
  IMappingFile* Clone() override;

 private:
  void Unmap();

  IArchiveFile* m_pFile;
  uint64_t m_nBase;  // the member's absolute position in the container file
  const void* m_pView = nullptr;
  size_t m_nViewLength = 0;
};

// A mapping over an opened file, which passes its reference to the mapping; null for null.
IMappingFile* MappingOver(IArchiveFile* file);

// The most that `stored` packed bytes can unpack to (zlib at most 1032 to 1, LZSS 144 bytes from
// 17); a larger claimed size marks a damaged entry.
inline uint64_t LargestUnpackedSize(uint64_t stored, bool lzss) {
  return lzss ? stored * 9 + 144 : stored * 1032 + 4096;
}

// Where a view must start to show the byte at `absolute`: the largest multiple of the granularity
// not above it.
inline uint64_t AlignedMappingStart(uint64_t absolute, uint64_t granularity) {
  return absolute - absolute % granularity;
}
