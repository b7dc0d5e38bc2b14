// Unicode text. Held as UTF-8, so the narrow form (ConvertToChar) loses no character.
// Character positions and lengths count Unicode characters, not bytes.
#ifndef CATUnicodeString_h
#define CATUnicodeString_h

#include <climits>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "CATUnicodeChar.h"

class CATUnicodeString {
 public:
  enum CATSearchMode { CATSearchModeForward = 0, CATSearchModeBackward = 1 };
  enum CATStripMode { CATStripModeLeading = 1, CATStripModeTrailing = 2, CATStripModeBoth = 3 };

  CATUnicodeString() = default;
  CATUnicodeString(const char* iUtf8);
  CATUnicodeString(const char* iUtf8, size_t iByteCount);
  CATUnicodeString(const std::string& iUtf8);
  CATUnicodeString(std::string&& iUtf8);
  CATUnicodeString(const CATUnicodeChar& iChar);
  CATUnicodeString(int iCount, const CATUnicodeChar& iChar);
  CATUnicodeString(const CATUnicodeString&) = default;
  // A moved-from text is empty.
  CATUnicodeString(CATUnicodeString&& ioOther) noexcept
      : m_s(std::move(ioOther.m_s)),
        m_charCount(ioOther.m_charCount),
        m_markChar(ioOther.m_markChar),
        m_markByte(ioOther.m_markByte),
        m_ascii(ioOther.m_ascii) {
    ioOther.MakeEmpty();
  }
  CATUnicodeString& operator=(const CATUnicodeString&) = default;
  CATUnicodeString& operator=(CATUnicodeString&& ioOther) noexcept {
    if (this != &ioOther) {
      m_s = std::move(ioOther.m_s);
      m_ascii = ioOther.m_ascii;
      m_charCount = ioOther.m_charCount;
      m_markChar = ioOther.m_markChar;
      m_markByte = ioOther.m_markByte;
      ioOther.MakeEmpty();
    }
    return *this;
  }
  CATUnicodeString& operator=(const char* iUtf8);
  ~CATUnicodeString() = default;

  // Replaces the content. Invalid UTF-8 bytes are taken as Latin-1 characters.
  void BuildFromUTF8(const char* iUtf8, size_t iByteCount);
  void BuildFromChar(const char* iUtf8);
  // Narrow form (UTF-8), valid until the string changes.
  const char* ConvertToChar() const { return m_s.c_str(); }
  const char* CastToCharPtr() const { return m_s.c_str(); }
  const std::string& StdString() const { return m_s; }

  int GetLengthInChar() const;
  int GetLengthInByte() const { return static_cast<int>(m_s.size()); }
  int IsNull() const { return m_s.empty() ? 1 : 0; }
  bool IsAscii() const { return m_ascii; }

  // Character at a 0-based position; the null character when out of range.
  CATUnicodeChar operator[](int iPos) const;

  // iLength characters from iFirst (0-based); clamped to the text.
  CATUnicodeString SubString(int iFirst, int iLength) const;
  // Position (0-based, in characters) of the first (forward) or last (backward) occurrence
  // starting at or after iStart (backward: starting at or before iStart, -1 = end), or -1.
  int SearchSubString(const CATUnicodeString& iSub, int iStart = 0,
                      CATSearchMode iMode = CATSearchModeForward) const;
  // Replaces every occurrence; returns the count of replacements.
  int ReplaceSubString(const CATUnicodeString& iOld, const CATUnicodeString& iNew);
  // Replaces iLength characters from iFirst by iNew.
  void ReplaceSubString(int iFirst, int iLength, const CATUnicodeString& iNew);
  void Insert(int iPos, const CATUnicodeString& iText);
  void Remove(int iFirst, int iLength);
  CATUnicodeString& Append(const CATUnicodeString& iText);
  CATUnicodeString& operator+=(const CATUnicodeString& iText) { return Append(iText); }
  CATUnicodeString& operator+=(const char* iText) { return Append(CATUnicodeString(iText)); }
  CATUnicodeString& operator+=(const CATUnicodeChar& iChar) { return Append(CATUnicodeString(iChar)); }

  CATUnicodeString Strip(CATStripMode iMode = CATStripModeBoth,
                         const CATUnicodeChar& iChar = CATUnicodeChar(' ')) const;
  void ToUpper();
  void ToLower();
  void Resize(int iLength, const CATUnicodeChar& iPad = CATUnicodeChar(' '));

