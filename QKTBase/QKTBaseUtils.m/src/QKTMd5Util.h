// MD5 digest of a text, as lower-case hexadecimal text.
#ifndef QKTMd5Util_h
#define QKTMd5Util_h

#include "CATDataType.h"
#include "CATUnicodeString.h"

class QKTMd5Util {
 public:
  // The MD5 digest (RFC 1321) of every UTF-8 byte of the input, as 32 lower-case hexadecimal
  // digits. The digest bytes are zeroed once the text is made; the input is never traced.
  static HRESULT digestCATUnicodeString(const CATUnicodeString& iusInput, CATUnicodeString* pusDigest);
};

#endif
