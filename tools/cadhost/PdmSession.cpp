// cadhost --pdm-session SCHEMA_FILE USER: log in to the PDM service that the schema (or
// QKT_SOAP_TARGET_URL) names, print the session information the server gave, send one query
// and print the objects it found, and log out; then print what reached the information list,
// one "[SECTION] text" line an entry. The communication component is created through the
// dictionary by its late type, as the add-in's commands create it.
#include "PdmSession.h"

#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>

#include "CATApplicationFrame.h"
#include "CATError.h"
#include "CATGetEnv.h"
#include "CATIDOMDocument.h"
#include "CATDlgScriptRunner.h"
#include "CATIDOMElement.h"
#include "QKTCommUtil.h"
#include "QKTDialogObjContainer.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTIGlobal.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

namespace {

int Fail(const char* iWhat, HRESULT iRC) {
  CATError* pError = CATError::CATGetLastError(iRC);
  std::printf("%s failed: %s\n", iWhat, pError ? pError->GetNLSMessage().ConvertToChar() : "no message");
  return 1;
}

// Zeroes the text's bytes before it goes, so that the password leaves no copy in freed memory.
void Wipe(std::string& ioText) {
  volatile char* p = ioText.empty() ? nullptr : &ioText[0];
  for (size_t i = 0; i < ioText.size(); ++i) p[i] = 0;
  ioText.clear();
}

// The first line of standard input, without echo when it is a terminal.
bool ReadPassword(std::string* oPassword) {
  const bool bTerminal = ::isatty(STDIN_FILENO) == 1;
  termios previous{};
  if (bTerminal) {
    std::fprintf(stderr, "Password: ");
    ::tcgetattr(STDIN_FILENO, &previous);
    termios quiet = previous;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    ::tcsetattr(STDIN_FILENO, TCSANOW, &quiet);
  }
  const bool bRead = static_cast<bool>(std::getline(std::cin, *oPassword));
  if (bTerminal) {
    ::tcsetattr(STDIN_FILENO, TCSANOW, &previous);
    std::fprintf(stderr, "\n");
  }
  if (bRead && !oPassword->empty() && oPassword->back() == '\r') oPassword->pop_back();
  return bRead && !oPassword->empty();
}

void PrintSessionInformation() {
  std::printf("Session information:\n");
  CATUnicodeString usProtocol, usHost, usPort, usWebApp;
  if (SUCCEEDED(QKTPdmSessionUtil::GetPdmSessionInformation(&usProtocol, &usHost, &usPort, &usWebApp)))
    std::printf("  file service: %s://%s:%s/%s\n", usProtocol.ConvertToChar(), usHost.ConvertToChar(),
                usPort.ConvertToChar(), usWebApp.ConvertToChar());
  for (const char* pName : {"PdmPartClass", "CATProductType", "CATPartType", "CATDrawingType"}) {
    CATUnicodeString usValue;
    if (SUCCEEDED(QKTPdmSessionUtil::GetPdmSessionStringAttribute(pName, &usValue, 0)))
      std::printf("  %s: %s\n", pName, usValue.ConvertToChar());
  }
  std::printf("  BOM part structure: %s\n", QKTPdmSessionUtil::UseBomPartStructure() ? "yes" : "no");
}

// Each object element "o" of the answer's function element with its attribute elements.
void PrintObjects(const CATIDOMDocument_var& ispResponse) {
  CATIDOMElement_var spFunction;
  CATListValCATBaseUnknown_var Objects;
  if (FAILED(QKTXmlUtil::GetSingleFunctionXmlNode(ispResponse, &spFunction)) ||
      FAILED(QKTXmlUtil::GetElements(spFunction, "o", "", "", &Objects))) {
    std::printf("Query answer without objects\n");
    return;
  }
  std::printf("Query found %d object(s):\n", Objects.Size());
  for (int i = 1; i <= Objects.Size(); ++i) {
    CATIDOMElement_var spObject(Objects[i]);
    CATListValCATBaseUnknown_var Attributes;
    if (FAILED(QKTXmlUtil::GetElements(spObject, "a", "", "", &Attributes))) continue;
    std::string line;
    for (int k = 1; k <= Attributes.Size(); ++k) {
      CATIDOMElement_var spAttribute(Attributes[k]);
      CATUnicodeString usName, usValue;
      if (spAttribute == NULL_var || FAILED(spAttribute->GetAttribute("name", usName))) continue;
      // No text reads as the empty value.
      (void)QKTXmlUtil::GetCharData(spAttribute, &usValue);
      line += std::string(line.empty() ? "" : ", ") + usName.ConvertToChar() + " = " + usValue.ConvertToChar();
    }
    std::printf("  %s\n", line.c_str());
  }
}

int RunSession(const char* iUser, const std::string& iPassword) {
  QKTSchema* pSchema = NULL;
  HRESULT hr = QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema);
  if (FAILED(hr)) return Fail("Reading the schema", hr);
  const CATUnicodeString usSystem = pSchema->GetSystem();
  (void)QKTGlobVarsUtil::SetPdmSystem(usSystem);  // a text copied: it cannot fail
  (void)QKTGlobVarsUtil::SetPdmCustomization(pSchema->GetCustomization());
  (void)QKTGlobVarsUtil::SetLanguageId("en");

