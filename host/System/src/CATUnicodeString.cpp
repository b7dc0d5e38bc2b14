/*
 * Holds a text as UTF-8 bytes in m_s while callers count positions in characters. Text from
 * outside passes through Rescan, which repairs invalid bytes and sets m_ascii; while that flag is
 * true, a character position equals a byte position and no walk is needed. Otherwise ByteOffset
 * and CharIndexOfByte translate between the two, helped by a remembered mark and character count
 * that even const methods update. An edit works out its byte offsets first, then changes m_s, and
 * only then deals with the remembered values and the flag. Numbers are written and read under a
 * temporary "C" locale.
 */
#include "CATUnicodeString.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <ostream>

namespace {

// Length of the UTF-8 sequence starting at p (1 to 4), 0 when it is not valid UTF-8.
size_t Utf8SequenceLength(const unsigned char* p, size_t avail) {
  unsigned char c = p[0];
  if (c < 0x80) return 1;
  size_t n;
  char32_t cp;
  if ((c & 0xE0) == 0xC0) { n = 2; cp = c & 0x1F; }
  else if ((c & 0xF0) == 0xE0) { n = 3; cp = c & 0x0F; }
  else if ((c & 0xF8) == 0xF0) { n = 4; cp = c & 0x07; }
  else return 0;
  // Checked before any continuation byte is read, so a sequence cut off by the end of the text
  // counts as invalid.
  if (n > avail) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (p[i] & 0x3F);
  }
  // Reject overlong forms, surrogates and values beyond Unicode.
  if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000)) return 0;
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

// Each continuation byte carries six bits of the code point. U+00E9 gives 0xC0 | 3 and 0x80 |
// 0x29, the bytes C3 A9. At least one byte is appended whatever cp is, which the loops in Strip
// need in order to advance.
void AppendCodePoint(std::string& out, char32_t cp) {
  // What is no Unicode character (a surrogate, beyond U+10FFFF) becomes the replacement
  // character, so that the text stays valid UTF-8.
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Requires pos to be the first byte of a character in valid UTF-8, the state Rescan establishes;
// nothing is checked here. The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9, with *len set to 2 so that
// callers can step on.
char32_t DecodeAt(const std::string& s, size_t pos, size_t* len) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data()) + pos;
  unsigned char c = p[0];
  if (c < 0x80) { *len = 1; return c; }
  size_t n = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : 4;
  char32_t cp = n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
  for (size_t i = 1; i < n; ++i) cp = (cp << 6) | (p[i] & 0x3F);
  *len = n;
  return cp;
}

