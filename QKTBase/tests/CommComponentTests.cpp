// The process's one communication component: created through the host by its late type on the
// first request, shared afterwards, released by the reset; a failed creation leaves nothing
// behind and the next request asks the host again. The component is the test program's double
// registered under "QKTComm" (TSTCommDouble.h).
#include <gtest/gtest.h>

#include <string>

#include "CATBaseUnknown.h"
#include "CATError.h"
#include "QKTCommUtil.h"
#include "QKTFailureChecks.h"
#include "QKTICommunicationServices.h"
#include "QKTProcessTest.h"
#include "TSTCommDouble.h"

namespace {

class CommTest : public QKTProcessTest {
 protected:
  TSTCommScope m_CommScope;
};

}  // namespace

TEST_F(CommTest, CreatedOnFirstUseAndSharedByEveryCaller) {
  EXPECT_TRUE(QKTCommUtil::s_spICommunicationServicesOnComm == NULL_var);
  QKTICommunicationServices_var spFirst, spSecond;
  ASSERT_EQ(QKTCommUtil::GetCommComponent(&spFirst), S_OK);
  ASSERT_TRUE(spFirst != NULL_var);
  EXPECT_STREQ(spFirst->GetImpl()->GetLateType(), "QKTComm");
  ASSERT_EQ(QKTCommUtil::GetCommComponent(&spSecond), S_OK);
  EXPECT_EQ(spFirst->GetImpl(), spSecond->GetImpl());
  EXPECT_EQ(tstcomm::g_Instantiations, 1);  // the host was asked once
  // The binding holds one reference beside the two callers' handles, and nothing else does:
  // the reference the creation returned has been given back.
  EXPECT_EQ(spFirst->GetRefCount(), 3u);
}

TEST_F(CommTest, ResetReleasesTheComponentAndTheNextRequestCreatesANewOne) {
  QKTICommunicationServices_var spOld;
  ASSERT_EQ(QKTCommUtil::GetCommComponent(&spOld), S_OK);
  ASSERT_EQ(spOld->GetRefCount(), 2u);
  QKTCommUtil::Reset();
  EXPECT_EQ(spOld->GetRefCount(), 1u);  // only the test's handle is left
  EXPECT_TRUE(QKTCommUtil::s_spICommunicationServicesOnComm == NULL_var);

  QKTICommunicationServices_var spNew;
  ASSERT_EQ(QKTCommUtil::GetCommComponent(&spNew), S_OK);
  EXPECT_NE(spNew->GetImpl(), spOld->GetImpl());
  EXPECT_EQ(spNew->GetRefCount(), 2u);
}

TEST_F(CommTest, FailedCreationLeavesNothingBehindAndTheNextRequestTriesAgain) {
  struct Case {
    tstcomm::Failure m_Failure;
    const char* m_MsgId;
    const char* m_FirstParam;  // null: the host's own error, passed on unchanged
  };
  const Case cases[] = {
      {tstcomm::Failure::Creation, QKT_HRESULT_FAILED_ERR, "::CATInstantiateComponent"},
      {tstcomm::Failure::CreationWithError, tstcomm::kCreationErrorMsgId, nullptr},
      {tstcomm::Failure::NoServices, QKT_NO_INTERFACE_ERR, "s_spICommunicationServicesOnComm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m_MsgId);
    tstcomm::Reset();
    const int LiveBefore = tstcomm::g_Live;
    tstcomm::g_Failure = c.m_Failure;
    QKTICommunicationServices_var spComm;
    HRESULT hr = QKTCommUtil::GetCommComponent(&spComm);
    ASSERT_TRUE(FAILED(hr));
    EXPECT_THAT(hr, FailsWithMessageId(c.m_MsgId));
    if (c.m_FirstParam) {
      EXPECT_EQ(AttachedParameter(hr), c.m_FirstParam);
    }
    EXPECT_TRUE(QKTCommUtil::s_spICommunicationServicesOnComm == NULL_var);
    EXPECT_TRUE(spComm == NULL_var);
    EXPECT_EQ(tstcomm::g_Instantiations, 1);
    EXPECT_EQ(tstcomm::g_Live, LiveBefore);  // the object the host made is gone again

    // The host can create the component now: the next request asks it again and binds the new one.
    tstcomm::g_Failure = tstcomm::Failure::None;
    hr = QKTCommUtil::GetCommComponent(&spComm);
    ASSERT_EQ(hr, S_OK);
    ASSERT_TRUE(spComm != NULL_var);
    EXPECT_EQ(tstcomm::g_Instantiations, 2);
    EXPECT_STREQ(spComm->GetImpl()->GetLateType(), "QKTComm");
    EXPECT_EQ(spComm->GetImpl(), QKTCommUtil::s_spICommunicationServicesOnComm->GetImpl());
    EXPECT_EQ(spComm->GetRefCount(), 2u);
  }
}
