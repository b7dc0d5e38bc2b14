#include "QKTCommSessionData.h"

#include <vector>

#include "CATBaseUnknown.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTPdmSessionUtil.h"
#include "QKTProcessStateRegistration.h"

namespace {

// The elements whose attributes the session tables hold, in the order they were stored: the
// last replaced one and those added after it.
std::vector<CATIDOMElement_var>& StoredElements() {
  static std::vector<CATIDOMElement_var> s_Elements;
  return s_Elements;
}

// The kept element is process state; the PDM session's tables it filled are reset with the
// PDM session.
void ForgetStoredElement() { StoredElements().clear(); }
const QKTProcessStateRegistration s_StoredElementRegistration(&ForgetStoredElement);

// Reads the session attributes of the element as the PDM session will store them, without
// storing anything: an element that fails here would fail there.
HRESULT CheckSessionInformation(const CATIDOMElement_var& ispIDOMElementOnObject) {
  QKTDebugUtil debug("QKTCommSessionData::CheckSessionInformation", 0);
  QKT_CHECK_VAR(ispIDOMElementOnObject);
  QKTINodeAttributes* pINodeAttributes = NULL;
  QKT_CHECK_HR(::CATInstantiateComponent("QKTNode", IID_QKTINodeAttributes, reinterpret_cast<void**>(&pINodeAttributes)),
               "::CATInstantiateComponent");
  QKTINodeAttributes_var spINodeAttributes(pINodeAttributes);
  if (pINodeAttributes) pINodeAttributes->Release();
  QKT_CHECK_VAR(spINodeAttributes);
  QKT_CHECK_HR(spINodeAttributes->SetXmlElement(ispIDOMElementOnObject), "spINodeAttributes->SetXmlElement");
  CATListValCATUnicodeString Names, Values;
  QKT_CHECK_HR(spINodeAttributes->GetStringAttributeNames(&Names), "spINodeAttributes->GetStringAttributeNames");
  QKT_CHECK_HR(spINodeAttributes->GetStringAttributeValues(&Values), "spINodeAttributes->GetStringAttributeValues");
  QKT_ASSERT(Names.Size() == Values.Size());
  for (int i = 1; i <= Names.Size(); ++i) {
    const CATUnicodeString& usAttrName = Names[i];
    QKT_ASSERT(usAttrName != "");
  }
  QKT_RETURN_OK;
}

}  // namespace

HRESULT QKTCommSessionData::SetSessionLoginInformation(const CATUnicodeString& iusUser,
                                                       const CATUnicodeString& iusPassword,
                                                       const CATUnicodeString& iusLoginXml,
                                                       const CATUnicodeString& iusPdmSystem,
                                                       const CATUnicodeString& iusLanguageId) {
  return QKTPdmSessionUtil::SetSessionLoginInformation(iusUser, iusPassword, iusLoginXml, iusPdmSystem,
                                                       iusLanguageId);
}

void QKTCommSessionData::GetSessionLoginInformation(CATUnicodeString* pusUser, CATUnicodeString* pusPassword,
                                                    CATUnicodeString* pusLoginXml, CATUnicodeString* pusPdmSystem,
                                                    CATUnicodeString* pusLanguageId) {
  // Copies of stored texts: it cannot fail.
  (void)QKTPdmSessionUtil::GetSessionLoginInformation(pusUser, pusPassword, pusLoginXml, pusPdmSystem,
                                                      pusLanguageId);
}

void QKTCommSessionData::ClearSessionLoginInformation() {
  // Emptying stored texts: it cannot fail.
  (void)QKTPdmSessionUtil::ClearSessionLoginInformation();
}

HRESULT QKTCommSessionData::AddSessionInformation(const CATIDOMElement_var& ispIDOMElementOnObject) {
  QKTDebugUtil debug("QKTCommSessionData::AddSessionInformation", 0);
  QKT_CHECK_HR(CheckSessionInformation(ispIDOMElementOnObject), "CheckSessionInformation");
  QKT_CHECK_HR(QKTPdmSessionUtil::SetPdmSessionInfoNode(ispIDOMElementOnObject),
               "QKTPdmSessionUtil::SetPdmSessionInfoNode");
  StoredElements().push_back(ispIDOMElementOnObject);
  QKT_RETURN_OK;
}

HRESULT QKTCommSessionData::ReplaceSessionInformation(const CATIDOMElement_var& ispIDOMElementOnObject) {
  QKTDebugUtil debug("QKTCommSessionData::ReplaceSessionInformation", 0);
  QKT_CHECK_HR(CheckSessionInformation(ispIDOMElementOnObject), "CheckSessionInformation");
  QKTPdmSessionUtil::RemoveAllPdmSessionAttributes();
  HRESULT hr = QKTPdmSessionUtil::SetPdmSessionInfoNode(ispIDOMElementOnObject);
  if (FAILED(hr)) {
    // Only running out of memory gets here after the check: put the former information back,
    // every element in the order it was stored.
    hr = QKTReturnFailedCall(hr, "QKTPdmSessionUtil::SetPdmSessionInfoNode", __LINE__, __FILE__);
    QKTPdmSessionUtil::RemoveAllPdmSessionAttributes();
    for (const CATIDOMElement_var& spStored : StoredElements()) {
      QKT_CHECK_HR_TRACE(QKTPdmSessionUtil::SetPdmSessionInfoNode(spStored), "QKTPdmSessionUtil::SetPdmSessionInfoNode");
    }
    return hr;
  }
  StoredElements().assign(1, ispIDOMElementOnObject);
  QKT_RETURN_OK;
}

CATIDOMElement_var QKTCommSessionData::GetSessionInformation() {
  return StoredElements().empty() ? CATIDOMElement_var() : StoredElements().back();
}

