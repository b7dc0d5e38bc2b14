// Certificates made at test time for tests of HTTPS: a certificate authority of its own and
// server certificates it issues, written as PEM files. Keys are EC P-256 (quick to make).
#ifndef TSTCertificates_h
#define TSTCertificates_h

#include <memory>
#include <string>

class TSTCertificateAuthority {
 public:
  // A new key and a self-signed CA certificate with the common name.
  explicit TSTCertificateAuthority(const std::string& iCommonName);
  ~TSTCertificateAuthority();
  TSTCertificateAuthority(const TSTCertificateAuthority&) = delete;
  TSTCertificateAuthority& operator=(const TSTCertificateAuthority&) = delete;

  // False when OpenSSL could not make the key or the certificate.
  bool IsValid() const;
  // The CA certificate as a PEM file (what a client trusts).
  bool WriteCertificate(const std::string& iPath) const;
  // A server certificate signed by this CA for the subject alternative names in OpenSSL's
  // notation ("DNS:localhost,IP:127.0.0.1"), its first name as common name, valid from an
  // hour ago for a day; the certificate and its new key go to two PEM files (the key 0600).
  bool IssueServerCertificate(const std::string& iSubjectAltNames, const std::string& iCertificatePath,
                              const std::string& iKeyPath) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

#endif
