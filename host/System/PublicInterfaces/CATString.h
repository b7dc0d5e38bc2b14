// 8-bit text of the host.
#ifndef CATString_h
#define CATString_h

#include <cstring>
#include <string>

// Owns a byte string, converts implicitly to and from C text, and takes a null pointer as empty
// text both when built and when compared.
class CATString {
 public:
  CATString() = default;
  CATString(const char* iText) : m_s(iText ? iText : "") {}
  CATString(const std::string& iText) : m_s(iText) {}

  // The pointer belongs to this object's buffer: it is valid until the text changes or the object
  // is destroyed.
  const char* CastToCharPtr() const { return m_s.c_str(); }
  operator const char*() const { return m_s.c_str(); }
  // Counts bytes, not characters: "é" held as UTF-8 gives 2.
  int GetLengthInChar() const { return static_cast<int>(m_s.size()); }
  int IsNull() const { return m_s.empty() ? 1 : 0; }
  // strcmp order: negative, 0 or positive.
  int Compare(const CATString& iOther) const { return std::strcmp(m_s.c_str(), iOther.m_s.c_str()); }
  CATString& Append(const CATString& iText) { m_s += iText.m_s; return *this; }
  CATString& operator+=(const CATString& iText) { return Append(iText); }
  const std::string& StdString() const { return m_s; }

  friend bool operator==(const CATString& a, const CATString& b) { return a.m_s == b.m_s; }
  friend bool operator!=(const CATString& a, const CATString& b) { return a.m_s != b.m_s; }
  // The null test is needed because comparing a std::string with a null pointer is undefined
  // behaviour.
  friend bool operator==(const CATString& a, const char* b) { return a.m_s == (b ? b : ""); }
  friend bool operator!=(const CATString& a, const char* b) { return !(a == b); }
  friend bool operator<(const CATString& a, const CATString& b) { return a.m_s < b.m_s; }
  friend CATString operator+(const CATString& a, const CATString& b) { return CATString(a.m_s + b.m_s); }

 private:
  std::string m_s;
};

#endif
