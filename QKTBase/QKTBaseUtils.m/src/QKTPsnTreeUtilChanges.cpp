// Change detection of CATIA properties: the reference properties, the instance description and
// the user-defined properties of a product compared with the "QktInfo" entries of the PDM nodes
// linked to it (see QKTPsnTreeUtil.h). These are queries: they change nothing in CATIA.
#include <string>
#include <unordered_map>
#include <vector>

#include "CATIPrdProperties.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTInfoUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTStringUtil.h"
#include "QKTTraceUtil.h"

namespace {

// These texts say which side owns a value. The two comparisons below read them differently: a
// reference property belongs to CATIA when the text is empty or "CadToPdm", a user-defined
// property whenever the text is not "PdmToCad". Any other text therefore counts for the PDM in the
// first case and for CATIA in the second.
const char* const kPdmToCad = "PdmToCad";
const char* const kCadToPdm = "CadToPdm";

// A relation stands for its right object.
HRESULT RightObjectOfRelation(QKTIPdmNode_var* pspIPdmNode) {
  // Asking for the relation interface is the type test. A node without it is not a relation and
  // stays as it is, with success.
  QKTIPdmRelNode_var spIPdmRelNode(*pspIPdmNode);
  if (!spIPdmRelNode) QKT_RETURN_OK;
  QKTIPdmObjNode_var spIPdmObjNodeOnRight;
  QKT_CHECK_HR(spIPdmRelNode->GetRightObject(&spIPdmObjNodeOnRight), "spIPdmRelNode->GetRightObject");
  QKTIPdmNode_var spIPdmNodeOnRight(spIPdmObjNodeOnRight);
  QKT_CHECK_VAR(spIPdmNodeOnRight);
  *pspIPdmNode = spIPdmNodeOnRight;
  QKT_RETURN_OK;
}

// The product-structure node and the part node of the link: the link hands back the part node
// and, for an instance placed by a structure relation, that relation. The product-structure
// node is the relation when there is one, else the part.
HRESULT ProdStrucNodes(const QKTILinkToQkt_var& spILinkToQkt, QKTIPdmNode_var* pspProdStruc, QKTIPdmNode_var* pspPart) {
  unsigned char bExists = 0;
  QKTIPdmNode_var spIPdmNodeOnPart;
  QKTIPdmRelNode_var spIPdmRelNodeOnInstance;
  QKT_CHECK_HR(spILinkToQkt->ProdStrucPdmNodeExists(&bExists, &spIPdmNodeOnPart, &spIPdmRelNodeOnInstance),
               "spILinkToQkt->ProdStrucPdmNodeExists");
  // The outputs are not touched when there is no node, so callers have to set them to NULL_var
  // first, as both callers here do. Either output may be NULL when only the other is wanted.
  if (!bExists) QKT_RETURN_OK;
  if (pspProdStruc)
    *pspProdStruc = !!spIPdmRelNodeOnInstance ? QKTIPdmNode_var(spIPdmRelNodeOnInstance) : spIPdmNodeOnPart;
  if (pspPart) *pspPart = spIPdmNodeOnPart;
  QKT_RETURN_OK;
}

// The PDM node that receives the reference properties; NULL_var when there is none.
HRESULT ReferencePropertiesNode(const QKTILinkToQkt_var& spILinkToQkt, QKTIPdmNode_var* pspIPdmNode) {
  *pspIPdmNode = NULL_var;
  // With the BOM part structure the product-structure node is taken. Otherwise the file-structure
  // node comes first and the node of the CATIA file is the fallback. Both ways end in the same
  // step, which replaces a relation by its right object.
  if (QKTPdmSessionUtil::UseBomPartStructure()) {
    QKT_CHECK_HR(ProdStrucNodes(spILinkToQkt, pspIPdmNode, NULL), "ProdStrucPdmNodeExists");
  } else {
    unsigned char bExists = 0;
    QKT_CHECK_HR(spILinkToQkt->FileStrucPdmNodeExists(&bExists, pspIPdmNode, NULL), "FileStrucPdmNodeExists");
    // The flag and the node have to agree. The output is cleared before the second lookup so that
    // nothing left by the first one survives, and cleared again when the second lookup finds
    // nothing.
    if (!bExists || !*pspIPdmNode) {
      *pspIPdmNode = NULL_var;
      QKT_CHECK_HR(spILinkToQkt->CatiaFilePdmNodeExists(&bExists, pspIPdmNode), "CatiaFilePdmNodeExists");
      if (!bExists) *pspIPdmNode = NULL_var;
    }
  }
  if (!*pspIPdmNode) QKT_RETURN_OK;
  // The reference properties describe the object and not its placement, so a relation must not be
  // handed on as the node to compare with.
  return RightObjectOfRelation(pspIPdmNode);
}

// The PDM node that receives the user-defined properties; NULL_var when there is none.
HRESULT UserDefinedPropertiesNode(const QKTILinkToQkt_var& spILinkToQkt, QKTIPdmNode_var* pspIPdmNode) {
  *pspIPdmNode = NULL_var;
  // Takes the part node, not the product-structure node. Example: for an instance placed by
  // relation R to part P, ProdStrucNodes offers R and P, and P is used directly, so no step from
  // relation to object is needed here.
  if (QKTPdmSessionUtil::UseBomPartStructure()) return ProdStrucNodes(spILinkToQkt, NULL, pspIPdmNode);
  unsigned char bExists = 0;
  QKT_CHECK_HR(spILinkToQkt->CatiaFilePdmNodeExists(&bExists, pspIPdmNode), "CatiaFilePdmNodeExists");
  if (!bExists) *pspIPdmNode = NULL_var;
  QKT_RETURN_OK;
}

// The user-defined properties of a reference, in their order, by short name (the part of the
// host's name after its last backslash).
struct UserProperties {
  // The two lists run in parallel: the value at position j belongs to the short name at position
  // j. Index holds these positions, so entries must be added to all three together, as
  // ReadUserProperties does.
  CATListValCATUnicodeString ShortNames;
  CATListValCATUnicodeString Values;
  // short name -> 1-based positions, in order
  std::unordered_map<std::string, std::vector<int>> Index;
};

// Cuts at the last backslash. Example: "Part1\Properties\Weight" becomes "Weight", while "Weight"
// without a backslash comes back unchanged. A name that ends in a backslash gives an empty text.
CATUnicodeString ShortName(const CATUnicodeString& usName) {
  const std::string name = usName.StdString();
  const size_t slash = name.rfind('\\');
  return slash == std::string::npos ? usName : CATUnicodeString(name.substr(slash + 1));
}

// A reference without properties, or none at all, gives an empty set.
HRESULT ReadUserProperties(const CATIProduct_var& spIProductOnReference, UserProperties* pProperties) {
  // A null reference is accepted with success, so callers can pass on an unloaded reference and
  // then just find an empty set.
  if (!spIProductOnReference) QKT_RETURN_OK;
  CATIPrdProperties_var spIPrdProperties(spIProductOnReference);
  QKT_CHECK_VAR(spIPrdProperties);
  CATListValCATUnicodeString Names, Values;
  QKT_CHECK_HR(spIPrdProperties->GetUserProperties(Names, Values), "spIPrdProperties->GetUserProperties");
  QKT_ASSERT(Names.Size() == Values.Size());
  // CATIA lists count from 1, and so do the stored positions. Different host names can share a
  // short name: "A\Mass" at position 1 and "B\Mass" at position 3 give Index["Mass"] = {1, 3}.
  for (int j = 1; j <= Names.Size(); ++j) {
    const CATUnicodeString usShortName = ShortName(Names[j]);
    pProperties->ShortNames.Append(usShortName);
    pProperties->Values.Append(Values[j]);
    pProperties->Index[usShortName.StdString()].push_back(j);
  }
  QKT_RETURN_OK;
}

// Writes three parallel lists as three properties, each joined into one text. Entries of the same
// position belong together, so the lists must have the same order and length. All three texts are
// made before the first one is appended, so a failed conversion leaves pInfo unchanged.
HRESULT AppendJoined(QKTChangedCatiaPropertiesInfo* pInfo, const CATListValCATUnicodeString& DisplayNames,
                     const CATListValCATUnicodeString& Names, const CATListValCATUnicodeString& Values) {
  CATUnicodeString usDisplayNames, usNames, usValues;
  QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoStringList(DisplayNames, &usDisplayNames),
               "QKTStringUtil::ConvertQktInfoStringList");
  QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoStringList(Names, &usNames), "QKTStringUtil::ConvertQktInfoStringList");
  QKT_CHECK_HR(QKTStringUtil::ConvertQktInfoStringList(Values, &usValues), "QKTStringUtil::ConvertQktInfoStringList");
  QKT_CHECK_HR(pInfo->AppendChangedCatiaProperty("CatiaUDPDisplayNames", usDisplayNames),
               "pInfo->AppendChangedCatiaProperty");
  QKT_CHECK_HR(pInfo->AppendChangedCatiaProperty("CatiaUDPNames", usNames), "pInfo->AppendChangedCatiaProperty");
  QKT_CHECK_HR(pInfo->AppendChangedCatiaProperty("CatiaUDPValues", usValues), "pInfo->AppendChangedCatiaProperty");
  QKT_RETURN_OK;
}

