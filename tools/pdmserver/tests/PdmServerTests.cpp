// The loopback PDM service against a client made of the generated call stubs: every
// operation, the session header, faults, delays, and DIME attachments both ways.
#include <arpa/inet.h>
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <fstream>
#include <memory>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "PdmRequestFraming.h"
#include "PdmServer.h"
#include "QKTTestSupport.h"
#include "TSTRawSocket.h"
#include "soapH.h"

using pdmserver::PdmAttachment;
using pdmserver::PdmReceivedRequest;
using pdmserver::PdmRule;
using pdmserver::PdmServer;

namespace {

// A SOAP context as the client uses it: UTF-8 texts, bounded waits.
class Client {
 public:
  Client() : soap(soap_new1(SOAP_C_UTFSTRING)) {
    soap->socket_flags = MSG_NOSIGNAL;
    soap->connect_timeout = 5;
    soap->send_timeout = 5;
    soap->recv_timeout = 5;
  }
  ~Client() {
    soap_destroy(soap);
    soap_end(soap);
    soap_free(soap);
  }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  char* Dup(const std::string& iText) { return soap_strdup(soap, iText.c_str()); }
  std::string FaultString() {
    const char** s = soap_faultstring(soap);
    return s && *s ? *s : "";
  }
  std::string FaultCode() {
    const char** s = soap_faultcode(soap);
    return s && *s ? *s : "";
  }
  std::string FaultDetail() {
    const char** s = soap_faultdetail(soap);
    return s && *s ? *s : "";
  }
  void SetHeader(const char* iSessionId, const char* iClientId) {
    soap->header = soap_new_SOAP_ENV__Header(soap);
    soap->header->ns4__sessionID = iSessionId ? Dup(iSessionId) : nullptr;
    soap->header->ns6__ClientID = iClientId ? Dup(iClientId) : nullptr;
  }

  struct soap* soap;
};

std::optional<std::string> Text(const char* iText) {
  return iText ? std::optional<std::string>(iText) : std::nullopt;
}

// Bytes with every value from 0 to 255, in an order that is not a plain cycle.
std::string TestBytes(size_t iSize) {
  std::string bytes(iSize, '\0');
  unsigned int x = 12345;
  for (size_t i = 0; i < iSize; ++i) {
    x = x * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(i < 256 ? i : (x >> 16) & 0xFF);
  }
  return bytes;
}

// One operation of the binding called through its generated stub. `parts` are the names of
// its text parts in order; `call` fills them from the values, calls, and hands back the
// return text of a successful call.
struct Operation {
  const char* name;
  std::vector<const char*> parts;
  bool hasData;
  std::function<int(Client&, const char*, const std::vector<std::string>&, ns5__Data*, std::optional<std::string>&)>
      call;
};

#define QKT_SYSTEM_REQUEST_OPERATION(NAME)                                                                  \
  Operation {                                                                                               \
    #NAME, {"system", "request"}, false,                                                                    \
        [](Client& c, const char* url, const std::vector<std::string>& v, ns5__Data*,                       \
           std::optional<std::string>& ret) {                                                               \
          _ns1__##NAME req;                                                                                 \
          req.soap_default(c.soap);                                                                         \
          req.system = c.Dup(v[0]);                                                                         \
          req.request = c.Dup(v[1]);                                                                        \
          _ns1__##NAME##Response resp;                                                                      \
          int rc = soap_call___ns3__##NAME(c.soap, url, nullptr, &req, &resp);                              \
          ret = Text(resp.NAME##Return);                                                                    \
          return rc;                                                                                        \
        }                                                                                                   \
  }

#define QKT_UPLOAD_OPERATION(NAME, DATA)                                                                    \
  Operation {                                                                                               \
    #NAME, {"system", "request"}, true,                                                                     \
        [](Client& c, const char* url, const std::vector<std::string>& v, ns5__Data* data,                  \
           std::optional<std::string>& ret) {                                                               \
          _ns1__##NAME req;                                                                                 \
          req.soap_default(c.soap);                                                                         \
          req.system = c.Dup(v[0]);                                                                         \
          req.request = c.Dup(v[1]);                                                                        \
          req.DATA = data;                                                                                  \
          _ns1__##NAME##Response resp;                                                                      \
          int rc = soap_call___ns3__##NAME(c.soap, url, nullptr, &req, &resp);                              \
          ret = Text(resp.NAME##Return);                                                                    \
          return rc;                                                                                        \
        }                                                                                                   \
  }

const std::vector<Operation>& Operations() {
  static const std::vector<Operation> operations = {
      {"invoke", {"system", "functionName", "request"}, false,
       [](Client& c, const char* url, const std::vector<std::string>& v, ns5__Data*, std::optional<std::string>& ret) {
         _ns1__invoke req;
         req.soap_default(c.soap);
         req.system = c.Dup(v[0]);
         req.functionName = c.Dup(v[1]);
         req.request = c.Dup(v[2]);
         _ns1__invokeResponse resp;
         int rc = soap_call___ns3__invoke(c.soap, url, nullptr, &req, &resp);
         ret = Text(resp.invokeReturn);
         return rc;
       }},
      QKT_SYSTEM_REQUEST_OPERATION(query),
      QKT_SYSTEM_REQUEST_OPERATION(expand),
      QKT_SYSTEM_REQUEST_OPERATION(answerDialogDP),
      QKT_SYSTEM_REQUEST_OPERATION(checkIn),
      QKT_SYSTEM_REQUEST_OPERATION(checkOut),
      QKT_SYSTEM_REQUEST_OPERATION(createItem),
      QKT_SYSTEM_REQUEST_OPERATION(createItemDP),
      QKT_SYSTEM_REQUEST_OPERATION(download),
      QKT_SYSTEM_REQUEST_OPERATION(dynamicInvoke),
      QKT_SYSTEM_REQUEST_OPERATION(getFilteredModelsForPartSet),
      {"login", {"system", "user", "password", "arguments", "languageID"}, false,
       [](Client& c, const char* url, const std::vector<std::string>& v, ns5__Data*, std::optional<std::string>& ret) {
         _ns1__login req;
         req.soap_default(c.soap);
         req.system = c.Dup(v[0]);
         req.user = c.Dup(v[1]);
         req.password = c.Dup(v[2]);
         req.arguments = c.Dup(v[3]);
         req.languageID = c.Dup(v[4]);
         _ns1__loginResponse resp;
         int rc = soap_call___ns3__login(c.soap, url, nullptr, &req, &resp);
         ret = Text(resp.loginReturn);
         return rc;
       }},
      {"logout", {"system"}, false,
       [](Client& c, const char* url, const std::vector<std::string>& v, ns5__Data*, std::optional<std::string>& ret) {
         _ns1__logout req;
         req.soap_default(c.soap);
         req.system = c.Dup(v[0]);
         _ns1__logoutResponse resp;
         int rc = soap_call___ns3__logout(c.soap, url, nullptr, &req, &resp);
         ret = Text(resp.logoutReturn);
         return rc;
       }},
      QKT_SYSTEM_REQUEST_OPERATION(multiExpand),
      QKT_SYSTEM_REQUEST_OPERATION(synchronizePart),
      QKT_SYSTEM_REQUEST_OPERATION(synchronizeSubPart),
      QKT_SYSTEM_REQUEST_OPERATION(updateItem),
      QKT_UPLOAD_OPERATION(upload, uploadData),
      QKT_UPLOAD_OPERATION(uploadAndRegister, uploadAndRegisterData),
  };
  return operations;
}

const Operation& OperationNamed(const std::string& iName) {
  for (const Operation& op : Operations())
    if (iName == op.name) return op;
  throw std::runtime_error("no operation " + iName);
}

class PdmServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(server.Start(0, &error)) << error;
    ASSERT_GT(server.Port(), 0);
    url = server.Endpoint();
  }
  // Calls an operation whose text parts all get `iValue`.
  int Call(Client& c, const std::string& iOperation, const std::string& iValue, std::optional<std::string>& oReturn,
           ns5__Data* iData = nullptr) {
    const Operation& op = OperationNamed(iOperation);
    std::vector<std::string> values(op.parts.size(), iValue);
    return op.call(c, url.c_str(), values, iData, oReturn);
  }
  static PdmRule Rule(const char* iOperation, const char* iReturn) {
    PdmRule rule;
    rule.operation = iOperation;
    rule.returnText = iReturn;
    return rule;
  }

  PdmServer server;
  std::string url;
};

// Text that must survive the wire both ways: markup characters, line ends, and characters
// beyond Latin-1.
const std::string kAwkwardText = "Gr\xC3\xBC\xC3\x9F" "e <a name=\"k\">&amp; 'x'</a>\r\n\t\xE6\x97\xA5\xE6\x9C\xAC \xE2\x9C\x93";

TEST_F(PdmServerTest, EveryOperationCarriesItsPartsAndItsAnswer) {
  const std::vector<std::string>& names = pdmserver::OperationNames();
  ASSERT_EQ(names.size(), Operations().size());
  for (const Operation& op : Operations()) {
    SCOPED_TRACE(op.name);
    std::string answer = std::string("<function name=\"") + op.name + "\">" + kAwkwardText + "</function>";
    server.AddRule(Rule(op.name, answer.c_str()));

    Client client;
    std::vector<std::string> values;
    for (const char* part : op.parts) values.push_back(std::string(part) + " of " + op.name + ": " + kAwkwardText);
    std::string bytes = TestBytes(3000);
    ns5__Data data;
    data.soap_default(client.soap);
    data.__ptr = reinterpret_cast<unsigned char*>(&bytes[0]);
    data.__size = static_cast<int>(bytes.size());
    data.type = client.Dup("");
    if (op.hasData) soap_set_omode(client.soap, SOAP_ENC_DIME);

    server.ClearReceived();
    std::optional<std::string> ret;
    ASSERT_EQ(op.call(client, url.c_str(), values, op.hasData ? &data : nullptr, ret), SOAP_OK) << client.FaultString();
    EXPECT_EQ(ret, answer);

    std::vector<PdmReceivedRequest> received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].operation, op.name);
    ASSERT_EQ(received[0].parts.size(), op.parts.size());
    for (size_t i = 0; i < op.parts.size(); ++i) {
      EXPECT_EQ(received[0].parts[i].first, op.parts[i]);
      EXPECT_EQ(received[0].parts[i].second, values[i]);
    }
    EXPECT_EQ(received[0].data.has_value(), op.hasData);
    if (op.hasData) {
      EXPECT_TRUE(received[0].data->bytes == bytes);
    }
  }
}

