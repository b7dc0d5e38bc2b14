#include "QKTSoapGuard.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "stdsoap2.h"

namespace QKTSoapGuard {

namespace {

const char* const kPluginId = "QKT-SOAP-GUARD";

using Clock = std::chrono::steady_clock;

// Where the attribute counter stands in the text received so far.
enum class Scan { Text, TagOpen, InTag, InQuote, OtherMarkup };

struct State {
  Limits limits;
  int (*fsend)(struct soap*, const char*, size_t) = nullptr;
  size_t (*frecv)(struct soap*, char*, size_t) = nullptr;
  void (*fseterror)(struct soap*, const char**, const char**) = nullptr;

  bool active = false;
  Clock::time_point deadline;
  int seconds = 0;
  int sendTimeout = 0, recvTimeout = 0;  // the context's own longest waits

  bool streaming = false;       // a streamed attachment is being received
  unsigned long long received = 0;
  Scan scan = Scan::Text;
  char quote = 0;
  char previous = 0;        // the last character inside the tag
  bool endTag = false;      // the tag is an end tag
  size_t attributes = 0;
  size_t depth = 0;         // elements open
  bool inputEnded = false;  // a receive of the exchange gave no bytes
  bool answerAwaited = false;  // the exchange reached the receive of the answer
  bool lastReceiveFull = false;  // the last receive of the exchange filled the whole buffer
  bool peerClosed = false;       // a receive found the connection closed by the other side
  bool contextTransport = false;  // the context's own hooks carry every byte (KeepToContextTransport)
  unsigned long long rawReceived = 0;  // bytes of the exchange received, the HTTP head included
  unsigned long long headLength = 0;   // where the answer's HTTP head ends; 0 until it has
  int headEndMatched = 0;              // how much of the empty line ending the head the bytes matched