// One reference property: its name, the host's getter and the PDM reader.
struct ReferenceProperty {
  // The name is used both as the key of the PDM entry and as the name under which a change is
  // recorded. The catia member is called on the reference's CATIPrdProperties; pdmText names the
  // PDM reader when it fails, and failure is the trace text for a failed getter.
  const char* name;
  HRESULT (CATIPrdProperties::*catia)(CATUnicodeString&);
  HRESULT (*pdm)(const QKTIPdmNode_var&, CATUnicodeString*);
  const char* pdmText;
  const char* failure;
};

// GetChangedReferenceProperties walks this table, so a new row is enough to have another property
// compared and recorded. The part number has no row because a difference in it is traced and not
// recorded.
const ReferenceProperty kReferenceProperties[] = {
    {"CatiaNomenclature", &CATIPrdProperties::GetNomenclature, &QKTInfoUtil::GetCatiaNomenclatureFromPdm, "QKTInfoUtil::GetCatiaNomenclatureFromPdm",
     "spIPrdProperties->GetNomenclature -> could not retrieve nomenclature"},
    {"CatiaDefinition", &CATIPrdProperties::GetDefinition, &QKTInfoUtil::GetCatiaDefinitionFromPdm, "QKTInfoUtil::GetCatiaDefinitionFromPdm",
     "spIPrdProperties->GetDefinition -> could not retrieve definition"},
    {"CatiaRevision", &CATIPrdProperties::GetRevision, &QKTInfoUtil::GetCatiaRevisionFromPdm, "QKTInfoUtil::GetCatiaRevisionFromPdm",
     "spIPrdProperties->GetRevision -> could not retrieve revision"},
    {"CatiaDescriptionReference", &CATIPrdProperties::GetDescriptionRef,
     &QKTInfoUtil::GetCatiaReferenceDescriptionFromPdm, "QKTInfoUtil::GetCatiaReferenceDescriptionFromPdm",
     "spIPrdProperties->GetDescriptionRef -> could not retrieve reference description"},
};

}  // namespace

