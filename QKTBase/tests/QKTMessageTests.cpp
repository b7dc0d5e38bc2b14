// The system's error classes and the message factory frame.
#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <new>
#include <string>

#include "CATError.h"
#include "CATUnicodeString.h"
#include "QKTDiagTestSupport.h"
#include "QKTError.h"
#include "QKTInformation.h"
#include "QKTMessage.h"
#include "QKTMessageUtil.h"
#include "QKTWarning.h"

using qkt_diag_test::DiagFixture;

// Lets a test make the next non-throwing allocations fail, as they do when memory runs out.
namespace {
// These tests check how the message classes identify themselves, clone, assign and number
// themselves, and how QKTMessageUtil builds a warning. The kind tests run one body over a table of
// classes, with Make building each object and ErrorPtr releasing it. The factory tests start a
// trace level first, then compare both the returned object and the traced output. This counter
// links them to the replaced operator new below: each unit makes one non-throwing allocation
// return null, and zero means normal service.
int g_failNothrowNew = 0;
}  // namespace

// Replaces the non-throwing operator new for the whole test program. Without a pending failure it
// forwards to the ordinary form, so the memory can go back through the ordinary operator delete.
// The catch turns an exception into null, because one leaving a noexcept function would end the
// program.
void* operator new(std::size_t iSize, const std::nothrow_t&) noexcept {
  if (g_failNothrowNew > 0) {
    --g_failNothrowNew;
    return nullptr;
  }
  try {
    return ::operator new(iSize);
  } catch (...) {
    return nullptr;
  }
}

namespace {

// Lets unique_ptr give up its reference through Release instead of deleting the object directly.
struct ErrorReleaser {
  void operator()(CATError* p) const {
    if (p) p->Release();
  }
};
using ErrorPtr = std::unique_ptr<CATError, ErrorReleaser>;

// Any name not matched here yields a CATInternalError, which the last table row relies on. A
// misspelt class name in a new row would therefore show up as a failed IsA comparison.
ErrorPtr Make(const std::string& iClass) {
  const char* id = "QKTMessageUtil.Timeout_1005";
  const char* cat = "QKTUserMessages";
  if (iClass == "QKTMessage") return ErrorPtr(new QKTMessage(id, cat));
  if (iClass == "QKTError") return ErrorPtr(new QKTError(id, cat));
  if (iClass == "QKTWarning") return ErrorPtr(new QKTWarning(id, cat));
  if (iClass == "QKTInformation") return ErrorPtr(new QKTInformation(id, cat));
  return ErrorPtr(new CATInternalError("HResultFailedERR_1001", "QKTDebugErrors"));
}

// One row of expected answers. The order of kinds must match kNames in the test: {1, 1, 0, 0, 1,
// 1, 0} for QKTError means yes to QKTMessage, QKTError, CATError and CATBaseUnknown.
struct KindCase {
  const char* className;
  // IsAKindOf for "QKTMessage", "QKTError", "QKTWarning", "QKTInformation", "CATError",
  // "CATBaseUnknown", "CATInternalError".
  int kinds[7];
};
// GoogleTest finds this by argument lookup and shows the class name for a row instead of its raw
// bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.className; }

class ErrorKindTest : public ::testing::TestWithParam<KindCase> {};

}  // namespace