  std::string caFile;  // the runtime keeps a pointer to this text
  std::string problem;
};

State* StateOf(struct soap* ipSoap) {
  return ipSoap ? static_cast<State*>(soap_lookup_plugin(ipSoap, kPluginId)) : nullptr;
}

// The wait the runtime may spend on one send or receive: its own configured wait, or what is
// left of the deadline when that is shorter (negative values are microseconds).
int Wait(int iConfigured, Clock::duration iLeft) {
  const long long leftUs = std::chrono::duration_cast<std::chrono::microseconds>(iLeft).count();
  const long long configuredUs = iConfigured > 0 ? iConfigured * 1000000LL : -static_cast<long long>(iConfigured);
  if (iConfigured != 0 && configuredUs <= leftUs) return iConfigured;
  if (leftUs < 1000000000LL) return -static_cast<int>(leftUs < 1 ? 1 : leftUs);
  return static_cast<int>((leftUs + 999999) / 1000000);
}

void Stop(State* st, const std::string& iWhy) {
  if (st->problem.empty()) st->problem = iWhy;
}

std::string DeadlineText(const State* st) {
  return "the exchange with the PDM service did not finish within its time-out of " + std::to_string(st->seconds) +
         " s (QKT_SOAP_CONNECT_TIMEOUT, QKT_SOAP_SEND_TIMEOUT, QKT_SOAP_RECV_TIMEOUT)";
}

bool DeadlinePassed(State* st) {
  if (!st->active || Clock::now() < st->deadline) return false;
  Stop(st, DeadlineText(st));
  return true;
}

// After a receive that gave nothing without an error of its own: whether the other side has
// closed the connection (or reset it), rather than the wait having run out.
bool ConnectionClosedByPeer(struct soap* ipSoap) {
  if (ipSoap->errnum == ECONNRESET || ipSoap->errnum == EPIPE) return true;
  if (ipSoap->errnum != 0 || !soap_valid_socket(ipSoap->socket)) return false;
  char byte;
  ssize_t n;
  do {
    n = ::recv(ipSoap->socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  } while (n < 0 && errno == EINTR);
  return n == 0 || (n < 0 && errno == ECONNRESET);
}

// Follows the markup of the bytes received: the attributes of each start tag and the depth of
// the open elements. Returns the problem when one element has more attributes than the limit
// or the elements nest deeper than it; empty otherwise. Text inside quotes, comments and
// declarations count nothing.
std::string FollowMarkup(State* st, const char* iBytes, size_t iLength) {
  const size_t maxAttributes = st->limits.maxAttributes;
  const size_t maxDepth = st->limits.maxDepth;
  for (size_t i = 0; i < iLength; ++i) {
    // Text, quoted values and other markup are skipped to the one character that ends them.
    // Inside a tag, only quotes, '=' and '>' count: the characters between them are skipped too,
    // the last of them kept (a '/' before '>' ends an empty element).
    const char* pEnd = nullptr;
    switch (st->scan) {
      case Scan::Text: pEnd = static_cast<const char*>(std::memchr(iBytes + i, '<', iLength - i)); break;
      case Scan::InQuote: pEnd = static_cast<const char*>(std::memchr(iBytes + i, st->quote, iLength - i)); break;
      case Scan::OtherMarkup: pEnd = static_cast<const char*>(std::memchr(iBytes + i, '>', iLength - i)); break;
      case Scan::InTag: {
        size_t k = i;
        while (k < iLength && iBytes[k] != '"' && iBytes[k] != '\'' && iBytes[k] != '=' && iBytes[k] != '>') ++k;
        if (k > i) st->previous = iBytes[k - 1];
        pEnd = k < iLength ? iBytes + k : nullptr;
        break;
      }
      default: pEnd = iBytes + i; break;
    }
    if (!pEnd) break;
    i = static_cast<size_t>(pEnd - iBytes);
    const char c = iBytes[i];
    switch (st->scan) {
      case Scan::Text:
        if (c == '<') st->scan = Scan::TagOpen;
        break;
      case Scan::TagOpen:
        if (c == '?' || c == '!') {
          st->scan = Scan::OtherMarkup;
          break;
        }
        st->scan = Scan::InTag;
        st->endTag = c == '/';
        st->attributes = 0;
        st->previous = c;
        break;
      case Scan::InTag:
        if (c == '"' || c == '\'') {
          st->quote = c;
          st->scan = Scan::InQuote;
        } else if (c == '=') {
          if (maxAttributes > 0 && ++st->attributes > maxAttributes)
            return "an element of the message has more than the limit of " + std::to_string(maxAttributes) +
                   " attributes (QKT_SOAP_MAX_ATTRIBUTES)";
        } else if (c == '>') {
          st->scan = Scan::Text;
          if (st->endTag) {
            if (st->depth > 0) --st->depth;
          } else if (st->previous != '/' && maxDepth > 0 && ++st->depth > maxDepth) {
            return "the message nests its elements deeper than the limit of " + std::to_string(maxDepth) +
                   " levels (QKT_SOAP_MAX_DEPTH)";
          }
        }
        st->previous = c;
        break;
      case Scan::InQuote:
        if (c == st->quote) st->scan = Scan::InTag;
        break;
      case Scan::OtherMarkup:
        if (c == '>') st->scan = Scan::Text;
        break;
    }
  }
  return std::string();
}

// Counts what arrived and finds where the HTTP head ends (its first empty line): the bytes after
// it are the body, whatever the runtime does with them.
void NoteReceived(State* st, const char* iBytes, size_t iLength) {
  static const char kHeadEnd[] = "\r\n\r\n";
  for (size_t i = 0; st->headLength == 0 && i < iLength; ++i) {
    if (iBytes[i] == kHeadEnd[st->headEndMatched])
      ++st->headEndMatched;
    else
      st->headEndMatched = iBytes[i] == '\r' ? 1 : 0;
    if (st->headEndMatched == 4) st->headLength = st->rawReceived + i + 1;
  }
  st->rawReceived += iLength;
}

size_t GuardedRecv(struct soap* ipSoap, char* oBuffer, size_t iLength) {
  State* st = StateOf(ipSoap);
  if (!st || !st->frecv) return 0;
  st->answerAwaited = true;
  if (!st->problem.empty() || DeadlinePassed(st)) {
    st->inputEnded = true;
    return 0;
  }
  // With a receive time-out set, the runtime waits for the socket to become readable (a select)
  // before every receive. When the last receive of the exchange filled the whole buffer (a
  // large message or a file streaming in), more bytes are most likely there already: a plain
  // connection is then read first without waiting, and only when nothing is there does the
  // runtime's receive wait, bounded by the deadline. The first receive of an answer, which
  // as a rule has to wait, goes to the runtime's receive at once.
  size_t n = 0;
  bool bRead = false;
  if (st->lastReceiveFull && !st->contextTransport && soap_valid_socket(ipSoap->socket) && !ipSoap->ssl &&
      iLength > 0) {
    ssize_t got;
    do {
      got = ::recv(ipSoap->socket, oBuffer, iLength, ipSoap->socket_flags | MSG_DONTWAIT);
    } while (got < 0 && errno == EINTR);
    if (got >= 0) {
      n = static_cast<size_t>(got);  // 0: the peer has closed the connection
      ipSoap->errnum = 0;
      bRead = true;
      st->peerClosed = got == 0;
    } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
      ipSoap->errnum = errno;
      bRead = true;
    }
  }
  if (!bRead) {
    if (st->active) ipSoap->recv_timeout = Wait(st->recvTimeout, st->deadline - Clock::now());
    n = st->frecv(ipSoap, oBuffer, iLength);
    if (st->active) ipSoap->recv_timeout = st->recvTimeout;
  }
  st->lastReceiveFull = n == iLength;
  NoteReceived(st, oBuffer, n);
  if (n == 0) {
    st->inputEnded = true;
    // The deadline is noted as the reason when it was the reason; otherwise the connection may
    // have been closed by the other side, which is then what ended the exchange.
    if (!DeadlinePassed(st) && !st->contextTransport && ipSoap->error != SOAP_LENGTH && !st->peerClosed)
      st->peerClosed = ConnectionClosedByPeer(ipSoap);
    return 0;
  }
  if (st->streaming) return n;
  st->received += n;
  std::string why;
  if (st->limits.maxMessageBytes > 0 && st->received > st->limits.maxMessageBytes)
    why = "the message is larger than the limit of " + std::to_string(st->limits.maxMessageBytes) +
          " bytes (QKT_SOAP_MAX_MESSAGE_BYTES)";
  if (why.empty()) why = FollowMarkup(st, oBuffer, n);
  if (why.empty()) return n;
  // Not an end of file (which the runtime takes for a broken connection and answers with
  // nothing): a refused message, answered with a fault that says why.
  Stop(st, why);
  st->inputEnded = true;
  ipSoap->error = SOAP_LENGTH;
  return 0;
}

int GuardedSend(struct soap* ipSoap, const char* iBytes, size_t iLength) {
  State* st = StateOf(ipSoap);
  if (!st || !st->fsend) return SOAP_EOF;
  if (DeadlinePassed(st)) return ipSoap->error = SOAP_EOF;
  // With a send time-out set, the runtime waits for the socket to become writable (a select)
  // before every send. A plain connection is offered the bytes first without waiting: what the
  // kernel takes at once (a whole small message, as a rule) needs no wait, and only the rest
  // goes through the runtime's send and its wait, which the deadline bounds.
  if (!st->contextTransport && soap_valid_socket(ipSoap->socket) && !ipSoap->ssl && iLength > 0) {
    const ssize_t n = ::send(ipSoap->socket, iBytes, iLength, ipSoap->socket_flags | MSG_DONTWAIT);
    if (n > 0) {
      if (static_cast<size_t>(n) == iLength) return SOAP_OK;
      iBytes += n;
      iLength -= static_cast<size_t>(n);
    } else if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
      ipSoap->errnum = errno;
      return SOAP_EOF;
    }
  }
  if (st->active) ipSoap->send_timeout = Wait(st->sendTimeout, st->deadline - Clock::now());
  const int rc = st->fsend(ipSoap, iBytes, iLength);
  if (st->active) ipSoap->send_timeout = st->sendTimeout;
  if (rc != SOAP_OK) (void)DeadlinePassed(st);
  return rc;
}

// The fault string of a call the guard or a limit of the runtime stopped says so.
void GuardedSetError(struct soap* ipSoap, const char** ioCode, const char** ioString) {
  State* st = StateOf(ipSoap);
  if (!st) return;
  if (st->fseterror) st->fseterror(ipSoap, ioCode, ioString);
  std::string why = st->problem;
  if (why.empty() && ipSoap->error == SOAP_LEVEL)
    why = "the message nests its elements deeper than the limit of " + std::to_string(st->limits.maxDepth) +
          " levels (QKT_SOAP_MAX_DEPTH)";
  if (why.empty() && ipSoap->error == SOAP_OCCURS)
    why = "the message repeats an element more often than the limit of " + std::to_string(st->limits.maxOccurs) +
          " (QKT_SOAP_MAX_OCCURS)";
  if (why.empty()) return;
  if (ioString) *ioString = soap_strdup(ipSoap, why.c_str());
  if (ioCode && (!*ioCode || !**ioCode)) *ioCode = "SOAP-ENV:Client";
}

int CopyPlugin(struct soap*, struct soap_plugin* opCopy, struct soap_plugin* ipPlugin) {
  State* pCopy = new (std::nothrow) State(*static_cast<State*>(ipPlugin->data));
  if (!pCopy) return SOAP_EOM;
  *opCopy = *ipPlugin;
  opCopy->data = pCopy;
  return SOAP_OK;
}

void DeletePlugin(struct soap*, struct soap_plugin* ipPlugin) {
  delete static_cast<State*>(ipPlugin->data);
  ipPlugin->data = nullptr;
}

int CreatePlugin(struct soap* ipSoap, struct soap_plugin* opPlugin, void* ipLimits) {
  State* st = new (std::nothrow) State;
  if (!st) return SOAP_EOM;
  st->limits = *static_cast<const Limits*>(ipLimits);
  st->fsend = ipSoap->fsend;
  st->frecv = ipSoap->frecv;
  st->fseterror = ipSoap->fseterror;
  ipSoap->fsend = &GuardedSend;
  ipSoap->frecv = &GuardedRecv;
  ipSoap->fseterror = &GuardedSetError;
  opPlugin->id = kPluginId;
  opPlugin->data = st;
  opPlugin->fcopy = &CopyPlugin;
  opPlugin->fdelete = &DeletePlugin;
  return SOAP_OK;
}

void ApplyLimits(struct soap* ipSoap, const Limits& iLimits) {
  ipSoap->maxlevel = iLimits.maxDepth;
  ipSoap->maxoccurs = iLimits.maxOccurs;
  // No text of a message is longer than the message.
  ipSoap->maxlength = static_cast<long>(iLimits.maxMessageBytes);
  ipSoap->recv_maxlength = iLimits.maxMessageBytes;
}

unsigned long long Setting(const char* iVariable, unsigned long long iDefault) {
  const char* pValue = std::getenv(iVariable);
  if (!pValue || !*pValue) return iDefault;
  char* pEnd = nullptr;
  const long long value = std::strtoll(pValue, &pEnd, 10);
  if (!pEnd || *pEnd != '\0' || value <= 0) return iDefault;
  return static_cast<unsigned long long>(value);
}

}  // namespace