TEST_F(PdmServerTest, NullPartsStayAwayAndEmptyPartsArriveEmpty) {
  server.AddRule(Rule("query", ""));
  Client client;
  _ns1__query req;
  req.soap_default(client.soap);
  req.system = client.Dup("");
  _ns1__queryResponse resp;
  ASSERT_EQ(soap_call___ns3__query(client.soap, url.c_str(), nullptr, &req, &resp), SOAP_OK) << client.FaultString();
  ASSERT_NE(resp.queryReturn, nullptr);
  EXPECT_STREQ(resp.queryReturn, "");

  std::vector<PdmReceivedRequest> received = server.Received();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].Part("system"), "");
  EXPECT_FALSE(received[0].Part("request").has_value());
  EXPECT_FALSE(received[0].hadHeader);

  // A rule without a return text answers without the return element: the client reads null.
  PdmRule silent;
  silent.operation = "expand";
  server.AddRule(silent);
  _ns1__expand expand;
  expand.soap_default(client.soap);
  _ns1__expandResponse expandResp;
  ASSERT_EQ(soap_call___ns3__expand(client.soap, url.c_str(), nullptr, &expand, &expandResp), SOAP_OK);
  EXPECT_EQ(expandResp.expandReturn, nullptr);
}

TEST_F(PdmServerTest, SessionHeaderGoesBothWays) {
  PdmRule login = Rule("login", "<ok/>");
  login.sessionId = "S-\xC3\xA4-42";
  server.AddRule(login);
  server.AddRule(Rule("query", "<q/>"));

  Client client;
  client.SetHeader("", "VantrellClient");
  std::optional<std::string> ret;
  ASSERT_EQ(Call(client, "login", "x", ret), SOAP_OK) << client.FaultString();
  ASSERT_NE(client.soap->header, nullptr);
  EXPECT_STREQ(client.soap->header->ns4__sessionID, "S-\xC3\xA4-42");

  // The next request carries the session; an answer without a header leaves none behind.
  client.SetHeader("S-\xC3\xA4-42", "VantrellClient");
  ASSERT_EQ(Call(client, "query", "x", ret), SOAP_OK) << client.FaultString();
  EXPECT_EQ(client.soap->header, nullptr);

  std::vector<PdmReceivedRequest> received = server.Received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_TRUE(received[0].hadHeader);
  EXPECT_EQ(received[0].sessionId, "");
  EXPECT_EQ(received[0].clientId, "VantrellClient");
  EXPECT_EQ(received[1].sessionId, "S-\xC3\xA4-42");
}

TEST_F(PdmServerTest, FaultsComeBackWithCodeStringAndDetail) {
  struct Case {
    const char* operation;
    const char* code;
    const char* string;
    const char* detail;
  } cases[] = {
      {"invoke", "SOAP-ENV:Server", "SESSION_TIMEOUT", ""},
      {"query", "SOAP-ENV:Server", "VCMUX_CLOSED_EXCEPTION", "<ns1:fault>back end \xC3\xA4 is not running</ns1:fault>"},
      {"download", "SOAP-ENV:Client", "no such file \xE2\x9C\x93", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.string);
    PdmRule rule;
    rule.operation = c.operation;
    rule.faultCode = c.code;
    rule.faultString = c.string;
    rule.faultDetail = c.detail;
    server.AddRule(rule);

    Client client;
    std::optional<std::string> ret;
    EXPECT_NE(Call(client, c.operation, "x", ret), SOAP_OK);
    EXPECT_EQ(client.FaultCode(), c.code);
    EXPECT_EQ(client.FaultString(), c.string);
    if (*c.detail) {
      EXPECT_NE(client.FaultDetail().find("back end \xC3\xA4 is not running"), std::string::npos);
    }
  }
}

TEST_F(PdmServerTest, AnOperationWithoutScriptIsAFault) {
  for (const char* op : {"login", "upload"}) {
    Client client;
    std::optional<std::string> ret;
    EXPECT_NE(Call(client, op, "x", ret), SOAP_OK);
    EXPECT_EQ(client.FaultString(), std::string("pdmserver: nothing is scripted for the operation \"") + op + "\"");
  }
  EXPECT_EQ(server.Received().size(), 2u);
}

TEST_F(PdmServerTest, ADelayLongerThanTheReceiveTimeoutEndsInATimeout) {
  PdmRule slow = Rule("query", "<late/>");
  slow.delayMs = 5000;
  server.AddRule(slow);

  Client client;
  client.soap->recv_timeout = -300000;  // 0.3 s
  std::optional<std::string> ret;
  auto start = std::chrono::steady_clock::now();
  int rc = Call(client, "query", "x", ret);
  auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(rc, SOAP_EOF);
  EXPECT_LT(elapsed, std::chrono::seconds(3));
  // Stopping ends the delay in hand instead of waiting it out (the fixture stops the server).
}

TEST_F(PdmServerTest, ADelayWithinTheTimeoutIsWaitedFor) {
  PdmRule slow = Rule("query", "<late/>");
  slow.delayMs = 200;
  server.AddRule(slow);
  Client client;
  std::optional<std::string> ret;
  auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Call(client, "query", "x", ret), SOAP_OK) << client.FaultString();
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  EXPECT_EQ(ret, "<late/>");
}

TEST_F(PdmServerTest, DownloadAttachmentsArriveIntact) {
  TempFolder folder;
  std::string fileBytes = TestBytes(700000);
  ASSERT_TRUE(WriteTextFile(folder.File("model.CATPart"), fileBytes));
  PdmRule download = Rule("download", "<done/>");
  PdmAttachment fromFile;
  fromFile.file = folder.File("model.CATPart");
  fromFile.id = "file-1";
  fromFile.options = "../evil.CATPart";
  PdmAttachment inMemory;
  inMemory.bytes = TestBytes(5000);
  inMemory.type = "text/plain";
  download.attachments = {fromFile, inMemory};
  server.AddRule(download);

  Client client;
  std::optional<std::string> ret;
  ASSERT_EQ(Call(client, "download", "x", ret), SOAP_OK) << client.FaultString();
  EXPECT_EQ(ret, "<done/>");

  std::vector<soap_multipart*> parts;
  for (soap_multipart* p = client.soap->dime.list; p; p = p->next) parts.push_back(p);
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_STREQ(parts[0]->id, "file-1");
  EXPECT_TRUE(std::string(parts[0]->ptr, parts[0]->size) == fileBytes);
  EXPECT_STREQ(parts[1]->type, "text/plain");
  EXPECT_TRUE(std::string(parts[1]->ptr, parts[1]->size) == inMemory.bytes);
  ASSERT_NE(parts[0]->options, nullptr);
  EXPECT_EQ(std::string(parts[0]->options + 4, 15), "../evil.CATPart");
}

// A client that streams an upload from a handle through the DIME read callbacks, in chunks,
// with the length not known ahead.
struct UploadStream {
  const std::string* bytes;
  size_t offset;
};

