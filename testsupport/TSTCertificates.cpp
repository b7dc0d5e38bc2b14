/*
 * Makes throwaway certificates with OpenSSL and writes them as PEM. The constructor builds a
 * self-signed CA and keeps its key and certificate only if every step worked.
 * IssueServerCertificate then fills a fresh certificate through the same helpers, names the CA as
 * issuer and signs it with the CA's key. Both paths add their extensions before signing, because
 * the signature covers them.
 */
#include "TSTCertificates.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

// The deleters let each early return below release its OpenSSL objects without cleanup code.
struct KeyFree {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
};
struct CertFree {
  void operator()(X509* p) const { X509_free(p); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// A failed generation gives an empty Key, which callers must test before use.
Key NewKey() { return Key(EVP_EC_gen("P-256")); }

// The context carries both certificates because some values are computed from them: "hash" for the
// subject key identifier is made from ioCert's public key, so the key must be set before.
bool AddExtension(X509* ioCert, X509* iIssuer, int iNid, const std::string& iValue) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  X509V3_set_ctx(&ctx, iIssuer, ioCert, nullptr, nullptr, 0);
  X509_EXTENSION* pExtension = X509V3_EXT_conf_nid(nullptr, &ctx, iNid, iValue.c_str());
  if (!pExtension) return false;
  // X509_add_ext stores a copy, at the end for -1, so the extension made here is freed whether or
  // not adding worked.
  const bool ok = X509_add_ext(ioCert, pExtension, -1) == 1;
  X509_EXTENSION_free(pExtension);
  return ok;
}

// A certificate of the subject's key with the common name, valid from an hour ago for a day,
// not yet signed. Without an issuer it is its own issuer.
Cert NewCertificate(EVP_PKEY* iKey, const std::string& iCommonName, X509* iIssuer, long iSerial) {
  Cert cert(X509_new());
  if (!cert) return nullptr;
  // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), iSerial);
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  X509_set_pubkey(cert.get(), iKey);
  // This points into the certificate, which keeps ownership, so it is not freed here.
  X509_NAME* pName = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(pName, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("QKT tests"), -1, -1,
                             0);
  X509_NAME_add_entry_by_txt(pName, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(iCommonName.c_str()),
                             -1, -1, 0);
  // The subject must be complete by now, since a self-issued certificate copies it as its issuer
  // name.
  X509_set_issuer_name(cert.get(), iIssuer ? X509_get_subject_name(iIssuer) : pName);
  return cert;
}

// The mode goes to open itself, so a newly created key file is restricted before its first byte is
// written.
bool WritePem(const std::string& iPath, mode_t iMode, bool (*iWrite)(std::FILE*, const void*), const void* iWhat) {
  const int fd = ::open(iPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, iMode);
  if (fd < 0) return false;
  // From here a successful stream owns the descriptor and fclose closes both; only a failed fdopen
  // leaves it to be closed by hand.
  std::FILE* pFile = ::fdopen(fd, "w");
  if (!pFile) {
    ::close(fd);
    return false;
  }
  const bool written = iWrite(pFile, iWhat);
  // fclose stands first so that it runs even after a failed write. It also flushes, so a full disk
  // may show only here.
  return std::fclose(pFile) == 0 && written;
}

bool WriteCert(std::FILE* pFile, const void* pCert) {
  return PEM_write_X509(pFile, static_cast<X509*>(const_cast<void*>(pCert))) == 1;
}

// No cipher is passed, so the key is written unencrypted and can be loaded without a passphrase.
bool WriteKey(std::FILE* pFile, const void* pKey) {
  return PEM_write_PrivateKey(pFile, static_cast<EVP_PKEY*>(const_cast<void*>(pKey)), nullptr, nullptr, 0, nullptr,
                              nullptr) == 1;
}

}  // namespace

struct TSTCertificateAuthority::Impl {
  Key key;
  Cert cert;
  // Starts at 2 because the CA's own certificate has serial 1; mutable because issuing is a const
  // operation.
  mutable long nextSerial = 2;
};

TSTCertificateAuthority::TSTCertificateAuthority(const std::string& iCommonName) : m_impl(std::make_unique<Impl>()) {
  Key key = NewKey();
  if (!key) return;
  Cert cert = NewCertificate(key.get(), iCommonName, nullptr, 1);
  if (!cert) return;
  if (!AddExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE") ||
      !AddExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign") ||
      !AddExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash") ||
      X509_sign(cert.get(), key.get(), EVP_sha256()) == 0)
    return;
  // Moved in only after signing, so a failure at any earlier step leaves both empty and IsValid
  // false.
  m_impl->key = std::move(key);
  m_impl->cert = std::move(cert);
}

// Defined here, where Impl is complete, as the unique_ptr needs for deleting it.
TSTCertificateAuthority::~TSTCertificateAuthority() = default;

bool TSTCertificateAuthority::IsValid() const { return m_impl->key && m_impl->cert; }

bool TSTCertificateAuthority::WriteCertificate(const std::string& iPath) const {
  return IsValid() && WritePem(iPath, 0644, &WriteCert, m_impl->cert.get());
}

bool TSTCertificateAuthority::IssueServerCertificate(const std::string& iSubjectAltNames,
                                                     const std::string& iCertificatePath,
                                                     const std::string& iKeyPath) const {
  if (!IsValid()) return false;
  Key key = NewKey();
  if (!key) return false;
  std::string commonName = iSubjectAltNames.substr(0, iSubjectAltNames.find(','));
  commonName = commonName.substr(commonName.find(':') + 1);
  // The serial is used up even if a later step fails, so no two certificates of this CA object
  // share one.
  Cert cert = NewCertificate(key.get(), commonName, m_impl->cert.get(), m_impl->nextSerial++);
  if (!cert) return false;
  X509* pIssuer = m_impl->cert.get();
  if (!AddExtension(cert.get(), pIssuer, NID_basic_constraints, "critical,CA:FALSE") ||
      !AddExtension(cert.get(), pIssuer, NID_key_usage, "critical,digitalSignature,keyEncipherment") ||
      !AddExtension(cert.get(), pIssuer, NID_ext_key_usage, "serverAuth") ||
      !AddExtension(cert.get(), pIssuer, NID_subject_alt_name, iSubjectAltNames) ||
      X509_sign(cert.get(), m_impl->key.get(), EVP_sha256()) == 0)
    return false;
  // The key is written only once the certificate is; if the key fails, the certificate file stays
  // behind.
  return WritePem(iCertificatePath, 0644, &WriteCert, cert.get()) && WritePem(iKeyPath, 0600, &WriteKey, key.get());
}
