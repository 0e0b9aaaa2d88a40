// The archive layer's interfaces: every piece of game data (scripts, pictures, sounds, the
// configuration) is read through them, whether it lies in a ".saf" archive or in a plain folder.
//
// Objects are reference-counted: a factory or Open call hands over one reference, which the caller
// ends with Release. An opened member holds a reference on its archive, so the archive lives as
// long as any of its members.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>

#include "lib/combase.h"
#include "lib/cstringw.h"
#include "platform/system/file.h"

struct IArchiveFile;
struct ICompressedFile;
struct IMappingFile;

inline constexpr win::IID IID_IArchive = {0x5A1E0001, 0x7C31, 0x4B0E, {0x9D, 0x21, 0x0A, 0x61, 0x7E, 0x3B, 0x10, 0x01}};
inline constexpr win::IID IID_IArchiveFile = {0x5A1E0002, 0x7C31, 0x4B0E, {0x9D, 0x21, 0x0A, 0x61, 0x7E, 0x3B, 0x10, 0x02}};
inline constexpr win::IID IID_ICompressedFile = {0x5A1E0003, 0x7C31, 0x4B0E, {0x9D, 0x21, 0x0A, 0x61, 0x7E, 0x3B, 0x10, 0x03}};
inline constexpr win::IID IID_IMappingFile = {0x5A1E0004, 0x7C31, 0x4B0E, {0x9D, 0x21, 0x0A, 0x61, 0x7E, 0x3B, 0x10, 0x04}};

constexpr size_t kArchivePathUnits = 260;

// One member file of an archive, as listed by Enumerate.
struct ARCHIVEENTRYINFO {
  char16_t path[kArchivePathUnits];  // folders joined with "/", no leading separator, cut to 259 units
  uint64_t size;                     // the stored size
  uint64_t offset;                   // first sector x 2048, from the archive's own start
};

// A container that can be asked for members by path. Paths use "/" or "\" between folders and
// are matched without regard to case.
struct IArchive : IUnknown {
  virtual bool Exists(const char16_t* path) = 0;
  virtual IArchiveFile* OpenFile(const char16_t* path) = 0;
  virtual IMappingFile* OpenMapping(const char16_t* path) = 0;
  // A member that is itself an archive, read in place; null when absent or unreadable.
  virtual IArchive* OpenArchive(const char16_t* path) = 0;
  // Every member file, folders walked from the root in table order.
  virtual std::list<ARCHIVEENTRYINFO> Enumerate() = 0;
  virtual IArchive* GetSelf() = 0;
  virtual bool IsCompressed(const char16_t* path) = 0;
  virtual ICompressedFile* OpenCompressed(const char16_t* path) = 0;
};

// One member as a seekable byte range of the container file. Positions count from the member's
// first byte; the valid positions are 0 to size - 1.
struct IArchiveFile : IUnknown {
  virtual uint64_t GetSize() = 0;
  // Origin 0 start, 1 current, 2 end (offset 0 from the end is the last byte). -1 when refused,
  // with the position unchanged. A position equal to the size is refused, also after a read has
  // reached it: a stream decoder that seeks to the end to learn the length, or seeks back after
  // reading to the end, must take GetSize and seek from the start instead.
  virtual int64_t Seek(int64_t offset, int origin) = 0;
  virtual int64_t Tell() = 0;
  // Reads at most the bytes left in the member; returns the count read.
  virtual uint64_t Read(void* buffer, uint64_t count) = 0;
  // The same member at the same position, with a handle of its own; null on failure.
  virtual IArchiveFile* Clone() = 0;
  virtual Platform::FileHandle GetHandle() = 0;
  // The absolute position in the container file.
  virtual uint64_t GetFilePointer() = 0;
  // A read-only view of the container file from `offset` (a multiple of the mapping
  // granularity); null on failure. Ended with UnmapView.
  virtual const void* MapView(uint64_t offset, size_t length) = 0;
  virtual void UnmapView(const void* view, size_t length) = 0;
};

// One member read whole, unpacked if it is stored packed.
struct ICompressedFile : IUnknown {
  virtual uint64_t GetSize() = 0;        // the unpacked size
  virtual uint64_t GetStoredSize() = 0;  // the size as stored
  // Fills the buffer (at least GetSize bytes); returns the bytes produced, 0 on failure.
  virtual uint64_t ReadAll(void* buffer) = 0;
};

// One member seen through a read-only memory view.
struct IMappingFile : IUnknown {
  virtual uint64_t GetSize() = 0;
  // The address of byte `offset` of the member, `size` bytes valid (0: to the end). The previous
  // view of this object ends. Null when the range is not inside the member or the mapping fails.
  virtual const void* Map(uint64_t offset, uint32_t size) = 0;
  virtual IMappingFile* Clone() = 0;
};

// Reads a whole member through OpenCompressed. With a null buffer, a malloc block of the member's
// size is returned (free it with free). A short read is zero-filled to the size; a non-empty member
// that produced nothing, or an absent one, gives null. `size` receives the member's size.
void* ReadArchiveMember(IArchive* archive, const char16_t* path, void* buffer, uint64_t* size);

// As ReadArchiveMember, with a NUL byte after the data (a given buffer holds size + 1 bytes);
// `size` receives the count produced.
void* ReadArchiveText(IArchive* archive, const char16_t* path, void* buffer, uint64_t* size);

// Whether the archive has the member. A name without a separator is copied to `output` only when
// it exists; a name with one is copied first.
bool ArchiveHasFile(IArchive* archive, const char16_t* name, CStringW* output);

// ".saf" archives of versions 5 and 6, by the file's version byte; null when the file cannot be
// read or is not an archive of either version.
IArchive* OpenSafArchive(const char16_t* path);
IArchive* CreateArchive5(const char16_t* path);
IArchive* CreateArchive6(const char16_t* path);

// A plain folder as an archive; null when the folder does not exist.
IArchive* OpenDirArchive(const char16_t* folder);
