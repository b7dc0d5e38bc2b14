// HTTPS for the loopback PDM service: the server side of TLS on its gSOAP context.
#ifndef PdmServerTls_h
#define PdmServerTls_h

#include <string>

struct soap;

namespace pdmserver {

// Sets the context up to serve TLS with the certificate (chain) and its private key, each a
// PEM file. False with the reason in oError when a file cannot be read or the key does not
// belong to the certificate.
bool SetUpServerTls(struct soap* ioSoap, const std::string& iCertificateFile, const std::string& iKeyFile,
                    std::string* oError);

// Holds SIGPIPE back on the calling thread (a serving thread), so that a client that hangs
// up while TLS writes to it is a failed write, not the end of the process: TLS writes to the
// socket without the flag that the plain connection uses for this.
void HoldBackBrokenPipeSignal();

}  // namespace pdmserver

#endif