  // What the login dialog stores before the login: user, password and the login form's values.
  const CATUnicodeString usUser(iUser), usPassword(iPassword.c_str());
  CATUnicodeString usLoginXml;
  QKTXmlWriter(usLoginXml)
      .Start("request")
      .Start("function", {{"name", CATUnicodeString("login")}})
      .AttrElement("User", usUser)
      .AttrElement("Password", usPassword)
      .End("function")
      .End("request");
  hr = QKTPdmSessionUtil::SetSessionLoginInformation(usUser, usPassword, usLoginXml, usSystem, "en");
  if (FAILED(hr)) return Fail("Storing the login information", hr);

  QKTICommunicationServices_var spComm;
  hr = QKTCommUtil::GetCommComponent(&spComm);
  if (FAILED(hr)) return Fail("Creating the communication component", hr);
  hr = spComm->Login();
  if (FAILED(hr)) return Fail("Login", hr);
  std::printf("Logged in to \"%s\" as \"%s\"\n", usSystem.ConvertToChar(), iUser);

  int rc = 0;
  hr = spComm->GetPdmSessionInformation();
  if (FAILED(hr))
    rc = Fail("Reading the session information", hr);
  else
    PrintSessionInformation();

  if (rc == 0) {
    CATIDOMDocument_var spResponse;
    hr = spComm->Query(QKTDialogObjContainer(), &spResponse, 0);
    if (FAILED(hr))
      rc = Fail("Query", hr);
    else
      PrintObjects(spResponse);
  }

  // The session is ended also after a failure above.
  hr = spComm->Logout(0);
  if (FAILED(hr)) return Fail("Logout", hr);
  std::printf("Logged out\n");
  return rc;
}

// The information list's entries, through the statement its library registers (asking for the
// session's services loads that library).
void PrintInfoListEntries() {
  QKTIGlobal_var spIGlobal;
  if (FAILED(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal)) || !CATDlgScriptRunner::IsVerbRegistered("print infolist"))
    return;
  std::ostringstream transcript;
  (void)CATDlgScriptRunner::Run("print infolist entries\n", ".", false, transcript);
  std::istringstream lines(transcript.str());
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("> ", 0) != 0) std::printf("  %s\n", line.c_str());
}

}  // namespace

int RunPdmSession(const char* iSchemaFile, const char* iUser) {
  if (!iUser || !*iUser) {
    std::printf("No user given\n");
    return 2;
  }
  std::string password;
  if (!ReadPassword(&password)) {
    std::printf("No password on standard input\n");
    return 2;
  }
  CATSetEnvValue("QKT_SCHEMA_FILE", iSchemaFile);
  CATApplicationFrame::CreateFrame();
  const int rc = RunSession(iUser, password);
  Wipe(password);
  PrintInfoListEntries();
  // The session's state goes with the component and the frame.
  QKTGlobVarsUtil::ResetProcessState();
  CATApplicationFrame::DeleteFrame();
  return rc;
}