// Puts all changes of a product into one list: first the reference record, then one record for the
// file, then the records of the children. Records without changes are left out. Entries already in
// the list stay, so one list can collect the changes of several products.
HRESULT QKTPsnTreeUtil::CollectChangedCatiaProperties(const CATIProduct_var& spIProduct,
                                                      CATListValQKTChangedCatiaPropertiesInfo* pChangedProperties,
                                                      unsigned char* pbPdmToCatia) {
  QKTDebugUtil debug("QKTPsnTreeUtil::CollectChangedCatiaProperties", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pChangedProperties != NULL);
  QKTChangedCatiaPropertiesInfo ReferenceInfo, BoundingBoxInfo, UserDefinedInfo;
  CATListValQKTChangedCatiaPropertiesInfo ChildInfos;
  QKT_CHECK_HR(GetChangedCatiaProperties(spIProduct, &ReferenceInfo, &ChildInfos, &BoundingBoxInfo, &UserDefinedInfo,
                                         pbPdmToCatia),
               "GetChangedCatiaProperties");
  if (ReferenceInfo.ChangedPropertiesExist()) pChangedProperties->Append(ReferenceInfo);
  // One record for the CATIA file: the bounding box with the user-defined properties merged in.
  QKTChangedCatiaPropertiesInfo MergedInfo;
  // Example: when both the box and two user-defined properties changed, the box record is copied
  // and the properties are appended to it, giving one record. When only one of the two sides
  // changed, its whole record is copied, and when neither did, nothing is added.
  if (BoundingBoxInfo.ChangedPropertiesExist()) MergedInfo = BoundingBoxInfo;
  if (UserDefinedInfo.ChangedPropertiesExist()) {
    if (BoundingBoxInfo.ChangedPropertiesExist()) {
      QKT_CHECK_HR(MergedInfo.AppendChangedCatiaProperties(UserDefinedInfo), "MergedInfo.AppendChangedCatiaProperties");
    } else {
      MergedInfo = UserDefinedInfo;
    }
  }
  if (MergedInfo.ChangedPropertiesExist()) pChangedProperties->Append(MergedInfo);
  for (int i = 1; i <= ChildInfos.Size(); ++i) pChangedProperties->Append(ChildInfos[i]);
  QKT_RETURN_OK;
}