TEST_F(PdmServerTest, UploadedBytesArriveIntact) {
  enum class Form { Inline, Attachment, Streamed };
  const std::string bytes = TestBytes(600000);
  for (Form form : {Form::Inline, Form::Attachment, Form::Streamed}) {
    SCOPED_TRACE(static_cast<int>(form));
    server.AddRule(Rule("upload", "<stored/>"));
    server.ClearReceived();

    Client client;
    UploadStream stream{&bytes, 0};
    ns5__Data data;
    data.soap_default(client.soap);
    if (form == Form::Streamed) {
      client.soap->fdimereadopen = [](struct soap*, void* h, const char*, const char*, const char*) -> void* {
        static_cast<UploadStream*>(h)->offset = 0;
        return h;
      };
      client.soap->fdimeread = [](struct soap*, void* h, char* buf, size_t len) -> size_t {
        UploadStream* s = static_cast<UploadStream*>(h);
        size_t n = std::min(len, s->bytes->size() - s->offset);
        s->bytes->copy(buf, n, s->offset);
        s->offset += n;
        return n;
      };
      client.soap->fdimereadclose = [](struct soap*, void*) {};
      soap_set_omode(client.soap, SOAP_IO_CHUNK);
      data.__ptr = reinterpret_cast<unsigned char*>(&stream);
      data.__size = 0;
    } else {
      data.__ptr = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
      data.__size = static_cast<int>(bytes.size());
    }
    if (form != Form::Inline) {
      // Document/literal messages carry attachments only in DIME mode, which the caller sets.
      soap_set_omode(client.soap, SOAP_ENC_DIME);
      data.type = client.Dup("");
    }

    std::optional<std::string> ret;
    ASSERT_EQ(Call(client, "upload", "x", ret, &data), SOAP_OK) << client.FaultString();
    EXPECT_EQ(ret, "<stored/>");
    std::vector<PdmReceivedRequest> received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    ASSERT_TRUE(received[0].data.has_value());
    EXPECT_EQ(received[0].data->bytes.size(), bytes.size());
    EXPECT_TRUE(received[0].data->bytes == bytes);
    EXPECT_EQ(received[0].data->id.has_value(), form != Form::Inline);
  }
}

// A client that keeps its connection alive is served on it request after request; a second
// client is served at once on a connection of its own (were it kept waiting, its 5 s receive
// time-out would end it), and the first one goes on on its own connection.
TEST_F(PdmServerTest, AKeptAliveConnectionServesRequestAfterRequestBesideAnotherClient) {
  server.AddRule(Rule("query", "<answer/>"));
  Client kept;
  soap_set_mode(kept.soap, SOAP_IO_KEEPALIVE);
  Client other;
  struct Step {
    Client* client;
    int connection;
  };
  const Step steps[] = {{&kept, 1}, {&kept, 1}, {&kept, 1}, {&other, 2}, {&kept, 1}, {&kept, 1}};
  for (size_t i = 0; i < sizeof steps / sizeof steps[0]; ++i) {
    SCOPED_TRACE(i);
    server.ClearReceived();
    std::optional<std::string> ret;
    EXPECT_EQ(Call(*steps[i].client, "query", "x", ret), SOAP_OK) << steps[i].client->FaultString();
    EXPECT_EQ(ret, "<answer/>");
    soap_destroy(steps[i].client->soap);
    soap_end(steps[i].client->soap);
    const auto received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].connection, steps[i].connection);
    EXPECT_FALSE(received[0].chunked);
  }
  // Stopping does not wait for the idle connection to time out.
  const auto start = std::chrono::steady_clock::now();
  server.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// Clients that keep their connections alive and call at the same time: every request that
// arrives is answered, none is lost to a connection closed for another client.
TEST_F(PdmServerTest, ClientsKeepingTheirConnectionsAliveGetEveryRequestAnswered) {
  server.AddRule(Rule("query", "<answer/>"));
  server.AddRule(Rule("updateItem", "<updated/>"));
  constexpr int kClients = 8;
  constexpr int kCalls = 60;
  std::vector<int> answered(kClients, 0);
  std::vector<std::thread> threads;
  for (int i = 0; i < kClients; ++i)
    threads.emplace_back([&, i] {
      Client client;
      soap_set_mode(client.soap, SOAP_IO_KEEPALIVE);
      for (int call = 0; call < kCalls; ++call) {
        std::optional<std::string> ret;
        const char* operation = call % 3 ? "query" : "updateItem";
        if (Call(client, operation, "client " + std::to_string(i), ret) == SOAP_OK && ret == (call % 3 ? "<answer/>" : "<updated/>"))
          ++answered[i];
        soap_destroy(client.soap);
        soap_end(client.soap);
      }
    });
  for (std::thread& t : threads) t.join();
  for (int i = 0; i < kClients; ++i) EXPECT_EQ(answered[i], kCalls) << "client " << i;
  const auto received = server.Received();
  EXPECT_EQ(received.size(), static_cast<size_t>(kClients * kCalls));
  std::set<int> connections;
  for (const PdmReceivedRequest& r : received) connections.insert(r.connection);
  EXPECT_EQ(connections.size(), static_cast<size_t>(kClients));  // each client kept its one connection
}

// An upload request as raw bytes: the SOAP record, then one attachment record "id1" whose
// options field is exactly iOptionsField, with the file iFile.
std::string RawUpload(const std::string& iOptionsField, const std::string& iFile = "file bytes") {
  auto put16 = [](std::string& out, size_t v) {
    out += static_cast<char>((v >> 8) & 0xFF);
    out += static_cast<char>(v & 0xFF);
  };
  auto pad = [](std::string& out) {
    while (out.size() % 4) out += '\0';
  };
  auto record = [&](unsigned char flags, unsigned char format, const std::string& options, const std::string& id,
                    const std::string& type, const std::string& data) {
    std::string r;
    r += static_cast<char>(0x08 | flags);
    r += static_cast<char>(format);
    put16(r, options.size());
    put16(r, id.size());
    put16(r, type.size());
    put16(r, data.size() >> 16);
    put16(r, data.size() & 0xFFFF);
    r += options;
    pad(r);
    r += id;
    pad(r);
    r += type;
    pad(r);
    r += data;
    pad(r);
    return r;
  };
  const std::string envelope =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
      "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"service:Vantrell\">"
      "<SOAP-ENV:Body><ns1:upload><system>S</system><request>R</request><uploadData href=\"id1\"/>"
      "</ns1:upload></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  const std::string body = record(0x04, 0x20, "", "", "http://schemas.xmlsoap.org/soap/envelope/", envelope) +
                           record(0x02, 0x10, iOptionsField, "id1", "application/octet-stream", iFile);
  return "POST /ZORTA/services/VantrellService HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/dime\r\n"
         "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

TEST_F(PdmServerTest, DimeOptionsAreCheckedAgainstTheBytesThatArrived) {
  server.AddRule(Rule("upload", "<stored/>"));
  server.AddRule(Rule("query", "<answer/>"));
  struct Case {
    const char* what;
    std::string field;                 // the options field as sent
    std::optional<std::string> text;   // recorded text; none: refused
  } cases[] = {
      {"type, length and text", std::string("\0\0\0\3abc", 7), "abc"},
      {"an empty text", std::string("\0\1\0\0", 4), ""},
      {"one byte", std::string("\0", 1), std::nullopt},
      {"three bytes", std::string("\0\0\0", 3), std::nullopt},
      {"a length one past the text", std::string("\0\0\0\4abc", 7), std::nullopt},
      {"the largest length over four bytes", std::string("\0\0\xff\xff", 4), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.ClearReceived();
    const std::string answer = TSTRawExchange(server.Port(), RawUpload(c.field));
    const std::vector<PdmReceivedRequest> received = server.Received();
    if (c.text) {
      EXPECT_NE(answer.find("200 OK"), std::string::npos) << answer;
      EXPECT_TRUE(received.size() == 1u && received[0].data && received[0].data->options == c.text);
      EXPECT_TRUE(received.size() == 1u && received[0].data && received[0].data->bytes == "file bytes");
    } else {
      EXPECT_NE(answer.find("DIME options field"), std::string::npos) << answer.substr(0, 1500);
      EXPECT_TRUE(received.empty());
    }
    // The service goes on serving.
    Client client;
    std::optional<std::string> ret;
    EXPECT_EQ(Call(client, "query", "x", ret), SOAP_OK) << client.FaultString();
    EXPECT_EQ(ret, "<answer/>");
  }
}

// A request of an operation whose parts are "system" and "request" as raw HTTP: iOpenTagExtra
// goes into the operation's start tag, iHeader into the SOAP header, iRequest is the request
// part's content. The connection closes after it unless iKeepAlive.
std::string RawCall(const std::string& iOperation, const std::string& iOpenTagExtra, const std::string& iHeader,
                    const std::string& iRequest, bool iKeepAlive = false) {
  const std::string xml =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
      "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"service:Vantrell\">"
      "<SOAP-ENV:Header>" + iHeader + "</SOAP-ENV:Header><SOAP-ENV:Body><ns1:" + iOperation + iOpenTagExtra +
      "><system>S</system><request>" + iRequest + "</request></ns1:" + iOperation + "></SOAP-ENV:Body></SOAP-ENV:Envelope>";
  return "POST /ZORTA/services/VantrellService HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; "
         "charset=utf-8\r\nSOAPAction: \"\"\r\nContent-Length: " + std::to_string(xml.size()) +
         (iKeepAlive ? "\r\nConnection: keep-alive\r\n\r\n" : "\r\nConnection: close\r\n\r\n") + xml;
}

// A query request as raw HTTP (RawCall).
std::string RawQuery(const std::string& iOpenTagExtra, const std::string& iHeader, const std::string& iRequest) {
  return RawCall("query", iOpenTagExtra, iHeader, iRequest);
}

// The SOAP header that names a session.
std::string SessionHeader(const std::string& iSession) {
  return "<ns4:sessionID xmlns:ns4=\"http://xml.apache.org/axis/session\">" + iSession + "</ns4:sessionID>";
}

// A request is taken however slowly it comes, while it keeps coming: one whose body pauses
// shorter than the pause's time-out each time is answered, however long it takes in all; one
// that stops arriving beside it is dropped once the pause's time-out is over, and not before.
TEST_F(PdmServerTest, ARequestIsTakenWhileItKeepsComingAndDroppedWhenItStops) {
  PdmServer slow;
  slow.SetPauseTimeout(2);
  std::string error;
  ASSERT_TRUE(slow.Start(0, &error)) << error;
  slow.AddRule(Rule("query", "<answer/>"));
  const std::string request = RawQuery("", "", std::string(2000, 'r'));
  const size_t bodyAt = request.find("\r\n\r\n") + 4;
  const std::string beginning = request.substr(0, bodyAt + 100);
  std::chrono::steady_clock::duration stoppedLasted{};
  std::string stoppedAnswer;
  std::thread stopped([&] {
    const auto start = std::chrono::steady_clock::now();
    stoppedAnswer = TSTSteppedExchange(slow.Port(), {{0, beginning}});
    stoppedLasted = std::chrono::steady_clock::now() - start;
  });
  // Six pieces half a second apart: three seconds in all.
  std::vector<std::pair<int, std::string>> steps = {{0, beginning}};
  const size_t piece = (request.size() - beginning.size() + 5) / 6;
  for (size_t at = beginning.size(); at < request.size(); at += piece) steps.push_back({500, request.substr(at, piece)});
  const auto start = std::chrono::steady_clock::now();
  const std::string answered = TSTSteppedExchange(slow.Port(), steps);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2500));
  EXPECT_NE(answered.find("&lt;answer/&gt;"), std::string::npos) << answered;
  stopped.join();
  EXPECT_EQ(stoppedAnswer, "");
  EXPECT_GE(stoppedLasted, std::chrono::milliseconds(1900));
  EXPECT_LT(stoppedLasted, std::chrono::seconds(5));
}

