// The test support itself: the failure matchers tell the three kinds of failure apart, the
// environment comes back as it was, a missing prerequisite fails in CI, lists of texts come out
// whole and in order, and a raw loopback service's answer reaches its client whole.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "CATError.h"
#include "QKTTestSupport.h"
#include "TSTRawSocket.h"
#include "TSTTexts.h"

using ::testing::Matches;
using ::testing::Not;

namespace {

// A failure with an internal error of that message id and condition attached.
HRESULT FailWith(const char* iMsgId, const char* iCondition = nullptr) {
  CATError* pError = new CATInternalError(iMsgId, "TSTCatalog");
  if (iCondition) {
    const CATUnicodeString usCondition(iCondition);
    pError->SetNLSParameters(1, &usCondition);
  }
  return CATError::GetReturn(2, pError, nullptr, __FILE__, __LINE__);
}

std::string Env(const char* iName) {
  const char* value = std::getenv(iName);
  return value ? std::string("=") + value : std::string("(unset)");
}

class TestSupport : public QKTHostTest {};

TEST_F(TestSupport, MatchersTellTheKindsOfFailureApart) {
  const HRESULT withId = FailWith("TST.Broken_1");
  const HRESULT precondition = FailWith(kPreconditionMessageId, "p != NULL");
  const HRESULT plain = CATError::GetReturn(0, nullptr, nullptr, __FILE__, __LINE__);

  const HRESULT nullHandle = FailWith(kNoInterfaceMessageId, "spNode");
  const HRESULT failedCall = FailWith(kFailedCallMessageId, "GetNode");

  struct Row {
    const char* what;
    HRESULT hr;
    bool failsWithId, isPrecondition, isThatPrecondition, isPlain, isNullHandle, isFailedCall;
  };
  const Row rows[] = {
      {"error TST.Broken_1", withId, true, false, false, false, false, false},
      {"broken precondition", precondition, false, true, true, false, false, false},
      {"plain failure", plain, false, false, false, true, false, false},
      {"missing interface", nullHandle, false, false, false, false, true, false},
      {"failed call", failedCall, false, false, false, false, false, true},
      {"success", S_OK, false, false, false, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(Matches(FailsWithMessageId("TST.Broken_1"))(r.hr), r.failsWithId);
    EXPECT_EQ(Matches(IsPreconditionFailure())(r.hr), r.isPrecondition);
    EXPECT_EQ(Matches(IsPreconditionFailure("p != NULL"))(r.hr), r.isThatPrecondition);
    EXPECT_EQ(Matches(IsPlainFailure())(r.hr), r.isPlain);
    EXPECT_EQ(Matches(IsNullHandleFailure("spNode"))(r.hr), r.isNullHandle);
    EXPECT_EQ(Matches(IsFailedCall("GetNode"))(r.hr), r.isFailedCall);
  }
  // The handle's or the call's name is part of what they match.
  EXPECT_THAT(nullHandle, Not(IsNullHandleFailure("spOther")));
  EXPECT_THAT(failedCall, Not(IsFailedCall("GetOther")));
  EXPECT_THAT(precondition, Not(IsPreconditionFailure("q != NULL")));
  EXPECT_THAT(withId, Not(FailsWithMessageId(std::string("TST.Other_2"))));
}

TEST_F(TestSupport, ScopedEnvironmentRestoresEachVariableToItsFirstValue) {
  ScopedEnv set("TST_SUPPORT_SET", "before");
  ScopedEnv unset("TST_SUPPORT_UNSET", nullptr);
  {
    ScopedEnvironment environment;
    environment.Set("TST_SUPPORT_SET", "one");
    environment.Set("TST_SUPPORT_SET", "two");
    environment.Set("TST_SUPPORT_UNSET", "now set");
    environment.Set("TST_SUPPORT_SET", nullptr);
    EXPECT_EQ(Env("TST_SUPPORT_SET"), "(unset)");
    EXPECT_EQ(Env("TST_SUPPORT_UNSET"), "=now set");
  }
  EXPECT_EQ(Env("TST_SUPPORT_SET"), "=before");
  EXPECT_EQ(Env("TST_SUPPORT_UNSET"), "(unset)");
}

TEST(TestSupportFixture, RemovesTheAddinVariablesForATestAndRestoresThemAfter) {
  struct Probe : QKTHostTest {
    void TestBody() override {}
    void Set(const char* iName, const char* iValue) { SetEnv(iName, iValue); }
  };
  ScopedEnv debug("QKT_DEBUG", "ON");
  ScopedEnv resources("CAT_RESOURCES_PATH", "/resources");
  ScopedEnv xmap("QKT_XMAP", nullptr);
  {
    Probe probe;
    EXPECT_EQ(Env("QKT_DEBUG"), "(unset)");
    EXPECT_EQ(Env("CAT_RESOURCES_PATH"), "=/resources");  // the host's folders stay
    probe.Set("CAT_RESOURCES_PATH", "/elsewhere");
    probe.Set("QKT_XMAP", "/xmap");
  }
  EXPECT_EQ(Env("QKT_DEBUG"), "=ON");
  EXPECT_EQ(Env("CAT_RESOURCES_PATH"), "=/resources");
  EXPECT_EQ(Env("QKT_XMAP"), "(unset)");
}

void NeedsWhatTheSetupInstalls() { QKT_SKIP_OR_FAIL_IN_CI("a tool"); }

TEST(TestSupportFixture, AMissingPrerequisiteFailsInCI) {
  ScopedEnv ci("CI", "true");
  EXPECT_FATAL_FAILURE(NeedsWhatTheSetupInstalls(), "not available in CI");
}

// Every form of a list gives its texts in order, the first and the last included (the host's
// lists count from 1), empty texts and texts beyond ASCII unchanged.
TEST(TestSupportTexts, EveryFormOfAListGivesAllItsTextsInOrder) {
  const std::vector<std::string> expected{"first", "", "\xC3\xA9t\xC3\xA9", "last"};
  CATListValCATUnicodeString list;
  std::vector<CATUnicodeString> vector;
  CATUnicodeString array[4];
  for (size_t i = 0; i < expected.size(); ++i) {
    list.Append(CATUnicodeString(expected[i]));
    vector.push_back(CATUnicodeString(expected[i]));
    array[i] = CATUnicodeString(expected[i]);
  }
  EXPECT_EQ(TSTTexts(list), expected);
  EXPECT_EQ(TSTTexts(vector), expected);
  EXPECT_EQ(TSTTexts(array), expected);
  EXPECT_EQ(TSTTexts(CATListValCATUnicodeString()), std::vector<std::string>());
  EXPECT_EQ(TSTTexts(std::vector<CATUnicodeString>()), std::vector<std::string>());
}

// A client whose request body comes while the service sends its answer, as a busy machine may
// hold it back: the service reads and drops it, and the whole answer reaches the client. (A
// service that closed its socket over the unread body would end the connection with a reset,
// dropping the part of the answer it had not sent yet.)
TEST(TestSupportTrickleServer, AnswersWholeWhenTheRequestBodyComesDuringTheAnswer) {
  const std::string answer(256 * 1024, 'a');
  TSTTrickleServer server(answer, "", 0);
  ASSERT_GT(server.Port(), 0);
  // Each try gives the reset a chance: it drops what the service had not sent yet only when the
  // service is through before its client.
  for (int attempt = 1; attempt <= 10; ++attempt) {
    SCOPED_TRACE(attempt);
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    // A small receive window: the service's last bytes wait in its own buffer when it is through.
    const int window = 4096;
    ASSERT_EQ(::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &window, sizeof window), 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(server.Port()));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string header = "POST / HTTP/1.1\r\nContent-Length: 4\r\n\r\n";
    ASSERT_EQ(::send(fd, header.data(), header.size(), MSG_NOSIGNAL), static_cast<ssize_t>(header.size()));
    // The answer has begun: then the body comes.
    pollfd begun{fd, POLLIN, 0};
    ASSERT_EQ(::poll(&begun, 1, 10000), 1);
    ASSERT_EQ(::send(fd, "<q/>", 4, MSG_NOSIGNAL), 4);
    size_t received = 0;
    char buffer[65536];
    for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) received += static_cast<size_t>(n);
    ::close(fd);
    EXPECT_EQ(received, answer.size());
  }
}

}  // namespace