// Runs the comparisons for a product and its direct children one after the other. pBoundingBoxInfo
// and pUserDefinedInfo may be NULL to leave out their part; the other two outputs are required.
// pbPdmToCatia may be NULL too and is only passed through.
HRESULT QKTPsnTreeUtil::GetChangedCatiaProperties(const CATIProduct_var& spIProduct,
                                                  QKTChangedCatiaPropertiesInfo* pReferenceInfo,
                                                  CATListValQKTChangedCatiaPropertiesInfo* pChildInstanceInfos,
                                                  QKTChangedCatiaPropertiesInfo* pBoundingBoxInfo,
                                                  QKTChangedCatiaPropertiesInfo* pUserDefinedInfo,
                                                  unsigned char* pbPdmToCatia) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetChangedCatiaProperties", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pReferenceInfo != NULL);
  QKT_ASSERT(pChildInstanceInfos != NULL);
  QKT_CHECK_HR(GetChangedInstancePropertiesOfChildNodes(spIProduct, pChildInstanceInfos),
               "GetChangedInstancePropertiesOfChildNodes");
  // The load flag is 0, so the query does not load a reference for this comparison; an unloaded
  // one gives no reference changes.
  const HRESULT hr = GetChangedReferenceProperties(spIProduct, pReferenceInfo, 0, pbPdmToCatia);
  // A failure here is traced and the remaining comparisons still run, while a failure in the
  // others ends the call. Whatever was recorded before the failure stays in pReferenceInfo.
  if (FAILED(hr)) QKT_TRACE("GetChangedCatPropsOfCatiaFileQktNode -> QKTPsnTreeUtil::GetChangedReferenceProperties !");
  if (pBoundingBoxInfo)
    QKT_CHECK_HR(GetChangedBoundingBoxOfDocument(spIProduct, pBoundingBoxInfo), "GetChangedBoundingBoxOfDocument");
  if (pUserDefinedInfo)
    QKT_CHECK_HR(GetChangedUserDefinedProperties(spIProduct, pUserDefinedInfo, pbPdmToCatia),
                 "GetChangedUserDefinedProperties");
  QKT_RETURN_OK;
}

// Decides whether the product has a box worth comparing and then leaves the comparison to
// GetChangedBoundingBoxProperties. The kinds are tried in turn: CATPart, V4 model, CGR, archive
// root. Each test runs only when the ones before it said no. A failed comparison is traced and
// still answered with success, but a failed test of the kind ends the call.
HRESULT QKTPsnTreeUtil::GetChangedBoundingBoxOfDocument(const CATIProduct_var& spIProduct,
                                                        QKTChangedCatiaPropertiesInfo* pBoundingBoxInfo) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetChangedBoundingBoxOfDocument", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pBoundingBoxInfo != NULL);
  unsigned char bBoundingBoxEnabled = 0;
  if (FAILED(QKTSchemaUtil::IsBoundingBoxEnabled(&bBoundingBoxEnabled))) {
    CATError::CATCleanLastError();  // no schema to ask: no box to write
    QKT_RETURN_OK;
  }
  // With the box switched off in the schema the output stays as it came in, and none of the kind
  // tests below are run.
  if (!bBoundingBoxEnabled) QKT_RETURN_OK;
  CATUnicodeString usDocType;
  QKT_CHECK_HR(GetDocumentTypeFromPsnNode(spIProduct, &usDocType, 1, 0), "QKTPsnTreeUtil::GetDocumentTypeFromPsnNode");
  bool bCompareBox = usDocType == "CATPart";
  if (!bCompareBox) {
    unsigned char bIsV4Model = 0;
    QKT_CHECK_HR(IsV4ModelNode(spIProduct, &bIsV4Model), "QKTPsnTreeUtil::IsV4ModelNode");
    bCompareBox = bIsV4Model != 0;
  }
  if (!bCompareBox) {
    unsigned char bIsCgr = 0;
    QKT_CHECK_HR(IsCgrNode(spIProduct, &bIsCgr), "QKTPsnTreeUtil::IsCgrNode");
    bCompareBox = bIsCgr != 0;
  }
  if (!bCompareBox) {
    QKTIPsnNode_var spIPsnNode(spIProduct);
    QKT_CHECK_VAR(spIPsnNode);
    unsigned char bIsArchiveRoot = 0;
    CATUnicodeString usArchiveFileName;
    QKT_CHECK_HR(spIPsnNode->IsDvzArchiveRoot(&bIsArchiveRoot, &usArchiveFileName), "spIPsnNode->IsDvzArchiveRoot");
    bCompareBox = bIsArchiveRoot != 0;
  }
  // Products of other types (assemblies) have no box of their own to compare.
  if (bCompareBox && FAILED(GetChangedBoundingBoxProperties(spIProduct, pBoundingBoxInfo, 1)))
    QKT_TRACE("QKTPsnTreeUtil::GetChangedBoundingBoxOfDocument -> QKTPsnTreeUtil::GetChangedBoundingBoxProperties !");
  QKT_RETURN_OK;
}