Limits LimitsFromEnvironment() {
  Limits limits;
  limits.maxMessageBytes = Setting("QKT_SOAP_MAX_MESSAGE_BYTES", limits.maxMessageBytes);
  // The runtime keeps the depth in an unsigned int and the text length in a long.
  limits.maxDepth = static_cast<unsigned int>(std::min<unsigned long long>(Setting("QKT_SOAP_MAX_DEPTH", limits.maxDepth), 1000000));
  limits.maxOccurs = static_cast<size_t>(Setting("QKT_SOAP_MAX_OCCURS", limits.maxOccurs));
  limits.maxAttributes = static_cast<size_t>(Setting("QKT_SOAP_MAX_ATTRIBUTES", limits.maxAttributes));
  limits.maxMessageBytes = std::min<unsigned long long>(limits.maxMessageBytes, 1ULL << 62);
  return limits;
}

int ClampTimeout(long long iSeconds) {
  if (iSeconds < kMinTimeout) return kMinTimeout;
  if (iSeconds > kMaxTimeout) return kMaxTimeout;
  return static_cast<int>(iSeconds);
}

int TimeoutFromEnvironment(const char* iVariable) {
  const char* pValue = iVariable ? std::getenv(iVariable) : nullptr;
  if (!pValue || !*pValue) return kDefaultTimeout;
  char* pEnd = nullptr;
  const long long seconds = std::strtoll(pValue, &pEnd, 10);
  if (pEnd == pValue) return kDefaultTimeout;
  return ClampTimeout(seconds);
}

