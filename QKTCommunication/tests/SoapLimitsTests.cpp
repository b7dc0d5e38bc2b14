// The client's SOAP context against hostile services: one that trickles its answer is cut off
// at the call's deadline, answers over a message limit are refused at once with the limit
// named, and a file streamed as a DIME attachment is held to none of those limits. A kept
// connection that holds bytes nobody asked for, or whose receive failed, carries no further call.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "CATFaultSwitch.h"
#include "TSTBuildPaths.h"
#include "CATProcess.h"
#include "CATUnicodeString.h"
#include "PdmServer.h"
#include "QKTProcessTest.h"
#include "QKTSoapComm.h"
#include "QKTTestSupport.h"
#include "TSTCertificates.h"
#include "TSTRawSocket.h"

namespace {

using Clock = std::chrono::steady_clock;

bool FolderIsEmpty(const std::string& iFolder) {
  bool empty = true;
  if (DIR* dir = ::opendir(iFolder.c_str())) {
    while (dirent* e = ::readdir(dir))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") empty = false;
    ::closedir(dir);
  }
  return empty;
}

// A plain SOAP answer of the query operation around iReturnElement (raw markup inside it).
std::string QueryAnswer(const std::string& iReturnElement) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
      "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"service:Vantrell\">"
      "<SOAP-ENV:Body><ns1:queryResponse>" + iReturnElement + "</ns1:queryResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " + std::to_string(xml.size()) +
         "\r\nConnection: close\r\n\r\n" + xml;
}

class SoapLimitsTest : public QKTProcessTest {
 protected:
  // A client of the service at the port, with the given time-out for everything.
  void Connect(QKTSoapComm& ioComm, int iPort, int iTimeout) {
    ASSERT_EQ(ioComm.InitSoap(iTimeout, iTimeout, iTimeout), 0);
    ASSERT_EQ(ioComm.SetEndpoint(("http://127.0.0.1:" + std::to_string(iPort)).c_str(), ""), 0);
  }
  TempFolder m_Folder;
};