// This overload looks at the product as one instance: its own instance description takes the place
// of those of its children, and there is no bounding box. Differences in values owned by the PDM
// are not reported, because NULL is passed for that flag.
HRESULT QKTPsnTreeUtil::GetChangedCatiaProperties(const CATIProduct_var& spIProduct,
                                                  QKTChangedCatiaPropertiesInfo* pInstanceInfo,
                                                  QKTChangedCatiaPropertiesInfo* pReferenceInfo,
                                                  QKTChangedCatiaPropertiesInfo* pUserDefinedInfo) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetChangedCatiaProperties", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pReferenceInfo != NULL);
  QKT_ASSERT(pInstanceInfo != NULL);
  QKT_CHECK_HR(GetChangedInstanceProperties(spIProduct, pInstanceInfo), "GetChangedInstanceProperties");
  const HRESULT hr = GetChangedReferenceProperties(spIProduct, pReferenceInfo, 0, NULL);
  // As in the other overload, a failed reference comparison is traced only, so the user-defined
  // properties are still compared.
  if (FAILED(hr))
    QKT_TRACE("QKTPsnTreeUtil::GetChangedCatiaProperties -> QKTPsnTreeUtil::GetChangedReferenceProperties !");
  if (pUserDefinedInfo)
    QKT_CHECK_HR(GetChangedUserDefinedProperties(spIProduct, pUserDefinedInfo, NULL), "GetChangedUserDefinedProperties");
  QKT_RETURN_OK;
}

// Compares the instance description of each direct child and appends the records that hold a
// change. It does not go further down: grandchildren are covered only when it is called for the
// child itself. The first child that fails ends the call, and records appended before it stay in
// the list.
HRESULT QKTPsnTreeUtil::GetChangedInstancePropertiesOfChildNodes(
    const CATIProduct_var& spIProduct, CATListValQKTChangedCatiaPropertiesInfo* pChildInstanceInfos) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetChangedInstancePropertiesOfChildNodes", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pChildInstanceInfos != NULL);
  QKTIPsnNode_var spIPsnNode(spIProduct);
  QKT_CHECK_VAR(spIPsnNode);
  CATListValCATBaseUnknown_var Children;
  QKT_CHECK_HR(spIPsnNode->GetDirectChildren(&Children, 1, 1, QKT_BOM_TYPE_ALL, 0), "spIPsnNode->GetDirectChildren");
  for (int i = 1; i <= Children.Size(); ++i) {
    CATIProduct_var spIProductOnChild(Children[i]);
    QKT_CHECK_VAR(spIProductOnChild);
    // A new record for each child, so that neither the PDM node nor the value of one child carries
    // over to the next.
    QKTChangedCatiaPropertiesInfo ChildInfo;
    QKT_CHECK_HR(GetChangedInstanceProperties(spIProductOnChild, &ChildInfo), "GetChangedInstanceProperties");
    if (ChildInfo.ChangedPropertiesExist()) pChildInstanceInfos->Append(ChildInfo);
  }
  QKT_RETURN_OK;
}

// Compares one value, the instance description, with the relation that places the instance in the
// PDM. Success with no change recorded can mean that the values agree or that there was nothing to
// compare: no node, no relation, no PDM entry, or a description CATIA could not give.
HRESULT QKTPsnTreeUtil::GetChangedInstanceProperties(const CATIProduct_var& spIProduct,
                                                     QKTChangedCatiaPropertiesInfo* pInstanceInfo) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetChangedInstanceProperties", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pInstanceInfo != NULL);
  QKTIPdmNode_var spIPdmNodeOnProdStrucNode;
  if (FAILED(GetPdmProdStrucNode(spIProduct, &spIPdmNodeOnProdStrucNode))) QKT_RETURN_OK;  // nothing to compare
  QKTIPdmRelNode_var spIPdmRelNode(spIPdmNodeOnProdStrucNode);
  if (!spIPdmRelNode) QKT_RETURN_OK;  // only a relation carries an instance description
  // The node is set before anything is compared, so a record can carry a node without holding a
  // change. Callers therefore ask ChangedPropertiesExist before they use it.
  QKT_CHECK_HR(pInstanceInfo->SetPdmProdStrucNode(spIPdmNodeOnProdStrucNode), "pInstanceInfo->SetPdmProdStrucNode");
  unsigned char bDefined = 0;
  QKT_CHECK_HR(QKTInfoUtil::QktInfoAttributeIsDefined(spIPdmNodeOnProdStrucNode, "CatiaDescriptionInstance", &bDefined, 1),
               "QKTInfoUtil::QktInfoAttributeIsDefined");
  // Without this test the CATIA text would be compared with an entry that the PDM node does not
  // define.
  if (!bDefined) QKT_RETURN_OK;
  CATIPrdProperties_var spIPrdProperties(spIProduct);
  QKT_CHECK_VAR(spIPrdProperties);
  CATUnicodeString usCatiaValue;
  if (FAILED(spIPrdProperties->GetDescriptionInst(usCatiaValue))) {
    QKT_TRACE("QKTPsnTreeUtil::GetChangedInstanceProperties -> spIPrdProperties->GetDescriptionInst !");
    QKT_RETURN_OK;
  }
  CATUnicodeString usPdmValue;
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaInstanceDescriptionFromPdm(spIPdmNodeOnProdStrucNode, &usPdmValue),
               "QKTInfoUtil::GetCatiaInstanceDescriptionFromPdm");
  // The record takes CATIA's value as the new one. Example: "left" in CATIA and "right" in the PDM
  // records "left"; the PDM value appears only in the trace.
  if (usCatiaValue != usPdmValue) {
    QKT_TRACE("QKTPsnTreeUtil::GetChangedInstanceProperties -> current instance description:" + usCatiaValue +
              ", original instance description:" + usPdmValue);
    QKT_CHECK_HR(pInstanceInfo->AppendChangedCatiaProperty("CatiaDescriptionInstance", usCatiaValue),
                 "pInstanceInfo->AppendChangedCatiaProperty");
  }
  QKT_RETURN_OK;
}

