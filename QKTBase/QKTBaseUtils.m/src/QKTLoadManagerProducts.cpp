// The session index's registering of PDM items and its attributes and flags of CATIA products.
#include <string>

#include "CATError.h"
#include "CATIProduct.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTINodeAttributes.h"
#include "QKTILinkToQkt.h"
#include "QKTIPsnNode.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTLoadManagerNames.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchemaUtil.h"

namespace {

// SetIgnoreAtUpdateInst and GetIgnoreAtUpdateInst share this name, so a flag recorded under
// another spelling would read as false.
const char* const kIgnoreAtUpdateInst = "IgnoreAtUpdateInst";

// The mode is asked for at every call and not kept, so SetPdmNodeType and GetPdmNodeType follow a
// switch of the structure mode at once. Both must choose the name here, or a type written in one
// mode would be read in the other.
const char* PdmNodeTypeOfThisMode() {
  return QKTPdmSessionUtil::UseBomPartStructure() ? kPdmNodeType : kPdmNodeTypeWithoutBom;
}
// Name under which AddCatiaFilePdmItem leaves the chosen part number on the PDM node of the file.
const char* const kCatiaPartNumber = "CatiaPartNumber";

// The value of the schema's key attribute, display values allowed; "" when the node has no
// attributes, the schema names no key attribute or the node has no value for it.
CATUnicodeString SchemaKeyOf(const CATBaseUnknown_var& ispNode) {
  QKTINodeAttributes_var spINodeAttributes(ispNode);
  if (!spINodeAttributes) return CATUnicodeString();
  CATUnicodeString usKeyAttr, usKey;
  // The tests run from left to right: the node is asked for a value only once the schema has named
  // a key attribute. Each way to miss ends in the same empty text, so callers cannot tell them
  // apart.
  if (FAILED(QKTSchemaUtil::GetKeyAttr(&usKeyAttr)) || usKeyAttr.IsNull() ||
      FAILED(spINodeAttributes->GetStringAttributeValue(usKeyAttr, &usKey, 0, 1))) {
    CATError::CATCleanLastError();
    return CATUnicodeString();
  }
  // A read that succeeds may still give an empty text, so callers test the result with IsNull and
  // treat both cases alike.
  return usKey;
}

// Parent part number "/" instance name of an instance product; a plain failure for a reference
// or an instance without a father.
HRESULT InstanceInfoOf(const CATIProduct_var& ispInstance, CATUnicodeString* pusInstanceInfo) {
  if (!ispInstance || ispInstance->IsReference() == S_OK) QKT_RETURN_FAIL;
  // The PDM knows no product that the schema skips or ignores: an instance is registered and
  // found under its nearest father without special behaviour (its direct father when every
  // father above it has one).
  CATIProduct_var spFather;
  QKTIPsnNode_var spIPsnNode(ispInstance);
  if (!spIPsnNode || FAILED(spIPsnNode->GetFatherProduct(&spFather, 1)) || !spFather) {
    // The direct father is the second choice, whatever its behaviour. The error of the first
    // lookup is dropped because this one may still give a good answer.
    CATError::CATCleanLastError();
    spFather = ispInstance->GetFatherProduct();
  }
  CATUnicodeString usName;
  // The output is written only once both the father and the instance name are known. A father with
  // part number "ASM1" and an instance named "Bolt.2" give "ASM1/Bolt.2", the same form that
  // AddStructurePdmRelation builds from the attributes of a relation.
  if (!spFather || FAILED(ispInstance->GetPrdInstanceName(usName))) QKT_RETURN_FAIL;
  *pusInstanceInfo = spFather->GetPartNumber() + "/" + usName;
  return S_OK;
}

}  // namespace

// ============================== Registering PDM items ==============================

