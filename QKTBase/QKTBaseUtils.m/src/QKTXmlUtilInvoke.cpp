// The invoke request, and the key and class elements of a node (see QKTXmlUtil.h).
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmObjNode.h"
#include "QKTInArg.h"
#include "QKTInvokeMethodContainer.h"
#include "QKTOutArg.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

// Builds the text of an invoke request, and separately writes the key and class elements of a
// node. The request grows in one string owned by the caller: it is opened as "dynamicInvoke", then
// the class, the method, its input arguments and its outputs are added, and then it is closed, so
// the order of the calls is the order of the XML. AddKeyAndClassAttributesToXml is not part of
// that path: it asks the schema for the attribute names and leaves reading the values to the node
// fragment methods.
HRESULT QKTXmlUtil::CreateInvokeXml(const QKTInvokeMethodContainer& InvokeMethodContainer,
                                    CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::CreateInvokeXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  QKTSchema* pSchema = NULL;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
  QKT_CHECK_HR(OpenXmlRequest("dynamicInvoke", pusXmlRequest, ""), "QKTXmlUtil::OpenXmlRequest");
  QKT_CHECK_HR(AddMethodWithClassAndInputArgsToXml(InvokeMethodContainer, pusXmlRequest),
               "QKTXmlUtil::AddMethodWithClassAndInputArgsToXml");
  QKT_CHECK_HR(CloseXmlRequest(pusXmlRequest), "QKTXmlUtil::CloseXmlRequest");
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::AddMethodWithClassAndInputArgsToXml(const QKTInvokeMethodContainer& InvokeMethodContainer,
                                                        CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddMethodWithClassAndInputArgs", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  QKTXmlWriter xml(*pusXmlRequest);
  xml.Element("class_of_method", {}, InvokeMethodContainer.GetClass())
      .Element("method_of_class", {}, InvokeMethodContainer.GetName())
      .Start("input");
  const CATListPtrQKTInArg& InArgs = InvokeMethodContainer.GetInArgs();
  // CATIA lists count from 1, so the loop includes Size(). Without input arguments the input
  // element is still written, with nothing in it.
  for (int i = 1; i <= InArgs.Size(); ++i) {
    QKTInArg* pInArg = InArgs[i];
    QKT_ASSERT(pInArg != NULL);
    const CATUnicodeString& usType = pInArg->GetType();
    xml.Start("argument", {{"name", pInArg->GetName()}, {"type", usType}});
    // The type decides how the value is written. An argument of a type other than these two still
    // gets its element with name and type, but no content.
    if (usType == "GenericString") {
      const CATUnicodeString& usValue = pInArg->GetValue();
      // A null value is sent as the word "none" and not as empty text.
      xml.Text(usValue.IsNull() ? CATUnicodeString("none") : usValue);
    } else if (usType == "GenericSimpleList") {
      const CATListValCATUnicodeString& Values = pInArg->GetValueSet();
      // Each list entry becomes its own v element in list order, so three values give three v
      // elements inside the one argument.
      for (int j = 1; j <= Values.Size(); ++j) xml.Element("v", {}, Values[j]);
    }
    xml.End("argument");
  }
  // sMessage is listed as an output for every method. The container's own output argument comes
  // after it when there is one, so the output element holds one or two arguments.
  xml.End("input").Start("output").Element("argument", {{"name", "sMessage"}, {"type", "GenericString"}}, "");
  QKTOutArg* pOutArg = InvokeMethodContainer.GetOutArg();
  if (pOutArg != NULL) xml.Element("argument", {{"name", pOutArg->GetName()}, {"type", pOutArg->GetType()}}, "");
  xml.End("output");
  QKT_RETURN_OK;
}

HRESULT QKTXmlUtil::AddKeyAndClassAttributesToXml(const QKTINodeAttributes_var& spINodeAttributes,
                                                  CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::AddKeyAndClassAttributesToXml", 0);
  QKT_ASSERT(pusXmlRequest != NULL);
  CATUnicodeString usKeyAttr;
  QKT_CHECK_HR(QKTSchemaUtil::GetKeyAttr(&usKeyAttr), "QKTSchemaUtil::GetKeyAttr");
  QKT_CHECK_HR(AddKeyAttributeToXml(usKeyAttr, spINodeAttributes, pusXmlRequest), "QKTXmlUtil::AddKeyAttributeToXml");
  CATUnicodeString usClassAttr;
  QKTIPdmObjNode_var spIPdmObjNode(spINodeAttributes);
  // A node that supports QKTIPdmObjNode is an object and takes the class attribute name; any other
  // node is treated as a relation and takes the relation attribute name. The macro stands without
  // braces between if and else, so it has to remain a single statement.
  if (!!spIPdmObjNode)
    QKT_CHECK_HR(QKTSchemaUtil::GetClassAttr(&usClassAttr), "QKTSchemaUtil::GetClassAttr");
  else
    QKT_CHECK_HR(QKTSchemaUtil::GetRelationAttr(&usClassAttr), "QKTSchemaUtil::GetRelationAttr");
  QKT_CHECK_HR(AddObjectClassToXml(usClassAttr, spINodeAttributes, pusXmlRequest), "QKTXmlUtil::AddObjectClassToXml");
  QKT_RETURN_OK;
}
