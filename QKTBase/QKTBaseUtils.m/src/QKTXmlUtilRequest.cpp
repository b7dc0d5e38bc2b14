// Request envelope and CATIA fragments (see QKTXmlUtil.h).
#include "CATMathTransformation.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

// Builds the outer frame of a request and two kinds of content for it, all by appending to one
// string that the caller owns. OpenXmlRequest writes the XML declaration and leaves the request
// and function elements open, the content follows, and CloseXmlRequest ends both, so the calls
// must come in that order. No writer is kept between the calls; the growing text is the only state
// they share.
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
  // The inner element ends first. The names are given again because this writer is a new one, not
  // the one that started the elements.
  QKTXmlWriter(*pusXmlRequest).End("function").End("request");
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::AddCatiaPropertyAttrToXml(const CATUnicodeString& usPropName, const CATUnicodeString& usPropValue,
                                              CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddCatiaPropertyAttrToXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  // The property name becomes part of the markup, so an empty one is refused; an empty value is
  // not checked.
  QKT_ASSERT(usPropName != "");
  QKTXmlWriter(*pusXmlRequest).AttrElement(usPropName, usPropValue);
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::AddCatiaMatrixToXml(const CATMathTransformation& Trafo, CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddCatiaMatrixToXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  double Coef[12];
  Trafo.GetCoef(Coef, 12);
  // Row by row: three coefficients and 0, three and 0, three and 0, the translation and 1.
  const double Values[16] = {Coef[0], Coef[1], Coef[2],  0.0, Coef[3], Coef[4],  Coef[5],  0.0,
                             Coef[6], Coef[7], Coef[8],  0.0, Coef[9], Coef[10], Coef[11], 1.0};
  // Names and Values run in parallel, so both must keep the same order. Index 9, for example, is
  // row 3, column 2: CatiaMatrix32 with Coef[7].
  static const char* const Names[16] = {"CatiaMatrix11", "CatiaMatrix12", "CatiaMatrix13", "CatiaMatrix14",
                                        "CatiaMatrix21", "CatiaMatrix22", "CatiaMatrix23", "CatiaMatrix24",
                                        "CatiaMatrix31", "CatiaMatrix32", "CatiaMatrix33", "CatiaMatrix34",
                                        "CatiaMatrix41", "CatiaMatrix42", "CatiaMatrix43", "CatiaMatrix44"};
  QKTXmlWriter xml(*pusXmlRequest);
  xml.Markup("<catiaMatrix>\n");
  for (int k = 0; k < 16; ++k) {
    // The host's number formatting never depends on the process locale: always a decimal point,
    // and the locale of the process is left alone.
    CATUnicodeString usValue;
    // Up to 16 significant digits are written without trailing zeros: 1.0 becomes "1" and 0.1
    // stays "0.1".
    usValue.BuildFromNum(Values[k], "%.16g");
    xml.AttrElement(Names[k], usValue);
  }
  xml.Markup("</catiaMatrix>\n");
  QKT_RETURN_OK;
}