HRESULT QKTLoadManager::AddPartPdmItem(const QKTIPdmNode_var& ispIPdmNode) {
  // Links a part number to the schema key of its PDM node. A node that is no part, or that has no
  // part number, fails; a node without a key and a link that cannot be written both end in S_OK,
  // so success does not prove that the part is registered.
  QKTDebugUtil debug("QKTLoadManager::AddPartPdmItem", 0);
  QKTIPdmObjNode_var spIPdmObjNode(ispIPdmNode);
  if (!spIPdmObjNode) QKT_RETURN_FAIL;
  const CATUnicodeString usKey = SchemaKeyOf(ispIPdmNode);
  if (usKey.IsNull()) return S_OK;
  unsigned char bIsPart = 0;
  CATUnicodeString usPartNumber;
  // One call gives both the answer and the part number, and they are looked at only if that call
  // succeeded.
  if (FAILED(QKTPdmGraphUtil::IsPartNode(spIPdmObjNode, &bIsPart, &usPartNumber)) || !bIsPart ||
      usPartNumber.IsNull()) {
    CATError::CATCleanLastError();
    QKT_RETURN_FAIL;
  }
  // A link that cannot be written leaves the part unregistered; callers go on without it.
  const HRESULT hr = UpdatePartNumberToPartLink(usPartNumber, usKey);
  if (FAILED(hr)) {
    QKT_CHECK_HR_TRACE(hr, "QKTLoadManager::UpdatePartNumberToPartLink");
    CATError::CATCleanLastError();
  }
  return S_OK;
}

