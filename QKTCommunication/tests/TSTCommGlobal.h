// The schema of the communication tests, and the session-wide services of the frame as they see
// them (the recording double TSTGlobalOnFrame: what the component marks, lists and reports).
#ifndef TSTCommGlobal_h
#define TSTCommGlobal_h

#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmObjNode.h"
#include "QKTXmlUtil.h"
#include "TSTGlobalOnFrame.h"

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

// A PDM file node of the model library, reached by its late-type name as the add-in does: key
// iKey, class iClass, "CatiaFileName" iFileName and iExtraInfo inside "QktInfo". The node
// refers to the DOM document it was read from, which the caller keeps in *opDoc.
inline HRESULT TSTMakeCommFileNode(const std::string& iKey, const std::string& iFileName, const std::string& iExtraInfo,
                                   CATBaseUnknown_var* opNode, CATIDOMDocument_var* opDoc,
                                   const std::string& iClass = "CATPart") {
  CATBaseUnknown* pNode = nullptr;
  HRESULT hr = CATInstantiateComponent("QKTPdmObjNode", IID_CATBaseUnknown, reinterpret_cast<void**>(&pNode));
  if (FAILED(hr)) return hr;
  *opNode = pNode;
  pNode->Release();
  QKTINodeAttributes_var spAttrs(*opNode);
  QKTIPdmObjNode_var spObj(*opNode);
  if (!spAttrs || !spObj) return E_NOINTERFACE;
  CATUnicodeString usXml(("<o><a name=\"key\">" + iKey + "</a><a name=\"class\">" + iClass + "</a>"
                          "<a name=\"QktInfo\" type=\"GenericNameValueList\"><v name=\"CatiaFileName\">" +
                          iFileName + "</v>" + iExtraInfo + "</a></o>")
                             .c_str());
  CATIDOMElement_var spRoot;
  if (FAILED(hr = spAttrs->SetKey(iKey.c_str())) ||
      FAILED(hr = QKTXmlUtil::GetDomDocumentFromXmlString(&usXml, opDoc, 0)) ||
      FAILED(hr = (*opDoc)->GetDocumentElement(spRoot)) || FAILED(hr = spAttrs->SetXmlElement(spRoot)))
    return hr;
  return spObj->SetPdmKey();
}

#endif