  // Number to text, printf style, independent of the process locale. Return 1 on success.
  int BuildFromNum(int iValue, const char* iFormat = "%d");
  int BuildFromNum(unsigned int iValue, const char* iFormat = "%u");
  int BuildFromNum(long iValue, const char* iFormat = "%ld");
  int BuildFromNum(unsigned long iValue, const char* iFormat = "%lu");
  int BuildFromNum(long long iValue, const char* iFormat = "%lld");
  int BuildFromNum(double iValue, const char* iFormat = "%g");
  // Text to number, scanf style, independent of the process locale: the count of values read
  // (0 when the text holds no number). Leading and trailing blanks are allowed. The format
  // holds one numeric conversion; the number must fit the type of oValue: a number out of its
  // range (or past the largest double) reads as no number, and oValue is left unchanged.
  int ConvertToNum(int* oValue, const char* iFormat = "%d") const;
  int ConvertToNum(unsigned int* oValue, const char* iFormat = "%u") const;
  int ConvertToNum(long* oValue, const char* iFormat = "%ld") const;
  int ConvertToNum(long long* oValue, const char* iFormat = "%lld") const;
  int ConvertToNum(double* oValue, const char* iFormat = "%lf") const;

  friend bool operator==(const CATUnicodeString& a, const CATUnicodeString& b) { return a.m_s == b.m_s; }
  friend bool operator!=(const CATUnicodeString& a, const CATUnicodeString& b) { return a.m_s != b.m_s; }
  friend bool operator==(const CATUnicodeString& a, const char* b) { return a.m_s == (b ? b : ""); }
  friend bool operator!=(const CATUnicodeString& a, const char* b) { return !(a == b); }
  friend bool operator==(const char* a, const CATUnicodeString& b) { return b == a; }
  friend bool operator!=(const char* a, const CATUnicodeString& b) { return !(b == a); }
  // Ordering by code point (UTF-8 byte order is code point order).
  friend bool operator<(const CATUnicodeString& a, const CATUnicodeString& b) { return a.m_s < b.m_s; }
  friend bool operator>(const CATUnicodeString& a, const CATUnicodeString& b) { return a.m_s > b.m_s; }
  friend bool operator<=(const CATUnicodeString& a, const CATUnicodeString& b) { return a.m_s <= b.m_s; }
  friend bool operator>=(const CATUnicodeString& a, const CATUnicodeString& b) { return a.m_s >= b.m_s; }

  friend CATUnicodeString operator+(const CATUnicodeString& a, const CATUnicodeString& b);
  friend CATUnicodeString operator+(const CATUnicodeString& a, const char* b);
  friend CATUnicodeString operator+(const char* a, const CATUnicodeString& b);

 private:
  size_t ByteOffset(int iCharPos) const;  // clamped to the size
  int CharIndexOfByte(size_t iByte) const;  // iByte at the start of a character or the end
  void Rescan();
  // Forgets what was remembered of the text's positions.
  void Changed() {
    m_charCount = -1;
    m_markChar = 0;
    m_markByte = 0;
  }
  void MakeEmpty() {
    m_s.clear();
    m_ascii = true;
    Changed();
  }

  // Remembers a place (a character and the byte it starts at) when both fit the mark's fields;
  // a place beyond them is walked to again from the nearest remembered one.
  void Mark(size_t iChar, size_t iByte) const {
    if (iChar > static_cast<size_t>(INT_MAX) || iByte > UINT32_MAX) return;
    m_markChar = static_cast<int>(iChar);
    m_markByte = static_cast<uint32_t>(iByte);
  }

  std::string m_s;
  // Outside ASCII, positions in characters are found by walking the UTF-8 bytes. The last
  // position found (a character and its byte) and the length in characters are remembered, so
  // that a walk over the text, forward or backward, or a run of searches costs one pass. The
  // fields are 32 bits, so that a text costs 48 bytes beside its characters.
  mutable int m_charCount = -1;  // unknown
  mutable int m_markChar = 0;
  mutable uint32_t m_markByte = 0;
  bool m_ascii = true;
};

std::ostream& operator<<(std::ostream& os, const CATUnicodeString& s);

namespace std {
template <>
struct hash<CATUnicodeString> {
  size_t operator()(const CATUnicodeString& s) const noexcept { return hash<string>()(s.StdString()); }
};
}  // namespace std

#endif