// Registers a CATIA file node in two steps: first its PDM object info is linked to the file key,
// then the file is tied to a part number or to a part. A given product decides the second step and
// returns early, so ispIPdmNodeOnPart counts only when there is no product. A node that is not a
// CATIA file is refused before anything is written.
HRESULT QKTLoadManager::AddCatiaFilePdmItem(const QKTIPdmNode_var& ispIPdmNode, CATIProduct_var* pspProduct,
                                            const CATUnicodeString& iusPartNumber,
                                            const QKTIPdmNode_var& ispIPdmNodeOnPart) {
  QKTDebugUtil debug("QKTLoadManager::AddCatiaFilePdmItem", 0);
  QKT_CHECK_VAR(ispIPdmNode);
  QKTIPdmObjNode_var spIPdmObjNode(ispIPdmNode);
  QKT_CHECK_VAR(spIPdmObjNode);
  unsigned char bIsCatiaFile = 0;
  QKT_CHECK_HR(QKTPdmGraphUtil::IsCatiaFileNode(spIPdmObjNode, &bIsCatiaFile), "QKTPdmGraphUtil::IsCatiaFileNode");
  QKT_ASSERT(bIsCatiaFile);
  QKTINodeAttributes_var spINodeAttributes(ispIPdmNode);
  QKT_CHECK_VAR(spINodeAttributes);
  CATUnicodeString usFileKey;
  QKT_CHECK_HR(spINodeAttributes->GetKey(&usFileKey), "QKTINodeAttributes::GetKey");
  QKT_ASSERT(!usFileKey.IsNull());
  QKT_TRACE("QKTLoadManager::AddCatiaFilePdmItem -> adding file " + usFileKey);
  CATUnicodeString usPdmFileObjInfo;
  QKT_CHECK_HR(QKTInfoUtil::GetPdmFileObjInfo(ispIPdmNode, &usPdmFileObjInfo, NULL), "QKTInfoUtil::GetPdmFileObjInfo");
  // This link is made before the choice between product and part, so it stays in place even when a
  // later step fails.
  QKT_CHECK_HR(UpdatePdmObjNameToFileLink(usPdmFileObjInfo, usFileKey), "QKTLoadManager::UpdatePdmObjNameToFileLink");

  // Both the pointer and the handle behind it may be null; either case means that no product was
  // given.
  if (pspProduct && !!*pspProduct) {
    const CATIProduct_var& spProduct = *pspProduct;
    CATUnicodeString usPartNumber = iusPartNumber;
    // The part number comes from the first source that has one: the caller, the PDM node, the
    // product itself, and last the PDM node again with 1 as third argument. With an empty
    // iusPartNumber, no number from the PDM and a product numbered "P100", the result is "P100".
    // Of these lookups only the last one ends the method when it fails.
    if (usPartNumber.IsNull() && FAILED(QKTInfoUtil::GetCatiaPartNumberFromPdm(ispIPdmNode, &usPartNumber, 0, 1))) {
      CATError::CATCleanLastError();
      // Whatever the failed call left in the text is dropped, since only an empty text leads on to
      // the next source.
      usPartNumber = CATUnicodeString();
    }
    if (usPartNumber.IsNull()) usPartNumber = spProduct->GetPartNumber();
    if (usPartNumber.IsNull())
      QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(ispIPdmNode, &usPartNumber, 1, 1),
                   "QKTInfoUtil::GetCatiaPartNumberFromPdm");
    QKT_TRACE("QKTLoadManager::AddCatiaFilePdmItem -> usPartNumber:[" + usPartNumber + "]");
    QKT_CHECK_HR(UpdatePartNumberToFileLink(usPartNumber, usFileKey), "QKTLoadManager::UpdatePartNumberToFileLink");
    QKT_CHECK_HR(spINodeAttributes->SetCatiaAttribute(kCatiaPartNumber, usPartNumber),
                 "QKTINodeAttributes::SetCatiaAttribute");
    QKTILinkToQkt_var spILinkToQkt(spProduct);
    QKT_CHECK_VAR(spILinkToQkt);
    // GetLinkPartNumber asks this same interface for the number that finds the attributes of a
    // product, so it has to be the number under which the file was linked just above.
    QKT_CHECK_HR(spILinkToQkt->SetCatiaPartNumberForLink(usPartNumber), "QKTILinkToQkt::SetCatiaPartNumberForLink");
    QKT_RETURN_OK;
  }
  // With neither a product nor a part node, the link of the object info is all that gets
  // registered, and the method still succeeds.
  if (!!ispIPdmNodeOnPart) {
    QKTINodeAttributes_var spINodeAttributesOnPart(ispIPdmNodeOnPart);
    QKT_CHECK_VAR(spINodeAttributesOnPart);
    CATUnicodeString usPartKey;
    QKT_CHECK_HR(spINodeAttributesOnPart->GetKey(&usPartKey), "QKTINodeAttributes::GetKey");
    QKT_ASSERT(!usPartKey.IsNull());
    // A file that carries the number of another part than the one given (a drawing of several
    // models comes with the load of each) belongs to the part of its own number while the session
    // knows that part: the load of another of its models leaves its link as it is (and does not
    // list that part's key under its own root, whose next load would take the part's links down).
    CATUnicodeString usOwnNumber, usGivenNumber;
    QKTIPdmNode_var spIPdmNodeOnOwnPart;
    // Each condition needs the ones before it, so the session is searched only when both numbers
    // could be read and they differ. A drawing numbered "D7" that comes with part "P1" keeps its
    // link if the session knows a part "D7"; if it does not, or if the drawing is itself numbered
    // "P1", the drawing is linked to the given part.
    const bool bOwnPartKnown =
        SUCCEEDED(QKTInfoUtil::GetCatiaPartNumberFromPdm(ispIPdmNode, &usOwnNumber, 0, 0)) && usOwnNumber != "" &&
        SUCCEEDED(QKTInfoUtil::GetCatiaPartNumberFromPdm(ispIPdmNodeOnPart, &usGivenNumber, 0, 0)) &&
        usGivenNumber != usOwnNumber && SUCCEEDED(GetPdmPartForPartNumber(usOwnNumber, &spIPdmNodeOnOwnPart)) &&
        !!spIPdmNodeOnOwnPart;
    CATError::CATCleanLastError();  // no part of its own number known: the given part takes it
    if (bOwnPartKnown) {
      QKT_TRACE("QKTLoadManager::AddCatiaFilePdmItem -> " + usPdmFileObjInfo + " stays with the part of its number " +
                usOwnNumber + ", not [" + usPartKey + "]");
      QKT_RETURN_OK;
    }
    QKT_CHECK_HR(UpdatePdmObjNameToPartLink(usPdmFileObjInfo, usPartKey), "QKTLoadManager::UpdatePdmObjNameToPartLink");
  }
  QKT_RETURN_OK;
}

