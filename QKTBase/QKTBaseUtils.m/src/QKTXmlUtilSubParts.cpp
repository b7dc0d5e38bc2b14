// The sub-part synchronization request (see QKTXmlUtil.h).
#include <memory>

#include "CATMathTransformation.h"
#include "QKTAdditionalChildren.h"
#include "QKTCatiaProperties.h"
#include "QKTDialogObjContainer.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmObjNode.h"
#include "QKTMissingChildren.h"
#include "QKTPartToPartRelInstanceInfo.h"
#include "QKTSchemaUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

namespace {

// The contents an additional child carries besides its own attributes: by its relation type the
// placement and CATIA properties ("single", "newSingle") or the relation instances ("multi",
// "newMulti"), each followed by the relation marker; then the dialog block of the parameters.
HRESULT AdditionalChildContent(const CATUnicodeString& usRelationType, const CATMathTransformation& Trafo,
                               const QKTCatiaProperties* pCatiaProperties,
                               const QKTPartToPartRelInstanceInfo& RelInstanceInfo,
                               const QKTDialogObjContainer& DialogObjectContainer, CATUnicodeString* pusContent) {
  // The writer and the ToXml calls below share one target string, so the order of the statements
  // fixes the order of the XML.
  QKTXmlWriter xml(*pusContent);
  // Both spellings end in the same marker, "single", so the request does not tell "newSingle" from
  // "single"; the multi branch does the same with "newMulti". A type that matches neither branch
  // gets no placement, no instances and no marker, just the dialog block.
  if (usRelationType == "single" || usRelationType == "newSingle") {
    QKT_CHECK_HR(QKTXmlUtil::AddCatiaMatrixToXml(Trafo, pusContent), "QKTXmlUtil::AddCatiaMatrixToXml");
    // Properties are required for the single types alone; in the multi branch the pointer is not
    // looked at and may be NULL.
    QKT_ASSERT(pCatiaProperties != NULL);
    QKT_CHECK_HR(pCatiaProperties->ToXml(pusContent), "pCatiaProperties->ToXml");
    xml.EmptyElement("r", {{"relationType", "single"}});
  } else if (usRelationType == "multi" || usRelationType == "newMulti") {
    QKT_CHECK_HR(RelInstanceInfo.ToXml(pusContent, 0), "RelInstanceInfo.ToXml");
    xml.EmptyElement("r", {{"relationType", "multi"}});
  }
  QKT_CHECK_HR(DialogObjectContainer.ToXml(pusContent, 1), "DialogObjectContainer.ToXml");
  return S_OK;
}

}  // namespace

