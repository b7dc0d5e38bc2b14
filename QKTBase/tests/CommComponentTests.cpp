// The process's one communication component: created through the host by its late type on the
// first request, shared afterwards, released by the reset.
//
// The component is the test program's stand-in registered under the late type "QKTComm" (one
// registration per program: see SchemaDefLoadedTests.cpp); these tests rely only on its
// identity and reference count.
#include <gtest/gtest.h>

#include "CATBaseUnknown.h"
#include "CATError.h"
#include "QKTCommUtil.h"
#include "QKTICommunicationServices.h"

namespace {

class CommTest : public ::testing::Test {
 protected:
  void SetUp() override { QKTCommUtil::Reset(); }
  void TearDown() override {
    QKTCommUtil::Reset();
    CATError::CATCleanLastError();
    CATReleaseErrorPool();
  }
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