// The "C" locale, so that number texts never depend on the process locale.
locale_t CLocale() {
  // Created on first use and kept, because every ScopedCLocale installs this same object.
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

// uselocale changes the locale of the calling thread only. The destructor restores the previous
// one on every way out, including the early returns of ScanNumber.
struct ScopedCLocale {
  locale_t previous;
  ScopedCLocale() : previous(uselocale(CLocale())) {}
  ~ScopedCLocale() { uselocale(previous); }
};

template <typename T>
int FormatNumber(std::string& out, const char* fmt, T value) {
  ScopedCLocale c;
  char buf[128];
  // snprintf returns the length the whole text needs even when it was cut. A text of 127
  // characters still fits buf with its terminator; one of 128 takes the second path.
  int n = std::snprintf(buf, sizeof buf, fmt ? fmt : "", value);
  // A failed conversion leaves out as it was.
  if (n < 0) return 0;
  if (static_cast<size_t>(n) < sizeof buf) {
    out.assign(buf, n);
  } else {
    // The extra byte is room for the terminator that snprintf writes; the resize below drops it
    // again. A null fmt cannot get here, since it formats as an empty text, which fits buf.
    out.assign(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&out[0], out.size(), fmt, value);
    out.resize(n);
  }
  return 1;
}

// Stores the integer of that sign and magnitude when T holds it exactly (a T that is no
// integer type takes none).
template <typename T>
bool StoreInteger(bool iNegative, unsigned long long iMagnitude, T* oValue) {
  if constexpr (!std::numeric_limits<T>::is_integer) {
    return false;
  } else {
    const unsigned long long largest = static_cast<unsigned long long>(std::numeric_limits<T>::max());
    // A negative zero counts as plain zero, so unsigned types accept "-0" and the subtraction of 1
    // further down cannot wrap.
    if (!iNegative || iMagnitude == 0) {
      if (iMagnitude > largest) return false;
      *oValue = static_cast<T>(iMagnitude);
      return true;
    }
    if constexpr (!std::numeric_limits<T>::is_signed) {
      return false;
    } else {
      // The negative side reaches one further than the positive. For a 32-bit int, magnitude
      // 2147483648 passes and is stored as -2147483647 - 1, while 2147483649 is refused.
      if (iMagnitude > largest + 1ULL) return false;
      // Down to the smallest value, -(largest + 1), without overflowing T on the way.
      *oValue = static_cast<T>(-static_cast<T>(iMagnitude - 1) - 1);
      return true;
    }
  }
}

// Reads the one numeric conversion of a scanf format. sscanf finds where the number stands
// (with the conversion suppressed, so nothing of the wrong type is stored); the number itself
// is then converted with a range check, since sscanf's result for a number out of range is
// undefined.
template <typename T>
int ScanNumber(const std::string& s, const char* fmt, T* out) {
  // Returns 1 after storing a value; every return of 0 leaves *out untouched.
  if (!out || !fmt) return 0;
  // The literal part before the conversion, then the conversion itself.
  std::string scan;
  const char* p = fmt;
  for (; *p; ++p) {
    if (*p == '%') {
      if (p[1] != '%') break;
      scan += "%%";
      ++p;
    } else {
      scan += *p;
    }
  }
  // The format must hold a conversion, and not a suppressed one, which would have nothing to
  // store.
  if (*p != '%' || p[1] == '*') return 0;
  ++p;
  // Width and length modifiers are kept for sscanf, so a width still limits the token: "%2d" on
  // "1234" yields "12". The range check goes by T, not by the length modifier.
  std::string spec;
  while (*p >= '0' && *p <= '9') spec += *p++;
  while (*p && std::strchr("hlLqjzt", *p)) spec += *p++;
  const char conversion = *p;
  // strchr also finds the terminating null, so a format ending here has to be ruled out
  // separately.
  if (conversion == '\0' || !std::strchr("diouxXeEfFgGaA", conversion)) return 0;
  spec += conversion;
  // A second conversion would have nowhere to go.
  for (const char* q = p + 1; *q; ++q) {
    if (*q != '%') continue;
    if (q[1] != '%') return 0;
    ++q;
  }
  // The two %n record the offsets before and after the number. Literal text behind the conversion
  // is left out of the scan, so it need not match the input.
  scan += "%n%*" + spec + "%n";

  ScopedCLocale c;
  int begin = -1, end = -1;
  std::sscanf(s.c_str(), scan.c_str(), &begin, &end);
  // If the literal part does not match, begin stays -1; if the conversion fails, end stays -1.
  // Both end here.
  if (begin < 0 || end < begin) return 0;
  std::string token = s.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
  // The first %n is recorded before sscanf skips white space, so "  42" arrives with its blanks.
  // They must go before the sign is examined below.
  size_t first = token.find_first_not_of(" \t\n\v\f\r");
  if (first == std::string::npos) return 0;
  token.erase(0, first);

  if (std::strchr("eEfFgGaA", conversion)) {
    if constexpr (std::numeric_limits<T>::is_integer) {
      return 0;
    } else {
      errno = 0;
      char* stop = nullptr;
      const double v = std::strtod(token.c_str(), &stop);
      if (stop == token.c_str()) return 0;
      // ERANGE is also set on underflow. Only overflow to infinity is refused; a result too small
      // to represent is accepted as strtod returns it.
      if (errno == ERANGE && (v == HUGE_VAL || v == -HUGE_VAL)) return 0;
      *out = static_cast<T>(v);
      return 1;
    }
  }
  // Base 0 lets strtoull pick the base from the prefix: with %i, "0x1F" reads as 31 and "017" as
  // 15.
  const int base = conversion == 'i' ? 0 : conversion == 'o' ? 8 : (conversion == 'x' || conversion == 'X') ? 16 : 10;
  bool negative = false;
  size_t digits = 0;
  // The sign is taken off by hand because strtoull accepts a minus and wraps the value, which
  // would turn "-1" into a huge magnitude instead of a negative number.
  if (token[0] == '+' || token[0] == '-') {
    negative = token[0] == '-';
    digits = 1;
  }
  errno = 0;
  char* stop = nullptr;
  const unsigned long long magnitude = std::strtoull(token.c_str() + digits, &stop, base);
  if (stop == token.c_str() + digits || errno == ERANGE) return 0;
  return StoreInteger(negative, magnitude, out) ? 1 : 0;
}

}  // namespace

