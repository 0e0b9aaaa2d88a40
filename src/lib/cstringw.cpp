/*
 * CStringW is a pointer to the characters of a heap block whose Data header (share count, length,
 * capacity) sits just before them. Copies only raise the count, and every writer first calls
 * PrepareWrite or Assign, which move the string to a block of its own when the count is not 1.
 * Empty strings point at g_empty, whose count of -1 is never changed or freed. Edits that reshape
 * the text build a std::u16string and assign a fresh string from it.
 */
#include "lib/cstringw.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "lib/wide.h"
#include "lib/wide_format.h"
#include "platform/system/text_codec.h"

namespace {

// The shared empty string: a header with a pinned count followed by a zero unit. Constant-initialised,
// so strings built by static constructors in any translation unit can use it.
struct EmptyString {
  // A count of -1 marks the block as pinned: copies skip the increment and Release skips it by its
  // address.
  std::atomic<int32_t> refs{-1};
  int32_t length = 0;
  int32_t capacity = 0;
  char16_t zero[4] = {};
};
constinit EmptyString g_empty;

// Trim's blanks include carriage return and line feed as well as space and tab.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
// Only a to z change; every other unit, non-ASCII letters included, comes back as it was.
char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }
char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c; }

}  // namespace

static_assert(sizeof(EmptyString) >= 3 * sizeof(int32_t) + sizeof(char16_t));

char16_t* CStringW::EmptyChars() noexcept {
  // The header fields must line up with Data, so that GetData, stepping back one Data from zero,
  // lands on g_empty itself.
  static_assert(offsetof(EmptyString, zero) == 3 * sizeof(int32_t));
  return g_empty.zero;
}

CStringW::Data* CStringW::Allocate(int capacity) {
  // One unit beyond capacity holds the terminator, so a capacity of 0 still has room for it.
  void* block = std::malloc(sizeof(Data) + (static_cast<size_t>(capacity) + 1) * sizeof(char16_t));
  if (!block) throw std::bad_alloc();
  // Placement new starts the header's lifetime in the raw block; Release pairs it with the
  // destructor call and free.
  Data* data = new (block) Data;
  data->refs.store(1, std::memory_order_relaxed);
  data->length = 0;
  data->capacity = capacity;
  data->chars()[0] = 0;
  return data;
}

void CStringW::Release(Data* data) noexcept {
  if (data == reinterpret_cast<Data*>(&g_empty)) return;  // the static empty string is never counted
  // The only holder needs no atomic decrement: no other string can copy it meanwhile. The acquire
  // load orders the frees of the holders that let go before it ahead of ours.
  if (data->refs.load(std::memory_order_acquire) == 1 ||
      data->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    data->~Data();
    std::free(data);
  }
}

CStringW::CStringW() noexcept : m_pszData(EmptyChars()) {}

CStringW::CStringW(const char16_t* text) : m_pszData(EmptyChars()) {
  Assign(text, static_cast<int>(WideLength(text)));
}

CStringW::CStringW(const char16_t* text, int length) : m_pszData(EmptyChars()) { Assign(text, length); }

CStringW::CStringW(std::u16string_view text) : m_pszData(EmptyChars()) {
  Assign(text.data(), static_cast<int>(text.size()));
}

CStringW::CStringW(char16_t ch, int repeat) : m_pszData(EmptyChars()) {
  if (repeat <= 0) return;
  PrepareWrite(repeat, 0);
  std::fill_n(m_pszData, repeat, ch);
  m_pszData[repeat] = 0;
  GetData()->length = repeat;
}

CStringW::CStringW(const CStringW& other) noexcept : m_pszData(other.m_pszData) {
  Data* data = GetData();
  // The pinned empty string keeps its count of -1.
  if (data->refs.load(std::memory_order_relaxed) >= 0) data->refs.fetch_add(1, std::memory_order_relaxed);
}

// The moved-from string is left on the shared empty string, so its destructor frees nothing.
CStringW::CStringW(CStringW&& other) noexcept : m_pszData(other.m_pszData) { other.m_pszData = EmptyChars(); }

