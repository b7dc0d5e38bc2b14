/*
 * Turns the UTF-8 bytes of a text into an MD5 digest through OpenSSL's EVP calls and writes it out
 * as hexadecimal text. A unique_ptr with its own deleter owns the digest context, so it is freed
 * on every return. The output is written only after all digest steps have succeeded.
 */
#include "QKTMd5Util.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <memory>

#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"

namespace {
struct EvpMdCtxDeleter {
  void operator()(EVP_MD_CTX* pCtx) const { EVP_MD_CTX_free(pCtx); }
};
}  // namespace

HRESULT QKTMd5Util::digestCATUnicodeString(const CATUnicodeString& iusInput, CATUnicodeString* pusDigest) {
  QKTDebugUtil debug("QKTMd5Util::digestCATUnicodeString", 0);
  QKT_ASSERT(pusDigest != NULL);
  std::unique_ptr<EVP_MD_CTX, EvpMdCtxDeleter> pCtx(EVP_MD_CTX_new());
  QKT_ASSERT(pCtx != nullptr);
  const std::string& bytes = iusInput.StdString();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  const bool ok = EVP_DigestInit_ex(pCtx.get(), EVP_md5(), NULL) == 1 &&
                  EVP_DigestUpdate(pCtx.get(), bytes.data(), bytes.size()) == 1 &&
                  EVP_DigestFinal_ex(pCtx.get(), digest, &digestLength) == 1 && digestLength == 16;
  // The context is reset before it is freed, which clears what it held of the input.
  (void)EVP_MD_CTX_reset(pCtx.get());  // dropped on purpose: the result is known from ok
  if (!ok) {
    OPENSSL_cleanse(digest, sizeof(digest));
    QKT_CHECK_HR(E_FAIL, "EVP_DigestFinal_ex");
  }
  static const char kHex[] = "0123456789abcdef";
  // Room for 32 digits and the closing zero.
  char hex[33];
  for (unsigned int i = 0; i < 16; ++i) {
    // The high four bits come first: the byte 0x3a becomes "3a".
    hex[2 * i] = kHex[digest[i] >> 4];
    hex[2 * i + 1] = kHex[digest[i] & 0x0f];
  }
  hex[32] = '\0';
  *pusDigest = hex;
  OPENSSL_cleanse(digest, sizeof(digest));
  OPENSSL_cleanse(hex, sizeof(hex));
  QKT_RETURN_OK;
}
