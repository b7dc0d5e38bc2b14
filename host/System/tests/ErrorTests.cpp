/*
 * Checks how CATError objects travel from the place that fails to the caller that handles them. An
 * error goes up either attached to a failure HRESULT, made by GetReturn and looked up by
 * CATGetLastError, or thrown and picked by class in the CATTry handlers. The remaining tests cover
 * what the object carries: source place, message id, numeric id, parameters and clones. The test
 * classes count their live objects in one global, and the fixture checks after each test that the
 * count is back at zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "CATError.h"
#include "QKTTestSupport.h"

namespace {
// Counts TSTBaseError objects and those of derived classes only; a CATError or CATInternalError
// made directly does not change it.
int g_liveErrors = 0;
}

// Two error classes of a test catalog, one derived from the other, that count their objects.
class TSTBaseError : public CATError {
  CATDeclareErrorClass(TSTBaseError)
 public:
  explicit TSTBaseError(const char* iMsgId) : CATError(iMsgId, "TSTErrors") { ++g_liveErrors; }
  // The copy must count too: a generated copy constructor would skip the increment while the
  // destructor still decrements, so a cloned error would end the test at -1.
  TSTBaseError(const TSTBaseError& o) : CATError(o) { ++g_liveErrors; }
  ~TSTBaseError() override { --g_liveErrors; }
  CATError* CloneSelf() const override { return new TSTBaseError(*this); }
};
CATImplementErrorClass(TSTBaseError, CATError)

class TSTDerivedError : public TSTBaseError {
  CATDeclareErrorClass(TSTDerivedError)
 public:
  explicit TSTDerivedError(const char* iMsgId) : TSTBaseError(iMsgId) {}
  // The defaulted copy runs the base copy constructor, which counts the object once; counting here
  // as well would count it twice.
  TSTDerivedError(const TSTDerivedError& o) = default;
  // Each class needs its own override: with the inherited one, a clone of a derived error would be
  // a plain TSTBaseError and IsA would say so.
  CATError* CloneSelf() const override { return new TSTDerivedError(*this); }
};
CATImplementErrorClass(TSTDerivedError, TSTBaseError)

namespace {

class Errors : public QKTHostTest {
 protected:
  // Errors attached to failure values go with CATCleanLastError and pooled ones with
  // CATReleaseErrorPool, so the count is read only after both. An error that a test neither
  // attaches nor throws must be released by the test itself.
  void TearDown() override {
    CATError::CATCleanLastError();
    CATReleaseErrorPool();
    EXPECT_EQ(g_liveErrors, 0) << "an error outlived its failure value and the pool";
  }
};

TEST_F(Errors, GetReturnBySeverity) {
  EXPECT_EQ(CATError::GetReturn(1, nullptr, nullptr, __FILE__, __LINE__), S_OK);
  HRESULT plain = CATError::GetReturn(0, nullptr, nullptr, __FILE__, __LINE__);
  EXPECT_TRUE(FAILED(plain));
  EXPECT_EQ(CATError::CATGetLastError(plain), nullptr);
  // Severity 2 without an error is a plain failure.
  EXPECT_TRUE(FAILED(CATError::GetReturn(2, nullptr, nullptr, __FILE__, __LINE__)));

  TSTBaseError* e = new TSTBaseError("TSTErrors.Broken_17");
  // Severity 2 attaches the error to the returned value, so the test does not release it; the
  // cleaning in TearDown does.
  HRESULT hr = CATError::GetReturn(2, e, nullptr, __FILE__, __LINE__);
  EXPECT_TRUE(FAILED(hr));
  EXPECT_EQ(CATError::CATGetLastError(hr), e);
  // Severity 1 with an error attaches nothing.
  TSTBaseError* unused = new TSTBaseError("TSTErrors.Unused_1");
  // With S_OK the error stays with the caller, hence the explicit Release below.
  EXPECT_EQ(CATError::GetReturn(1, unused, nullptr, __FILE__, __LINE__), S_OK);
  unused->Release();
}

TEST_F(Errors, GetReturnRecordsTheSourceOfAnErrorThatHasNone) {
  TSTBaseError* fresh = new TSTBaseError("TSTErrors.Fresh_1");
  EXPECT_STREQ(fresh->GetSourceFile(), "");
  const HRESULT hr = CATError::GetReturn(2, fresh, nullptr, "Returning.cpp", 42);
  ASSERT_EQ(CATError::CATGetLastError(hr), fresh);
  EXPECT_STREQ(fresh->GetSourceFile(), "Returning.cpp");
  EXPECT_EQ(fresh->GetSourceLine(), 42);

  // An error that knows where it was made keeps that place when it is passed up.
  TSTBaseError* made = new TSTBaseError("TSTErrors.Made_2");
  made->Setup("Maker.cpp", 7);
  CATError::GetReturn(2, made, nullptr, "Caller.cpp", 99);
  EXPECT_STREQ(made->GetSourceFile(), "Maker.cpp");
  EXPECT_EQ(made->GetSourceLine(), 7);
  // The first call already recorded Returning.cpp for this error, so returning it again from
  // Caller.cpp changes nothing.
  CATError::GetReturn(2, fresh, nullptr, "Caller.cpp", 100);
  EXPECT_STREQ(fresh->GetSourceFile(), "Returning.cpp");
}

TEST_F(Errors, LastErrorIsFoundOnlyForItsOwnFailureValue) {
  TSTBaseError* first = new TSTBaseError("TSTErrors.First_1");
  TSTBaseError* second = new TSTBaseError("TSTErrors.Second_2");
  HRESULT hr1 = CATError::GetReturn(2, first, nullptr, __FILE__, __LINE__);
  HRESULT hr2 = CATError::GetReturn(2, second, nullptr, __FILE__, __LINE__);
  EXPECT_NE(hr1, hr2);
  EXPECT_EQ(CATError::CATGetLastError(hr1), first);
  EXPECT_EQ(CATError::CATGetLastError(hr2), second);
  // The general codes must not find an error even while two are attached, since any function may
  // return them without one.
  for (HRESULT other : {E_FAIL, E_NOINTERFACE, E_INVALIDARG, S_OK, S_FALSE})
    EXPECT_EQ(CATError::CATGetLastError(other), nullptr) << other;

  // An error handed up unchanged is found through the same value by every caller.
  HRESULT passedOn = hr1;
  EXPECT_EQ(CATError::CATGetLastError(passedOn), first);

  // Cleaning drops every attached error, not just the latest: both values find nothing afterwards.
  CATError::CATCleanLastError();
  EXPECT_EQ(CATError::CATGetLastError(hr1), nullptr);
  EXPECT_EQ(CATError::CATGetLastError(hr2), nullptr);
}

TEST_F(Errors, AnErrorPassedUpStaysFoundHoweverManyFailuresFollow) {
  TSTBaseError* first = new TSTBaseError("TSTErrors.First_1");
  HRESULT hr = CATError::GetReturn(2, first, nullptr, __FILE__, __LINE__);
  // A loop of tolerated failures between the failure and its caller's check.
  for (int i = 0; i < 1000; ++i)
    CATError::GetReturn(2, new TSTBaseError("TSTErrors.Tolerated_2"), nullptr, __FILE__, __LINE__);
  // This is the oldest of 1001 attached errors, so a store that kept only a smaller number of
  // recent ones would fail here.
  EXPECT_EQ(CATError::CATGetLastError(hr), first);
}

TEST_F(Errors, AttachedErrorLivesUntilCleanedAndReleased) {
  TSTBaseError* e = new TSTBaseError("TSTErrors.Kept_3");
  HRESULT hr = CATError::GetReturn(2, e, nullptr, __FILE__, __LINE__);
  // Releasing the pool alone must not destroy an error that a failure value still refers to.
  CATReleaseErrorPool();
  ASSERT_EQ(g_liveErrors, 1);  // still attached to hr
  EXPECT_EQ(CATError::CATGetLastError(hr), e);
  EXPECT_STREQ(e->GetMsgId(), "TSTErrors.Kept_3");
  CATError::CATCleanLastError();
  EXPECT_EQ(g_liveErrors, 0);
}

TEST_F(Errors, ThrowIsCaughtByTheMostDerivedClass) {
  CATError* asBase = new TSTDerivedError("TSTErrors.Derived_5");
  int line = 0;
  std::string caughtBy;
  // The expected line is taken one line above the throw, hence the + 1; the two statements must
  // stay on adjacent lines.
  CATTry {
    line = __LINE__ + 1;
    CATThrow(asBase);
  }
  CATCatch(CATInternalError, e) { caughtBy = "internal"; }
  // The pointer thrown is a CATError*, so this handler is reached only if matching goes by the
  // class of the object. CATError would match too, but stands after it.
  CATCatch(TSTDerivedError, e) {
    caughtBy = "derived";
    EXPECT_EQ(e, asBase);
    EXPECT_EQ(e->GetSourceLine(), line);
    EXPECT_EQ(std::string(e->GetSourceFile()), __FILE__);
  }
  CATCatch(CATError, e) { caughtBy = "base"; }
  CATEndTry;
  EXPECT_EQ(caughtBy, "derived");

  // A handler of a base class catches the derived kinds; one of a sibling class does not.
  caughtBy.clear();
  CATTry { (new TSTDerivedError("TSTErrors.Derived_6"))->Throw(__FILE__, __LINE__); }
  CATCatch(CATInternalError, e) { caughtBy = "internal"; }
  // The base handler receives the original object, so IsA still names the derived class.
  CATCatch(TSTBaseError, e) { caughtBy = std::string("base:") + e->IsA(); }
  CATEndTry;
  EXPECT_EQ(caughtBy, "base:TSTDerivedError");

  caughtBy.clear();
  CATTry { CATThrow(new CATInternalError("TSTErrors.Internal_7", "TSTErrors")); }
  CATCatch(TSTBaseError, e) { caughtBy = "test"; }
  CATCatch(CATError, e) {
    caughtBy = e->IsA();
    EXPECT_TRUE(e->IsAKindOf("CATError"));
  }
  CATEndTry;
  EXPECT_EQ(caughtBy, "CATInternalError");
}

TEST_F(Errors, CloneSelfCopiesClassAndContent) {
  TSTDerivedError* e = new TSTDerivedError("TSTErrors.Cloned_1042");
  // The second parameter ends in the UTF-8 bytes of a u with umlaut, so the copy is checked with
  // text beyond ASCII.
  CATUnicodeString p1("one"), p2("zwei \xC3\xBC");
  e->SetNLSParameters(2, &p1, &p2);
  e->Setup("file.cpp", 12);
  CATError* c = e->CloneSelf();
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, e);
  EXPECT_STREQ(c->IsA(), "TSTDerivedError");
  EXPECT_STREQ(c->GetMsgId(), "TSTErrors.Cloned_1042");
  EXPECT_STREQ(c->GetMsgCatalog(), "TSTErrors");
  EXPECT_EQ(c->GetId(), 1042u);
  ASSERT_EQ(c->GetNLSParameters().size(), 2u);
  EXPECT_EQ(c->GetNLSParameters()[1], p2);
  EXPECT_EQ(c->GetSourceLine(), 12);
  EXPECT_EQ(c->GetRefCount(), 1u);
  // The clone is independent of the original.
  e->Release();
  EXPECT_STREQ(c->GetMsgId(), "TSTErrors.Cloned_1042");
  c->Release();

  CATInternalError* internal = new CATInternalError("A.B_3", "C");
  CATError* ic = internal->CloneSelf();
  EXPECT_STREQ(ic->IsA(), "CATInternalError");
  EXPECT_EQ(ic->GetId(), 3u);
  internal->Release();
  ic->Release();
}

TEST_F(Errors, NumericIdIsTheNumberEndingTheMessageId) {
  // Only digits at the very end count, read as decimal: "X_0042" gives 42, not the octal 34, and
  // "Mid12dle" gives 0 because letters follow its digits. An id without such a number, or an empty
  // one, gives 0.
  struct Case {
    const char* msgId;
    unsigned int id;
  } cases[] = {
      {"QKTMessageUtil.Timeout_1005", 1005}, {"X_0042", 42}, {"NoNumber", 0}, {"Mid12dle", 0}, {"", 0}, {"7", 7},
  };
  for (const Case& c : cases) {
    CATError* e = new CATError(c.msgId, "Cat");
    EXPECT_EQ(e->GetId(), c.id) << c.msgId;
    e->Release();
  }
  // An explicit id wins over the message id.
  CATError* e = new CATError(7, "A_9", "Cat");
  EXPECT_EQ(e->GetId(), 7u);
  e->Release();
}

TEST_F(Errors, MessageWithoutCatalogTextIsTheIdAndTheParameters) {
  TSTBaseError* e = new TSTBaseError("TSTErrors.NoSuchKey_1");
  CATUnicodeString a("alpha"), b("beta"), c("gamma");
  e->SetNLSParameters(3, &a, &b, &c);
  EXPECT_EQ(e->GetNLSMessage(), "TSTErrors.NoSuchKey_1 alpha beta gamma");
  // A count of zero clears the three parameters set before, so the message shrinks to the bare id.
  e->SetNLSParameters(0);
  EXPECT_TRUE(e->GetNLSParameters().empty());
  EXPECT_EQ(e->GetNLSMessage(), "TSTErrors.NoSuchKey_1");
  e->Release();
}

}  // namespace
