// CStringW: the engine's reference-counted wide string.
// Copies share one buffer until one of them writes (copy on write); the empty string is one shared
// static buffer; the counts change atomically, so strings may be copied across threads.
#pragma once

#include <atomic>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

class CStringW {
 public:
  CStringW() noexcept;
  CStringW(const char16_t* text);  // NOLINT: implicit like the original string class
  CStringW(const char16_t* text, int length);
  CStringW(std::u16string_view text);
  CStringW(char16_t ch, int repeat = 1);
  CStringW(const CStringW& other) noexcept;
  CStringW(CStringW&& other) noexcept;
  ~CStringW();

  // Code page 932 text, converted.
  static CStringW FromAnsi(std::string_view bytes);

  CStringW& operator=(const CStringW& other) noexcept;
  CStringW& operator=(CStringW&& other) noexcept;
  CStringW& operator=(const char16_t* text);
  CStringW& operator=(char16_t ch);

  int GetLength() const noexcept { return GetData()->length; }
  bool IsEmpty() const noexcept { return GetLength() == 0; }
  const char16_t* GetString() const noexcept { return m_pszData; }
  operator const char16_t*() const noexcept { return m_pszData; }  // NOLINT
  std::u16string_view View() const noexcept { return {m_pszData, static_cast<size_t>(GetLength())}; }

  char16_t GetAt(int index) const;  // index must be within [0, length)
  char16_t operator[](int index) const { return GetAt(index); }
  void SetAt(int index, char16_t ch);

  void Empty();
  CStringW& operator+=(const CStringW& text);
  CStringW& operator+=(const char16_t* text);
  CStringW& operator+=(char16_t ch);
  void Append(const char16_t* text, int length);

  int Compare(const char16_t* text) const;
  int CompareNoCase(const char16_t* text) const;  // ASCII letters without regard to case

  // Positions in units; -1 when not found.
  int Find(char16_t ch, int start = 0) const;
  int Find(const char16_t* text, int start = 0) const;
  int ReverseFind(char16_t ch) const;

  CStringW Left(int count) const;
  CStringW Mid(int first) const;
  CStringW Mid(int first, int count) const;
  CStringW Right(int count) const;

  CStringW& MakeUpper();  // ASCII letters
  CStringW& MakeLower();
  CStringW& Trim();        // blanks, tabs and line ends at both ends
  int Replace(const char16_t* old_text, const char16_t* new_text);
  int Insert(int index, const char16_t* text);
  int Delete(int index, int count = 1);

  // printf-style formatting with the Windows meanings (see lib/wide_format.h).
  void Format(const char16_t* format, ...);
  void FormatV(const char16_t* format, va_list args);
  void AppendFormat(const char16_t* format, ...);

  // Direct access: GetBuffer gives a private, writable buffer of at least `min_length` units plus a
  // terminator; ReleaseBuffer sets the length (-1: up to the first zero).
  char16_t* GetBuffer(int min_length = 0);
  char16_t* GetBufferSetLength(int length);
  void ReleaseBuffer(int new_length = -1);

  // Sharing, for tests and diagnostics: how many strings share this buffer (0 for the empty string).
  int ShareCount() const noexcept;

  friend CStringW operator+(const CStringW& a, const CStringW& b);
  friend CStringW operator+(const CStringW& a, const char16_t* b);
  friend CStringW operator+(const char16_t* a, const CStringW& b);
  friend CStringW operator+(const CStringW& a, char16_t b);
  friend bool operator==(const CStringW& a, const CStringW& b) { return a.View() == b.View(); }
  friend bool operator==(const CStringW& a, const char16_t* b) { return a.Compare(b) == 0; }
  friend bool operator<(const CStringW& a, const CStringW& b) { return a.View() < b.View(); }

 private:
  struct Data {
    std::atomic<int32_t> refs;  // -1 for the static empty string
    int32_t length;
    int32_t capacity;  // units, terminator excluded
    char16_t* chars() { return reinterpret_cast<char16_t*>(this + 1); }
  };

  Data* GetData() const noexcept { return reinterpret_cast<Data*>(m_pszData) - 1; }
  static Data* Allocate(int capacity);
  static void Release(Data* data) noexcept;
  static char16_t* EmptyChars() noexcept;
  void Assign(const char16_t* text, int length);
  // Makes the buffer private and able to hold `capacity` units, keeping the first `keep` units.
  void PrepareWrite(int capacity, int keep);

  char16_t* m_pszData;
};
