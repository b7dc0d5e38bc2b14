// The session-wide services of the frame as the communication tests see them: what the
// component marks, lists and reports through QKTIGlobal, counted for the tests to read.
#ifndef TSTCommGlobal_h
#define TSTCommGlobal_h

#include <string>
#include <vector>

#include "CATIDOMDocument.h"
#include "QKTIPdmNodeCont.h"
#include "TSTInterfaceStubs.h"

// The schema of the communication tests: the service at 127.0.0.1:iPort, the node attributes,
// the session settings that the login information needs, and iExtra (more settings and
// definitions) before the login form.
inline std::string CommTestSchema(int iPort, const std::string& iExtra = std::string()) {
  return "<QKTSchemata><QKTSchema system=\"Aras\" customization=\"Std\" displayName=\"Std\">"
         "<soapTargetUrl value=\"127.0.0.1:" + std::to_string(iPort) + "\"/>"
         "<externalFileClientCallPathEnvVar value=\"QKT_CFT\"/>"
         "<keyAttribute name=\"key\"/><classAttribute name=\"class\"/>"
         "<relationAttribute name=\"relation\"/><relationshipAttribute name=\"relationship\"/>"
         "<leftRelationshipAttribute name=\"left\"/><rightRelationshipAttribute name=\"right\"/>"
         "<leftRelationClassAttribute name=\"leftClass\"/><rightRelationClassAttribute name=\"rightClass\"/>"
         "<qktWindowColor red=\"1\" green=\"2\" blue=\"3\"/>"
         "<sessionSettings><queryMode name=\"listViewWindow\"/><relationDisplayMode name=\"relDisplay\"/>"
         "</sessionSettings>" +
         iExtra + "<form name=\"Login\"/></QKTSchema></QKTSchemata>";
}

// The session-wide services of the frame, as far as the communication uses them.
class TSTCommGlobal : public TSTStubGlobal {
  CATDeclareClass
 public:
  HRESULT SetLoginExpired() override {
    ++s_LoginExpired;
    return S_OK;
  }
  HRESULT AddSoapResponseErrorInfo(const CATUnicodeString& iusText) override {
    s_SoapErrors.push_back(iusText.ConvertToChar());
    return S_OK;
  }
  HRESULT AddMessagesFromPdmToInfoListDialog(const CATIDOMDocument_var&) override {
    ++s_MessageLists;
    return S_OK;
  }
  HRESULT AddCouldNotDownloadFileInfo(const CATUnicodeString& iusFileName,
                                      const CATUnicodeString& iusErrorMessage) override {
    s_CouldNotDownload.push_back(std::string(iusFileName.ConvertToChar()) + ": " + iusErrorMessage.ConvertToChar());
    return S_OK;
  }
  // The PDM graph of a test that merges answers into the session's graph (E_FAIL while null).
  HRESULT GetGlobalPdmNodeContainer(QKTIPdmNodeCont_var* pspIPdmNodeCont) override {
    if (!s_spPdmNodeCont) return E_FAIL;
    *pspIPdmNodeCont = s_spPdmNodeCont;
    return S_OK;
  }
  inline static QKTIPdmNodeCont_var s_spPdmNodeCont;
  static int s_LoginExpired;
  static int s_MessageLists;
  static std::vector<std::string> s_SoapErrors;
  static std::vector<std::string> s_CouldNotDownload;
};

#endif