CStringW::~CStringW() { Release(GetData()); }

CStringW CStringW::FromAnsi(std::string_view bytes) { return CStringW(Platform::Cp932ToUtf16(bytes)); }

CStringW& CStringW::operator=(const CStringW& other) noexcept {
  // A string that already shares this buffer changes nothing; otherwise the copy takes a
  // reference, the swap hands it the old buffer, and its destructor releases that.
  if (m_pszData != other.m_pszData) {
    CStringW copy(other);
    std::swap(m_pszData, copy.m_pszData);
  }
  return *this;
}

CStringW& CStringW::operator=(CStringW&& other) noexcept {
  // The old buffer goes to `other`, which releases it when destroyed.
  std::swap(m_pszData, other.m_pszData);
  return *this;
}

CStringW& CStringW::operator=(const char16_t* text) {
  Assign(text, static_cast<int>(WideLength(text)));
  return *this;
}

CStringW& CStringW::operator=(char16_t ch) {
  Assign(&ch, 1);
  return *this;
}

void CStringW::Assign(const char16_t* text, int length) {
  // A null pointer or a length of 0 or less empties the string and lets go of its buffer.
  if (length <= 0 || text == nullptr) {
    Empty();
    return;
  }
  // The source may live inside our own buffer: build the new buffer first.
  Data* fresh = Allocate(length);
  std::char_traits<char16_t>::copy(fresh->chars(), text, static_cast<size_t>(length));
  fresh->chars()[length] = 0;
  fresh->length = length;
  Release(GetData());
  m_pszData = fresh->chars();
}

void CStringW::PrepareWrite(int capacity, int keep) {
  Data* data = GetData();
  // A count of -1 (the empty string) also counts as shared, so the first write to an empty string
  // allocates.
  bool shared = data->refs.load(std::memory_order_acquire) != 1;
  if (!shared && data->capacity >= capacity) return;
  // A private buffer grows by at least half again: capacity 10 asked to hold 11 becomes max(11,
  // 15) = 15, while a shared one is copied at exactly the capacity asked.
  int new_capacity = std::max(capacity, shared ? 0 : data->capacity + data->capacity / 2);
  Data* fresh = Allocate(new_capacity);
  // `keep` is clamped to the current length, so it copies only units that exist.
  keep = std::min(keep, data->length);
  std::char_traits<char16_t>::copy(fresh->chars(), data->chars(), static_cast<size_t>(keep));
  fresh->chars()[keep] = 0;
  fresh->length = keep;
  Release(data);
  m_pszData = fresh->chars();
}

char16_t CStringW::GetAt(int index) const {
  // Out-of-range indices give 0 rather than reading past the text.
  return (index >= 0 && index < GetLength()) ? m_pszData[index] : char16_t{0};
}

void CStringW::SetAt(int index, char16_t ch) {
  // Out-of-range writes are ignored; PrepareWrite keeps length and text but makes the buffer
  // private, so sharers keep the old unit.
  if (index < 0 || index >= GetLength()) return;
  PrepareWrite(GetLength(), GetLength());
  m_pszData[index] = ch;
}

void CStringW::Empty() {
  Release(GetData());
  m_pszData = EmptyChars();
}

void CStringW::Append(const char16_t* text, int length) {
  if (text == nullptr || length <= 0) return;
  int old_length = GetLength();
  // Appending a piece of ourselves: keep it alive across the reallocation.
  CStringW keep_alive;
  // The bound includes the terminator's position. With keep_alive holding a second reference,
  // PrepareWrite sees the buffer as shared and copies into a new one, while the old one, still
  // read through `text`, lives until the function returns.
  if (text >= m_pszData && text <= m_pszData + old_length) keep_alive = *this;
  PrepareWrite(old_length + length, old_length);
  std::char_traits<char16_t>::copy(m_pszData + old_length, text, static_cast<size_t>(length));
  m_pszData[old_length + length] = 0;
  GetData()->length = old_length + length;
}

CStringW& CStringW::operator+=(const CStringW& text) {
  // Its own reference keeps the source buffer alive when `text` is this string itself.
  CStringW keep(text);
  Append(keep.GetString(), keep.GetLength());
  return *this;
}

