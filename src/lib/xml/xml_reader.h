// Character sources of the XML parser.
#pragma once

#include <cstddef>
#include <cstdint>

namespace XML {

// Gives the input one UTF-16 unit at a time; 0 at the end of the input.
struct IReader {
  virtual ~IReader() = default;
  virtual char16_t NextChar() = 0;
};

}  // namespace XML

// Shift-JIS (code page 932) bytes in memory, owned by the caller. A lead byte is converted together
// with the byte after it into one character; any other byte on its own. A lead byte that is the last
// byte ends the input, and so does a NUL byte (it gives 0).
class CMemoryReaderSJIS : public XML::IReader {
 public:
  CMemoryReaderSJIS(const void* bytes, size_t size);
  char16_t NextChar() override;

 private:
  const uint8_t* m_pos;
  size_t m_left;
};