bool Install(soap* ipSoap, const Limits& iLimits) {
  if (!ipSoap) return false;
  if (State* st = StateOf(ipSoap)) {
    st->limits = iLimits;
  } else {
    Limits limits = iLimits;
    if (soap_register_plugin_arg(ipSoap, &CreatePlugin, &limits) != SOAP_OK) return false;
  }
  ApplyLimits(ipSoap, iLimits);
  return true;
}

void Begin(soap* ipSoap, int iSeconds) {
  State* st = StateOf(ipSoap);
  if (!st) return;
  st->seconds = ClampTimeout(iSeconds);
  st->deadline = Clock::now() + std::chrono::seconds(st->seconds);
  st->sendTimeout = ipSoap->send_timeout;
  st->recvTimeout = ipSoap->recv_timeout;
  st->active = true;
  st->streaming = false;
  st->received = 0;
  st->scan = Scan::Text;
  st->attributes = 0;
  st->depth = 0;
  st->inputEnded = false;
  st->answerAwaited = false;
  st->lastReceiveFull = false;
  st->peerClosed = false;
  st->rawReceived = 0;
  st->headLength = 0;
  st->headEndMatched = 0;
  st->problem.clear();
  ipSoap->recv_maxlength = st->limits.maxMessageBytes;
}