CATUnicodeString::CATUnicodeString(const char* iUtf8) { BuildFromChar(iUtf8); }
CATUnicodeString::CATUnicodeString(const char* iUtf8, size_t n) { BuildFromUTF8(iUtf8, n); }
CATUnicodeString::CATUnicodeString(const std::string& iUtf8) { BuildFromUTF8(iUtf8.data(), iUtf8.size()); }
// Takes over the buffer without copying, but the bytes come from outside and still need the scan.
CATUnicodeString::CATUnicodeString(std::string&& iUtf8) : m_s(std::move(iUtf8)) { Rescan(); }
CATUnicodeString::CATUnicodeString(const CATUnicodeChar& iChar) {
  AppendCodePoint(m_s, iChar.GetCodePoint());
  m_ascii = iChar.GetCodePoint() < 0x80;
}
// A count of zero or less leaves the text empty. The character is encoded once and its bytes
// repeated.
CATUnicodeString::CATUnicodeString(int iCount, const CATUnicodeChar& iChar) {
  std::string one;
  AppendCodePoint(one, iChar.GetCodePoint());
  for (int i = 0; i < iCount; ++i) m_s += one;
  m_ascii = iChar.GetCodePoint() < 0x80;
}

CATUnicodeString& CATUnicodeString::operator=(const char* iUtf8) {
  BuildFromChar(iUtf8);
  return *this;
}

// A null pointer gives the empty text. Otherwise the text ends at the first null byte, unlike
// BuildFromUTF8, which takes n bytes including embedded nulls.
void CATUnicodeString::BuildFromChar(const char* iUtf8) {
  if (!iUtf8) {
    m_s.clear();
    m_ascii = true;
    Changed();
    return;
  }
  BuildFromUTF8(iUtf8, std::char_traits<char>::length(iUtf8));
}

void CATUnicodeString::BuildFromUTF8(const char* iUtf8, size_t n) {
  m_s.assign(iUtf8 ? iUtf8 : "", iUtf8 ? n : 0);
  Rescan();
}

// Checks the bytes; invalid sequences are re-encoded byte by byte as Latin-1 characters.
void CATUnicodeString::Rescan() {
  Changed();
  m_ascii = true;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(m_s.data());
  size_t size = m_s.size();
  size_t i = 0;
  while (i < size && p[i] < 0x80) ++i;
  // Pure ASCII text is always valid, so one pass over it is enough.
  if (i == size) return;
  m_ascii = false;
  bool valid = true;
  for (size_t j = i; j < size;) {
    size_t n = Utf8SequenceLength(p + j, size - j);
    if (n == 0) { valid = false; break; }
    j += n;
  }
  if (valid) return;
  // The ASCII prefix before i is copied as it stands. A lone byte E9 becomes U+00E9, stored as C3
  // A9, while valid sequences around it are kept. p still points into m_s, so the swap has to wait
  // until the loop is done.
  std::string fixed(m_s, 0, i);
  while (i < size) {
    size_t n = Utf8SequenceLength(p + i, size - i);
    if (n == 0) {
      AppendCodePoint(fixed, p[i]);
      ++i;
    } else {
      fixed.append(m_s, i, n);
      i += n;
    }
  }
  m_s.swap(fixed);
}

int CATUnicodeString::GetLengthInChar() const {
  if (m_ascii) return static_cast<int>(m_s.size());
  // A negative count means not yet known. Each character has exactly one byte that is not a
  // continuation byte, so counting those gives the length.
  if (m_charCount < 0) {
    int count = 0;
    for (unsigned char c : m_s)
      if ((c & 0xC0) != 0x80) ++count;
    m_charCount = count;
  }
  return m_charCount;
}

namespace {

// Byte count of the character whose first byte is c (the text is valid UTF-8).
inline size_t SequenceLengthOfLead(unsigned char c) { return c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4; }

// The operands are unsigned, so the smaller must be subtracted from the larger to avoid wrapping.
inline size_t Distance(size_t a, size_t b) { return a < b ? b - a : a - b; }

}  // namespace