TEST_F(PdmServerTest, ConnectionsThatTrickleTheirRequestHeadAreClosedAtTheHeadTimeOutWhileOthersAreServed) {
  PdmServer slow;
  slow.SetHeadTimeout(1);  // the call itself keeps its time-out of 600 s
  std::string error;
  ASSERT_TRUE(slow.Start(0, &error)) << error;
  slow.AddRule(Rule("query", "<answer/>"));
  // One header byte every 100 ms, each far within the wait for one byte: the head would take
  // ten seconds.
  const std::string head =
      "POST /ZORTA/services/VantrellService HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n"
      "Content-Length: 10\r\n\r\n";
  constexpr int kTricklers = 5;
  std::vector<std::chrono::milliseconds> lasted(kTricklers);
  std::vector<std::thread> tricklers;
  for (int i = 0; i < kTricklers; ++i)
    tricklers.emplace_back([&, i] { lasted[i] = TSTTrickleRequest(slow.Port(), head, 100, 8000); });
  // A client that talks is served beside them.
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  Client client;
  std::optional<std::string> ret;
  EXPECT_EQ(OperationNamed("query").call(client, slow.Endpoint().c_str(), {"x", "x"}, nullptr, ret), SOAP_OK)
      << client.FaultString();
  EXPECT_EQ(ret, "<answer/>");
  for (std::thread& t : tricklers) t.join();
  for (int i = 0; i < kTricklers; ++i) {
    EXPECT_GE(lasted[i].count(), 900) << "trickler " << i;
    EXPECT_LT(lasted[i].count(), 4000) << "trickler " << i;
  }
}

// Waits until iDone holds, looking every 10 ms; false when it still does not after iSeconds.
bool WaitFor(const std::function<bool()>& iDone, int iSeconds = 30) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(iSeconds);
  while (!iDone()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Clients that hold their connections without getting on: a body trickled after a whole head
// (plain or chunked) and connections kept alive that idle between cheap requests, more of them
// than the service once served side by side, and more than it holds at once. A client that
// talks is served within moments all the same. Beside them, a client far slower than any of
// them, which pauses for seconds in the middle of its upload, is not hurried: its file is stored
// whole.
TEST_F(PdmServerTest, NoSetOfSlowOrIdleClientsKeepsAnotherClientWaiting) {
  server.AddRule(Rule("upload", "<stored/>"));
  const std::string file = TestBytes(24 * 1024);
  const std::string upload = RawUpload("", file);
  const size_t bodyAt = upload.find("\r\n\r\n") + 4;
  std::vector<std::pair<int, std::string>> uploadSteps = {{0, upload.substr(0, bodyAt + 2048)}};
  for (size_t at = bodyAt + 2048; at < upload.size(); at += 4096)
    uploadSteps.push_back({at == bodyAt + 2048 ? 6000 : 250, upload.substr(at, 4096)});
  std::string uploadAnswer;
  std::thread slowClient([&] { uploadAnswer = TSTSteppedExchange(server.Port(), uploadSteps); });

  const std::string head =
      "POST /ZORTA/services/VantrellService HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\n";
  std::string keptAliveQuery = RawQuery("", "", "cheap");
  keptAliveQuery.replace(keptAliveQuery.find("Connection: close"), 17, "Connection: keep-alive");
  const std::string trickledBody = head + "Content-Length: 1000\r\n\r\n";
  struct Case {
    const char* what;
    std::string first, next;
    int intervalMs;
    int holders;
    int maxConnections;  // 0: as the service holds unless told
  } cases[] = {
      {"bodies trickled a byte every 5 s", trickledBody, " ", 5000, 70, 0},
      {"chunked bodies trickled a byte every 5 s", head + "Transfer-Encoding: chunked\r\n\r\n", "1\r\n \r\n", 5000, 70, 0},
      {"connections kept alive that idle 8 s between requests", keptAliveQuery, keptAliveQuery, 8000, 70, 0},
      {"more idle connections than the service holds", keptAliveQuery, keptAliveQuery, 8000, 40, 16},
      {"more trickled bodies than the service holds", trickledBody, " ", 5000, 40, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PdmServer crowded;
    if (c.maxConnections > 0) crowded.SetMaxConnections(c.maxConnections);
    std::string error;
    EXPECT_TRUE(crowded.Start(0, &error)) << error;
    crowded.AddRule(Rule("query", "<answer/>"));
    TSTHeldConnections holders(crowded.Port(), c.holders, c.first, c.next, c.intervalMs);
    EXPECT_EQ(holders.Connected(), c.holders);
    // The service holds them, as many as it may, before the client comes.
    const int held = c.maxConnections > 0 ? c.maxConnections : c.holders;
    EXPECT_TRUE(WaitFor([&] { return crowded.OpenConnections() >= held; })) << crowded.OpenConnections();
    Client client;
    std::optional<std::string> ret;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(OperationNamed("query").call(client, crowded.Endpoint().c_str(), {"x", "x"}, nullptr, ret), SOAP_OK)
        << client.FaultString();
    EXPECT_EQ(ret, "<answer/>");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
  }

  slowClient.join();
  EXPECT_NE(uploadAnswer.find("200 OK"), std::string::npos) << uploadAnswer.substr(0, 1500);
  const std::vector<PdmReceivedRequest> received = server.Received();
  ASSERT_EQ(received.size(), 1u);
  ASSERT_TRUE(received[0].data.has_value());
  EXPECT_TRUE(received[0].data->bytes == file);
}

// A request that the runtime stops reading part of the way (a header it must understand and
// cannot) leaves the rest of its bytes unread, here a further login sent right behind it on the
// same connection. Nothing of them is read as part of another client's request, nor is that
// login carried out for another client: each request starts clean, on its own connection.
TEST_F(PdmServerTest, AMalformedRequestLeavesNothingForTheNextClients) {
  server.AddRule(Rule("login", "<welcome/>"));
  auto post = [](const std::string& iHeader, const std::string& iUser) {
    const std::string envelope =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><SOAP-ENV:Envelope "
        "xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" xmlns:ns1=\"service:Vantrell\"><SOAP-ENV:Header>" +
        iHeader + "</SOAP-ENV:Header><SOAP-ENV:Body><ns1:login><system>S</system><user>" + iUser +
        "</user><password>p</password></ns1:login></SOAP-ENV:Body></SOAP-ENV:Envelope>";
    return "POST /ZORTA/services/VantrellService HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; "
           "charset=utf-8\r\nContent-Length: " + std::to_string(envelope.size()) + "\r\n\r\n" + envelope;
  };
  const std::string malformed =
      post("<x:unknown xmlns:x=\"urn:x\" SOAP-ENV:mustUnderstand=\"1\"/>", "broken") + post("", "behind the broken one");
  constexpr int kRounds = 3;
  constexpr int kLogins = 30;
  int answered = 0;
  for (int round = 0; round < kRounds; ++round) {
    const std::string refused = TSTRawExchange(server.Port(), malformed);
    EXPECT_NE(refused.find("must be understood"), std::string::npos) << refused;
    for (int i = 0; i < kLogins; ++i) {
      Client client;
      std::optional<std::string> ret;
      if (OperationNamed("login").call(client, url.c_str(), {"S", "user " + std::to_string(i), "p", "a", "en"}, nullptr,
                                       ret) == SOAP_OK &&
          ret == "<welcome/>")
        ++answered;
      else
        ADD_FAILURE() << "round " << round << ", login " << i << ": " << client.FaultString();
    }
  }
  EXPECT_EQ(answered, kRounds * kLogins);
  // What the service took are the logins of those clients, each once.
  std::multiset<std::string> users;
  for (const PdmReceivedRequest& r : server.Received())
    if (r.operation == "login") users.insert(r.Part("user").value_or(""));
  EXPECT_EQ(users.size(), static_cast<size_t>(kRounds * kLogins));
  EXPECT_EQ(users.count("broken"), 0u);
  EXPECT_EQ(users.count("behind the broken one"), 0u);
}

// A client that asks to be told to go on before it sends its body ("Expect: 100-continue") is
// told so once, as soon as its head has arrived, and then answered.
TEST_F(PdmServerTest, AClientThatAsksToBeToldToGoOnIsToldOnce) {
  server.AddRule(Rule("query", "<answer/>"));
  std::string request = RawQuery("", "", "r");
  const size_t bodyAt = request.find("\r\n\r\n") + 4;
  request.insert(bodyAt - 2, "Expect: 100-continue\r\n");
  const size_t newBodyAt = bodyAt + 22;
  const std::string answer =
      TSTSteppedExchange(server.Port(), {{0, request.substr(0, newBodyAt)}, {300, request.substr(newBodyAt)}});
  const size_t goOn = answer.find("HTTP/1.1 100 Continue\r\n\r\n");
  EXPECT_EQ(goOn, 0u) << answer;
  EXPECT_EQ(answer.find("100 Continue", goOn + 21), std::string::npos) << answer;
  EXPECT_NE(answer.find("HTTP/1.1 200 OK"), std::string::npos) << answer;
  EXPECT_NE(answer.find("&lt;answer/&gt;"), std::string::npos) << answer;
}

// What the service records of a request names the client's own address, as the runtime has it:
// a client on another loopback address than the service's.
TEST_F(PdmServerTest, EachRequestNamesTheAddressOfItsClient) {
  server.AddRule(Rule("query", "<answer/>"));
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(0x7F000002);  // 127.0.0.2
  sockaddr_in service{};
  service.sin_family = AF_INET;
  service.sin_port = htons(static_cast<uint16_t>(server.Port()));
  service.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&service), sizeof service), 0);
  const std::string request = RawQuery("", "", "r");
  ASSERT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
  std::string answer;
  char buffer[4096];
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  ::close(fd);
  EXPECT_NE(answer.find("&lt;answer/&gt;"), std::string::npos) << answer;
  Client client;
  std::optional<std::string> ret;
  EXPECT_EQ(Call(client, "query", "x", ret), SOAP_OK) << client.FaultString();
  const std::vector<PdmReceivedRequest> received = server.Received();
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].peer, "127.0.0.2");
  EXPECT_EQ(received[1].peer, "127.0.0.1");
}