TEST_P(ErrorKindTest, IsAKindOfAnswersForOwnNameAndBases) {
  const KindCase& c = GetParam();
  ErrorPtr p = Make(c.className);
  static const char* const kNames[] = {"QKTMessage", "QKTError", "QKTWarning", "QKTInformation",
                                       "CATError", "CATBaseUnknown", "CATInternalError"};
  // The answer is compared as a number, so a yes has to be exactly 1, not just non-zero.
  for (int i = 0; i < 7; ++i) EXPECT_EQ(c.kinds[i], p->IsAKindOf(kNames[i])) << c.className << " / " << kNames[i];
  EXPECT_EQ(1, p->IsAKindOf(CATError::ClassName()));
  EXPECT_EQ(0, p->IsAKindOf("QKTSomethingElse"));
  EXPECT_STREQ(c.className, p->IsA());
  EXPECT_STREQ(c.className, p->GetMetaObject()->GetClassName());

  // Every class has its own, empty error table.
  unsigned int count = 99;
  const CATErrDsc* table = nullptr;
  // The count starts at 99 so that the 0 expected below proves the call wrote it.
  p->GetErrorTable(&count, &table);
  EXPECT_EQ(0u, count);

  // A clone is a separate object of the same class with the same content.
  ErrorPtr clone(p->CloneSelf());
  ASSERT_NE(nullptr, clone);
  EXPECT_NE(p.get(), clone.get());
  EXPECT_STREQ(c.className, clone->IsA());
  EXPECT_STREQ(p->GetMsgId(), clone->GetMsgId());
  EXPECT_EQ(p->GetId(), clone->GetId());
}

INSTANTIATE_TEST_SUITE_P(
    Classes, ErrorKindTest,
    ::testing::Values(KindCase{"QKTMessage", {1, 0, 0, 0, 1, 1, 0}}, KindCase{"QKTError", {1, 1, 0, 0, 1, 1, 0}},
                      KindCase{"QKTWarning", {1, 0, 1, 0, 1, 1, 0}},
                      KindCase{"QKTInformation", {1, 0, 0, 1, 1, 1, 0}},
                      KindCase{"CATInternalError", {0, 0, 0, 0, 1, 1, 1}}));

TEST(QKTMessage, ClassMetaObjectsChainToTheirBases) {
  EXPECT_STREQ("QKTWarning", QKTWarning::ClassName());
  // Meta objects are compared by address, so this holds only while each class keeps returning one
  // and the same object.
  EXPECT_EQ(QKTMessage::MetaObject(), QKTWarning::MetaObject()->GetMetaObjectOfBaseClass());
  EXPECT_EQ(CATError::MetaObject(), QKTMessage::MetaObject()->GetMetaObjectOfBaseClass());
  EXPECT_EQ(QKTError::MetaObject(), QKTError::MetaObject());
}

TEST(QKTMessage, CloneOfInformationKeepsParametersAndInformationText) {
  QKTInformation original("QKTMessageUtil.Timeout_1005", "QKTUserMessages");
  const CATUnicodeString p1("server"), p2("30");
  // The leading 2 tells how many parameter addresses follow, and has to agree with them.
  original.SetNLSParameters(2, &p1, &p2);
  EXPECT_EQ(S_OK, original.SetInformation("SESSION_TIMEOUT"));

  ErrorPtr clone(original.CloneSelf());
  ASSERT_NE(nullptr, clone);
  // Stops the test before the static_cast below, which does no check of its own.
  ASSERT_EQ(1, clone->IsAKindOf("QKTInformation"));
  QKTInformation* pInfo = static_cast<QKTInformation*>(clone.get());
  CATUnicodeString info;
  EXPECT_TRUE(SUCCEEDED(pInfo->GetInformation(&info)));
  EXPECT_EQ("SESSION_TIMEOUT", info);
  EXPECT_STREQ("QKTMessageUtil.Timeout_1005", pInfo->GetMsgId());
  EXPECT_STREQ("QKTUserMessages", pInfo->GetMsgCatalog());
  ASSERT_EQ(2u, pInfo->GetNLSParameters().size());
  EXPECT_EQ("server", pInfo->GetNLSParameters()[0]);
  EXPECT_EQ("30", pInfo->GetNLSParameters()[1]);

  // The clone is independent of the original.
  original.SetInformation("");
  // Read again after the original's text was emptied: text shared between the two would now come
  // back empty.
  pInfo->GetInformation(&info);
  EXPECT_EQ("SESSION_TIMEOUT", info);
}

