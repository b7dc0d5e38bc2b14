// File transfer through the PDM service against a raw loopback socket copy of the same bytes.
//
// The service side is the SOAP proxy the communication component uses for its downloads and
// uploads (QKTSoapComm), talking to the loopback PDM service in this process: a download is a
// DIME attachment streamed from the server's file into a temporary file renamed over the
// target; an upload streams the local file as a DIME attachment, which the service writes to
// its upload folder and digests as it arrives. The baseline moves the same bytes over a plain
// loopback TCP connection from file to file (written and synced the same way).
//
// Targets: throughput through the service at least half the raw copy's (ratio raw/service
// time, goal <= 2) in each direction, and peak memory independent of the file's size: the
// growth of the process's peak resident memory during a 100 MB transfer against a 10 MB one
// (goal <= 1.5; growths below 1 MB count as 1 MB).
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "PdmServer.h"
#include "QKTSoapComm.h"
#include "QKTTestSupport.h"

namespace {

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

// ---- the raw copy ----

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
    for (ssize_t sent = 0; sent < n;) {
      const ssize_t m = ::send(iSocket, buffer.data() + sent, static_cast<size_t>(n - sent), MSG_NOSIGNAL);
      if (m <= 0) return ::close(fd), false;
      sent += m;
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
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (listener < 0 || ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener, 1) != 0 || ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return false;
  bool serverOk = false;
  std::thread server([&] {
    const int s = ::accept(listener, nullptr, nullptr);
    if (s < 0) return;
    serverOk = iServerSends ? SendFile(s, iSource) : ReceiveFile(s, iTarget);
    ::close(s);
  });
  const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  bool clientOk = c >= 0 && ::connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  if (clientOk) clientOk = iServerSends ? ReceiveFile(c, iTarget) : SendFile(c, iSource);
  if (c >= 0) ::close(c);
  server.join();
  ::close(listener);
  return clientOk && serverOk;
}

// ---- through the service ----

struct Service {
  pdmserver::PdmServer server;
  QKTSoapComm comm;
  bool Start() {
    if (!server.Start(0)) return false;
    server.SetUploadFolder(g_Folder);
    pdmserver::PdmRule upload;
    upload.operation = "upload";
    upload.returnText = "<response/>";
    server.AddRule(upload);
    const std::string url = "127.0.0.1:" + std::to_string(server.Port());
    comm.SetEndpoint(url.c_str(), nullptr);
    return comm.InitSoap(60, 60, 60) == 0;
  }
  bool Download(const std::string& iSource, const std::string& iTarget) {
    pdmserver::PdmRule rule;
    rule.operation = "download";
    rule.times = 1;
    rule.returnText = "<response/>";
    pdmserver::PdmAttachment attachment;
    attachment.file = iSource;
    rule.attachments.push_back(attachment);
    server.AddRule(rule);
    CATUnicodeString ret, code, text, detail;
    if (comm.SetDownloadFileNameWithPath(iTarget.c_str()) != 0) return false;
    return comm.Download("Aras", "<request/>", &ret, &code, &text, &detail) == 0;
  }
  bool Upload(const std::string& iSource) {
    CATUnicodeString ret, code, text, detail;
    server.ClearReceived();
    if (comm.Upload("Aras", iSource.c_str(), "<request/>", &ret, &code, &text, &detail) != 0) return false;
    const auto received = server.Received();
    return received.size() == 1 && received[0].data && !received[0].data->file.empty();
  }
};

bool SameFile(const std::string& a, const std::string& b) { return pdmserver::FileSha256(a) == pdmserver::FileSha256(b); }

void Target(const char* iName, double iRatio, double iGoal) {
  std::printf("target %s: %.2f (goal <= %g) %s\n", iName, iRatio, iGoal, iRatio <= iGoal ? "ok" : "MISS");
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
    std::printf("the loopback service did not start\n");
    return 1;
  }
  bool ok = true;
  // Best of three at 100 MB for the speed; memory from each size's first run, the small size
  // first, so that what the first transfer of all sets up counts against the small one.
  double rawDown = 1e30, svcDown = 1e30, rawUp = 1e30, svcUp = 1e30;
  long memSvcDown[2] = {0, 0}, memSvcUp[2] = {0, 0}, memRawDown = 0;
  memSvcDown[0] = Measure([&] { return service.Download(small, Path("svc-down-small.bin")); }, &ok).peakGrowthKb;
  memSvcUp[0] = Measure([&] { return service.Upload(small); }, &ok).peakGrowthKb;
  for (int run = 0; run < 3; ++run) {
    Run r = Measure([&] { return RawCopy(large, Path("raw-down.bin"), true); }, &ok);
    rawDown = std::min(rawDown, r.seconds);
    if (run == 0) memRawDown = r.peakGrowthKb;
    r = Measure([&] { return service.Download(large, Path("svc-down.bin")); }, &ok);
    svcDown = std::min(svcDown, r.seconds);
    if (run == 0) memSvcDown[1] = r.peakGrowthKb;
    r = Measure([&] { return RawCopy(large, Path("raw-up.bin"), false); }, &ok);
    rawUp = std::min(rawUp, r.seconds);
    r = Measure([&] { return service.Upload(large); }, &ok);
    svcUp = std::min(svcUp, r.seconds);
    if (run == 0) memSvcUp[1] = r.peakGrowthKb;
  }
  if (!ok || !SameFile(large, Path("svc-down.bin")) || !SameFile(large, Path("raw-down.bin"))) {
    std::printf("a transfer failed or its bytes differ\n");
    return 1;
  }
  // The 100 MB files go now, not at the end of the run.
  folder.reset();

  const double mb = static_cast<double>(kLarge) / (1 << 20);
  std::printf("download of 100 MB: raw %.0f MB/s, service %.0f MB/s (peak memory growth: raw %ld kB, service "
              "%ld kB at 100 MB, %ld kB at 10 MB)\n",
              mb / rawDown, mb / svcDown, memRawDown, memSvcDown[1], memSvcDown[0]);
  std::printf("upload of 100 MB: raw %.0f MB/s, service %.0f MB/s (peak memory growth: service %ld kB at 100 MB, "
              "%ld kB at 10 MB)\n",
              mb / rawUp, mb / svcUp, memSvcUp[1], memSvcUp[0]);
  auto memRatio = [](const long* iKb) {
    return static_cast<double>(std::max(iKb[1], 1024L)) / static_cast<double>(std::max(iKb[0], 1024L));
  };
  Target("transfer_download_raw_vs_service", svcDown / rawDown, 2);
  Target("transfer_upload_raw_vs_service", svcUp / rawUp, 2);
  Target("transfer_download_peak_memory_100MB_vs_10MB", memRatio(memSvcDown), 1.5);
  Target("transfer_upload_peak_memory_100MB_vs_10MB", memRatio(memSvcUp), 1.5);
  return 0;
}