// Links the key of a relation to each instance that it stands for. With an instance product there
// is one entry, built from the CATIA side; without one, the relation's own attributes give the
// parent number and the instance names.
HRESULT QKTLoadManager::AddStructurePdmRelation(const QKTIPdmRelNode_var& ispIPdmRelNode,
                                                const CATIProduct_var& ispInstance) {
  QKTDebugUtil debug("QKTLoadManager::AddStructurePdmRelation", 0);
  QKT_CHECK_VAR(ispIPdmRelNode);
  const CATUnicodeString usKey = SchemaKeyOf(ispIPdmRelNode);
  // A relation without a key has nothing to be linked to; this counts as success, as it does in
  // AddPartPdmItem.
  if (usKey.IsNull()) QKT_RETURN_OK;
  CATListValCATUnicodeString instanceInfos;
  if (!!ispInstance) {
    CATUnicodeString usInstanceInfo;
    // InstanceInfoOf fails for a reference, so only a product that is placed under a father gets
    // past this point.
    QKT_ASSERT(SUCCEEDED(InstanceInfoOf(ispInstance, &usInstanceInfo)));
    instanceInfos.Append(usInstanceInfo);
  } else {
    CATUnicodeString usParentPartNumber;
    CATListValCATUnicodeString names;
    QKT_CHECK_HR(QKTPdmGraphUtil::GetInstanceAttributes(ispIPdmRelNode, &usParentPartNumber, &names),
                 "QKTPdmGraphUtil::GetInstanceAttributes");
    // A relation under parent "ASM1" with the names "Bolt.1" and "Bolt.2" gives "ASM1/Bolt.1" and
    // "ASM1/Bolt.2", both leading to the same key. A relation without names gives no entry, and
    // the method succeeds without a link.
    for (int i = 1; i <= names.Size(); ++i) instanceInfos.Append(usParentPartNumber + "/" + names[i]);
  }
  // The first link that fails ends the loop; the links made before it stay.
  for (int i = 1; i <= instanceInfos.Size(); ++i)
    QKT_CHECK_HR(UpdateInstanceInfoToRelLink(instanceInfos[i], usKey), "QKTLoadManager::UpdateInstanceInfoToRelLink");
  QKT_RETURN_OK;
}

// ============================== Attribute sets of products ==============================

HRESULT QKTLoadManager::GetLinkPartNumber(const CATIProduct_var& ispProduct, const unsigned char& ibLoadDocument,
                                          CATUnicodeString* pusPartNumber) {
  // The number comes from the product's link interface and not from GetPartNumber. The text is not
  // tested for emptiness here; the archive root methods do that for themselves.
  QKT_CHECK_VAR(ispProduct);
  QKTILinkToQkt_var spILinkToQkt(ispProduct);
  QKT_CHECK_VAR(spILinkToQkt);
  QKT_CHECK_HR(spILinkToQkt->GetCatiaPartNumberForLink(pusPartNumber, ibLoadDocument),
               "QKTILinkToQkt::GetCatiaPartNumberForLink");
  QKT_RETURN_OK;
}

