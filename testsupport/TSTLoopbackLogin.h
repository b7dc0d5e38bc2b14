// Logging in to the test PDM service (tools/pdmserver) of a fixture, as a user's login does:
// through the communication component the dictionary hands out.
#ifndef TSTLoopbackLogin_h
#define TSTLoopbackLogin_h

#include <gtest/gtest.h>

#include "PdmServer.h"
#include "QKTCommUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTTestSupport.h"

// Makes ioServer answer every login with success and the session "S-1", then logs in; the
// communication component in *opspComm when asked for. The login settings (user, password,
// system) are the caller's to set beforehand.
inline ::testing::AssertionResult TSTLogInAtLoopback(pdmserver::PdmServer& ioServer,
                                                     QKTICommunicationServices_var* opspComm = nullptr) {
  pdmserver::PdmRule rule;
  rule.operation = "login";
  rule.returnText = "<response><status success=\"true\"/></response>";
  rule.sessionId = "S-1";
  ioServer.AddRule(rule);
  QKTICommunicationServices_var spComm;
  if (QKTCommUtil::GetCommComponent(&spComm) != S_OK || !spComm)
    return ::testing::AssertionFailure() << "no communication component";
  const HRESULT hr = spComm->Login();
  if (hr != S_OK) return ::testing::AssertionFailure() << "the login failed: " << AttachedMessage(hr);
  if (opspComm) *opspComm = spComm;
  return ::testing::AssertionSuccess();
}

#endif