// Whether AddressSanitizer's runtime serves this process's allocations: its allocator keeps
// freed memory a while (its quarantine) whatever the program gives back, so the memory a process
// shows after freeing tells nothing there.
bool AddressSanitizerAllocates() { return dlsym(RTLD_DEFAULT, "__asan_init") != nullptr; }

// The resident memory of this process: what the system gives it now (kB).
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Requests without a session of the stateful mode, each of 9.5 MB, many at once: each is
// refused once a little of it has arrived (what it sends after is read and dropped), and what
// they make the service hold stays small, while they arrive and after. In a session, a large
// upload is taken whole.
TEST(PdmServerWithoutSession, LargeRequestsWithoutASessionHoldLittleOfTheService) {
  TempFolder folder;
  ASSERT_TRUE(WriteTextFile(folder.File("users"), pdmserver::PdmUserLine("alice", "alice-secret", 1000) + "\n"));
  ASSERT_EQ(::chmod(folder.File("users").c_str(), 0600), 0);
  PdmServer server;
  pdmserver::PdmStatefulOptions options;
  options.dataset = PDMSERVER_TEST_DATASET;
  options.users = folder.File("users");
  options.stateOut = folder.File("state");
  std::string error;
  ASSERT_TRUE(server.UseDataset(options, &error) && server.Start(0, &error)) << error;
  const std::string request = RawQuery("", "", std::string(9500000, 'r'));
  constexpr int kClients = 32;
  const long before = ResidentKb();
  ASSERT_GT(before, 0);
  std::atomic<long> peak{before};
  std::atomic<bool> sending{true};
  std::thread watch([&] {
    while (sending) {
      peak = std::max(peak.load(), ResidentKb());
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  std::vector<std::string> answers(kClients);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i)
    clients.emplace_back([&, i] { answers[i] = TSTRawExchange(server.Port(), request, 20000); });
  for (std::thread& t : clients) t.join();
  sending = false;
  watch.join();
  for (int i = 0; i < kClients; ++i)
    EXPECT_NE(answers[i].find("a request without a session holds at most 65536 bytes"), std::string::npos)
        << "client " << i << ": " << answers[i].substr(0, 600);
  // Held whole, the 32 requests alone are 304 MB (and their parse several times that); the bounds
  // leave room for what the sanitizers' allocator keeps of freed memory on a busy machine.
  EXPECT_LT(peak - before, 96 * 1024) << "kB more while they arrived";
  EXPECT_LT(ResidentKb() - before, 48 * 1024) << "kB more after them";

  // A session's upload of 3 MB is taken whole.
  Client client;
  std::optional<std::string> ret;
  ASSERT_EQ(OperationNamed("login").call(client, server.Endpoint().c_str(),
                                         {"Aras", "alice", "alice-secret", "<request/>", "en"}, nullptr, ret),
            SOAP_OK)
      << client.FaultString();
  ASSERT_TRUE(client.soap->header && client.soap->header->ns4__sessionID);
  const std::string session = client.soap->header->ns4__sessionID;
  const std::string upload = RawQuery("", SessionHeader(session), std::string(3u << 20, 'r'));
  const std::string answer = TSTRawExchange(server.Port(), upload, 20000);
  EXPECT_NE(answer.find("malformed request"), std::string::npos) << answer.substr(0, 600);  // read whole, then refused for what it says
}

// The descriptors this process holds open now.
int OpenDescriptors() {
  int count = 0;
  if (DIR* fds = ::opendir("/proc/self/fd")) {
    while (const dirent* entry = ::readdir(fds))
      if (entry->d_name[0] != '.') ++count;
    ::closedir(fds);
  }
  return count - 1;  // the listing's own
}

// The stateful service of the test dataset in this process, with one user, and the session of
// a login of hers.
class StatefulService {
 public:
  // iConfigure sets the service up before it starts.
  bool Start(const std::function<void(PdmServer&)>& iConfigure = {}) {
    if (!WriteTextFile(folder.File("users"), pdmserver::PdmUserLine("alice", "alice-secret", 1000) + "\n") ||
        ::chmod(folder.File("users").c_str(), 0600) != 0)
      return false;
    pdmserver::PdmStatefulOptions options;
    options.dataset = PDMSERVER_TEST_DATASET;
    options.users = folder.File("users");
    options.stateOut = folder.File("state");
    if (iConfigure) iConfigure(server);
    return server.UseDataset(options, &error) && server.Start(0, &error);
  }
  std::string Login() {
    Client client;
    std::optional<std::string> ret;
    if (OperationNamed("login").call(client, server.Endpoint().c_str(), {"Aras", "alice", "alice-secret", "<request/>", "en"},
                                     nullptr, ret) != SOAP_OK ||
        !client.soap->header || !client.soap->header->ns4__sessionID)
      return std::string();
    return client.soap->header->ns4__sessionID;
  }

  TempFolder folder;
  PdmServer server;
  std::string error;
};

// A request without a session is refused once its first 64 KiB have arrived, however its bytes
// come: in pieces or all at once. One of a session is taken whole, and so is a small one
// without.
TEST(PdmServerWithoutSession, ARequestPastItsFirst64KiBIsRefusedHoweverItArrives) {
  StatefulService service;
  ASSERT_TRUE(service.Start()) << service.error;
  const std::string session = service.Login();
  ASSERT_FALSE(session.empty());
  const std::string refusal = "a request without a session holds at most 65536 bytes";
  const struct Case {
    const char* what;
    size_t bytes;
    bool inSession;
    size_t piece;  // 0: all at once
    bool refused;
  } cases[] = {
      {"60 KB without a session, at once", 60000, false, 0, false},
      {"70 KB without a session, at once", 70000, false, 0, true},
      {"130 KB without a session, at once", 130000, false, 0, true},
      {"130 KB without a session, in pieces", 130000, false, 4096, true},
      {"130 KB in a session, at once", 130000, true, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string request = RawQuery("", c.inSession ? SessionHeader(session) : "", std::string(c.bytes, 'r'));
    const std::string answer = c.piece ? TSTPacedExchange(service.server.Port(), request, c.piece, 0, 20000)
                                       : TSTRawExchange(service.server.Port(), request, 20000);
    EXPECT_NE(answer.find("HTTP/1.1"), std::string::npos) << answer.substr(0, 600);
    EXPECT_EQ(answer.find(refusal) != std::string::npos, c.refused) << answer.substr(0, 600);
  }
}

// With every connection taken, new clients that have shown no session (connections with half a
// request head) give way to one another: a client's connection kept alive between its requests
// stays and serves its next request.
TEST_F(PdmServerTest, PastItsConnectionsNewClientsGiveWayBeforeAConnectionKeptAlive) {
  PdmServer crowded;
  crowded.SetMaxConnections(8);
  std::string error;
  ASSERT_TRUE(crowded.Start(0, &error)) << error;
  crowded.AddRule(Rule("query", "<answer/>"));
  const std::string query = RawCall("query", "", "", "kept", true);
  TSTRawConnection kept(crowded.Port());
  ASSERT_TRUE(kept.Send(query));
  EXPECT_NE(kept.ReadAnswer().find("&lt;answer/&gt;"), std::string::npos);
  {
    TSTHeldConnections newcomers(crowded.Port(), 20, "POST /ZORTA/services/VantrellService HTTP/1.1\r\nHost: 1", "2", 60000);
    EXPECT_EQ(newcomers.Connected(), 20);
    // A further client comes after them all: once it is answered, the service has taken them.
    Client client;
    std::optional<std::string> ret;
    EXPECT_EQ(OperationNamed("query").call(client, crowded.Endpoint().c_str(), {"x", "x"}, nullptr, ret), SOAP_OK)
        << client.FaultString();
    EXPECT_LE(crowded.OpenConnections(), 8);
    ASSERT_TRUE(kept.Send(query));
    EXPECT_NE(kept.ReadAnswer().find("&lt;answer/&gt;"), std::string::npos);
  }
  EXPECT_EQ(crowded.Received().size(), 3u);
}

// With every connection taken and anonymous clients coming all the while, each holding half a
// request head: a client whose connection has served its session sends its next requests in
// pieces, slowly; they arrive and are answered every one, however many clients come meanwhile.
TEST_F(PdmServerTest, PastItsConnectionsTheNextRequestOfASessionClientStaysWhileItArrives) {
  PdmServer crowded;
  crowded.SetMaxConnections(16);
  std::string error;
  ASSERT_TRUE(crowded.Start(0, &error)) << error;
  crowded.AddRule(Rule("query", "<answer/>"));
  auto query = [](int iNumber) { return RawCall("query", "", SessionHeader("S-1"), "q" + std::to_string(iNumber), true); };
  TSTRawConnection user(crowded.Port());
  ASSERT_TRUE(user.Send(query(0)));
  ASSERT_NE(user.ReadAnswer().find("&lt;answer/&gt;"), std::string::npos);
  std::atomic<bool> stop{false};
  std::thread crowd([&] {
    std::deque<std::unique_ptr<TSTRawConnection>> held;
    while (!stop) {
      held.push_back(std::make_unique<TSTRawConnection>(crowded.Port()));
      (void)held.back()->Send("POST /ZORTA/services/VantrellService HTTP/1.1\r\nHost: 1");
      if (held.size() > 64) held.pop_front();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  int answered = 0;
  for (int i = 1; i <= 5; ++i) {
    // In three pieces 0.6 s apart.
    const std::string request = query(i);
    const size_t third = request.size() / 3;
    bool sent = user.Send(request.substr(0, third));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    sent = sent && user.Send(request.substr(third, third));
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    sent = sent && user.Send(request.substr(2 * third));
    if (!sent || user.ReadAnswer(10000).find("&lt;answer/&gt;") == std::string::npos) break;
    ++answered;
  }
  stop = true;
  crowd.join();
  EXPECT_EQ(answered, 5);
  EXPECT_LE(crowded.OpenConnections(), 16);
}

// One session asks for far more downloads of a large file at once than the service has workers,
// and reads none of the answers. The service writes the answers of a few of them at a time; the
// others wait, and a client beside it is answered at once, again and again.
TEST_F(PdmServerTest, ASessionThatReadsNoAnswersHoldsFewWorkers) {
  TempFolder folder;
  ASSERT_TRUE(WriteTextFile(folder.File("large.bin"), TestBytes(16u << 20)));
  PdmRule download = Rule("download", "<done/>");
  PdmAttachment file;
  file.file = folder.File("large.bin");
  download.attachments = {file};
  server.AddRule(download);
  server.AddRule(Rule("query", "<answer/>"));
  constexpr int kDownloads = 70;
  std::vector<std::unique_ptr<TSTRawConnection>> greedy;
  for (int i = 0; i < kDownloads; ++i) {
    greedy.push_back(std::make_unique<TSTRawConnection>(server.Port(), 4096));
    ASSERT_TRUE(greedy.back()->Send(RawCall("download", "", SessionHeader("greedy"), "d" + std::to_string(i))));
  }
  auto downloads = [&] {
    int n = 0;
    for (const PdmReceivedRequest& r : server.Received()) n += r.operation == "download";
    return n;
  };
  ASSERT_TRUE(WaitFor([&] { return downloads() >= 8; })) << downloads();
  for (int i = 0; i < 3; ++i) {
    Client quiet;
    std::optional<std::string> ret;
    EXPECT_EQ(Call(quiet, "query", "x", ret), SOAP_OK) << "query " << i << ": " << quiet.FaultString();
    EXPECT_EQ(ret, "<answer/>");
  }
  EXPECT_LE(downloads(), 8);
  greedy.clear();  // their answers go unread: the connections break
}

// More requests of one session at once than it may have with the workers: those past its turns
// wait until a turn is free, and each is answered in full; beside them, another client's
// requests are answered too. Nothing of a request read while it waited reaches another one.
TEST_F(PdmServerTest, RequestsOfASessionPastItsTurnsWaitAndAreEachAnswered) {
  PdmRule slow = Rule("query", "<answer/>");
  slow.contains = "busy";
  slow.delayMs = 500;  // holds its turn a while
  server.AddRule(slow);
  server.AddRule(Rule("query", "<other/>"));
  constexpr int kRequests = 24;
  std::vector<std::unique_ptr<TSTRawConnection>> busy;
  for (int i = 0; i < kRequests; ++i) {
    busy.push_back(std::make_unique<TSTRawConnection>(server.Port()));
    ASSERT_TRUE(busy.back()->Send(RawCall("query", "", SessionHeader("session-1"), "busy " + std::to_string(i), true)));
  }
  ASSERT_TRUE(WaitFor([&] { return server.Received().size() >= 8; }));
  for (int i = 0; i < 4; ++i) {
    Client other;
    std::optional<std::string> ret;
    EXPECT_EQ(Call(other, "query", "x", ret), SOAP_OK) << "other query " << i << ": " << other.FaultString();
    EXPECT_EQ(ret, "<other/>");
  }
  for (int i = 0; i < kRequests; ++i)
    EXPECT_NE(busy[i]->ReadAnswer(30000).find("&lt;answer/&gt;"), std::string::npos) << "request " << i;
  std::multiset<std::string> requests;
  for (const PdmReceivedRequest& r : server.Received()) requests.insert(r.Part("request").value_or(""));
  for (int i = 0; i < kRequests; ++i) EXPECT_EQ(requests.count("busy " + std::to_string(i)), 1u) << "request " << i;
}

// A session has its most requests with the workers, each taking long, and more of them wait for
// its turn: those whose clients close are let go at once, and the others are refused when they
// have waited the time-out of a request, told so, without being carried out.
TEST_F(PdmServerTest, RequestsWaitingForTheirSessionsTurnGoWithTheirClientsAndHaveADeadline) {
  constexpr int kCallTimeoutSec = 8;
  PdmServer limited;
  limited.SetCallTimeout(kCallTimeoutSec);
  std::string error;
  ASSERT_TRUE(limited.Start(0, &error)) << error;
  PdmRule slow = Rule("query", "<answer/>");
  slow.contains = "busy";
  slow.delayMs = 60000;  // ended when the service stops
  limited.AddRule(slow);
  limited.AddRule(Rule("query", "<other/>"));
  std::vector<std::unique_ptr<TSTRawConnection>> busy, waiting;
  for (int i = 0; i < 8; ++i) {
    busy.push_back(std::make_unique<TSTRawConnection>(limited.Port()));
    ASSERT_TRUE(busy.back()->Send(RawCall("query", "", SessionHeader("S-1"), "busy " + std::to_string(i))));
  }
  ASSERT_TRUE(WaitFor([&] { return limited.Received().size() >= 8; }));
  for (int i = 0; i < 20; ++i) {
    waiting.push_back(std::make_unique<TSTRawConnection>(limited.Port()));
    ASSERT_TRUE(waiting.back()->Send(RawCall("query", "", SessionHeader("S-1"), "waiting " + std::to_string(i))));
  }
  ASSERT_TRUE(WaitFor([&] { return limited.OpenConnections() == 28; }));
  waiting.resize(8);  // the clients of 12 go
  // Well before the deadline of those that wait.
  EXPECT_TRUE(WaitFor([&] { return limited.OpenConnections() <= 16; }, kCallTimeoutSec / 2)) << limited.OpenConnections();
  for (size_t i = 0; i < waiting.size(); ++i) {
    const std::string answer = waiting[i]->ReadAnswer(3 * kCallTimeoutSec * 1000);
    EXPECT_NE(answer.find("the request waited " + std::to_string(kCallTimeoutSec) +
                          " s, the time-out of a request, for its turn with the workers; it was not carried out"),
              std::string::npos)
        << i << ": " << answer;
  }
  EXPECT_EQ(limited.Received().size(), 8u);  // none of those that waited was carried out
}

// With every connection taken, one session's requests keep coming past its turns and wait: the
// longest waiting of them give way to the newcomers, and a quiet client's connection kept alive
// between its requests stays and serves each one.
TEST_F(PdmServerTest, PastItsConnectionsRequestsWaitingForTheirTurnGiveWayBeforeAnActiveClient) {
  PdmServer crowded;
  crowded.SetMaxConnections(16);
  std::string error;
  ASSERT_TRUE(crowded.Start(0, &error)) << error;
  PdmRule slow = Rule("query", "<answer/>");
  slow.contains = "busy";
  slow.delayMs = 60000;  // ended when the service stops
  crowded.AddRule(slow);
  crowded.AddRule(Rule("query", "<other/>"));
  TSTRawConnection quiet(crowded.Port());
  auto ask = [&] {
    return quiet.Send(RawCall("query", "", SessionHeader("Q-1"), "quiet", true)) &&
           quiet.ReadAnswer().find("&lt;other/&gt;") != std::string::npos;
  };
  ASSERT_TRUE(ask());
  std::vector<std::unique_ptr<TSTRawConnection>> greedy;
  for (int i = 0; i < 8; ++i) {
    greedy.push_back(std::make_unique<TSTRawConnection>(crowded.Port()));
    ASSERT_TRUE(greedy.back()->Send(RawCall("query", "", SessionHeader("S-1"), "busy " + std::to_string(i))));
  }
  ASSERT_TRUE(WaitFor([&] { return crowded.Received().size() >= 9; }));
  int answered = 0;
  for (int round = 0; round < 15; ++round) {
    for (int i = 0; i < 4; ++i) {
      greedy.push_back(std::make_unique<TSTRawConnection>(crowded.Port()));
      (void)greedy.back()->Send(RawCall("query", "", SessionHeader("S-1"), "more " + std::to_string(i)));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (!ask()) break;
    ++answered;
  }
  EXPECT_EQ(answered, 15);
  EXPECT_LE(crowded.OpenConnections(), 16);
}

// Requests of a session whose bodies arrive slowly, many at once: what they hold in memory stays
// within their user's share of the budget (and each one's first 64 KiB), the rest goes to files;
// when their clients go, the memory goes back to the system and the files and connections close.
TEST(PdmServerBudget, RequestsInProgressHoldTheirBudgetOfMemoryAndGiveItBack) {
  StatefulService service;
  // A user's share: 4 MiB of memory, 40 files.
  ASSERT_TRUE(service.Start([](PdmServer& s) { s.SetRequestBudget(16u << 20, 160); })) << service.error;
  const std::string session = service.Login();
  ASSERT_FALSE(session.empty());
  const std::string request = RawQuery("", SessionHeader(session), std::string(4u << 20, 'r'));
  const std::string sent = request.substr(0, 1536u << 10);
  constexpr int kRequests = 40;
  const long before = ResidentKb();
  const int descriptorsBefore = OpenDescriptors();
  {
    std::vector<std::unique_ptr<TSTRawConnection>> slow;
    for (int i = 0; i < kRequests; ++i) {
      slow.push_back(std::make_unique<TSTRawConnection>(service.server.Port()));
      ASSERT_TRUE(slow.back()->Send(sent));
    }
    // Taken in: each holds its connection (both ends are in this process), and all but the few
    // the budget holds have a file.
    ASSERT_TRUE(WaitFor([&] { return OpenDescriptors() >= descriptorsBefore + 3 * kRequests - 6; }))
        << OpenDescriptors() - descriptorsBefore;
    EXPECT_LE(OpenDescriptors(), descriptorsBefore + 3 * kRequests);
    // Held whole in memory, their 60 MB would show. What they may hold is 10.5 MB: the user's
    // share of the budget, the share of the client's address for the requests whose session is
    // not checked yet, and the requests' own first parts (more under AddressSanitizer, whose
    // allocator keeps freed memory a while).
    EXPECT_LT(ResidentKb() - before, 24 * 1024) << "kB more while they arrive";
  }
  ASSERT_TRUE(WaitFor([&] { return OpenDescriptors() <= descriptorsBefore; })) << OpenDescriptors() - descriptorsBefore;
  // The service hands freed memory back to the system a while after the requests end (it trims
  // at most once a second), so the bound is waited for, not sampled once.
  if (!AddressSanitizerAllocates())
    EXPECT_TRUE(WaitFor([&] { return ResidentKb() - before < 8 * 1024; }, 10))
        << ResidentKb() - before << " kB more after them";
  // The session goes on.
  const std::string answer = TSTRawExchange(service.server.Port(), RawQuery("", SessionHeader(session), "<request/>"));
  EXPECT_NE(answer.find("HTTP/1.1"), std::string::npos);
  EXPECT_EQ(answer.find("without a session"), std::string::npos) << answer.substr(0, 600);
}

// The disk room an upload takes, of the file that holds what arrives past the memory, while its
// attachment is written to the upload folder: what the process's unnamed files there hold.
unsigned long long SpooledBytes(const std::string& iFolder) {
  unsigned long long bytes = 0;
  if (DIR* fds = ::opendir("/proc/self/fd")) {
    while (const dirent* entry = ::readdir(fds)) {
      const std::string link = std::string("/proc/self/fd/") + entry->d_name;
      char target[4096];
      const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
      struct stat st;
      if (n > 0 && std::string(target, static_cast<size_t>(n)).rfind(iFolder + "/", 0) == 0 &&
          std::string(target, static_cast<size_t>(n)).find("(deleted)") != std::string::npos && ::stat(link.c_str(), &st) == 0 &&
          st.st_nlink == 0)
        bytes += static_cast<unsigned long long>(st.st_blocks) * 512;
    }
    ::closedir(fds);
  }
  return bytes;
}

// An upload takes the room of one copy on the disk: what of the request has been read goes back
// while its attachment is written. Uploads in progress past memory are bounded: one more than
// a client's share of the budget's files is refused with the reason, and those in progress go on.
TEST(PdmServerBudget, AnUploadTakesTheRoomOfOneCopyAndUploadsInProgressAreBounded) {
  TempFolder folder;
  const std::string uploads = folder.File("uploads");
  ASSERT_EQ(::mkdir(uploads.c_str(), 0700), 0);
  {
    PdmServer server;
    server.SetUploadFolder(uploads);
    std::string error;
    ASSERT_TRUE(server.Start(0, &error)) << error;
    PdmRule held;
    held.operation = "upload";
    held.returnText = "<stored/>";
    held.delayMs = 600000;  // the answer waits until the service stops: the upload's file is whole meanwhile
    server.AddRule(held);
    const std::string file = TestBytes(24u << 20);
    std::string answer;
    std::thread client([&] { answer = TSTRawExchange(server.Port(), RawUpload("", file), 60000); });
    struct stat st{};
    const std::string stored = uploads + "/upload-1.bin";
    EXPECT_TRUE(WaitFor([&] { return ::stat(stored.c_str(), &st) == 0 && st.st_size == static_cast<off_t>(file.size()); }, 60));
    EXPECT_LT(SpooledBytes(uploads), 2u << 20);
    server.Stop();
    client.join();
    const std::vector<PdmReceivedRequest> received = server.Received();
    ASSERT_EQ(received.size(), 1u);
    ASSERT_TRUE(received[0].data.has_value());
    EXPECT_EQ(received[0].data->size, file.size());
    std::string copy = ReadTextFile(stored);
    EXPECT_TRUE(copy == file);
  }
  PdmServer server;
  server.SetUploadFolder(uploads);
  server.SetRequestBudget(4u << 20, 8);  // a client's share: 1 MiB, 2 files
  std::string error;
  ASSERT_TRUE(server.Start(0, &error)) << error;
  PdmRule stored;
  stored.operation = "upload";
  stored.returnText = "<stored/>";
  server.AddRule(stored);
  const std::string file = TestBytes(4u << 20);
  const std::string upload = RawUpload("", file);
  const std::string firstHalf = upload.substr(0, 2u << 20);
  const int descriptorsBefore = OpenDescriptors();
  std::vector<std::unique_ptr<TSTRawConnection>> inProgress;
  for (int i = 0; i < 2; ++i) {
    inProgress.push_back(std::make_unique<TSTRawConnection>(server.Port()));
    ASSERT_TRUE(inProgress.back()->Send(firstHalf));
    // Its connection's two ends and its file.
    ASSERT_TRUE(WaitFor([&] { return OpenDescriptors() >= descriptorsBefore + 3 * (i + 1); }));
  }
  TSTRawConnection third(server.Port());
  ASSERT_TRUE(third.Send(firstHalf));
  const std::string refused = third.ReadToEnd(20000);
  EXPECT_NE(refused.find("2 requests of address 127.0.0.1 are being received into files already, one user's share of the 8"),
            std::string::npos)
      << refused.substr(0, 600);
  for (auto& c : inProgress) {
    ASSERT_TRUE(c->Send(upload.substr(firstHalf.size())));
    EXPECT_NE(c->ReadToEnd(20000).find("&lt;stored/&gt;"), std::string::npos);
  }
  const std::vector<PdmReceivedRequest> received = server.Received();
  ASSERT_EQ(received.size(), 2u);
  for (const PdmReceivedRequest& r : received)
    EXPECT_TRUE(r.data && r.data->sha256 == pdmserver::FileSha256(r.data->file) && r.data->size == file.size());
}

// An upload whose body comes in chunks of 16 bytes, more of them than the service follows one by
// one in its file: it is stored whole all the same, with the digest of its bytes.
TEST(PdmServerBudget, AnUploadInManySmallChunksIsStoredWhole) {
  TempFolder folder;
  PdmServer server;
  server.SetUploadFolder(folder.Path());
  std::string error;
  ASSERT_TRUE(server.Start(0, &error)) << error;
  PdmRule stored;
  stored.operation = "upload";
  stored.returnText = "<stored/>";
  server.AddRule(stored);
  const std::string file = TestBytes(1300000);
  ASSERT_TRUE(WriteTextFile(folder.File("sent"), file));
  const std::string whole = RawUpload("", file);
  const size_t head = whole.find("\r\n\r\n") + 4;
  std::string request = whole.substr(0, head);
  request.replace(request.find("Content-Length: "), request.find("\r\n", request.find("Content-Length: ")) -
                                                         request.find("Content-Length: "),
                  "Transfer-Encoding: chunked");
  for (size_t at = head; at < whole.size(); at += 16) {
    const std::string chunk = whole.substr(at, 16);
    char size[16];
    std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
    request += size + chunk + "\r\n";
  }
  request += "0\r\n\r\n";
  EXPECT_NE(TSTRawExchange(server.Port(), request, 60000).find("&lt;stored/&gt;"), std::string::npos);
  const std::vector<PdmReceivedRequest> received = server.Received();
  ASSERT_EQ(received.size(), 1u);
  ASSERT_TRUE(received[0].data.has_value());
  EXPECT_EQ(received[0].data->size, file.size());
  EXPECT_EQ(received[0].data->sha256, pdmserver::FileSha256(folder.File("sent")));
  EXPECT_TRUE(ReadTextFile(received[0].data->file) == file);
}

class PdmServerLimitsTest : public QKTHostTest {};

TEST_F(PdmServerLimitsTest, RequestsOverALimitAreRefusedAtOnceWithTheLimitNamed) {
  SetEnv("QKT_SOAP_MAX_MESSAGE_BYTES", "200000");
  SetEnv("QKT_SOAP_MAX_ATTRIBUTES", "50");
  SetEnv("QKT_SOAP_MAX_DEPTH", "40");
  PdmServer server;
  std::string error;
  ASSERT_TRUE(server.Start(0, &error)) << error;
  PdmRule rule;
  rule.operation = "query";
  rule.returnText = "<answer/>";
  server.AddRule(rule);
  std::string attributes, deep;
  for (int i = 0; i < 60; ++i) attributes += " a" + std::to_string(i) + "=\"v\"";
  for (int i = 0; i < 60; ++i) deep = "<x>" + deep + "</x>";
  std::string fewAttributes;
  for (int i = 0; i < 40; ++i) fewAttributes += " a" + std::to_string(i) + "=\"v=\'\"";
  struct Case {
    const char* what;
    std::string request;
    const char* refusal;  // the setting the fault names; null: answered
  } cases[] = {
      {"a request within every limit", RawQuery(fewAttributes, "", std::string(150000, 'r')), nullptr},
      {"a request over the size", RawQuery("", "", std::string(300000, 'r')), "QKT_SOAP_MAX_MESSAGE_BYTES"},
      {"an element with too many attributes", RawQuery(attributes, "", "r"), "QKT_SOAP_MAX_ATTRIBUTES"},
      {"elements nested too deep", RawQuery("", "", deep), "QKT_SOAP_MAX_DEPTH"},
      {"a head longer than 64 KiB", "POST / HTTP/1.1\r\nX-Long: " + std::string(70000, 'h') + "\r\n\r\n",
       "the request's head is longer than 65536 bytes"},
      {"a body of a coding the service cannot delimit", "POST / HTTP/1.1\r\nTransfer-Encoding: gzip\r\n\r\nxyz",
       "its transfer encoding \"gzip\" is not served"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string answer = TSTRawExchange(server.Port(), c.request);
    if (c.refusal) {
      EXPECT_NE(answer.find(c.refusal), std::string::npos) << answer.substr(0, 2000);
    } else {
      EXPECT_NE(answer.find("&lt;answer/&gt;"), std::string::npos) << answer.substr(0, 2000);
    }
  }
}

// Where a request ends, found while its bytes arrive in pieces of any size: after its body's
// length, or after the last chunk and the trailer; the bytes behind it begin the next request.
TEST(PdmRequestFraming, FindsTheEndOfEachRequestWhateverPiecesItArrivesIn) {
  using Stage = pdmserver::PdmRequestFraming::Stage;
  const std::string head = "POST /x HTTP/1.1\r\nHost: h\r\n";
  struct Case {
    const char* what;
    std::string request;  // followed by "NEXT", which is not part of it
    Stage stage;          // once all of it has arrived
    bool expectsContinue = false, attachments = false;
  } cases[] = {
      {"a length", head + "Content-Length: 5\r\n\r\nhello", Stage::Whole},
      {"no body", head + "\r\n", Stage::Whole},
      {"lines ended by LF alone", "POST /x HTTP/1.1\nContent-Length: 2\n\nhi", Stage::Whole},
      {"chunks with extensions and a trailer",
       head + "Transfer-Encoding: chunked\r\n\r\n3;x=y\r\nabc\r\nA\r\n0123456789\r\n0\r\nT: v\r\n\r\n", Stage::Whole},
      {"a DIME body that asks to go on",
       head + "Expect: 100-continue\r\nContent-Type: application/dime\r\nContent-Length: 4\r\n\r\nDIME", Stage::Whole, true, true},
      {"two lengths that differ", head + "Content-Length: 5\r\nContent-Length: 6\r\n\r\n", Stage::Refused},
      {"a length that is no number", head + "Content-Length: 5x\r\n\r\n", Stage::Refused},
      {"a chunk line without a size", head + "Transfer-Encoding: chunked\r\n\r\n;x\r\n", Stage::Refused},
      {"a chunk longer than its size", head + "Transfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n", Stage::Refused},
  };
  for (const Case& c : cases) {
    for (size_t piece : {size_t(1), size_t(7), size_t(100000)}) {
      SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
      pdmserver::PdmRequestFraming framing;
      const std::string bytes = "\r\n" + c.request + "NEXT";
      std::string taken;
      for (size_t at = 0; at < bytes.size() && framing.GetStage() != Stage::Whole && framing.GetStage() != Stage::Refused;
           at += piece) {
        const std::string next = bytes.substr(at, piece);
        taken += next.substr(0, framing.Take(next.data(), next.size()));
      }
      EXPECT_EQ(framing.GetStage(), c.stage) << framing.Why();
      if (c.stage == Stage::Whole) {
        EXPECT_EQ(taken, "\r\n" + c.request);
      } else {
        EXPECT_FALSE(framing.Why().empty());
      }
      EXPECT_EQ(framing.ExpectsContinue(), c.expectsContinue);
      EXPECT_EQ(framing.HasAttachments(), c.attachments);
    }
  }
}

TEST(PdmServerSizes, FilesPastWhatADimeRecordCanSayGoInChunkedRecords) {
  // Files over 2 GiB keep their length; past 4 GiB - 1 the 32-bit length of a record would
  // wrap around and cut the file: such a file is streamed in chunked records instead.
  struct Case {
    unsigned long long size, declared;
  } cases[] = {
      {0, 0},
      {(1ull << 31) - 1, (1ull << 31) - 1},
      {(1ull << 31) + 5, (1ull << 31) + 5},
      {(1ull << 32) - 1, (1ull << 32) - 1},
      {1ull << 32, 0},
      {(1ull << 32) + 5, 0},
      {1ull << 40, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(pdmserver::DimeRecordLength(c.size), c.declared);
  }
}

TEST(PdmServerLifecycle, StopsWhenToldAndFreesItsPort) {
  PdmServer first;
  std::string error;
  ASSERT_TRUE(first.Start(0, &error)) << error;
  int port = first.Port();
  PdmServer second;
  EXPECT_FALSE(second.Start(port, &error));
  EXPECT_NE(error.find("cannot listen on 127.0.0.1:" + std::to_string(port)), std::string::npos) << error;
  EXPECT_FALSE(first.Start(0, &error));
  first.Stop();
  first.Stop();
  EXPECT_TRUE(second.Start(port, &error)) << error;
}

}  // namespace
