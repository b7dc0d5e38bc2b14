// Request envelope and CATIA fragments (see QKTXmlUtil.h).
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

HRESULT QKTXmlUtil::OpenXmlRequest(const CATUnicodeString& usFunctionName, CATUnicodeString* pusXmlRequest,
                                   const CATUnicodeString& usInformation) {
  QKTDebugUtil debug("QKTXmlUtil::OpenXmlRequest", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  CATUnicodeString usPdmCustomization;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetPdmCustomization(&usPdmCustomization), "QKTGlobVarsUtil::GetPdmCustomization");
  const CATUnicodeString usNoInformation("-");
  QKTXmlWriter xml(*pusXmlRequest);
  xml.Markup("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n")
      .Start("request", {{"customization", usPdmCustomization}})
      .Markup("\n")
      .Start("function", {{"name", usFunctionName},
                          {"information", usInformation.IsNull() ? usNoInformation : usInformation}});
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::CloseXmlRequest(CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::CloseXmlRequest", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  QKTXmlWriter(*pusXmlRequest).End("function").End("request");
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::AddCatiaPropertyAttrToXml(const CATUnicodeString& usPropName, const CATUnicodeString& usPropValue,
                                              CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddCatiaPropertyAttrToXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  QKT_ASSERT(usPropName != "");
  QKTXmlWriter(*pusXmlRequest).AttrElement(usPropName, usPropValue);
  QKT_RETURN_OK;
}
