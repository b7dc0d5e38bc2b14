// File transfer and a small call through the communication component, against the same bytes
// moved over a plain loopback socket.
//
// The service side is the communication component "QKTComm" logged in to the loopback PDM
// service in this process: a download is a DIME attachment streamed from the server's file into
// a temporary file that is synced and renamed over the target; an upload streams the local file
// as a DIME attachment, which the service writes to its upload folder, syncs and digests as it
// arrives. The raw baseline moves the same bytes over a plain loopback TCP connection from file
// to file, and its receiver syncs and renames the same way, so both sides sync.
//
// The small call is a query round trip through the component (request out, answer parsed into
// a DOM) on the session's kept-alive connection; its baseline writes the very bytes of that
// request (recorded once through a relay) on a kept-alive raw loopback connection to the same
// service, which parses it and answers as it answers the component, and reads each answer back
// whole. Its floor is the same query through the generated client stub alone (BareSoapClient.h)
// to the same service, with the same request bytes: what the runtime's own work costs under the
// component's call.
//
// Targets: service time over raw time for 100 MB each way (goal <= 1.5); the small call through
// the component over the call through the generated stub, the median of batches that time both
// (goal <= 1.15), with the call over the raw round trip printed beside without a goal; the growth of the peak resident memory that each
// further byte of a transferred file causes, from a 10 MB and a 100 MB transfer (goal <= 0.01:
// the memory does not grow with the file).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "QKTChangeGate.h"
#include "BareSoapClient.h"
#include "BenchTarget.h"
#include "LoopbackSockets.h"
#include "CATApplicationFrame.h"
#include "CATGetEnv.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "PdmServer.h"
#include "QKTCommSessionData.h"
#include "QKTCommUtil.h"
#include "QKTECommunicationServicesOnComm.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmObjNode.h"
#include "QKTSchemaManager.h"
#include "QKTSoapComm.h"
#include "QKTTestSupport.h"
#include "QKTXmlUtil.h"
#include "TSTCommGlobal.h"
#include "TSTGlobalOnFrame.h"

namespace {

using loopback::Connect;
using loopback::Listen;
using loopback::Recorder;
using loopback::SendAll;
using baresoap::kQueryAnswer;
using baresoap::kQueryRequest;

constexpr size_t kLarge = 100u << 20;
constexpr size_t kSmall = 10u << 20;
constexpr size_t kChunk = 64 * 1024;

std::string g_Folder;

std::string Path(const std::string& iName) { return g_Folder + "/" + iName; }

bool MakeFile(const std::string& iPath, size_t iSize) {
  std::ofstream out(iPath, std::ios::binary);
  std::mt19937_64 gen(42);
  std::vector<unsigned long long> block(kChunk / 8);
  for (size_t done = 0; done < iSize; done += kChunk) {
    for (auto& w : block) w = gen();
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(std::min(kChunk, iSize - done)));
  }
  return static_cast<bool>(out);
}

// Resident memory in kB: the current size, or the peak since the last reset.
long StatusKb(const char* iField) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(iField, 0) == 0) return std::atol(line.c_str() + std::strlen(iField));
  return -1;
}
void ResetPeak() {
  std::ofstream out("/proc/self/clear_refs");
  out << "5";
}

// Seconds of the call and the growth of the peak resident memory it caused (kB).
struct Run {
  double seconds;
  long peakGrowthKb;
};
Run Measure(const std::function<bool()>& iCall, bool* ioOk) {
  ResetPeak();
  const long before = StatusKb("VmRSS:");
  const auto start = std::chrono::steady_clock::now();
  if (!iCall()) *ioOk = false;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return Run{seconds, StatusKb("VmHWM:") - before};
}

// ---- raw sockets ----

bool SendFile(int iSocket, const std::string& iPath) {
  const int fd = ::open(iPath.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<char> buffer(kChunk);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (!SendAll(iSocket, buffer.data(), static_cast<size_t>(n))) {
      ok = false;
      break;
    }
  }
  ::close(fd);
  ::shutdown(iSocket, SHUT_WR);
  return ok;
}

