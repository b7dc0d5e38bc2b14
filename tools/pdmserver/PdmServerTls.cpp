/*
 * Prepares a gSOAP context to serve TLS and keeps broken pipes from ending the process. Setup runs
 * once on a context, in a fixed order: library, TLS context, certificate, key, then the check that
 * the two match; the first failing step ends it with a reason. The signal mask belongs to a
 * thread, so each serving thread has to set its own, as PdmWorker::Work does before its loop.
 */
#include "PdmServerTls.h"

#include <pthread.h>
#include <signal.h>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "soapH.h"

namespace pdmserver {

namespace {

std::string OpenSslReason() {
  // Takes the oldest queued error, then empties the thread's queue, so that a later failure does
  // not report a leftover of this one.
  const unsigned long code = ERR_get_error();
  ERR_clear_error();
  if (code == 0) return "unknown reason";
  char text[256];
  ERR_error_string_n(code, text, sizeof text);
  return text;
}

}  // namespace

bool SetUpServerTls(struct soap* ioSoap, const std::string& iCertificateFile, const std::string& iKeyFile,
                    std::string* oError) {
  // Lets each failing step return in one statement; a caller that wants no reason may pass a null
  // oError.
  auto fail = [&](const std::string& iWhy) {
    if (oError) *oError = iWhy;
    return false;
  };
  soap_ssl_init();
  // The runtime makes the TLS context (no client certificates asked for); the certificate and
  // its key come from two files, which the runtime's own key file option cannot take.
  if (soap_ssl_server_context(ioSoap, SOAP_SSL_NO_AUTHENTICATION | SOAP_TLSv1_2 | SOAP_TLSv1_3, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, nullptr) != SOAP_OK ||
      !ioSoap->ctx) {
    const char** why = soap_faultstring(ioSoap);
    return fail(std::string("cannot set TLS up") + (why && *why ? std::string(": ") + *why : ""));
  }
  if (SSL_CTX_use_certificate_chain_file(ioSoap->ctx, iCertificateFile.c_str()) != 1)
    return fail("cannot read the certificate file \"" + iCertificateFile + "\": " + OpenSslReason());
  if (SSL_CTX_use_PrivateKey_file(ioSoap->ctx, iKeyFile.c_str(), SSL_FILETYPE_PEM) != 1)
    return fail("cannot read the key file \"" + iKeyFile + "\": " + OpenSslReason());
  if (SSL_CTX_check_private_key(ioSoap->ctx) != 1)
    return fail("the key in \"" + iKeyFile + "\" does not belong to the certificate in \"" + iCertificateFile + "\"");
  return true;
}

void HoldBackBrokenPipeSignal() {
  sigset_t brokenPipe;
  sigemptyset(&brokenPipe);
  sigaddset(&brokenPipe, SIGPIPE);
  // SIG_BLOCK adds to the thread's mask, so signals blocked before stay blocked.
  pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
}

}  // namespace pdmserver
