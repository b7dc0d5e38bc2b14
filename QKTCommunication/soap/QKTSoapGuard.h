// What every SOAP context of the PDM service binding is held to, on the add-in's side, in the
// external programs and in the loopback service alike:
//
// - one deadline per call: the whole exchange (request, answer and the answer's attachment)
//   ends when its time is up, however slowly the other side keeps trickling bytes; every
//   single wait of the runtime is shortened to the time that is left;
// - limits on what one message may hold: its size, the nesting depth of its elements, the
//   repetitions of an element and the attributes of one element. A message over a limit is
//   refused as soon as the limit is passed, with a fault string that names the limit and its
//   setting. A DIME attachment that the receiver streams (a file) is held to the deadline only.
//
// The guard rides on the context as a runtime plug-in: its receive and send hooks wrap the
// ones the context had, so TLS keeps working below them.
#ifndef QKTSoapGuard_h
#define QKTSoapGuard_h

#include <cstddef>
#include <string>

struct soap;

namespace QKTSoapGuard {

// The limits of one message. Each has a setting of the environment; a value that is empty,
// not a whole number or not positive leaves the default.
struct Limits {
  unsigned long long maxMessageBytes = 128ULL << 20;  // QKT_SOAP_MAX_MESSAGE_BYTES
  unsigned int maxDepth = 100;                        // QKT_SOAP_MAX_DEPTH
  size_t maxOccurs = 100000;                          // QKT_SOAP_MAX_OCCURS
  size_t maxAttributes = 1000;                        // QKT_SOAP_MAX_ATTRIBUTES (of one element)
};
Limits LimitsFromEnvironment();

// Time-outs in seconds: every value is clamped to 1 s ... 3600 s, so nothing waits forever;
// a setting that is unset, empty or not a number is 300 s.
constexpr int kMinTimeout = 1;
constexpr int kMaxTimeout = 3600;
constexpr int kDefaultTimeout = 300;
int ClampTimeout(long long iSeconds);
int TimeoutFromEnvironment(const char* iVariable);

// Puts the guard on a context, or gives a guarded context new limits. False when the runtime
// refuses the plug-in (no memory).
bool Install(soap* ipSoap, const Limits& iLimits);
// The receive and send hooks the context had when the guard was put on carry every byte (a
// service that parses its requests from memory and writes its answers through a hook of its
// own): the guard never reads or writes the context's socket itself. Copies keep it.
void KeepToContextTransport(soap* ipSoap);

// A call (client) or the exchange of one request (service) begins: the deadline is iSeconds
// from now, the counters of the message start again. The waits the context has configured
// (send_timeout, recv_timeout, connect_timeout) stay the longest single waits.
void Begin(soap* ipSoap, int iSeconds);
// The call has ended: no deadline until the next Begin.
void End(soap* ipSoap);
// The SOAP part has arrived and a DIME attachment that the receiver streams to a file
// follows: its bytes count against no message limit, only against the deadline.
void BeginStreamedAttachment(soap* ipSoap);

// Why the guard stopped the last exchange (deadline or limit), in words; empty when it did not.
std::string Problem(soap* ipSoap);

// A receive of the exchange gave no bytes (the peer hung up, a wait ran out, an error): the
// connection has ended, even when the runtime took that for the end of the message and the
// call succeeded, and must not carry another call. NoteInputEnded marks it so for a layer
// above the guard that fails a receive itself.
void NoteInputEnded(soap* ipSoap);
bool InputEnded(soap* ipSoap);
// The other side closed the connection while the exchange waited for its bytes: what ended
// the exchange was neither a wait that ran out nor a limit.
bool PeerClosed(soap* ipSoap);
// Called when the runtime closes the last record of a DIME answer (the attachment's close
// callback of the record with the message-end flag): whether the HTTP body (its length given, or
// chunked) ends where that record ends. Bytes left after it (an attachment that announces fewer
// bytes than the answer carries), or a chunked body that breaks off before its last chunk, make
// a broken answer: false, with the reason in words. Of a chunked body the next bytes are read to
// see its end; nothing else is waited for.
bool AnswerEndsWithItsMessage(soap* ipSoap, std::string* oWhy);
// The exchange has sent its request and waited for the answer (a client's call, once the
// request is out): a call that fails after that may have been carried out by the other side.
bool AnswerAwaited(soap* ipSoap);

// TLS of a client context: the server's certificate and host name are verified against the
// system's CA store and, when iCaFile is neither null nor empty, the CA certificates of that
// PEM file (the file named by QKT_SOAP_CA_FILE). -1 with the reason in oWhy when the file
// cannot be used.
int SetUpClientTls(soap* ipSoap, const char* iCaFile, std::string* oWhy);

}  // namespace QKTSoapGuard

#endif