// Turns the product into its link part number and passes on to the overload that works by part
// number. The value therefore belongs to the number: products with the same link part number share
// it.
HRESULT QKTLoadManager::SetPsnNodeRefAttr(const CATIProduct_var& ispProduct, const CATUnicodeString& iusAttrName,
                                          const CATUnicodeString& iusAttrValue, const unsigned char& ibLoadDocument,
                                          const unsigned char& ibPersistent) {
  QKTDebugUtil debug("QKTLoadManager::SetPsnNodeRefAttr", 0);
  CATUnicodeString usPartNumber;
  QKT_CHECK_HR(GetLinkPartNumber(ispProduct, ibLoadDocument, &usPartNumber), "QKTLoadManager::GetLinkPartNumber");
  return SetPsnNodeRefAttr(usPartNumber, iusAttrName, iusAttrValue, ibPersistent);
}

// The result of the overload is returned as it is, and callers give a failure their own meaning:
// GetIgnoreAtUpdateRef reads it as false, GetPdmNodeType as an empty text and
// GetPsnReferenceIsAuxFile as unknown.
HRESULT QKTLoadManager::GetPsnNodeRefAttr(const CATIProduct_var& ispProduct, const CATUnicodeString& iusAttrName,
                                          CATUnicodeString* pusAttrValue, const unsigned char& ibLoadDocument,
                                          const unsigned char& ibPersistent) {
  QKTDebugUtil debug("QKTLoadManager::GetPsnNodeRefAttr", 0);
  QKT_CHECK_VAR(ispProduct);
  QKT_ASSERT(pusAttrValue != NULL);
  CATUnicodeString usPartNumber;
  QKT_CHECK_HR(GetLinkPartNumber(ispProduct, ibLoadDocument, &usPartNumber), "QKTLoadManager::GetLinkPartNumber");
  return GetPsnNodeRefAttr(usPartNumber, iusAttrName, pusAttrValue, ibPersistent);
}

// Keeps a value for one placed instance, under the text from InstanceInfoOf. That text is built
// anew at each call from the father's part number and the instance name, so a value is found again
// only while both stay the same.
HRESULT QKTLoadManager::SetPsnNodeInstAttr(const CATIProduct_var& ispProduct, const CATUnicodeString& iusAttrName,
                                           const CATUnicodeString& iusAttrValue, const unsigned char& ibPersistent) {
  QKTDebugUtil debug("QKTLoadManager::SetPsnNodeInstAttr", 0);
  QKT_CHECK_VAR(ispProduct);
  // InstanceInfoOf would refuse a reference as well; testing here first lets the trace name the
  // part number and the cause.
  if (ispProduct->IsReference() == S_OK) {
    QKT_TRACE("QKTLoadManager::SetPsnNodeInstAttr -> PSN node [" + ispProduct->GetPartNumber() +
              "] is a reference, returning");
    QKT_RETURN_FAIL;
  }
  CATUnicodeString usInstanceInfo;
  QKT_ASSERT(SUCCEEDED(InstanceInfoOf(ispProduct, &usInstanceInfo)));
  // The two tables are separate: a value written with ibPersistent set is not found by a read
  // without it, and the other way round.
  return SetNvSetValue(ibPersistent ? &m_PersistentInstAttrHashTable : &m_TemporaryInstAttrHashTable, usInstanceInfo,
                       iusAttrName, iusAttrValue);
}

HRESULT QKTLoadManager::GetPsnNodeInstAttr(const CATIProduct_var& ispProduct, const CATUnicodeString& iusAttrName,
                                           CATUnicodeString* pusAttrValue, const unsigned char& ibPersistent) {
  QKTDebugUtil debug("QKTLoadManager::GetPsnNodeInstAttr", 0);
  QKT_CHECK_VAR(ispProduct);
  QKT_ASSERT(pusAttrValue != NULL);
  // This is a success that leaves *pusAttrValue untouched, so the caller has to start with a
  // defined text. GetIgnoreAtUpdateInst passes a new empty one, which then reads as false.
  if (ispProduct->IsReference() != E_FAIL) QKT_RETURN_OK;  // a reference has no instance set
  CATUnicodeString usInstanceInfo;
  QKT_ASSERT(SUCCEEDED(InstanceInfoOf(ispProduct, &usInstanceInfo)));
  return GetNvSetValue(ibPersistent ? &m_PersistentInstAttrHashTable : &m_TemporaryInstAttrHashTable, usInstanceInfo,
                       iusAttrName, pusAttrValue);
}

