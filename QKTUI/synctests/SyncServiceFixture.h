// Fixture of the synchronization's tests that talk to the test PDM service (tools/pdmserver): the
// session's schema points at a service of the test's own, which the external SOAP client reaches;
// the session logs in there as "anna".
#ifndef SyncServiceFixture_h
#define SyncServiceFixture_h

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "PdmServer.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchemaManager.h"
#include "SyncTestFixture.h"
#include "TSTBuildPaths.h"
#include "TSTLoopbackLogin.h"

namespace synctest {

class SyncServiceTest : public SyncTest {
 protected:
  void SetUp() override {
    StartServiceAndSession();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(TSTLogInAtLoopback(m_Server));
  }
  void TearDown() override {
    m_Server.Stop();
    SyncTest::TearDown();
  }

  // Everything of SetUp but the login, for tests that script the login answer themselves.
  // TST_TRACE, when set, is the trace level of the test's run.
  void StartServiceAndSession() {
    std::string error;
    ASSERT_TRUE(m_Server.Start(0, &error)) << error;
    if (getenv("TST_TRACE")) SetEnv("QKT_DEBUG", getenv("TST_TRACE"));
    SyncTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WriteTextFile(m_Folder.File("schema.xml"), tst::PointSchemaAt(SyncSchema(), m_Server.Port(), false)));
    GlobalSchemaManager.Empty();
    SetEnv("QKT_TEST_SOAP_CLIENT", QKT_SOAPCLIENT_PROGRAM);
    const HRESULT hrLogin = QKTPdmSessionUtil::SetSessionLoginInformation("anna", "secret", "<request/>", "Aras", "en");
    ASSERT_EQ(hrLogin, S_OK) << AttachedMessage(hrLogin);
  }

  pdmserver::PdmServer m_Server;
};

}  // namespace synctest

#endif