CStringW& CStringW::operator+=(const char16_t* text) {
  Append(text, static_cast<int>(WideLength(text)));
  return *this;
}

CStringW& CStringW::operator+=(char16_t ch) {
  Append(&ch, 1);
  return *this;
}

int CStringW::Compare(const char16_t* text) const {
  // A null text compares as the empty string, and the result is reduced to -1, 0 or 1.
  int r = View().compare(text ? std::u16string_view(text) : std::u16string_view());
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int CStringW::CompareNoCase(const char16_t* text) const {
  std::u16string_view a = View();
  std::u16string_view b = text ? std::u16string_view(text) : std::u16string_view();
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    char16_t x = AsciiLower(a[i]), y = AsciiLower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  // With equal prefixes the shorter string sorts first: "ab" against "abc" gives -1.
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

int CStringW::Find(char16_t ch, int start) const {
  if (start < 0 || start > GetLength()) return -1;
  size_t pos = View().find(ch, static_cast<size_t>(start));
  return pos == std::u16string_view::npos ? -1 : static_cast<int>(pos);
}

int CStringW::Find(const char16_t* text, int start) const {
  if (text == nullptr || start < 0 || start > GetLength()) return -1;
  size_t pos = View().find(text, static_cast<size_t>(start));
  return pos == std::u16string_view::npos ? -1 : static_cast<int>(pos);
}

int CStringW::ReverseFind(char16_t ch) const {
  size_t pos = View().rfind(ch);
  return pos == std::u16string_view::npos ? -1 : static_cast<int>(pos);
}

CStringW CStringW::Left(int count) const {
  count = std::clamp(count, 0, GetLength());
  // The whole string comes back as a shared copy, not a new buffer.
  return count == GetLength() ? *this : CStringW(m_pszData, count);
}

CStringW CStringW::Mid(int first) const { return Mid(first, GetLength()); }

CStringW CStringW::Mid(int first, int count) const {
  first = std::clamp(first, 0, GetLength());
  // On "hello", Mid(3, 10) clamps the count to 2 and gives "lo"; Mid(-2, 2) starts at 0 and gives
  // "he".
  count = std::clamp(count, 0, GetLength() - first);
  if (first == 0 && count == GetLength()) return *this;
  return CStringW(m_pszData + first, count);
}

CStringW CStringW::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  // Right(2) of "hello" becomes Mid(3, 2), "lo"; a count above the length gives the whole string.
  return Mid(GetLength() - count, count);
}

CStringW& CStringW::MakeUpper() {
  // The buffer is made private before the in-place loop so that strings sharing it keep the old
  // text.
  PrepareWrite(GetLength(), GetLength());
  for (int i = 0; i < GetLength(); ++i) m_pszData[i] = AsciiUpper(m_pszData[i]);
  return *this;
}

CStringW& CStringW::MakeLower() {
  PrepareWrite(GetLength(), GetLength());
  for (int i = 0; i < GetLength(); ++i) m_pszData[i] = AsciiLower(m_pszData[i]);
  return *this;
}

CStringW& CStringW::Trim() {
  std::u16string_view v = View();
  size_t first = 0, last = v.size();
  while (first < last && IsBlank(v[first])) ++first;
  while (last > first && IsBlank(v[last - 1])) --last;
  // An untrimmed string keeps its buffer and its sharers; an all-blank string ends up empty.
  if (first != 0 || last != v.size()) *this = CStringW(v.substr(first, last - first));
  return *this;
}

int CStringW::Replace(const char16_t* old_text, const char16_t* new_text) {
  size_t old_length = WideLength(old_text);
  // An empty old_text replaces nothing and returns 0.
  if (old_length == 0) return 0;
  std::u16string_view v = View();
  std::u16string result;
  int count = 0;
  size_t pos = 0;
  // Matches are taken left to right without overlap: replacing "aa" by "b" in "aaa" gives "ba" and
  // a count of 1. A null new_text deletes the matches.
  for (size_t hit; (hit = v.find(std::u16string_view(old_text, old_length), pos)) != v.npos;) {
    result.append(v.substr(pos, hit - pos));
    result.append(new_text ? new_text : u"");
    pos = hit + old_length;
    ++count;
  }
  // With no match the string and its buffer stay as they were.
  if (count == 0) return 0;
  result.append(v.substr(pos));
  *this = CStringW(std::u16string_view(result));
  return count;
}

int CStringW::Insert(int index, const char16_t* text) {
  // Out-of-range indices clamp to the ends, so -5 prepends and 99 appends on a short string; a
  // null text inserts nothing.
  index = std::clamp(index, 0, GetLength());
  std::u16string result(View());
  result.insert(static_cast<size_t>(index), text ? text : u"");
  *this = CStringW(std::u16string_view(result));
  return GetLength();
}

int CStringW::Delete(int index, int count) {
  // An index outside the text or a count of 0 or less deletes nothing; otherwise the count is
  // clamped, so Delete(3, 10) on "hello" leaves "hel".
  if (index < 0 || count <= 0 || index >= GetLength()) return GetLength();
  count = std::min(count, GetLength() - index);
  std::u16string result(View());
  result.erase(static_cast<size_t>(index), static_cast<size_t>(count));
  *this = CStringW(std::u16string_view(result));
  return GetLength();
}

void CStringW::FormatV(const char16_t* format, va_list args) {
  std::u16string out;
  // The text is formatted into a separate std::u16string and assigned afterwards, so arguments
  // pointing into this string's buffer are read before it is replaced.
  AppendFormatV(out, format, args);
  *this = CStringW(std::u16string_view(out));
}

void CStringW::Format(const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CStringW::AppendFormat(const char16_t* format, ...) {
  std::u16string out;
  va_list args;
  va_start(args, format);
  AppendFormatV(out, format, args);
  va_end(args);
  Append(out.data(), static_cast<int>(out.size()));
}

char16_t* CStringW::GetBuffer(int min_length) {
  // The buffer keeps the current text, is made private so that writes through the pointer reach
  // only this string, and holds the larger of min_length and the length.
  PrepareWrite(std::max(min_length, GetLength()), GetLength());
  if (GetData()->refs.load(std::memory_order_relaxed) < 0) {  // empty and no room asked for
    PrepareWrite(1, 0);
  }
  return m_pszData;
}

char16_t* CStringW::GetBufferSetLength(int length) {
  length = std::max(length, 0);
  GetBuffer(length);
  // The terminator and length are set at once, so the text is valid even before ReleaseBuffer; a
  // negative length becomes 0.
  m_pszData[length] = 0;
  GetData()->length = length;
  return m_pszData;
}

void CStringW::ReleaseBuffer(int new_length) {
  Data* data = GetData();
  // The shared empty string's header is never written.
  if (data->refs.load(std::memory_order_relaxed) < 0) return;
  if (new_length < 0) {
    // With a negative length the text ends at the first zero unit, searched no further than
    // capacity; explicit lengths above capacity are cut to it.
    new_length = 0;
    while (new_length < data->capacity && m_pszData[new_length] != 0) ++new_length;
  }
  new_length = std::min(new_length, data->capacity);
  m_pszData[new_length] = 0;
  data->length = new_length;
}

int CStringW::ShareCount() const noexcept {
  int32_t refs = GetData()->refs.load(std::memory_order_relaxed);
  // The pinned -1 of the empty string reads as 0.
  return refs < 0 ? 0 : refs;
}

CStringW operator+(const CStringW& a, const CStringW& b) {
  // `r` shares a's buffer until the += gives it one of its own.
  CStringW r(a);
  r += b;
  return r;
}

CStringW operator+(const CStringW& a, const char16_t* b) {
  CStringW r(a);
  r += b;
  return r;
}

CStringW operator+(const char16_t* a, const CStringW& b) {
  CStringW r(a);
  r += b;
  return r;
}

CStringW operator+(const CStringW& a, char16_t b) {
  CStringW r(a);
  r += b;
  return r;
}
