// The CATIA properties of a product as the request vocabulary writes them.
#include "CATIPrdProperties.h"
#include "CATIProduct.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTIPsnNode.h"
#include "QKTPsnTreeUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

// Builds the XML text of a product's CATIA properties by turns: each value is read from the
// product and handed to a writer set on the caller's string before the next is read. The part
// number, four descriptive properties and the reference file name come first in a fixed order,
// then the user-defined properties. A non-null wrapper tag puts an outer element around this,
// whose modified attribute tells whether the document is dirty. Any failed read ends the call
// midway, so use the string only after a success.
HRESULT QKTXmlUtil::CatiaPropertiesToXml(const CATIProduct_var& spIProduct, CATUnicodeString* pusXmlString,
                                         const CATUnicodeString& usWrapperTag) {
  QKTDebugUtil debug("QKTXmlUtil::CatiaPropertiesToXml", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pusXmlString != NULL);
  QKTXmlWriter xml(*pusXmlString);
  if (!usWrapperTag.IsNull()) {
    // The wrapper's start tag keeps the blank before ">" that the server has always received.
    xml.Fragment("<" + usWrapperTag + " modified=\"");
    // This interface is asked for only when a wrapper is wanted, so a call without one does not
    // depend on the product supporting it.
    QKTIPsnNode_var spIPsnNode(spIProduct);
    QKT_CHECK_VAR(spIPsnNode);
    unsigned char bDirty = 0;
    QKT_CHECK_HR(spIPsnNode->DocumentIsDirty(&bDirty, NULL), "spIPsnNode->DocumentIsDirty");
    xml.Markup(bDirty ? "true" : "false");
    xml.Markup("\" >");
  }
  xml.Markup("<catiaProperties>");
  xml.AttrElement("CatiaPartNumber", spIProduct->GetPartNumber());
  CATIPrdProperties_var spIPrdProperties(spIProduct);
  QKT_CHECK_VAR(spIPrdProperties);
  // One string serves the four getters below; write each value out before the next getter
  // overwrites it.
  CATUnicodeString usValue;
  QKT_CHECK_HR(spIPrdProperties->GetNomenclature(usValue), "spIPrdProperties->GetNomenclature");
  xml.AttrElement("CatiaNomenclature", usValue);
  QKT_CHECK_HR(spIPrdProperties->GetDefinition(usValue), "spIPrdProperties->GetDefinition");
  xml.AttrElement("CatiaDefinition", usValue);
  QKT_CHECK_HR(spIPrdProperties->GetDescriptionRef(usValue), "spIPrdProperties->GetDescriptionRef");
  xml.AttrElement("CatiaDescriptionReference", usValue);
  QKT_CHECK_HR(spIPrdProperties->GetRevision(usValue), "spIPrdProperties->GetRevision");
  xml.AttrElement("CatiaRevision", usValue);
  CATUnicodeString usFileName;
  QKT_CHECK_HR(QKTFileUtil::GetReferenceFileName(spIProduct, &usFileName), "QKTFileUtil::GetReferenceFileName");
  xml.AttrElement("CatiaFileName", usFileName);
  QKTChangedCatiaPropertiesInfo AllUserDefProps;
  QKT_CHECK_HR(QKTPsnTreeUtil::GetAllUserDefinedProperties(spIProduct, &AllUserDefProps),
               "QKTPsnTreeUtil::GetAllUserDefinedProperties");
  CATListValCATUnicodeString Names, Values;
  // A property that cannot be read fails the request: the PDM would otherwise take an item or a
  // record without it.
  QKT_CHECK_HR(AllUserDefProps.GetChangedCatiaProperties(&Names, &Values), "AllUserDefProps.GetChangedCatiaProperties");
  // The lists count from 1 and run in parallel, a name and its value sharing an index.
  for (int i = 1; i <= Names.Size() && i <= Values.Size(); ++i) xml.AttrElement(Names[i], Values[i]);
  xml.Markup("</catiaProperties>");
  if (!usWrapperTag.IsNull()) xml.Fragment("</" + usWrapperTag + ">");
  QKT_RETURN_OK;
}