// Walks from the nearest known place (the start, the remembered mark, the end when the length
// is known) and remembers where it arrived.
size_t CATUnicodeString::ByteOffset(int iCharPos) const {
  if (iCharPos <= 0) return 0;
  const size_t size = m_s.size();
  // Positions past the end yield the byte size and negative ones 0, so callers may pass the result
  // straight to std::string.
  if (m_ascii) return std::min(static_cast<size_t>(iCharPos), size);
  if (iCharPos == m_markChar) return m_markByte;
  if (m_charCount >= 0 && iCharPos >= m_charCount) return size;
  const size_t target = static_cast<size_t>(iCharPos);
  size_t c = 0, b = 0;
  // The start is target characters away. With target 90, the mark at 100 and a length of 1000, the
  // distances are 90, 10 and 910, so the walk goes back ten characters from the mark.
  size_t best = target;
  if (Distance(static_cast<size_t>(m_markChar), target) < best) {
    c = static_cast<size_t>(m_markChar);
    b = m_markByte;
    best = Distance(c, target);
  }
  // The subtraction cannot wrap: positions at or past a known length have already returned.
  if (m_charCount >= 0 && static_cast<size_t>(m_charCount) - target < best) {
    c = static_cast<size_t>(m_charCount);
    b = size;
  }
  const unsigned char* p = reinterpret_cast<const unsigned char*>(m_s.data());
  if (c <= target) {
    while (c < target && b < size) {
      b += SequenceLengthOfLead(p[b]);
      ++c;
    }
    if (b >= size) {
      // The text ends before the position: now its length is known.
      b = size;
      m_charCount = static_cast<int>(c);
    }
  } else {
    while (c > target) {
      // Steps back over continuation bytes until the first byte of the previous character is
      // reached.
      do --b;
      while ((p[b] & 0xC0) == 0x80);
      --c;
    }
  }
  Mark(c, b);
  return b;
}

// iByte must not exceed the size and must start a character or be the end, as the result is
// remembered as a mark. A match of valid UTF-8 inside valid UTF-8 meets this, because a lead byte
// never equals a continuation byte.
int CATUnicodeString::CharIndexOfByte(size_t iByte) const {
  if (m_ascii) return static_cast<int>(iByte);
  const size_t size = m_s.size();
  size_t c = 0, b = 0;
  size_t best = iByte;
  if (Distance(m_markByte, iByte) < best) {
    c = static_cast<size_t>(m_markChar);
    b = m_markByte;
    best = Distance(b, iByte);
  }
  if (m_charCount >= 0 && size - iByte < best) {
    c = static_cast<size_t>(m_charCount);
    b = size;
  }
  const unsigned char* p = reinterpret_cast<const unsigned char*>(m_s.data());
  if (b <= iByte) {
    for (; b < iByte; ++b)
      if ((p[b] & 0xC0) != 0x80) ++c;
  } else {
    for (; b > iByte; --b)
      if ((p[b - 1] & 0xC0) != 0x80) --c;
  }
  Mark(c, iByte);
  return static_cast<int>(c);
}

CATUnicodeChar CATUnicodeString::operator[](int iPos) const {
  // A position outside the text gives a default character rather than an error.
  if (iPos < 0) return CATUnicodeChar();
  size_t off = ByteOffset(iPos);
  if (off >= m_s.size()) return CATUnicodeChar();
  size_t len;
  const char32_t cp = DecodeAt(m_s, off, &len);
  if (!m_ascii) {
    // A walk goes on with the next character: remember where it starts.
    Mark(static_cast<size_t>(iPos) + 1, off + len);
  }
  return CATUnicodeChar(cp);
}

// The position iLength characters after iFirst (both not negative), at most INT_MAX.
static int EndPosition(int iFirst, int iLength) {
  // The comparison avoids the overflowing sum. INT_MAX then means "to the end", since ByteOffset
  // limits it to the size.
  return iLength > INT_MAX - iFirst ? INT_MAX : iFirst + iLength;
}