// Builds the request in one pass: the opening, the part's own XML, then a "children" element
// holding first the entries to create and then the relations to delete, and last the closing. The
// text grows directly in the caller's string, and nothing here empties it when a later step fails,
// so its content is meaningful only after success.
HRESULT QKTXmlUtil::CreateSynchronizeSubPartRequestXml(const CATUnicodeString& usFunctionName,
                                                       const QKTINodeAttributes_var& spINodeAttributesOnPart,
                                                       const QKTDialogObjContainer& DialogObjectContainer,
                                                       CATUnicodeString* pusXmlRequest) {
  QKTDebugUtil debug("QKTXmlUtil::CreateSynchronizeSubPartRequestXml", 0);
  QKT_CHECK_VAR(spINodeAttributesOnPart);
  QKT_ASSERT(pusXmlRequest != NULL);
  QKT_ASSERT(usFunctionName != "");
  QKT_CHECK_HR(OpenXmlRequest(usFunctionName, pusXmlRequest, ""), "QKTXmlUtil::OpenXmlRequest");
  // The writer is set up after OpenXmlRequest, so what it appends follows the opening of the
  // request in the same string.
  QKTXmlWriter xml(*pusXmlRequest);

  // The part itself, with its right relations.
  QKTIPdmObjNode_var spIPdmObjNodeOnPart(spINodeAttributesOnPart);
  // The handler is null if the object behind the attributes does not offer the QKTIPdmObjNode
  // interface, so this check has to come before the ToXml call.
  QKT_CHECK_VAR(spIPdmObjNodeOnPart);
  CATUnicodeString usPartXml;
  QKT_CHECK_HR(spIPdmObjNodeOnPart->ToXml(&usPartXml, "", "", 1), "spIPdmObjNodeOnPart->ToXml");
  // The part's text is already markup and goes in as a fragment; Text would turn its angle
  // brackets into entities.
  xml.Fragment(usPartXml);
  xml.Start("children");

  // The children CATIA has and the PDM lacks: to be created.
  const QKTAdditionalChildren* pAdditionalChildren = NULL;
  QKT_CHECK_HR(DialogObjectContainer.GetAdditionalChildrenList(pAdditionalChildren),
               "DialogObjectContainer.GetAdditionalChildrenList");
  // CATIA lists count from 1, hence the inclusive upper bound. A NULL list is treated like an
  // empty one and adds no entries.
  for (int i = 1; pAdditionalChildren != NULL && i <= pAdditionalChildren->Size(); ++i) {
    QKTIPdmNode_var spIPdmNode;
    const CATMathTransformation* pAdditionalChildrenMathTransformation = NULL;
    const QKTCatiaProperties* pCatiaProperties = NULL;
    CATUnicodeString usRelationType, usInstanceName;
    QKTPartToPartRelInstanceInfo RelInstanceInfo;
    QKT_CHECK_HR(pAdditionalChildren->GetAdditionalChild(i, spIPdmNode, pAdditionalChildrenMathTransformation,
                                                         &usRelationType, &usInstanceName, RelInstanceInfo,
                                                         pCatiaProperties),
                 "pAdditionalChildren->GetAdditionalChild");
    QKTIPdmObjNode_var spIPdmObjNodeOnChild(spIPdmNode);
    QKT_CHECK_VAR(spIPdmObjNodeOnChild);
    // The matrix is passed on by reference, so it must exist for every relation type, although the
    // content helper writes it for the single types alone.
    QKT_ASSERT(pAdditionalChildrenMathTransformation != NULL);
    CATUnicodeString usContent;
    // The whole dialog container is handed over for each child, so its block is repeated inside
    // every entry to be created.
    QKT_CHECK_HR(AdditionalChildContent(usRelationType, *pAdditionalChildrenMathTransformation, pCatiaProperties,
                                        RelInstanceInfo, DialogObjectContainer, &usContent),
                 "AdditionalChildContent");
    CATUnicodeString usChildXml;
    QKT_CHECK_HR(spIPdmObjNodeOnChild->ToXml(&usChildXml, usContent, "action=\"create\"", 1),
                 "spIPdmObjNodeOnChild->ToXml");
    xml.Fragment(usChildXml);
  }

  // The attribute names for the delete entries come from the schema. They are fetched before the
  // list is looked at, so a name that cannot be had fails the request even when there is nothing
  // to delete.
  CATUnicodeString usKA, usRA, usLC, usLS;
  QKT_CHECK_HR(QKTSchemaUtil::GetKeyAttr(&usKA), "QKTSchemaUtil::GetKeyAttr");
  QKT_CHECK_HR(QKTSchemaUtil::GetRelationAttr(&usRA), "QKTSchemaUtil::GetRelationAttr");
  QKT_CHECK_HR(QKTSchemaUtil::GetLeftRelationClassAttribute(&usLC), "QKTSchemaUtil::GetLeftRelationClassAttribute");
  QKT_CHECK_HR(QKTSchemaUtil::GetLeftRelationshipAttr(&usLS), "QKTSchemaUtil::GetLeftRelationshipAttr");
  if (usKA.IsNull() || usRA.IsNull() || usLC.IsNull() || usLS.IsNull()) QKT_RETURN_FAIL;

  // The PDM children CATIA no longer has: their relations to be deleted.
  const QKTMissingChildren* pMissingChildren = NULL;
  QKT_CHECK_HR(DialogObjectContainer.GetMissingChildrenList(pMissingChildren),
               "DialogObjectContainer.GetMissingChildrenList");
  for (int i = 1; pMissingChildren != NULL && i <= pMissingChildren->Size(); ++i) {
    CATUnicodeString usClass, usKey, usLeftRelationClass, usLeftRelationship, usRelationType, usInstanceName;
    std::shared_ptr<QKTCatiaProperties> pCatiaProperties;
    QKT_CHECK_HR(pMissingChildren->GetMissingChild(i, &usClass, &usKey, &usLeftRelationClass, &usLeftRelationship,
                                                   &usRelationType, &usInstanceName, pCatiaProperties),
                 "pMissingChildren->GetMissingChild");
    // The relation type is written as it was stored, without the mapping to "single" or "multi"
    // that the created children get.
    xml.Start("r", {{"action", "delete"}, {"relationType", usRelationType}});
    // Four attribute elements identify the relation: the child's key and class, then the class and
    // relationship of the left relation. A name N with the value A&B comes out as <a
    // name="N">A&amp;B</a>, followed by a line break.
    xml.AttrElement(usKA, usKey).Markup("\n");
    xml.AttrElement(usRA, usClass).Markup("\n");
    xml.AttrElement(usLC, usLeftRelationClass).Markup("\n");
    xml.AttrElement(usLS, usLeftRelationship).Markup("\n");
    // The properties are needed for "multi" relations alone; for other types the pointer may stay
    // empty.
    if (usRelationType == "multi") {
      QKT_ASSERT(pCatiaProperties != nullptr);
      QKT_CHECK_HR(pCatiaProperties->ToXml(pusXmlRequest), "pCatiaProperties->ToXml");
    }
    xml.End("r");
  }

  // "children" must be closed before CloseXmlRequest ends the request around it, or the elements
  // would overlap.
  xml.End("children");
  QKT_CHECK_HR(CloseXmlRequest(pusXmlRequest), "QKTXmlUtil::CloseXmlRequest");
  QKT_RETURN_OK;
}