bool ReceiveFile(int iSocket, const std::string& iPath) {
  const std::string temp = iPath + ".part";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::vector<char> buffer(kChunk);
  bool ok = true;
  for (;;) {
    const ssize_t n = ::recv(iSocket, buffer.data(), buffer.size(), 0);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    if (::write(fd, buffer.data(), static_cast<size_t>(n)) != n) ok = false;
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  return ok && ::rename(temp.c_str(), iPath.c_str()) == 0;
}

// One raw transfer over loopback: the "server" thread sends (download) or receives (upload).
bool RawCopy(const std::string& iSource, const std::string& iTarget, bool iServerSends) {
  sockaddr_in addr;
  const int listener = Listen(&addr);
  if (listener < 0) return false;
  bool serverOk = false;
  std::thread server([&] {
    const int s = ::accept(listener, nullptr, nullptr);
    if (s < 0) return;
    serverOk = iServerSends ? SendFile(s, iSource) : ReceiveFile(s, iTarget);
    ::close(s);
  });
  const int c = Connect(addr);
  bool clientOk = c >= 0 && (iServerSends ? ReceiveFile(c, iTarget) : SendFile(c, iSource));
  if (c >= 0) ::close(c);
  server.join();
  ::close(listener);
  return clientOk && serverOk;
}

// ---- through the communication component ----

struct Service {
  pdmserver::PdmServer server;
  QKTICommunicationServices_var spComm;
  CATBaseUnknown_var spNode;
  CATIDOMDocument_var spNodeDoc;

  bool Start() {
    if (!server.Start(0)) return Problem("the loopback service does not start");
    server.SetUploadFolder(g_Folder);
    pdmserver::PdmRule login;
    login.operation = "login";
    login.sessionId = "S-1";
    login.returnText = "<response><status success=\"true\"/></response>";
    server.AddRule(login);
    pdmserver::PdmRule upload;
    upload.operation = "upload";
    upload.returnText = "<response/>";
    server.AddRule(upload);
    pdmserver::PdmRule query;
    query.operation = "query";
    query.returnText = kQueryAnswer;
    server.AddRule(query);

    const std::string schema = Path("schema.xml");
    std::ofstream(schema) << CommTestSchema(server.Port());
    const std::string exMap = Path("xmap");
    ::mkdir(exMap.c_str(), 0700);
    CATSetEnvValue("QKT_SCHEMA_FILE", schema.c_str());
    CATSetEnvValue("QKT_XMAP", exMap.c_str());
    QKTGlobVarsUtil::SetPdmSystem("Aras");
    QKTGlobVarsUtil::SetPdmCustomization("Std");
    QKTGlobVarsUtil::SetLanguageId("en");
    if (FAILED(QKTCommSessionData::SetSessionLoginInformation("anna", "secret", "<request><a name=\"user\">anna</a></request>", "Aras", "en")))
      return Problem("the login information is refused");
    CATApplicationFrame::CreateFrame();
    if (FAILED(QKTCommUtil::GetCommComponent(&spComm))) return Problem("the communication component is missing");
    if (FAILED(spComm->Login())) return Problem("the login failed");
    if (!MakeFileNode()) return Problem("the file node cannot be made");
    return true;
  }
  static bool Problem(const char* iWhat) {
    std::printf("%s\n", iWhat);
    return false;
  }
  void Stop() {
    spNode = CATBaseUnknown_var();
    spNodeDoc = CATIDOMDocument_var();
    spComm = QKTICommunicationServices_var();
    // The bound component goes before the frame.
    QKTGlobVarsUtil::ResetProcessState();
    CATApplicationFrame::DeleteFrame();
    server.Stop();
  }

  // The PDM file node that the transfers name, of the model library.
  bool MakeFileNode() { return SUCCEEDED(TSTMakeCommFileNode("F-1", "part.CATPart", "", &spNode, &spNodeDoc)); }

  bool Download(const std::string& iSource, const std::string& iTarget) {
    pdmserver::PdmRule rule;
    rule.operation = "download";
    rule.times = 1;
    rule.returnText = "<response/>";
    pdmserver::PdmAttachment attachment;
    attachment.file = iSource;
    rule.attachments.push_back(attachment);
    server.AddRule(rule);
    return SUCCEEDED(spComm->Download(iTarget.c_str(), spNode, 0, "", ""));
  }
  bool Upload(const std::string& iSource) {
    server.ClearReceived();
    QKTChangeGate::ReadMade read({"upload"});  // as after the read of the update that sends it
    if (FAILED(spComm->Upload(iSource.c_str(), spNode))) return false;
    const auto received = server.Received();
    if (received.size() != 1 || !received[0].data || received[0].data->file.empty()) return false;
    lastUpload = received[0].data->file;
    return true;
  }
  void RemoveLastUpload() {
    if (!lastUpload.empty()) ::unlink(lastUpload.c_str());  // a file already gone is gone
    lastUpload.clear();
  }
  std::string lastUpload;
  bool Query() {
    QKTECommunicationServicesOnComm* pExt =
        dynamic_cast<QKTECommunicationServicesOnComm*>(static_cast<QKTICommunicationServices*>(spComm));
    CATIDOMDocument_var spAnswer;
    return pExt && SUCCEEDED(pExt->StartSoapRequest("Query", kQueryRequest, &spAnswer, 0, NULL)) && !!spAnswer;
  }
};

// The bytes of one query round trip as the component's proxy sends and gets them, recorded
// through a relay to the same service in the same session.
bool RecordQuery(int iServicePort, std::string* oRequest, std::string* oAnswer) {
  Recorder recorder;
  if (!recorder.Start(iServicePort)) return false;
  bool ok = false;
  {
    QKTSoapComm proxy;
    proxy.SetEndpoint(("127.0.0.1:" + std::to_string(recorder.Port())).c_str(), nullptr);
    CATUnicodeString ret, code, text, detail;
    ok = proxy.InitSoap(60, 60, 60) == 0 &&
         proxy.Login("anna", "secret", "Aras", "en", "<request/>", &ret, &code, &text, &detail) == 0;
    recorder.Clear();
    ok = ok && proxy.Query("Aras", kQueryRequest, &ret, &code, &text, &detail) == 0;
    *oRequest = recorder.Up();
    *oAnswer = recorder.Down();
  }  // the proxy closes its connection, which ends the relay
  recorder.Join();
  return ok && !oRequest->empty() && !oAnswer->empty();
}

// The request bytes without the "Host:" line, which names the port of the relay each was
// recorded through.
std::string WithoutHostLine(const std::string& iRequest) {
  const size_t at = iRequest.find("\r\nHost: ");
  if (at == std::string::npos) return iRequest;
  const size_t end = iRequest.find("\r\n", at + 2);
  return end == std::string::npos ? iRequest : iRequest.substr(0, at) + iRequest.substr(end);
}

// The bytes of the same query sent by the generated stub alone (BareSoapClient.h).
bool RecordBareQuery(int iServicePort, std::string* oRequest) {
  Recorder recorder;
  if (!recorder.Start(iServicePort)) return false;
  bool ok = false;
  {
    baresoap::BareClient client(recorder.Port());
    ok = client.Query(kQueryRequest, kQueryAnswer);
    *oRequest = recorder.Up();
  }
  recorder.Join();
  return ok && !oRequest->empty();
}

}  // namespace