// Compares the properties of the table with the PDM node and sorts the differences by owner:
// values owned by CATIA are recorded, for the others only the flag is set. pbPdmToCatia is set to
// 1 but not cleared here, so the caller must start it at 0; in return one flag can serve several
// calls.
HRESULT QKTPsnTreeUtil::GetChangedReferenceProperties(const CATIProduct_var& spIProduct,
                                                      QKTChangedCatiaPropertiesInfo* pReferenceInfo,
                                                      unsigned char ibLoadReference, unsigned char* pbPdmToCatia) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetChangedReferenceProperties", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pReferenceInfo != NULL);
  QKTILinkToQkt_var spILinkToQkt(spIProduct);
  QKT_CHECK_VAR(spILinkToQkt);
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(ReferencePropertiesNode(spILinkToQkt, &spIPdmNode), "ReferencePropertiesNode");
  // A product without a matching PDM node is a normal case and gives success with no change.
  if (!spIPdmNode) QKT_RETURN_OK;
  QKT_CHECK_HR(pReferenceInfo->SetPdmProdStrucNode(spIPdmNode), "pReferenceInfo->SetPdmProdStrucNode");
  CATIProduct_var spIProductOnReference;
  // A reference that cannot be had counts as nothing to compare. The node has already been set in
  // the record by then, but no property has been added.
  if (FAILED(GetReferencePsnNode(spIProduct, &spIProductOnReference, ibLoadReference, 0))) QKT_RETURN_OK;
  CATIPrdProperties_var spIPrdProperties(spIProductOnReference);
  QKT_CHECK_VAR(spIPrdProperties);

  for (const ReferenceProperty& Property : kReferenceProperties) {
    unsigned char bDefined = 0;
    QKT_CHECK_HR(QKTInfoUtil::QktInfoAttributeIsDefined(spIPdmNode, Property.name, &bDefined, 1),
                 "QKTInfoUtil::QktInfoAttributeIsDefined");
    if (!bDefined) continue;
    CATUnicodeString usCatiaValue;
    // The getters in the table are member pointers and need a plain object pointer. The handler
    // still holds the reference, so this pointer is not released.
    CATIPrdProperties* pIPrdProperties = spIPrdProperties;
    // A getter that fails costs only its own property; the loop goes on with the next row. A
    // failing PDM reader, in contrast, ends the call.
    if (FAILED((pIPrdProperties->*(Property.catia))(usCatiaValue))) {
      QKT_TRACE(CATUnicodeString("QKTPsnTreeUtil::GetChangedReferenceProperties -> ") + Property.failure + " of " +
                QKTTraceUtil::GetNodeString(spIProductOnReference, 1));
      continue;
    }
    CATUnicodeString usPdmValue;
    QKT_CHECK_HR(Property.pdm(spIPdmNode, &usPdmValue), Property.pdmText);
    if (usCatiaValue == usPdmValue) continue;
    CATUnicodeString usDirection;
    // The direction is read only after a difference was found, because equal values need no owner.
    QKT_CHECK_HR(spIPdmNode->GetQktInfoAttrXmlAttrVal(Property.name, "direction", &usDirection),
                 "spIPdmNode->GetQktInfoAttrXmlAttrVal");
    // Example: CATIA has "Bolt" and the PDM has "Screw". With direction "" or "CadToPdm" the
    // record gets "Bolt". With "PdmToCad" nothing is recorded and the flag, when given, becomes 1.
    if (usDirection == "" || usDirection == kCadToPdm) {
      QKT_CHECK_HR(pReferenceInfo->AppendChangedCatiaProperty(Property.name, usCatiaValue),
                   "pReferenceInfo->AppendChangedCatiaProperty");
    } else if (pbPdmToCatia) {
      *pbPdmToCatia = 1;  // the PDM is the master of this value
    }
  }

  // The part number is never recorded. A difference is only reported here: the PDM's value is
  // written by the update step that takes it, not by this query.
  unsigned char bDefined = 0;
  QKT_CHECK_HR(QKTInfoUtil::QktInfoAttributeIsDefined(spIPdmNode, "CatiaPartNumber", &bDefined, 1),
               "QKTInfoUtil::QktInfoAttributeIsDefined");
  if (bDefined) {
    const CATUnicodeString usCatiaPartNumber = spIProductOnReference->GetPartNumber();
    // An empty part number in CATIA is traced on its own and not compared, so it does not show up
    // as a change to an empty value.
    if (usCatiaPartNumber == "") {
      QKT_TRACE("QKTPsnTreeUtil::GetChangedReferenceProperties -> empty CATIA part number of " +
                QKTTraceUtil::GetNodeString(spIProductOnReference, 1));
    } else {
      CATUnicodeString usPdmPartNumber;
      QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNode, &usPdmPartNumber, 0, 0),
                   "QKTInfoUtil::GetCatiaPartNumberFromPdm");
      if (usPdmPartNumber != usCatiaPartNumber)
        QKT_TRACE("ATTENTION: QKTPsnTreeUtil::GetChangedReferenceProperties -> CATIA part number attribute has "
                  "changed from " + usPdmPartNumber + " to " + usCatiaPartNumber);
    }
  }
  QKT_RETURN_OK;
}

