// What a small SOAP round trip costs with nothing of ours on either side: the client stubs and
// the service skeleton that soapcpp2 generates from the PDM service's description, on gSOAP
// contexts as the runtime sets them up, beside the same bytes on a raw loopback socket.
//
// The bare service answers "query" with a fixed return text (every other operation with a
// fault) on a kept-alive connection, served one request after another by the generated
// skeleton. The bare client calls it through the generated stub on a kept-alive context, with
// the session header and parts of the add-in's query, and frees what each call allocated as a
// client of the runtime does. The raw baseline writes the very bytes of that request (recorded
// once through a relay) on a kept-alive raw loopback connection to the same bare service and
// reads each answer back whole.
//
// No target: the ratio printed is what the runtime's own per-message work and its system calls
// cost over raw bytes when neither side is ours. The communication component's small call is
// measured against the generated stub alone, on the same service, in transfer_bench
// (soap_small_call_vs_stub).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "BareSoapClient.h"
#include "LoopbackSockets.h"
#include "soapH.h"

namespace {

using baresoap::kQueryAnswer;
using baresoap::kQueryRequest;

// The bare service: the generated skeleton on a context with the runtime's defaults (UTF-8
// texts, keep-alive, answers buffered with their length ahead), on a thread of its own.
class BareService {
 public:
  bool Start() {
    m_pSoap = soap_new1(SOAP_C_UTFSTRING | SOAP_IO_KEEPALIVE);
    if (!m_pSoap) return false;
    soap_set_omode(m_pSoap, SOAP_IO_BUFFER);
    m_pSoap->bind_flags = SO_REUSEADDR;
    m_pSoap->socket_flags = MSG_NOSIGNAL;
    // Only so that the accept loop can look whether to stop; a served connection has no
    // time-outs.
    m_pSoap->accept_timeout = -50000;
    if (!soap_valid_socket(soap_bind(m_pSoap, "127.0.0.1", 0, 16))) return false;
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(m_pSoap->master, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return false;
    m_Port = ntohs(addr.sin_port);
    m_Thread = std::thread([this] {
      while (!m_bStop) {
        if (!soap_valid_socket(soap_accept(m_pSoap))) continue;
        soap_serve(m_pSoap);
        soap_destroy(m_pSoap);
        soap_end(m_pSoap);
        soap_closesock(m_pSoap);
      }
    });
    return true;
  }
  int Port() const { return m_Port; }
  ~BareService() {
    m_bStop = true;
    if (m_Thread.joinable()) m_Thread.join();
    if (m_pSoap) {
      soap_destroy(m_pSoap);
      soap_end(m_pSoap);
      soap_free(m_pSoap);
    }
  }

 private:
  soap* m_pSoap = nullptr;
  int m_Port = 0;
  std::atomic<bool> m_bStop{false};
  std::thread m_Thread;
};

}  // namespace

// The skeleton's operations: "query" answers, the others are not served here.
int __ns3__query(soap* s, _ns1__query*, _ns1__queryResponse* resp) {
  s->header = nullptr;  // an answer without a header, as the loopback PDM service gives it
  resp->queryReturn = const_cast<char*>(kQueryAnswer);
  return SOAP_OK;
}
#define QKT_BARE_NOT_SERVED(NAME)                                                  \
  int __ns3__##NAME(soap* s, _ns1__##NAME*, _ns1__##NAME##Response*) {             \
    return soap_receiver_fault(s, "not served by the bare service", nullptr);      \
  }
QKT_BARE_NOT_SERVED(invoke)
QKT_BARE_NOT_SERVED(expand)
QKT_BARE_NOT_SERVED(answerDialogDP)
QKT_BARE_NOT_SERVED(checkIn)
QKT_BARE_NOT_SERVED(checkOut)
QKT_BARE_NOT_SERVED(createItem)
QKT_BARE_NOT_SERVED(createItemDP)
QKT_BARE_NOT_SERVED(download)
QKT_BARE_NOT_SERVED(dynamicInvoke)
QKT_BARE_NOT_SERVED(getFilteredModelsForPartSet)
QKT_BARE_NOT_SERVED(login)
QKT_BARE_NOT_SERVED(logout)
QKT_BARE_NOT_SERVED(multiExpand)
QKT_BARE_NOT_SERVED(synchronizePart)
QKT_BARE_NOT_SERVED(synchronizeSubPart)
QKT_BARE_NOT_SERVED(updateItem)
QKT_BARE_NOT_SERVED(upload)
QKT_BARE_NOT_SERVED(uploadAndRegister)
#undef QKT_BARE_NOT_SERVED

int main() {
  BareService service;
  if (!service.Start()) {
    std::printf("the bare service does not start\n");
    return 1;
  }
  // The request's bytes, recorded through a relay.
  std::string request, answer;
  {
    loopback::Recorder recorder;
    if (!recorder.Start(service.Port())) return 1;
    bool ok = false;
    {
      baresoap::BareClient client(recorder.Port());
      ok = client.Query(kQueryRequest, kQueryAnswer);
      request = recorder.Up();
      answer = recorder.Down();
    }
    recorder.Join();
    if (!ok || request.empty() || answer.empty()) {
      std::printf("the query's bytes could not be recorded\n");
      return 1;
    }
  }
  constexpr int kCalls = 2000;
  double raw = 1e30, bare = 1e30;
  bool ok = true;
  std::string rawAnswer;
  baresoap::BareClient client(service.Port());
  for (int batch = 0; batch < 5; ++batch) {
    // The service serves one connection at a time: the client's kept connection ends before
    // the raw batch, and the client connects anew after it.
    client.Close();
    raw = std::min(raw, loopback::RawServiceRoundTrips(service.Port(), request, kCalls, &ok, &rawAnswer));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i)
      if (!client.Query(kQueryRequest, kQueryAnswer)) ok = false;
    bare = std::min(bare, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kCalls);
  }
  if (!ok || rawAnswer.find("Bolt M8") == std::string::npos) {
    std::printf("a query failed\n");
    return 1;
  }
  std::printf("bare query round trip (%zu bytes out, %zu back): raw %.1f us, bare gSOAP client and service %.1f us, "
              "ratio %.3f\n",
              request.size(), answer.size(), raw * 1e6, bare * 1e6, bare / raw);
  return 0;
}
