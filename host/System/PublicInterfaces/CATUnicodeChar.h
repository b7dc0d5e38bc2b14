// One Unicode character (a code point).
#ifndef CATUnicodeChar_h
#define CATUnicodeChar_h

// Holds one code point as a plain number, stored without a range check and compared by value, so
// sorting follows code point order.
class CATUnicodeChar {
 public:
  CATUnicodeChar() : m_cp(0) {}
  // Going through unsigned char prevents sign extension where char is signed: '\xE9' becomes 0xE9,
  // not 0xFFFFFFE9.
  CATUnicodeChar(char iChar) : m_cp(static_cast<unsigned char>(iChar)) {}
  explicit CATUnicodeChar(char32_t iCodePoint) : m_cp(iCodePoint) {}
  explicit CATUnicodeChar(unsigned int iCodePoint) : m_cp(static_cast<char32_t>(iCodePoint)) {}
  CATUnicodeChar(int iCodePoint) : m_cp(static_cast<char32_t>(iCodePoint)) {}

  char32_t GetCodePoint() const { return m_cp; }
  // The character as 8-bit text when it is ASCII, '?' otherwise.
  char ConvertToChar() const { return m_cp < 0x80 ? static_cast<char>(m_cp) : '?'; }

  bool operator==(const CATUnicodeChar& o) const { return m_cp == o.m_cp; }
  bool operator!=(const CATUnicodeChar& o) const { return m_cp != o.m_cp; }
  bool operator<(const CATUnicodeChar& o) const { return m_cp < o.m_cp; }

 private:
  char32_t m_cp;
};

#endif
