// Stream readers: the bytes of a sound stream, from a file on disk or from an archive member.
#pragma once

#include <cstddef>
#include <cstdint>

#include "lib/archive/archive.h"
#include "lib/combase.h"

struct IStreamReader : IUnknown {
  virtual win::BOOL Open(const char16_t* path) = 0;
  virtual win::BOOL Close() = 0;
  // The bytes read; 0 at the end and on failure.
  virtual size_t Read(void* buffer, size_t bytes) = 0;
  // Origin 0 start, 1 current, 2 end; the new position, -1 when refused.
  virtual int64_t Seek(int64_t offset, int origin) = 0;
  virtual int64_t Tell() = 0;
  virtual uint64_t GetSize() = 0;
};

// A reader of a file on disk (closed, size 0).
IStreamReader* CreateStreamFileReader();
// A reader of members of `archive` (takes its own reference on it).
IStreamReader* CreateStreamArchiveReader(IArchive* archive);
