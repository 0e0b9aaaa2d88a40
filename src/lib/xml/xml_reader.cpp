#include "lib/xml/xml_reader.h"

#include "lib/utf16.h"

namespace {

bool IsLeadByte(uint8_t byte) { return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC); }

constexpr char16_t kDefaultChar = 0x30FB;  // what the code page conversion gives for bytes without a character

}  // namespace

CMemoryReaderSJIS::CMemoryReaderSJIS(const void* bytes, size_t size)
    : m_pos(static_cast<const uint8_t*>(bytes)), m_left(bytes ? size : 0) {}

char16_t CMemoryReaderSJIS::NextChar() {
  if (m_left == 0) return 0;
  size_t length = IsLeadByte(*m_pos) ? 2 : 1;
  if (length > m_left) {
    m_left = 0;
    return 0;
  }
  char16_t c = *m_pos;
  // Bytes below 0x80 are themselves; the others go through the code page. A lead byte with a byte
  // that cannot trail it still takes both and gives the first unit of their conversion.
  if (c >= 0x80 && AnsiToWide(&c, 1, reinterpret_cast<const char*>(m_pos), static_cast<int>(length)) == 0) {
    c = kDefaultChar;
  }
  m_pos += length;
  m_left -= length;
  if (c == 0) m_left = 0;  // a NUL byte is the end: nothing after it is read
  return c;
}
