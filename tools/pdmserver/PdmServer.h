// The loopback PDM service in scripted mode: a SOAP service of the PDM web service's binding
// on 127.0.0.1 that answers from a script (PdmScript.h) and records every request it got
// (unless told to keep none).
// All of its methods may be called from any thread.
//
// One thread holds the connections and reads each request whole before a worker thread parses
// it and answers; so a client that sends slowly or pauses holds no worker, and is not hurried:
// it is dropped only when its request's head has not arrived within the head's time-out or its
// request stops arriving for the pause's time-out. Requests of different connections reach the
// workers in the order they became whole, one at a time per connection. A connection the client
// keeps alive is served request after request until it has been idle for 10 s or the service
// stops. Past the most connections held at once, the idlest one gives way to a new client.
#ifndef PdmServer_h
#define PdmServer_h

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "PdmScript.h"
#include "PdmStatefulService.h"

namespace pdmserver {

// One request as the service received it.
struct PdmReceivedRequest {
  struct Data {  // the data part of an upload
    // A streamed attachment goes to its digest and, when the server has an upload folder, to
    // a file; only without a folder are its bytes kept, and only up to kKeptUploadBytes.
    std::string bytes;
    size_t size = 0;       // bytes received
    std::string sha256;    // lower-case hex digest of the bytes received
    std::string file;      // where they were written; empty without an upload folder
    std::string lost;      // why the bytes written were not kept (not made durable): the upload is refused
    std::optional<std::string> id, type, options;
  };
  static constexpr size_t kKeptUploadBytes = 1 << 20;

  std::string operation;
  int connection = 0;    // the connection it came on: 1 for the service's first, and so on
  std::string peer;      // the client's address, as the SOAP runtime has it (soap->host)
  bool chunked = false;  // it came with chunked transfer encoding (no length ahead)
  bool hadHeader = false;
  std::optional<std::string> sessionId;  // "ns4:sessionID"
  std::optional<std::string> clientId;   // "ns6:ClientID"
  std::vector<std::pair<std::string, std::optional<std::string>>> parts;  // text parts in order
  std::optional<Data> data;                                              // data part, when sent

  // The text of a part; none when the request did not carry it.
  std::optional<std::string> Part(const std::string& iName) const;
};

struct PdmWorker;

class PdmServer {
 public:
  PdmServer();
  ~PdmServer();  // stops the service
  PdmServer(const PdmServer&) = delete;
  PdmServer& operator=(const PdmServer&) = delete;

  // Listens on 127.0.0.1:iPort (0: a free port) and starts serving. False with the reason in
  // oError when the port cannot be bound or the service already runs.
  bool Start(int iPort, std::string* oError = nullptr);
  // Ends waiting delays, finishes the request in hand and stops. Safe to call twice.
  void Stop();
  int Port() const;
  // "http://127.0.0.1:<port>/ZORTA/services/VantrellService" ("https://" when serving TLS).
  std::string Endpoint() const;

  // Serves HTTPS instead of HTTP with the certificate (chain) and its private key, PEM files;
  // call before Start, which fails when they cannot be used.
  void UseTls(std::string iCertificateFile, std::string iKeyFile);

  // Serves the stateful PDM of a dataset instead of the script (the stateful mode); call
  // before Start. False with the file, line and reason in oError when the dataset, the users
  // file or the state folder is refused. In this mode requests are not recorded.
  bool UseDataset(const PdmStatefulOptions& iOptions, std::string* oError = nullptr);
  // Hands the stateful mode's state to the reader while the service holds still; the reader
  // is not called in the scripted mode.
  void ReadState(const std::function<void(const PdmStateView&)>& iReader) const;

  // The time the service may take over one request once it has arrived whole: its parse, the
  // answer and the answer's attachments (seconds, clamped to 1 ... 3600; 600 unless set); call
  // before Start. The limits of a request's size, depth, repetitions and attributes are the
  // QKT_SOAP_MAX_* settings, read by Start; a file uploaded as an attachment counts against
  // none of them.
  void SetCallTimeout(int iSeconds);
  // The time a connection has to send a request's head, from its start or, on a connection
  // kept alive, from the first byte of the request (seconds, clamped as above; 5 unless set,
  // never more than the call's time-out); a connection that has not sent it by then is closed.
  // Call before Start.
  void SetHeadTimeout(int iSeconds);
  // The longest pause in the middle of a request (seconds, clamped as above; 60 unless set): a
  // client that sends nothing of its request's body for that long is dropped. However slowly a
  // body arrives, it is taken while it keeps coming. Call before Start.
  void SetPauseTimeout(int iSeconds);
  // The most connections held open at once (1024 unless set, and never more than the process's
  // descriptor limit leaves room for beside the workers' files, the requests' files and the
  // state's and the store's); past them, a new client is taken in place of the idlest connection
  // (one that has shown no session before one idle between requests, and that before a request
  // of a session). Call before Start.
  void SetMaxConnections(int iConnections);
  // What the requests in progress hold all together while they arrive: memory (64 MiB unless
  // set; each request its first 64 KiB in any case and at most 1 MiB), and files for their bytes
  // past it (16 at once unless set; a request that needs one more is refused, its client told
  // why). The requests of one user (of one address, without a session) hold at most a quarter of
  // each. Call before Start.
  void SetRequestBudget(unsigned long long iMemoryBytes, int iFiles);
  // The connections the service holds open now (accepted, and not closed yet).
  int OpenConnections() const;

  // Replaces the script, or adds one rule to it.
  void SetScript(PdmScript iScript);
  void AddRule(PdmRule iRule);

  // A folder where every uploaded attachment is written as it arrives ("upload-N.bin");
  // empty (the default): uploads are only counted and digested.
  void SetUploadFolder(const std::string& iFolder);

  // The requests received so far, each as it came (none in the stateful mode). Off, none is
  // kept: a service whose record nobody reads does not grow with each request it serves.
  void KeepReceived(bool iKeep);
  std::vector<PdmReceivedRequest> Received() const;
  void ClearReceived();

  struct Impl;

 private:
  std::unique_ptr<Impl> m_impl;
};

// The length the DIME record of an answer's file declares: the file's size, or 0 for a file
// larger than the 32 bits of a record's length hold, which then goes as a stream of chunked
// records.
unsigned long long DimeRecordLength(unsigned long long iFileSize);

// The SHA-256 digest (lower-case hex) of a file, read piece by piece; empty when the file
// cannot be read. Tests compare it with the digest of what the service received.
std::string FileSha256(const std::string& iPath);

}  // namespace pdmserver

#endif