TEST(QKTMessage, InformationTextIsEmptyUntilSetAndCopiedByAssignment) {
  QKTWarning a("QKTMessageUtil.EnvVarNotDefined_1001", "QKTUserMessages");
  // Starts non-empty so that the empty result shows GetInformation overwrote it.
  CATUnicodeString info("unchanged?");
  EXPECT_EQ(S_OK, a.GetInformation(&info));
  EXPECT_EQ("", info);
  a.SetInformation("marker");
  // Begins with number 7 and no message id, so the 1001 and the id text checked below must have
  // come from the assignment.
  QKTWarning b(7);
  b = a;
  b.GetInformation(&info);
  EXPECT_EQ("marker", info);
  EXPECT_STREQ("QKTMessageUtil.EnvVarNotDefined_1001", b.GetMsgId());
  EXPECT_EQ(1001u, b.GetId());
}

TEST(QKTMessage, NumericIdIsTheNumberEndingTheMessageId) {
  EXPECT_EQ(1005u, QKTMessage("QKTMessageUtil.Timeout_1005", "QKTUserMessages").GetId());
  EXPECT_EQ(1149u, QKTError("QKTMessageUtil.Something_1149", "QKTUserMessages").GetId());
  EXPECT_EQ(1004u, QKTWarning(1004u).GetId());
  // A number given explicitly wins over the one in the id text: 77 here, not 1010.
  EXPECT_EQ(77u, QKTInformation(77u, "QKTMessageUtil.Other_1010", "QKTUserMessages").GetId());
}

// ---- Message factory frame ----------------------------------------------------------------

class MessageFactoryTest : public DiagFixture {
 protected:
  // Clears any failure left unused, so that neither the base TearDown nor a later test meets it.
  void TearDown() override {
    g_failNothrowNew = 0;
    DiagFixture::TearDown();
  }
};

TEST_F(MessageFactoryTest, EnvVarNotDefinedWarning) {
  StartLevel("ON1");
  ErrorPtr p(QKTMessageUtil::EnvVarNotDefinedWarning("QKT_SCHEMA_FILE"));
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(1, p->IsAKindOf("QKTWarning"));
  EXPECT_STREQ("QKTMessageUtil.EnvVarNotDefined_1001", p->GetMsgId());
  EXPECT_STREQ("QKTUserMessages", p->GetMsgCatalog());
  EXPECT_EQ(1001u, p->GetId());
  ASSERT_EQ(1u, p->GetNLSParameters().size());
  EXPECT_EQ("QKT_SCHEMA_FILE", p->GetNLSParameters()[0]);
  EXPECT_EQ("The environment variable QKT_SCHEMA_FILE is not defined.", p->GetNLSMessage());
  // A warning made successfully leaves no trace at this level.
  EXPECT_EQ("", Output());
}

TEST_F(MessageFactoryTest, WarningThatCannotBeMadeGivesNullAndTracesFailed) {
  StartLevel("ON1");
  // Set directly before the call, after the trace has started, so that setup cannot use up the
  // failure.
  g_failNothrowNew = 1;  // the warning itself
  CATError* p = QKTMessageUtil::EnvVarNotDefinedWarning("QKT_SCHEMA_FILE");
  // The replaced operator new counts down to 0 when it fails an allocation; a remaining 1 means it
  // was never reached.
  if (g_failNothrowNew != 0) {
    // Our allocation function was not called (a memory checker replaces it): nothing failed.
    if (p) p->Release();
    GTEST_SKIP() << "allocation failure cannot be injected under this allocator";
  }
  EXPECT_EQ(nullptr, p);
  const auto lines = TraceLines();
  // Has to stop the test on a wrong count, as both lines are indexed next.
  ASSERT_EQ(2u, lines.size()) << Output();
  // Position 0 means the line begins with this text; what follows the open parenthesis is left
  // unchecked.
  EXPECT_EQ(0u, lines[0].find("pWarning != NULL : assertion FAILED -> ERROR ( "));
  EXPECT_EQ("QKTMessageUtil::EnvVarNotDefinedWarning FAILED", lines[1]);
}
