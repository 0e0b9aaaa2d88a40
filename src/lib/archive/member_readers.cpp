/*
 * Turns an opened archive member into its unpacked bytes or into memory views. The three
 * whole-member readers share CMemberReader, which holds a reference on the member file for its
 * lifetime and rereads the stored bytes from position 0. Each ReadAll fills a caller buffer of
 * GetSize() bytes and returns the count produced, 0 on failure. CMappingFile keeps at most one
 * view open and drops the previous one on each Map and on destruction.
 */
#include "lib/archive/member_readers.h"

#include <zlib.h>

#include <memory>
#include <vector>

#include "lib/archive/archive_file.h"
#include "lib/archive/lzss.h"
#include "platform/system/mapped_file.h"

CMemberReader::CMemberReader(IArchiveFile* file, uint64_t unpacked_size)
    : m_pFile(file), m_nUnpackedSize(unpacked_size) {
  // The reader owns a reference from here until the destructor releases it, so the caller may
  // release its own.
  m_pFile->AddRef();
}

CMemberReader::~CMemberReader() { m_pFile->Release(); }

win::HRESULT CMemberReader::QueryInterface(const win::IID& iid, void** out) {
  return AnswerQueryInterface(this, IID_ICompressedFile, m_pFile, IID_IArchiveFile, iid, out);
}

bool CMemberReader::ReadStored(void* buffer) {
  uint64_t stored = GetStoredSize();
  if (stored == 0) return true;
  return m_pFile->Seek(0, 0) == 0 && m_pFile->Read(buffer, stored) == stored;
}

uint64_t CFlatFile::ReadAll(void* buffer) {
  if (GetStoredSize() == 0 || m_pFile->Seek(0, 0) != 0) return 0;
  return m_pFile->Read(buffer, GetStoredSize());
}

uint64_t CZipFile::ReadAll(void* buffer) {
  if (m_nUnpackedSize == 0) return 0;
  // Below the threshold, the stored bytes fit one buffer and are inflated in one call. Otherwise
  // they are read in threshold-sized pieces, which caps the extra memory at 128 KiB.
  return GetStoredSize() < kStreamThreshold ? InflateWhole(buffer) : InflateStreamed(buffer);
}

namespace {

// A zlib inflate stream that always ends.
class Inflater {
 public:
  Inflater() { m_bReady = inflateInit(&m_stream) == Z_OK; }
  ~Inflater() {
    if (m_bReady) inflateEnd(&m_stream);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  bool Ready() const { return m_bReady; }
  z_stream& Stream() { return m_stream; }

 private:
  z_stream m_stream{};
  bool m_bReady;
};

// zlib counts in 32-bit units; larger rooms are given in pieces.
uInt ZlibCount(uint64_t count) { return count > 0x40000000u ? 0x40000000u : static_cast<uInt>(count); }

}  // namespace

uint64_t CZipFile::InflateWhole(void* buffer) {
  std::vector<uint8_t> stored(GetStoredSize());
  if (!ReadStored(stored.data())) return 0;
  Inflater inflater;
  if (!inflater.Ready()) return 0;
  z_stream& stream = inflater.Stream();
  stream.next_in = stored.data();
  stream.avail_in = static_cast<uInt>(stored.size());
  stream.next_out = static_cast<Bytef*>(buffer);
  stream.avail_out = ZlibCount(m_nUnpackedSize);
  // Z_FINISH is given all the input and the whole room. Z_BUF_ERROR, which comes from truncated
  // input or too little room, still counts as success and yields the bytes produced so far.
  int result = inflate(&stream, Z_FINISH);
  if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) return 0;
  return stream.total_out;
}

uint64_t CZipFile::InflateStreamed(void* buffer) {
  Inflater inflater;
  if (!inflater.Ready() || m_pFile->Seek(0, 0) != 0) return 0;
  std::unique_ptr<uint8_t[]> input(new uint8_t[kStreamThreshold]);
  z_stream& stream = inflater.Stream();
  uint8_t* output = static_cast<uint8_t*>(buffer);
  uint64_t produced = 0;
  while (produced < m_nUnpackedSize) {
    // New input is fetched only once zlib has consumed the previous piece, and each read continues
    // from where the last one left the file pointer.
    if (stream.avail_in == 0) {
      uint64_t got = m_pFile->Read(input.get(), kStreamThreshold);
      if (got == 0) break;  // the packed data ended before the stream did: what it gave
      stream.next_in = input.get();
      stream.avail_in = static_cast<uInt>(got);
    }
    stream.next_out = output + produced;
    stream.avail_out = ZlibCount(m_nUnpackedSize - produced);
    uInt room = stream.avail_out;
    int result = inflate(&stream, Z_NO_FLUSH);
    produced += room - stream.avail_out;
    // Z_STREAM_END may come before the claimed size is reached, and then the shorter count is
    // returned.
    if (result == Z_STREAM_END) break;
    if (result != Z_OK) return 0;
  }
  return produced;
}

uint64_t CEggFile::ReadAll(void* buffer) {
  std::vector<uint8_t> stored(GetStoredSize());
  if (!ReadStored(stored.data())) return 0;
  return LzssDecode(static_cast<uint8_t*>(buffer), m_nUnpackedSize, stored.data(), stored.size());
}

CMappingFile::CMappingFile(IArchiveFile* file) : m_pFile(file) {
  m_pFile->AddRef();
  m_pFile->Seek(0, 0);
  // After seeking to the member's start, the file pointer gives the member's absolute position in
  // the container, which is used to place views.
  m_nBase = m_pFile->GetFilePointer();
}

CMappingFile::~CMappingFile() {
  Unmap();
  m_pFile->Release();
}

win::HRESULT CMappingFile::QueryInterface(const win::IID& iid, void** out) {
  return AnswerQueryInterface(this, IID_IMappingFile, m_pFile, IID_IArchiveFile, iid, out);
}

void CMappingFile::Unmap() {
  if (m_pView) m_pFile->UnmapView(m_pView, m_nViewLength);
  m_pView = nullptr;
  m_nViewLength = 0;
}

const void* CMappingFile::Map(uint64_t offset, uint32_t size) {
  Unmap();
  uint64_t member_size = GetSize();
  if (offset >= member_size) return nullptr;
  // A size of 0 maps from offset to the member's end. A zero-length member can never be mapped,
  // since every offset is at or past its end.
  uint64_t length = size == 0 ? member_size - offset : size;
  if (length > member_size - offset) return nullptr;
  uint64_t absolute = m_nBase + offset;
  // Views must begin on a granularity boundary. With granularity 65536 and absolute 70000, the
  // view starts at 65536 and is mapped 4464 bytes longer, and the returned pointer skips those
  // 4464 bytes.
  uint64_t aligned = AlignedMappingStart(absolute, Platform::MappingGranularity());
  uint64_t delta = absolute - aligned;
  m_pView = m_pFile->MapView(aligned, static_cast<size_t>(length + delta));
  if (!m_pView) return nullptr;
  m_nViewLength = static_cast<size_t>(length + delta);
  return static_cast<const uint8_t*>(m_pView) + delta;
}

IMappingFile* CMappingFile::Clone() {
  return MappingOver(m_pFile->Clone());
}

IMappingFile* MappingOver(IArchiveFile* file) {
  if (!file) return nullptr;
  IMappingFile* mapping = new CMappingFile(file);
  // The mapping took its own reference, so this drops the one handed in and leaves the mapping as
  // the sole holder.
  file->Release();
  return mapping;
}