CATUnicodeString CATUnicodeString::SubString(int iFirst, int iLength) const {
  if (iLength <= 0) return CATUnicodeString();
  // The part before the text is cut from the length: start -2 with length 5 becomes start 0 with
  // length 3.
  if (iFirst < 0) { iLength += iFirst; iFirst = 0; }
  if (iLength <= 0) return CATUnicodeString();
  size_t b = ByteOffset(iFirst);
  size_t e = m_ascii ? std::min(m_s.size(), b + static_cast<size_t>(iLength)) : ByteOffset(EndPosition(iFirst, iLength));
  CATUnicodeString r;
  r.m_s.assign(m_s, b, e - b);
  r.m_ascii = m_ascii;
  // A part of a non-ASCII text may be pure ASCII, and the scan lets it use the fast paths.
  if (!m_ascii) r.Rescan();
  return r;
}

int CATUnicodeString::SearchSubString(const CATUnicodeString& iSub, int iStart, CATSearchMode iMode) const {
  size_t found;
  if (iMode == CATSearchModeBackward) {
    // Backward search finds the last match starting at or before iStart; a negative iStart
    // searches from the end. The match itself may reach beyond iStart.
    size_t from = (iStart < 0) ? std::string::npos : ByteOffset(iStart);
    found = m_s.rfind(iSub.m_s, from);
  } else {
    if (iStart < 0) iStart = 0;
    size_t from = ByteOffset(iStart);
    if (from > m_s.size()) return -1;
    found = m_s.find(iSub.m_s, from);
  }
  if (found == std::string::npos) return -1;
  return CharIndexOfByte(found);
}

int CATUnicodeString::ReplaceSubString(const CATUnicodeString& iOld, const CATUnicodeString& iNew) {
  // An empty search text would match at every position without moving pos on.
  if (iOld.m_s.empty()) return 0;
  int count = 0;
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t f = m_s.find(iOld.m_s, pos);
    if (f == std::string::npos) break;
    out.append(m_s, pos, f - pos);
    out += iNew.m_s;
    // The search resumes behind the match in the old text, so inserted text is never searched:
    // replacing "aa" by "b" in "aaa" gives "ba" and a count of 1.
    pos = f + iOld.m_s.size();
    ++count;
  }
  if (count == 0) return 0;
  out.append(m_s, pos, std::string::npos);
  // m_s stays unchanged until here, so iOld or iNew may be this very string.
  m_s.swap(out);
  Changed();
  // The replaced parts may have held every non-ASCII character.
  if (!m_ascii || !iNew.m_ascii) Rescan();
  return count;
}

void CATUnicodeString::ReplaceSubString(int iFirst, int iLength, const CATUnicodeString& iNew) {
  // A negative start moves to 0 with the length kept whole, whereas SubString shortens it.
  if (iFirst < 0) iFirst = 0;
  if (iLength < 0) iLength = 0;
  size_t b = ByteOffset(iFirst);
  size_t e = ByteOffset(EndPosition(iFirst, iLength));
  m_s.replace(b, e - b, iNew.m_s);
  Changed();
  // Both texts are valid and the cut falls between characters, so ASCII text receiving other
  // characters only needs its flag cleared. A text that was not ASCII is rescanned, as the removed
  // part may have held its last such character.
  if (m_ascii && !iNew.m_ascii) m_ascii = false;
  else if (!m_ascii) Rescan();
}

void CATUnicodeString::Insert(int iPos, const CATUnicodeString& iText) { ReplaceSubString(iPos, 0, iText); }
void CATUnicodeString::Remove(int iFirst, int iLength) { ReplaceSubString(iFirst, iLength, CATUnicodeString()); }

CATUnicodeString& CATUnicodeString::Append(const CATUnicodeString& iText) {
  m_s += iText.m_s;
  // Two valid texts joined stay valid, so no scan is needed; only the character count becomes
  // unknown.
  m_ascii = m_ascii && iText.m_ascii;
  // The text before stays as it was, and with it the remembered position.
  m_charCount = -1;
  return *this;
}

CATUnicodeString CATUnicodeString::Strip(CATStripMode iMode, const CATUnicodeChar& iChar) const {
  std::string ch;
  AppendCodePoint(ch, iChar.GetCodePoint());
  // b and e close in on each other, and the length test keeps them from crossing: on "xxx" the
  // leading loop takes all three and the trailing loop finds nothing left.
  size_t b = 0, e = m_s.size();
  if (iMode & CATStripModeLeading)
    while (e - b >= ch.size() && m_s.compare(b, ch.size(), ch) == 0) b += ch.size();
  if (iMode & CATStripModeTrailing)
    while (e - b >= ch.size() && m_s.compare(e - ch.size(), ch.size(), ch) == 0) e -= ch.size();
  CATUnicodeString r;
  r.m_s.assign(m_s, b, e - b);
  r.m_ascii = m_ascii;
  if (!m_ascii) r.Rescan();
  return r;
}