// Matches the PDM's list of user-defined properties with those of the CATIA reference and records
// the values that differ and belong to CATIA. The PDM list leads: a property that exists only in
// CATIA is not looked at, and one that exists only in the PDM is traced. pbPdmToCatia follows the
// same rule as in GetChangedReferenceProperties.
HRESULT QKTPsnTreeUtil::GetChangedUserDefinedProperties(const CATIProduct_var& spIProduct,
                                                        QKTChangedCatiaPropertiesInfo* pUserDefinedInfo,
                                                        unsigned char* pbPdmToCatia) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetChangedUserDefinedProperties", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pUserDefinedInfo != NULL);
  QKTILinkToQkt_var spILinkToQkt(spIProduct);
  QKT_CHECK_VAR(spILinkToQkt);
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(UserDefinedPropertiesNode(spILinkToQkt, &spIPdmNode), "UserDefinedPropertiesNode");
  if (!spIPdmNode) QKT_RETURN_OK;
  QKT_CHECK_HR(pUserDefinedInfo->SetPdmProdStrucNode(spIPdmNode), "pUserDefinedInfo->SetPdmProdStrucNode");
  unsigned char bDefined = 0;
  QKT_CHECK_HR(QKTInfoUtil::QktInfoAttributeIsDefined(spIPdmNode, "CatiaUDPNames", &bDefined, 1),
               "QKTInfoUtil::QktInfoAttributeIsDefined");
  // The entry "CatiaUDPNames" stands for the whole group: without it, none of the user-defined
  // properties are compared.
  if (!bDefined) QKT_RETURN_OK;
  CATListValCATUnicodeString PdmNames, PdmValues, PdmDisplayNames, PdmDirections;
  QKT_CHECK_HR(QKTInfoUtil::GetUserDefPropsFromPdm(spIPdmNode, &PdmNames, &PdmValues, &PdmDisplayNames, &PdmDirections),
               "QKTInfoUtil::GetUserDefPropsFromPdm");
  // The four lists are read by one common index in the loop below, so they must have the same
  // length.
  QKT_ASSERT(PdmDisplayNames.Size() == PdmValues.Size());
  QKT_ASSERT(PdmDisplayNames.Size() == PdmNames.Size());
  QKT_ASSERT(PdmDisplayNames.Size() == PdmDirections.Size());

  UserProperties Catia;
  // The reference is taken as it is now, without a load; an unloaded one gives an empty set and
  // the call ends in the next step with success.
  QKT_CHECK_HR(ReadUserProperties(spIProduct->GetReferenceProduct(), &Catia), "ReadUserProperties");
  if (Catia.ShortNames.Size() == 0) QKT_RETURN_OK;
  CATListValCATUnicodeString DisplayNames, Names, Values;
  for (int i = 1; i <= PdmDisplayNames.Size(); ++i) {
    // The PDM's display name is matched with the short name of the CATIA property, with upper and
    // lower case kept apart. Example: the display name "Weight" finds "Part1\Weight".
    auto it = Catia.Index.find(PdmDisplayNames[i].StdString());
    if (it == Catia.Index.end()) {
      QKT_TRACE("Property \"" + PdmDisplayNames[i] + "\" not in CATProduct");
      continue;
    }
    // The first parameter of that name decides, unless the PDM owns its value: then the later
    // ones of the same name are looked at too.
    for (int j : it->second) {
      // Example: the name occurs at positions 1 and 3 with values "5" and "7", and the PDM holds
      // "7". When CATIA owns the value, position 1 differs, "5" is recorded and the loop ends.
      // When the PDM owns it, position 1 sets the flag, the loop goes on to position 3, finds it
      // equal and stops.
      if (Catia.Values[j] == PdmValues[i]) break;
      if (PdmDirections[i] != kPdmToCad) {
        DisplayNames.Append(PdmDisplayNames[i]);
        Names.Append(PdmNames[i]);
        Values.Append(Catia.Values[j]);
        break;
      }
      if (pbPdmToCatia) *pbPdmToCatia = 1;
    }
  }
  // AppendJoined adds its three properties even for empty lists, so without this test an unchanged
  // product would be recorded as changed.
  if (DisplayNames.Size() > 0)
    QKT_CHECK_HR(AppendJoined(pUserDefinedInfo, DisplayNames, Names, Values), "AppendJoined");
  QKT_RETURN_OK;
}

