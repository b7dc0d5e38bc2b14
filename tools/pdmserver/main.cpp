// pdmserver: the loopback PDM service in scripted mode.
//
//   pdmserver [--port N] [--script FILE] [--upload-folder DIR] [--tls-cert FILE --tls-key FILE]
//
// Listens on 127.0.0.1:N (0, the default, picks a free port), prints the port on a line of
// its own on standard output and serves until SIGTERM or SIGINT. Without a script every
// operation answers with a SOAP fault saying that nothing is scripted. With an upload folder
// every uploaded file is written there as "upload-N.bin" while it arrives. With a certificate
// and its key (PEM files) it serves HTTPS instead of HTTP.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "PdmServer.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: pdmserver [--port N] [--script FILE] [--upload-folder DIR] [--tls-cert FILE --tls-key FILE]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string scriptFile;
  std::string uploadFolder;
  std::string tlsCertificateFile, tlsKeyFile;
  for (int i = 1; i < argc; ++i) {
    bool hasValue = i + 1 < argc;
    if (std::strcmp(argv[i], "--port") == 0 && hasValue) {
      const char* text = argv[++i];
      const char* end = text + std::strlen(text);
      auto [stop, ec] = std::from_chars(text, end, port);
      if (ec != std::errc() || stop != end || port < 0 || port > 65535) {
        std::fprintf(stderr, "pdmserver: bad port \"%s\"\n", text);
        return 2;
      }
    } else if (std::strcmp(argv[i], "--script") == 0 && hasValue) {
      scriptFile = argv[++i];
    } else if (std::strcmp(argv[i], "--upload-folder") == 0 && hasValue) {
      uploadFolder = argv[++i];
    } else if (std::strcmp(argv[i], "--tls-cert") == 0 && hasValue) {
      tlsCertificateFile = argv[++i];
    } else if (std::strcmp(argv[i], "--tls-key") == 0 && hasValue) {
      tlsKeyFile = argv[++i];
    } else {
      return Usage();
    }
  }

  if (tlsCertificateFile.empty() != tlsKeyFile.empty()) {
    std::fprintf(stderr, "pdmserver: --tls-cert and --tls-key go together\n");
    return 2;
  }

  pdmserver::PdmScript script;
  std::string error;
  if (!scriptFile.empty() && !script.Load(scriptFile, error)) {
    std::fprintf(stderr, "pdmserver: %s\n", error.c_str());
    return 1;
  }

  // The signals that stop the service are taken by sigwait below, on this thread only: block
  // them before the serving thread starts so that it inherits the mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  pdmserver::PdmServer server;
  server.SetScript(std::move(script));
  server.SetUploadFolder(uploadFolder);
  if (!tlsCertificateFile.empty()) server.UseTls(tlsCertificateFile, tlsKeyFile);
  if (!server.Start(port, &error)) {
    std::fprintf(stderr, "pdmserver: %s\n", error.c_str());
    return 1;
  }
  std::printf("%d\n", server.Port());
  std::fflush(stdout);

  int signalNumber = 0;
  sigwait(&stopSignals, &signalNumber);
  server.Stop();
  return 0;
}
