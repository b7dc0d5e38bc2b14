// The MD5 digest of a text in lower-case hex, as a login with the password method "MD5" sends it
// (the test programs that use it link OpenSSL's crypto library).
#ifndef TSTMd5_h
#define TSTMd5_h

#include <openssl/evp.h>

#include <string>

inline std::string TSTMd5Hex(const std::string& iText) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(iText.data(), iText.size(), digest, &length, EVP_md5(), nullptr);
  static const char* const kHex = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; i++) hex += std::string(1, kHex[digest[i] >> 4]) + kHex[digest[i] & 15];
  return hex;
}

#endif