void End(soap* ipSoap) {
  State* st = StateOf(ipSoap);
  if (!st || !st->active) return;
  st->active = false;
  ipSoap->send_timeout = st->sendTimeout;
  ipSoap->recv_timeout = st->recvTimeout;
}

void BeginStreamedAttachment(soap* ipSoap) {
  State* st = StateOf(ipSoap);
  if (!st) return;
  st->streaming = true;
  ipSoap->recv_maxlength = 0;
}

std::string Problem(soap* ipSoap) {
  State* st = StateOf(ipSoap);
  return st ? st->problem : std::string();
}

void NoteInputEnded(soap* ipSoap) {
  if (State* st = StateOf(ipSoap)) st->inputEnded = true;
}

bool InputEnded(soap* ipSoap) {
  State* st = StateOf(ipSoap);
  return st && st->inputEnded;
}

bool PeerClosed(soap* ipSoap) {
  State* st = StateOf(ipSoap);
  return st && st->peerClosed && st->problem.empty();
}

bool AnswerEndsWithItsMessage(soap* ipSoap, std::string* oWhy) {
  State* st = StateOf(ipSoap);
  // What the runtime holds and did not read: the rest of its buffer and, of a chunked body, the
  // rest of the current chunk.
  unsigned long long left = ipSoap->bufidx < ipSoap->buflen ? ipSoap->buflen - ipSoap->bufidx : 0;
  if ((ipSoap->mode & SOAP_IO) == SOAP_IO_CHUNK) {
    left += ipSoap->chunksize;
    // The body goes on to its last chunk: bytes of a further chunk are left over too. A broken
    // answer is known by its first such bytes; the rest is not waited for.
    if (left == 0 && static_cast<int>(ipSoap->ahead) != EOF) {
      ipSoap->bufidx = ipSoap->buflen;
      if (soap_recv(ipSoap) == SOAP_OK) {
        left = ipSoap->buflen - ipSoap->bufidx;
        ipSoap->bufidx = ipSoap->buflen;
      } else if (st && st->inputEnded) {
        // The deadline, when it was what ended the wait, is the reason.
        if (oWhy)
          *oWhy = st->problem.empty() ? "the answer of the PDM service broke off after its last record, before its end"
                                      : st->problem;
        return false;
      }
    }
  } else if (ipSoap->length > 0 && st && st->headLength > 0 && st->rawReceived >= st->headLength + left) {
    // A body of a given length: what has not arrived yet is left over too.
    const unsigned long long consumed = st->rawReceived - st->headLength - left;
    if (ipSoap->length > consumed + left) left = ipSoap->length - consumed;
  }
  if (left == 0) return true;
  if (oWhy)
    *oWhy = "the answer of the PDM service goes on for " + std::to_string(left) + (left == 1 ? " byte" : " bytes") +
            " after the end of its last record: the file did not arrive as announced";
  return false;
}

void KeepToContextTransport(soap* ipSoap) {
  if (State* st = StateOf(ipSoap)) st->contextTransport = true;
}

bool AnswerAwaited(soap* ipSoap) {
  State* st = StateOf(ipSoap);
  return st && st->answerAwaited;
}

int SetUpClientTls(soap* ipSoap, const char* iCaFile, std::string* oWhy) {
  State* st = StateOf(ipSoap);
  if (!st) {
    if (oWhy) *oWhy = "the SOAP context is not set up";
    return -1;
  }
  st->caFile = iCaFile ? iCaFile : "";
  ERR_clear_error();
  const int rc = soap_ssl_client_context(ipSoap, SOAP_SSL_DEFAULT | SOAP_TLSv1_2 | SOAP_TLSv1_3, nullptr, nullptr,
                                         st->caFile.empty() ? nullptr : st->caFile.c_str(), nullptr, nullptr);
  if (rc == SOAP_OK && ipSoap->ctx) return 0;
  if (oWhy) {
    const char** ppString = soap_faultstring(ipSoap);
    const char** ppDetail = soap_faultdetail(ipSoap);
    *oWhy = ppString && *ppString ? *ppString : "the TLS context cannot be set up";
    if (ppDetail && *ppDetail) *oWhy += std::string(" (") + *ppDetail + ")";
    if (!st->caFile.empty()) *oWhy = "the CA file \"" + st->caFile + "\" cannot be used: " + *oWhy;
  }
  ERR_clear_error();
  ipSoap->error = SOAP_OK;
  return -1;
}

}  // namespace QKTSoapGuard
