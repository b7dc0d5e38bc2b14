// pdmserver: the loopback PDM service, scripted or stateful.
//
//   pdmserver [--port N] [--script FILE] [--upload-folder DIR] [--tls-cert FILE --tls-key FILE]
//   pdmserver --dataset DIR --users FILE [--state-out DIR] [--session-timeout S] [--port N] ...
//   pdmserver --make-user NAME [--md5]   (reads the password from standard input)
//
// Listens on 127.0.0.1:N (0, the default, picks a free port), prints the port on a line of
// its own on standard output and serves until SIGTERM or SIGINT. Without a script every
// operation answers with a SOAP fault saying that nothing is scripted. With an upload folder
// every uploaded file is written there as "upload-N.bin" while it arrives. With a certificate
// and its key (PEM files) it serves HTTPS instead of HTTP. With a dataset it is a small PDM of
// its own (items, relations, files, users, sessions, locks, synchronization); --state-out saves
// its state there after every change. --make-user prints the users-file line of a user whose
// password is the first line of standard input: as the client sends it, or, with --md5, as
// typed by a user whose schema sends its MD5 digest (32 lower-case hex digits).
#include <openssl/evp.h>
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

#include "PdmServer.h"

namespace {

int Usage() {
  std::fprintf(stderr,
               "usage: pdmserver [--port N] [--script FILE] [--upload-folder DIR] [--tls-cert FILE --tls-key FILE]\n"
               "       pdmserver --dataset DIR --users FILE [--state-out DIR] [--session-timeout S] [--port N] ...\n"
               "       pdmserver --make-user NAME [--md5] < password\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string scriptFile;
  std::string uploadFolder;
  std::string tlsCertificateFile, tlsKeyFile;
  pdmserver::PdmStatefulOptions stateful;
  bool sessionTimeoutGiven = false;
  if ((argc == 3 || (argc == 4 && std::strcmp(argv[3], "--md5") == 0)) && std::strcmp(argv[1], "--make-user") == 0) {
    std::string password;
    std::getline(std::cin, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (argc == 4) {
      // What a client whose schema asks for MD5 sends: the digest in lower-case hex.
      unsigned char digest[EVP_MAX_MD_SIZE];
      unsigned int length = 0;
      if (EVP_Digest(password.data(), password.size(), digest, &length, EVP_md5(), nullptr) != 1) return 1;
      static const char digits[] = "0123456789abcdef";
      password.clear();
      for (unsigned int i = 0; i < length; ++i) {
        password += digits[digest[i] >> 4];
        password += digits[digest[i] & 15];
      }
    }
    const std::string line = pdmserver::PdmUserLine(argv[2], password);
    if (line.empty() || !pdmserver::PdmPlainName(argv[2]) || !pdmserver::PdmUserNameOk(argv[2])) {
      std::fprintf(stderr, "pdmserver: no users-file line can be made for \"%s\"\n", argv[2]);
      return 1;
    }
    std::printf("%s\n", line.c_str());
    return 0;
  }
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
    } else if (std::strcmp(argv[i], "--dataset") == 0 && hasValue) {
      stateful.dataset = argv[++i];
    } else if (std::strcmp(argv[i], "--users") == 0 && hasValue) {
      stateful.users = argv[++i];
    } else if (std::strcmp(argv[i], "--state-out") == 0 && hasValue) {
      stateful.stateOut = argv[++i];
    } else if (std::strcmp(argv[i], "--session-timeout") == 0 && hasValue) {
      const char* text = argv[++i];
      const char* end = text + std::strlen(text);
      long seconds = 0;
      auto [stop, ec] = std::from_chars(text, end, seconds);
      if (ec != std::errc() || stop != end || seconds < 1 || seconds > 86400 * 365) {
        std::fprintf(stderr, "pdmserver: bad session time-out \"%s\" (seconds, at least 1)\n", text);
        return 2;
      }
      stateful.sessionTimeoutSec = static_cast<double>(seconds);
      sessionTimeoutGiven = true;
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

  if (!stateful.dataset.empty() && !scriptFile.empty()) {
    std::fprintf(stderr, "pdmserver: --dataset and --script exclude each other\n");
    return 2;
  }
  if (stateful.dataset.empty() != stateful.users.empty()) {
    std::fprintf(stderr, "pdmserver: --dataset and --users go together\n");
    return 2;
  }
  if (stateful.dataset.empty() && (!stateful.stateOut.empty() || sessionTimeoutGiven)) {
    std::fprintf(stderr, "pdmserver: --state-out and --session-timeout need --dataset\n");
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
  if (!stateful.dataset.empty() && !server.UseDataset(stateful, &error)) {
    std::fprintf(stderr, "pdmserver: %s\n", error.c_str());
    return 1;
  }
  // Nothing reads the record of the requests in this program.
  server.KeepReceived(false);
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