// Case mapping for ASCII and the Latin-1 letters.
void CATUnicodeString::ToUpper() {
  if (m_ascii) {
    // One byte replaces one byte, so remembered positions and the flag still hold.
    for (char& c : m_s)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return;
  }
  std::string out;
  for (size_t i = 0; i < m_s.size();) {
    size_t len;
    char32_t cp = DecodeAt(m_s, i, &len);
    // In both ranges the capital lies 32 below: E9 becomes C9. F7 is the division sign, and DF and
    // FF have no capital within Latin-1, so these three stay.
    if ((cp >= 'a' && cp <= 'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7)) cp -= 32;
    AppendCodePoint(out, cp);
    i += len;
  }
  m_s.swap(out);
  Changed();
}

void CATUnicodeString::ToLower() {
  if (m_ascii) {
    for (char& c : m_s)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return;
  }
  std::string out;
  for (size_t i = 0; i < m_s.size();) {
    size_t len;
    char32_t cp = DecodeAt(m_s, i, &len);
    // The reverse mapping, leaving out D7, the multiplication sign.
    if ((cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7)) cp += 32;
    AppendCodePoint(out, cp);
    i += len;
  }
  m_s.swap(out);
  Changed();
}

void CATUnicodeString::Resize(int iLength, const CATUnicodeChar& iPad) {
  if (iLength < 0) iLength = 0;
  int have = GetLengthInChar();
  if (iLength <= have) {
    // Cutting at a character's first byte keeps the text valid.
    m_s.resize(ByteOffset(iLength));
    Changed();
    if (!m_ascii) Rescan();
  } else {
    Append(CATUnicodeString(iLength - have, iPad));
  }
}

// In all these overloads f goes to snprintf unchecked, so its conversion must match the type of v.
// The scan is needed because literal text in f may not be ASCII.
int CATUnicodeString::BuildFromNum(int v, const char* f) { int r = FormatNumber(m_s, f, v); Rescan(); return r; }
int CATUnicodeString::BuildFromNum(unsigned int v, const char* f) { int r = FormatNumber(m_s, f, v); Rescan(); return r; }
int CATUnicodeString::BuildFromNum(long v, const char* f) { int r = FormatNumber(m_s, f, v); Rescan(); return r; }
int CATUnicodeString::BuildFromNum(unsigned long v, const char* f) { int r = FormatNumber(m_s, f, v); Rescan(); return r; }
int CATUnicodeString::BuildFromNum(long long v, const char* f) { int r = FormatNumber(m_s, f, v); Rescan(); return r; }
int CATUnicodeString::BuildFromNum(double v, const char* f) { int r = FormatNumber(m_s, f, v); Rescan(); return r; }

// The overloads differ only in the type whose range is checked: "-5" is refused for unsigned int,
// and a floating-point conversion for every integer type.
int CATUnicodeString::ConvertToNum(int* o, const char* f) const { return ScanNumber(m_s, f, o); }
int CATUnicodeString::ConvertToNum(unsigned int* o, const char* f) const { return ScanNumber(m_s, f, o); }
int CATUnicodeString::ConvertToNum(long* o, const char* f) const { return ScanNumber(m_s, f, o); }
int CATUnicodeString::ConvertToNum(long long* o, const char* f) const { return ScanNumber(m_s, f, o); }
int CATUnicodeString::ConvertToNum(double* o, const char* f) const { return ScanNumber(m_s, f, o); }

CATUnicodeString operator+(const CATUnicodeString& a, const CATUnicodeString& b) {
  CATUnicodeString r(a);
  r.Append(b);
  return r;
}
CATUnicodeString operator+(const CATUnicodeString& a, const char* b) { return a + CATUnicodeString(b); }
CATUnicodeString operator+(const char* a, const CATUnicodeString& b) { return CATUnicodeString(a) + b; }

std::ostream& operator<<(std::ostream& os, const CATUnicodeString& s) { return os << s.StdString(); }