TEST_F(SoapLimitsTest, AServiceThatTricklesItsAnswerIsCutOffAtTheCallDeadline) {
  // Every byte comes well within the one-second wait for a byte; the whole would take 8 s.
  std::string head, rest;
  TSTDimeDownloadAnswer(40, &head, &rest);
  struct Case {
    const char* what;
    std::string head, trickled;
  } cases[] = {
      {"a download whose file trickles", head, rest},
      {"an answer that trickles", "", QueryAnswer("<queryReturn>" + std::string(40, 'x') + "</queryReturn>")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSTTrickleServer server(c.head, c.trickled, 200);
    QKTSoapComm comm;
    Connect(comm, server.Port(), 1);
    CATUnicodeString usReturn, usCode, usString, usDetail;
    const std::string target = m_Folder.File("file.bin");
    const auto start = Clock::now();
    int rc = 0;
    if (c.head.empty()) {
      rc = comm.Query("S", "<q/>", &usReturn, &usCode, &usString, &usDetail);
    } else {
      ASSERT_EQ(comm.SetDownloadFileNameWithPath(target.c_str()), 0);
      rc = comm.Download("S", "<q/>", &usReturn, &usCode, &usString, &usDetail);
    }
    const auto lasted = Clock::now() - start;
    EXPECT_EQ(rc, -1);
    EXPECT_LT(lasted, std::chrono::seconds(4));
    EXPECT_NE(usString.StdString().find("time-out of 1 s"), std::string::npos) << usString.StdString();
    if (!c.head.empty()) {
      EXPECT_NE(comm.GetTransferProblem().StdString().find("time-out of 1 s"), std::string::npos)
          << comm.GetTransferProblem().StdString();
      EXPECT_TRUE(FolderIsEmpty(m_Folder.Path()));  // no partial file
    }
  }
}

// A plain connection waits for the service in the kernel: a service that never answers, or
// that never takes the bytes of a request, still ends the call at its time-out.
TEST_F(SoapLimitsTest, AServiceThatNeitherAnswersNorReadsEndsTheCallAtItsTimeOut) {
  // Reads the request, then stays silent longer than the client waits.
  TSTTrickleServer silent("", "x", 1500);
  // Accepts no connection: the kernel completes the handshake, nobody reads.
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof addr;
  const int deaf = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(deaf, 0);
  ASSERT_EQ(::bind(deaf, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(deaf, 1), 0);
  ASSERT_EQ(::getsockname(deaf, reinterpret_cast<sockaddr*>(&addr), &length), 0);
  const std::string file = m_Folder.File("large.bin");
  WriteTextFile(file, std::string(48u << 20, 'u'));  // more than the sockets' buffers hold
  struct Case {
    const char* what;
    int port;
    bool upload;
  } cases[] = {
      {"a service that does not answer", silent.Port(), false},
      {"a service that takes no bytes", ntohs(addr.sin_port), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QKTSoapComm comm;
    Connect(comm, c.port, 1);
    CATUnicodeString usReturn, usCode, usString, usDetail;
    const auto start = Clock::now();
    const int rc = c.upload ? comm.Upload("S", file.c_str(), "<q/>", &usReturn, &usCode, &usString, &usDetail)
                            : comm.Query("S", "<q/>", &usReturn, &usCode, &usString, &usDetail);
    const auto lasted = Clock::now() - start;
    EXPECT_EQ(rc, -1);
    EXPECT_GE(lasted, std::chrono::milliseconds(900));
    EXPECT_LT(lasted, std::chrono::seconds(4));
    EXPECT_NE(usString.StdString().find("time-out of 1 s"), std::string::npos) << usString.StdString();
  }
  ::close(deaf);
}

TEST_F(SoapLimitsTest, AnswersOverALimitAreRefusedWithTheLimitNamedAndFilesAreNotLimited) {
  SetEnv("QKT_SOAP_MAX_MESSAGE_BYTES", "200000");
  SetEnv("QKT_SOAP_MAX_ATTRIBUTES", "50");
  SetEnv("QKT_SOAP_MAX_DEPTH", "40");
  std::string manyAttributes, fewAttributes, deep;
  for (int i = 0; i < 60; ++i) manyAttributes += " a" + std::to_string(i) + "=\"v\"";
  for (int i = 0; i < 40; ++i) fewAttributes += " a" + std::to_string(i) + "=\"v\"";
  for (int i = 0; i < 60; ++i) deep = "<x>" + deep + "</x>";
  // Values holding '>' do not end their tag; a long text first puts the tag across the end of
  // the first receive buffer.
  std::string manyQuotedGreater;
  for (int i = 0; i < 60; ++i) manyQuotedGreater += " a" + std::to_string(i) + "='v>w'";
  const std::string longText = "<x>" + std::string(65400, 't') + "</x>";
  // Empty elements close themselves: as many as the depth allows twice over, side by side, some
  // with attributes and blanks before their end, also where a long text puts them across the end
  // of the first receive buffer.
  std::string empties;
  for (int i = 0; i < 80; ++i) empties += i % 2 ? "<e/>" : "<e a='1' />";
  std::string fileHead, fileRest;
  TSTDimeDownloadAnswer(1000000, &fileHead, &fileRest);
  struct Case {
    const char* what;
    std::string answer;
    bool download;
    const char* refusal;  // the setting the fault names; null: the call succeeds
  } cases[] = {
      {"an answer within every limit",
       QueryAnswer("<queryReturn" + fewAttributes + ">" + std::string(150000, 'r') + "</queryReturn>"), false, nullptr},
      {"an answer over the size", QueryAnswer("<queryReturn>" + std::string(300000, 'r') + "</queryReturn>"), false,
       "QKT_SOAP_MAX_MESSAGE_BYTES"},
      {"an element with too many attributes", QueryAnswer("<queryReturn" + manyAttributes + ">r</queryReturn>"), false,
       "QKT_SOAP_MAX_ATTRIBUTES"},
      {"too many attributes whose values hold '>'",
       QueryAnswer("<queryReturn" + manyQuotedGreater + ">r</queryReturn>"), false, "QKT_SOAP_MAX_ATTRIBUTES"},
      {"too many attributes after a long text", QueryAnswer(longText + "<queryReturn" + manyAttributes + ">r</queryReturn>"),
       false, "QKT_SOAP_MAX_ATTRIBUTES"},
      {"elements nested too deep", QueryAnswer(deep + "<queryReturn>r</queryReturn>"), false, "QKT_SOAP_MAX_DEPTH"},
      {"empty elements side by side", QueryAnswer(empties + "<queryReturn>r</queryReturn>"), false, nullptr},
      {"empty elements after a long text", QueryAnswer(longText + empties + "<queryReturn>r</queryReturn>"), false,
       nullptr},
      {"a file five times the message size", fileHead + fileRest, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSTTrickleServer server(c.answer, "", 0);
    QKTSoapComm comm;
    Connect(comm, server.Port(), 10);
    CATUnicodeString usReturn, usCode, usString, usDetail;
    int rc = 0;
    const auto start = Clock::now();
    if (c.download) {
      ASSERT_EQ(comm.SetDownloadFileNameWithPath(m_Folder.File("file.bin").c_str()), 0);
      rc = comm.Download("S", "<q/>", &usReturn, &usCode, &usString, &usDetail);
      EXPECT_EQ(ReadTextFile(m_Folder.File("file.bin")).size(), 1000000u);
    } else {
      rc = comm.Query("S", "<q/>", &usReturn, &usCode, &usString, &usDetail);
    }
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    if (c.refusal) {
      EXPECT_EQ(rc, -1);
      EXPECT_NE(usString.StdString().find(c.refusal), std::string::npos) << usString.StdString();
    } else {
      EXPECT_EQ(rc, 0) << usString.StdString();
    }
  }
}

// Runs an external program with its arguments; its exit code, or -1 when it did not end.
int RunProgram(const std::vector<std::string>& iArguments, std::string* oOutput = nullptr) {
  CATProcessRequest request;
  request.arguments = iArguments;
  request.captureOutput = true;
  request.timeLimitMs = 60000;
  CATProcessResult result;
  (void)CATRunProcess(request, &result);  // the outcome is the status read below
  if (oOutput) *oOutput = result.stdoutText + result.stderrText;
  return result.status == CATProcessExited ? result.exitCode : -1;
}

// The external SOAP client logging in, and the file transceiver downloading one file ("K1"
// into "got.bin"), against the service at iUrl. Their exit codes; the texts they left (the
// error document, the transceiver's log) in oTexts.
struct ProgramRuns {
  int soapClient = -1;
  int transceiver = -1;
  std::string texts;
};
ProgramRuns RunBothPrograms(const TempFolder& iFolder, const std::string& iUrl) {
  ProgramRuns runs;
  (void)std::remove(iFolder.File("QKTLoginResponse.xml").c_str());  // may not exist
  runs.soapClient = RunProgram({QKT_SOAPCLIENT_PROGRAM, "Login", iUrl, "anna", "pw", "<a/>", "QktRequest.xml",
                                iFolder.Path(), "false"});
  WriteTextFile(iFolder.File("FilesToTransfer.txt"), "K1|F1|" + iFolder.File("got.bin") + "|0|0\n");
  runs.transceiver = RunProgram({QKT_TRANSCEIVER_PROGRAM, "download", iFolder.Path(), "FilesToTransfer.txt", "anna",
                                 "pw", "<a/>", iUrl, "0", "0", "1", "0", "0", "", "0", ""});
  runs.texts = ReadTextFile(iFolder.File("QKTLoginResponse.xml")) + ReadTextFile(iFolder.File("cft.log"));
  return runs;
}

TEST_F(SoapLimitsTest, TheExternalProgramsTrustTheConfiguredCaFileAndKeepTheCallDeadline) {
  TempFolder pki;
  TSTCertificateAuthority ca("QKT test CA");
  ASSERT_TRUE(ca.IsValid());
  ASSERT_TRUE(ca.WriteCertificate(pki.File("ca.pem")));
  ASSERT_TRUE(ca.IssueServerCertificate("IP:127.0.0.1", pki.File("server.pem"), pki.File("server.key")));
  pdmserver::PdmServer server;
  server.UseTls(pki.File("server.pem"), pki.File("server.key"));
  std::string error;
  ASSERT_TRUE(server.Start(0, &error)) << error;
  for (const char* operation : {"login", "logout"}) {
    pdmserver::PdmRule rule;
    rule.operation = operation;
    rule.returnText = "<response success=\"true\"/>";
    rule.sessionId = "S-1";
    server.AddRule(rule);
  }
  pdmserver::PdmRule download;
  download.operation = "download";
  download.returnText = "<response/>";
  pdmserver::PdmAttachment file;
  file.bytes = "the file";
  download.attachments.push_back(file);
  server.AddRule(download);
  WriteTextFile(m_Folder.File("QktRequest.xml"), "<request/>");

  // The test CA is in no system store: only the CA file makes the service trusted.
  SetEnv("QKT_SOAP_CA_FILE", pki.File("ca.pem"));
  ProgramRuns runs = RunBothPrograms(m_Folder, server.Endpoint());
  EXPECT_EQ(runs.soapClient, 0) << runs.texts;
  EXPECT_EQ(runs.transceiver, 0) << runs.texts;
  EXPECT_EQ(ReadTextFile(m_Folder.File("got.bin")), "the file");
  // A file the transceiver cannot store: its result names the system's reason.
  WriteTextFile(m_Folder.File("FilesToTransfer.txt"), "K1|F1|" + m_Folder.File("missing/got.bin") + "|0|0\n");
  EXPECT_EQ(RunProgram({QKT_TRANSCEIVER_PROGRAM, "download", m_Folder.Path(), "FilesToTransfer.txt", "anna", "pw",
                        "<a/>", server.Endpoint(), "0", "0", "1", "0", "0", "", "0", ""}),
            4);
  const std::string result = ReadTextFile(m_Folder.File("downloadResult.xml"));
  EXPECT_NE(result.find("No such file or directory"), std::string::npos) << result;
  SetEnv("QKT_SOAP_CA_FILE", nullptr);
  runs = RunBothPrograms(m_Folder, server.Endpoint());
  EXPECT_EQ(runs.soapClient, 1) << runs.texts;
  EXPECT_EQ(runs.transceiver, 2) << runs.texts;
  SetEnv("QKT_SOAP_CA_FILE", pki.File("missing.pem"));
  runs = RunBothPrograms(m_Folder, server.Endpoint());
  EXPECT_EQ(runs.soapClient, 3) << runs.texts;
  EXPECT_EQ(runs.transceiver, 2) << runs.texts;
  EXPECT_NE(runs.texts.find("missing.pem"), std::string::npos) << runs.texts;

  // A service that trickles its answer: each program gives up at its deadline.
  SetEnv("QKT_SOAP_CA_FILE", nullptr);
  for (const char* variable : {"QKT_SOAP_CONNECT_TIMEOUT", "QKT_SOAP_SEND_TIMEOUT", "QKT_SOAP_RECV_TIMEOUT"})
    SetEnv(variable, "1");
  const std::string trickledAnswer = QueryAnswer("<loginReturn>" + std::string(40, 'x') + "</loginReturn>");
  TSTTrickleServer trickle("", trickledAnswer, 200);
  const auto start = Clock::now();
  runs = RunBothPrograms(m_Folder, "http://127.0.0.1:" + std::to_string(trickle.Port()));
  // The whole answer would take a fifth of a second per byte; both programs give up long
  // before (the bound leaves room for a loaded machine and the sanitizer build).
  ASSERT_GT(trickledAnswer.size(), 200u);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(20));
  // The soapclient's request went out whole and its answer never came whole: its exit code says
  // that the service may have carried the request out.
  EXPECT_EQ(runs.soapClient, 4) << runs.texts;
  EXPECT_EQ(runs.transceiver, 2) << runs.texts;
  EXPECT_NE(runs.texts.find("time-out of 1 s"), std::string::npos) << runs.texts;
}

// The context kept from call to call carries nothing of an answer into the next request: answers
// whose every element has attributes, with namespaces and elements of their own, leave each
// request on the kept connection byte for byte as the first.
TEST_F(SoapLimitsTest, NothingOfAnAnswerReachesTheNextRequest) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
      "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
      "xmlns:ns1=\"service:Vantrell\" xmlns:own=\"urn:own\" own:e=\"1\"><SOAP-ENV:Header own:h=\"2\">"
      "<own:note own:n=\"3\">n</own:note></SOAP-ENV:Header><SOAP-ENV:Body own:b=\"4\">"
      "<ns1:queryResponse own:r=\"5\"><queryReturn xsi:type=\"xsd:string\" own:q=\"6\">answer</queryReturn>"
      "<own:after own:a=\"7\"/></ns1:queryResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nContent-Length: " +
                             std::to_string(xml.size()) + "\r\nConnection: keep-alive\r\n\r\n" + xml;
  TSTKeptConnectionServer server([&](int) { return std::vector<std::string>{answer}; });
  QKTSoapComm comm;
  Connect(comm, server.Port(), 10);
  for (int call = 0; call < 3; ++call) {
    SCOPED_TRACE(call);
    CATUnicodeString usReturn, usCode, usString, usDetail;
    ASSERT_EQ(comm.Query("S", "<q/>", &usReturn, &usCode, &usString, &usDetail), 0) << usString.StdString();
    EXPECT_EQ(usReturn.StdString(), "answer");
  }
  const std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(server.Connections(), 1);
  EXPECT_NE(requests[0].find("<request>&lt;q/&gt;</request>"), std::string::npos) << requests[0];
  EXPECT_EQ(requests[1], requests[0]);
  EXPECT_EQ(requests[2], requests[0]);
}

// A service that keeps the connection after an answer and then sends more on it, unasked: the
// next call must not take those bytes for its answer. It gets the answer to its own request, on
// a new connection.
TEST_F(SoapLimitsTest, BytesSentAfterAnAnswerAreNeverReadAsTheNextCallsAnswer) {
  auto KeptAnswer = [](const std::string& iText) {
    std::string answer = QueryAnswer("<queryReturn>" + iText + "</queryReturn>");
    answer.replace(answer.find("Connection: close"), 17, "Connection: keep-alive");
    return answer;
  };
  struct Case {
    const char* what;
    std::string unasked;
  } cases[] = {
      {"the answer of another call", KeptAnswer("stale")},
      {"the end of a chunked answer", "0\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TSTKeptConnectionServer server([&](int iConnection) {
      return std::vector<std::string>{KeptAnswer("connection " + std::to_string(iConnection))};
    });
    QKTSoapComm comm;
    Connect(comm, server.Port(), 10);
    CATUnicodeString usReturn, usCode, usString, usDetail;
    ASSERT_EQ(comm.Query("S", "<q/>", &usReturn, &usCode, &usString, &usDetail), 0) << usString.StdString();
    EXPECT_EQ(usReturn.StdString(), "connection 1");
    ASSERT_TRUE(server.SendUnasked(c.unasked));
    usReturn = "";
    EXPECT_EQ(comm.Query("S", "<q/>", &usReturn, &usCode, &usString, &usDetail), 0) << usString.StdString();
    EXPECT_EQ(usReturn.StdString(), "connection 2");
    // A connection that stayed clean carries the next call.
    EXPECT_EQ(comm.Query("S", "<q/>", &usReturn, &usCode, &usString, &usDetail), 0) << usString.StdString();
    EXPECT_EQ(usReturn.StdString(), "connection 2");
  }
}

// An answer sent chunked, whose last chunk comes a moment after the rest, with every receive of
// the call failed in turn. Where the client takes the failure for the end of the answer (the
// call succeeds), the end that comes later must not be read by the next call: that call gets
// its own answer, on a connection of its own.
TEST_F(SoapLimitsTest, AConnectionWhoseReceiveFailedCarriesNoFurtherCall) {
  auto ChunkedAnswer = [](const std::string& iText) {
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
        "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"service:Vantrell\">"
        "<SOAP-ENV:Body><ns1:queryResponse><queryReturn>" + iText +
        "</queryReturn></ns1:queryResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    char size[16];
    std::snprintf(size, sizeof size, "%zx", xml.size());
    return std::vector<std::string>{
        "HTTP/1.1 200 OK\r\nContent-Type: text/xml; charset=utf-8\r\nTransfer-Encoding: chunked\r\n"
        "Connection: keep-alive\r\n\r\n" + std::string(size) + "\r\n" + xml + "\r\n",
        "0\r\n\r\n"};
  };
  bool bRanThrough = false;
  for (int nth = 1; nth < 20 && !bRanThrough; ++nth) {
    SCOPED_TRACE(::testing::Message() << "guarded call " << nth << " failed");
    TSTKeptConnectionServer server([&](int iConnection) { return ChunkedAnswer("connection " + std::to_string(iConnection)); },
                                   300);
    QKTSoapComm comm;
    Connect(comm, server.Port(), 10);
    CATUnicodeString usReturn, usCode, usString, usDetail;
    int rc = 0;
    bool fired = false;
    {
      CATFaultScope armed(nth);
      rc = comm.Query("S", "<q/>", &usReturn, &usCode, &usString, &usDetail);
      fired = CATFaultFired();
    }
    if (!fired) {
      EXPECT_EQ(rc, 0) << usString.StdString();
      bRanThrough = true;
      continue;
    }
    usReturn = "";
    EXPECT_EQ(comm.Query("S", "<q/>", &usReturn, &usCode, &usString, &usDetail), 0) << usString.StdString();
    EXPECT_EQ(usReturn.StdString(), "connection " + std::to_string(server.Connections()));
    EXPECT_GT(server.Connections(), 1);
  }
  EXPECT_TRUE(bRanThrough);
}

}  // namespace