int main() {
  auto folder = std::make_unique<TempFolder>();
  if (!folder->Ok()) return 1;
  g_Folder = folder->Path();
  const std::string large = Path("large.bin"), small = Path("small.bin");
  if (!MakeFile(large, kLarge) || !MakeFile(small, kSmall)) return 1;

  Service service;
  if (!service.Start()) {
    std::printf("the service side did not start\n");
    return 1;
  }
  bool ok = true;
  // Best of five at 100 MB for the speed (the other work of a shared machine comes in bursts
  // that can hold up every run of one side in three); memory from each size's first run, the
  // small size first, so that what the first transfer of all sets up counts against the small
  // one.
  double rawDown = 1e30, svcDown = 1e30, rawUp = 1e30, svcUp = 1e30;
  long memDown[2] = {0, 0}, memUp[2] = {0, 0}, memRawDown = 0;
  memDown[0] = Measure([&] { return service.Download(small, Path("svc-down-small.bin")); }, &ok).peakGrowthKb;
  memUp[0] = Measure([&] { return service.Upload(small); }, &ok).peakGrowthKb;
  for (int run = 0; run < 5; ++run) {
    Run r = Measure([&] { return RawCopy(large, Path("raw-down.bin"), true); }, &ok);
    rawDown = std::min(rawDown, r.seconds);
    if (run == 0) memRawDown = r.peakGrowthKb;
    r = Measure([&] { return service.Download(large, Path("svc-down.bin")); }, &ok);
    svcDown = std::min(svcDown, r.seconds);
    if (run == 0) memDown[1] = r.peakGrowthKb;
    r = Measure([&] { return RawCopy(large, Path("raw-up.bin"), false); }, &ok);
    rawUp = std::min(rawUp, r.seconds);
    r = Measure([&] { return service.Upload(large); }, &ok);
    svcUp = std::min(svcUp, r.seconds);
    if (run == 0) memUp[1] = r.peakGrowthKb;
    // The raw receiver replaces its one file; the service's file of this upload goes too.
    service.RemoveLastUpload();
  }
  if (!ok || !pdmserver::FileSha256(large).size() ||
      pdmserver::FileSha256(large) != pdmserver::FileSha256(Path("svc-down.bin")) ||
      pdmserver::FileSha256(large) != pdmserver::FileSha256(Path("raw-down.bin"))) {
    std::printf("a transfer failed or its bytes differ\n");
    return 1;
  }

  // The small call: the best of several batches each way.
  std::string request, answer;
  if (!RecordQuery(service.server.Port(), &request, &answer)) {
    std::printf("the query's bytes could not be recorded\n");
    return 1;
  }
  // The floor of the call on this side: the generated stub alone sends the same bytes.
  std::string bareRequest;
  if (!RecordBareQuery(service.server.Port(), &bareRequest)) {
    std::printf("the bare query's bytes could not be recorded\n");
    return 1;
  }
  // Each batch times the three one after the other and gives the ratios of the call through the
  // component to the other two; the target takes the median of the batches, and the fastest
  // batch of each is printed. The stub and the component take turns at going first, so that
  // neither always finds the machine as the other left it, and there are enough batches that a
  // few slow moments of a shared machine leave the median alone.
  constexpr int kCalls = 400;
  constexpr int kBatches = 21;
  double rawCall = 1e30, svcCall = 1e30, bareCall = 1e30;
  BenchAlternations vsStub, vsRaw;
  baresoap::BareClient bare(service.server.Port());
  std::string rawAnswer;
  auto timeStub = [&] {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i)
      if (!bare.Query(kQueryRequest, kQueryAnswer)) ok = false;
    const double stub = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kCalls;
    bare.Close();
    return stub;
  };
  auto timeComponent = [&] {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kCalls; ++i)
      if (!service.Query()) ok = false;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / kCalls;
  };
  for (int batch = 0; batch < kBatches; ++batch) {
    // What the service and the frame's information list record of each call would otherwise
    // pile up over thousands of calls, each batch paying for the growth of the ones before.
    service.server.ClearReceived();
    TSTGlobalOnFrame::s_Entries.clear();
    const double raw = loopback::RawServiceRoundTrips(service.server.Port(), request, kCalls, &ok, &rawAnswer);
    double stub = 0, svc = 0;
    if (batch % 2 == 0) {
      stub = timeStub();
      svc = timeComponent();
    } else {
      svc = timeComponent();
      stub = timeStub();
    }
    vsStub.Add(stub, svc);
    vsRaw.Add(raw, svc);
    rawCall = std::min(rawCall, raw);
    bareCall = std::min(bareCall, stub);
    svcCall = std::min(svcCall, svc);
  }
  service.Stop();
  // The raw answer is the service's answer to the same request: the same query result.
  if (!ok || rawAnswer.find("Bolt M8") == std::string::npos) {
    std::printf("a query failed\n");
    return 1;
  }

  // The 100 MB files go now, not at the end of the run.
  folder.reset();

  const double mb = static_cast<double>(kLarge) / (1 << 20);
  std::printf("download of 100 MB: raw %.0f MB/s, service %.0f MB/s (peak memory growth: raw %ld kB, service "
              "%ld kB at 100 MB, %ld kB at 10 MB)\n",
              mb / rawDown, mb / svcDown, memRawDown, memDown[1], memDown[0]);
  std::printf("upload of 100 MB: raw %.0f MB/s, service %.0f MB/s (peak memory growth: service %ld kB at 100 MB, "
              "%ld kB at 10 MB)\n",
              mb / rawUp, mb / svcUp, memUp[1], memUp[0]);
  std::printf("query round trip (%zu bytes out, %zu back): raw %.1f us, service %.1f us; the generated stub "
              "alone %.1f us (%.3f of raw, %s bytes)\n",
              request.size(), answer.size(), rawCall * 1e6, svcCall * 1e6, bareCall * 1e6, bareCall / rawCall,
              WithoutHostLine(bareRequest) == WithoutHostLine(request) ? "the same" : "other");
  const double extraKb = static_cast<double>(kLarge - kSmall) / 1024;
  Target("transfer_download_vs_raw", svcDown / rawDown, 1.5);
  Target("transfer_upload_vs_raw", svcUp / rawUp, 1.5);
  Target("soap_small_call_vs_stub", vsStub, 1.15);
  InfoLine("soap_small_call_vs_raw", vsRaw.Median());
  Target("transfer_download_memory_per_file_byte", static_cast<double>(memDown[1] - memDown[0]) / extraKb, 0.01);
  Target("transfer_upload_memory_per_file_byte", static_cast<double>(memUp[1] - memUp[0]) / extraKb, 0.01);
  return 0;
}