// ============================== Per-product flags ==============================

HRESULT QKTLoadManager::SetCreatedAtLoad(const CATIProduct_var& ispProduct, const unsigned char& ibCreatedAtLoad) {
  QKTDebugUtil debug("QKTLoadManager::SetCreatedAtLoad", 0);
  QKT_CHECK_VAR(ispProduct);
  // This flag goes by the product's own part number and not by its link number as the other
  // reference flags do. GetCreatedAtLoad takes the number in the same way and has to, or it would
  // look under another key.
  const CATUnicodeString usPartNumber = ispProduct->GetPartNumber();
  if (usPartNumber.IsNull()) {
    QKT_TRACE("QKTLoadManager::SetCreatedAtLoad -> usPartNumber == \"\" -> not setting bCreatedAtLoad !");
    QKT_RETURN_OK;
  }
  // The closing 0 keeps the flag out of the persistent attributes; GetCreatedAtLoad reads with the
  // same 0.
  QKT_CHECK_HR(SetPsnNodeRefAttr(usPartNumber, kCreatedAtLoad, QKTLoadManagerFlagText(ibCreatedAtLoad), 0),
               "QKTLoadManager::SetPsnNodeRefAttr");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetCreatedAtLoad(const CATIProduct_var& ispProduct, unsigned char* pbCreatedAtLoad) {
  QKTDebugUtil debug("QKTLoadManager::GetCreatedAtLoad", 0);
  QKT_ASSERT(pbCreatedAtLoad != NULL);
  QKT_CHECK_VAR(ispProduct);
  *pbCreatedAtLoad = 0;
  const CATUnicodeString usPartNumber = ispProduct->GetPartNumber();
  // Without a part number there is no key to look under. The answer is then success with the flag
  // at 0, as set above.
  if (usPartNumber.IsNull()) {
    QKT_TRACE("QKTLoadManager::GetCreatedAtLoad -> usPartNumber == \"\" -> not getting bCreatedAtLoad !");
    QKT_RETURN_OK;
  }
  CATUnicodeString usValue;
  if (FAILED(GetPsnNodeRefAttr(usPartNumber, kCreatedAtLoad, &usValue, 0))) CATError::CATCleanLastError();
  *pbCreatedAtLoad = usValue == usTRUE ? 1 : 0;
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::SetIgnoreAtUpdateInst(const CATIProduct_var& ispProduct, const unsigned char& ibIgnoreAtUpdate) {
  QKTDebugUtil debug("QKTLoadManager::SetIgnoreAtUpdateInst", 0);
  // A reference (or a product that cannot say where it is placed) has no instance flag; the
  // caller goes on either way.
  if (FAILED(SetPsnNodeInstAttr(ispProduct, kIgnoreAtUpdateInst, QKTLoadManagerFlagText(ibIgnoreAtUpdate), 1))) {
    CATError::CATCleanLastError();
    QKT_TRACE("QKTLoadManager::SetIgnoreAtUpdateInst -> instance attribute '" + QKTLoadManagerFlagText(ibIgnoreAtUpdate) +
              "' not set");
  }
  // The method ends here whether the flag was kept or not, so its return code says nothing about
  // that; only the trace does.
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetIgnoreAtUpdateInst(const CATIProduct_var& ispProduct, unsigned char* pbIgnoreAtUpdate) {
  QKTDebugUtil debug("QKTLoadManager::GetIgnoreAtUpdateInst", 0);
  QKT_ASSERT(pbIgnoreAtUpdate != NULL);
  CATUnicodeString usValue;
  // False has several sources here: a recorded "false", a failed read, and a reference, for which
  // the read succeeds but leaves usValue empty.
  const HRESULT hr = GetPsnNodeInstAttr(ispProduct, kIgnoreAtUpdateInst, &usValue, 1);
  if (FAILED(hr)) CATError::CATCleanLastError();  // nothing recorded: false
  *pbIgnoreAtUpdate = SUCCEEDED(hr) && usValue == usTRUE ? 1 : 0;
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::SetIgnoreAtUpdateRef(const CATIProduct_var& ispProduct, const unsigned char& ibIgnoreAtUpdate,
                                             const unsigned char& ibLoadDocument) {
  QKTDebugUtil debug("QKTLoadManager::SetIgnoreAtUpdateRef", 0);
  // Unlike the instance flag, a reference flag that cannot be kept is reported to the caller as a
  // failure.
  QKT_CHECK_HR(SetPsnNodeRefAttr(ispProduct, kIgnoreAtUpdateRef, QKTLoadManagerFlagText(ibIgnoreAtUpdate), ibLoadDocument, 1),
               "QKTLoadManager::SetPsnNodeRefAttr");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetIgnoreAtUpdateRef(const CATIProduct_var& ispProduct, unsigned char* pbIgnoreAtUpdate,
                                             const unsigned char& ibLoadDocument) {
  QKTDebugUtil debug("QKTLoadManager::GetIgnoreAtUpdateRef", 0);
  QKT_ASSERT(pbIgnoreAtUpdate != NULL);
  CATUnicodeString usValue;
  // ibLoadDocument goes on to the lookup of the link part number; the closing 1 selects the
  // persistent attributes, as in SetIgnoreAtUpdateRef.
  const HRESULT hr = GetPsnNodeRefAttr(ispProduct, kIgnoreAtUpdateRef, &usValue, ibLoadDocument, 1);
  if (FAILED(hr)) CATError::CATCleanLastError();  // nothing recorded: false
  *pbIgnoreAtUpdate = SUCCEEDED(hr) && usValue == usTRUE ? 1 : 0;
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::SetCatiaFileIsDvzArchiveRoot(const CATIProduct_var& ispProduct, const unsigned char& ibIsRoot,
                                                     const CATUnicodeString& iusArchiveFileName) {
  QKTDebugUtil debug("QKTLoadManager::SetCatiaFileIsDvzArchiveRoot", 0);
  CATUnicodeString usPartNumber;
  QKT_CHECK_HR(GetLinkPartNumber(ispProduct, 0, &usPartNumber), "QKTLoadManager::GetLinkPartNumber");
  // The root mark is kept by part number, so an empty number is refused: products without one
  // would otherwise all share a single entry.
  QKT_ASSERT(!usPartNumber.IsNull());
  QKT_CHECK_HR(SetCatiaFileIsDvzArchiveRoot(usPartNumber, ibIsRoot, iusArchiveFileName),
               "QKTLoadManager::SetCatiaFileIsDvzArchiveRoot");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetCatiaFileIsDvzArchiveRoot(const CATIProduct_var& ispProduct,
                                                     unsigned char* pbPsnReferenceIsDvzArchiveRoot,
                                                     CATUnicodeString* pusArchiveFileName) {
  QKTDebugUtil debug("QKTLoadManager::GetCatiaFileIsDvzArchiveRoot", 0);
  QKT_ASSERT(pbPsnReferenceIsDvzArchiveRoot != NULL);
  CATUnicodeString usPartNumber;
  // The number is asked for in the same way as in the setter, with 0 for loading the document, so
  // both work on the same key.
  QKT_CHECK_HR(GetLinkPartNumber(ispProduct, 0, &usPartNumber), "QKTLoadManager::GetLinkPartNumber");
  QKT_ASSERT(!usPartNumber.IsNull());
  QKT_CHECK_HR(GetCatiaFileIsDvzArchiveRoot(usPartNumber, pbPsnReferenceIsDvzArchiveRoot, pusArchiveFileName),
               "QKTLoadManager::GetCatiaFileIsDvzArchiveRoot");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::SetPsnReferenceIsAuxFile(const CATIProduct_var& ispProduct, const unsigned char& ibIsAuxFile) {
  QKTDebugUtil debug("QKTLoadManager::SetPsnReferenceIsAuxFile", 0);
  // The product must lead to a reference file (of whatever type) before the flag is kept.
  CATUnicodeString usFileName, usFileType;
  // The two texts are not used any further; the call serves only as the test, and its failure
  // keeps the flag from being written.
  QKT_CHECK_HR(QKTFileUtil::GetReferenceFileName(ispProduct, &usFileName, &usFileType),
               "QKTFileUtil::GetReferenceFileName");
  QKT_CHECK_HR(SetPsnNodeRefAttr(ispProduct, kIsAuxFile, QKTLoadManagerFlagText(ibIsAuxFile), 0, 1),
               "QKTLoadManager::SetPsnNodeRefAttr");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetPsnReferenceIsAuxFile(const CATIProduct_var& ispProduct,
                                                 unsigned char* pbPsnReferenceIsAuxFile) {
  QKTDebugUtil debug("QKTLoadManager::GetPsnReferenceIsAuxFile", 0);
  QKT_ASSERT(pbPsnReferenceIsAuxFile != NULL);
  CATUnicodeString usFileName, usFileType;
  // The same test as in the setter comes before the lookup. On either failure
  // *pbPsnReferenceIsAuxFile is left as it was, so callers have to look at the return code first.
  QKT_CHECK_HR(QKTFileUtil::GetReferenceFileName(ispProduct, &usFileName, &usFileType),
               "QKTFileUtil::GetReferenceFileName");
  CATUnicodeString usValue;
  if (FAILED(GetPsnNodeRefAttr(ispProduct, kIsAuxFile, &usValue, 0, 1))) {
    // Nothing recorded: callers read this plain failure as "unknown".
    CATError::CATCleanLastError();
    QKT_RETURN_FAIL;
  }
  *pbPsnReferenceIsAuxFile = usValue == usTRUE ? 1 : 0;
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::SetPdmNodeType(const CATIProduct_var& ispProduct, const CATUnicodeString& iusPdmNodeType,
                                       const unsigned char& ibLoadDocument) {
  QKTDebugUtil debug("QKTLoadManager::SetPdmNodeType", 0);
  // A type set with bill of material goes under "PdmNodeType". After a switch, GetPdmNodeType
  // looks under "PdmNodeTypeWithoutBom" and does not find that type.
  QKT_CHECK_HR(SetPsnNodeRefAttr(ispProduct, PdmNodeTypeOfThisMode(), iusPdmNodeType, ibLoadDocument, 1),
               "QKTLoadManager::SetPsnNodeRefAttr");
  QKT_RETURN_OK;
}

HRESULT QKTLoadManager::GetPdmNodeType(const CATIProduct_var& ispProduct, CATUnicodeString* pusPdmNodeType,
                                       const unsigned char& ibLoadDocument) {
  QKTDebugUtil debug("QKTLoadManager::GetPdmNodeType", 0);
  QKT_ASSERT(pusPdmNodeType != NULL);
  // A missing type is no failure for the caller, who has to test the text for emptiness and not
  // the return code.
  if (FAILED(GetPsnNodeRefAttr(ispProduct, PdmNodeTypeOfThisMode(), pusPdmNodeType, ibLoadDocument, 1))) {
    CATError::CATCleanLastError();  // nothing recorded: ""
    *pusPdmNodeType = CATUnicodeString();
  }
  QKT_RETURN_OK;
}