// Records all user-defined properties of the reference without asking the PDM. CATIA has no
// separate display names here, so the short names fill both name lists. No PDM node is set in the
// record, and for an empty set the three properties are still appended, made from empty lists.
HRESULT QKTPsnTreeUtil::GetAllUserDefinedProperties(const CATIProduct_var& spIProduct,
                                                    QKTChangedCatiaPropertiesInfo* pUserDefinedInfo) {
  QKTDebugUtil debug("QKTPsnTreeUtil::GetAllUserDefinedProperties", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pUserDefinedInfo != NULL);
  UserProperties Catia;
  QKT_CHECK_HR(ReadUserProperties(spIProduct->GetReferenceProduct(), &Catia), "ReadUserProperties");
  QKT_CHECK_HR(AppendJoined(pUserDefinedInfo, Catia.ShortNames, Catia.ShortNames, Catia.Values), "AppendJoined");
  QKT_RETURN_OK;
}

// Looks for a property by its short name, with upper and lower case kept apart. A reference that
// cannot be had is answered as "does not exist" with success, so a 0 does not prove that the
// property is missing. pusValue may be NULL and is written only when the property is found.
HRESULT QKTPsnTreeUtil::UserDefinedPropertyExists(const CATIProduct_var& spIProduct, const CATUnicodeString& usName,
                                                  unsigned char* pbExists, CATUnicodeString* pusValue) {
  QKTDebugUtil debug("QKTPsnTreeUtil::UserDefinedPropertyExists", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(usName != "");
  QKT_ASSERT(pbExists != NULL);
  *pbExists = 0;
  // The reference is loaded only when the product's document is dirty.
  CATIProduct_var spIProductOnReference;
  if (FAILED(GetReferencePsnNode(spIProduct, &spIProductOnReference, 0, 1))) QKT_RETURN_OK;
  UserProperties Catia;
  QKT_CHECK_HR(ReadUserProperties(spIProductOnReference, &Catia), "ReadUserProperties");
  auto it = Catia.Index.find(usName.StdString());
  if (it == Catia.Index.end()) QKT_RETURN_OK;
  *pbExists = 1;
  // When several properties share the short name, the first in CATIA's order gives the value. The
  // position list holds at least one entry, because a name gets into the index only together with
  // a position.
  if (pusValue) *pusValue = Catia.Values[it->second.front()];
  QKT_RETURN_OK;
}

// Tells whether the product carries the user-defined property that the schema names for standard
// parts, set to a true value. The name comes from the schema, so it can change without a change
// here.
HRESULT QKTPsnTreeUtil::ContainsStandardPartUserDefPropAttribute(const CATIProduct_var& spIProduct,
                                                                 unsigned char* pbContainsAttribute) {
  QKTDebugUtil debug("QKTPsnTreeUtil::ContainsStandardPartUserDefPropAttribute", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(pbContainsAttribute != NULL);
  *pbContainsAttribute = 0;
  QKTIPsnNode_var spIPsnNode(spIProduct);
  QKT_CHECK_VAR(spIPsnNode);
  CATUnicodeString usAttribute;
  QKT_CHECK_HR(QKTSchemaUtil::GetStandardPartUserDefPropAttribute(&usAttribute),
               "QKTSchemaUtil::GetStandardPartUserDefPropAttribute");
  // An empty name means that the schema names no such property, and the answer stays 0. The test
  // is also needed because UserDefinedPropertyExists asserts that its name is not empty.
  if (usAttribute == "") QKT_RETURN_OK;
  unsigned char bExists = 0;
  CATUnicodeString usValue;
  QKT_CHECK_HR(UserDefinedPropertyExists(spIProduct, usAttribute, &bExists, &usValue), "UserDefinedPropertyExists");
  // Only these three spellings count as true. A value such as "True" or "yes" leaves the answer at
  // 0, just like a missing property.
  if (bExists && (usValue == "1" || usValue == "true" || usValue == "TRUE")) *pbContainsAttribute = 1;
  QKT_RETURN_OK;
}
