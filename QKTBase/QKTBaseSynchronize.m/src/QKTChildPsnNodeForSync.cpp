/*
 * Represents one child of a product during a synchronization, as a child present in CATIA, as a
 * PDM file without a product, or as a file relation that is to be deleted. One of the Build
 * methods has to run first and sets the product handle and the records. ToXml then writes them
 * into the request, NeedsPdmUpdate judges whether the PDM has to change, and UpdateFromXml takes
 * over the records of the answer. A null product handle marks a child that is gone from CATIA: it
 * is written with "DELETED" values and reported as a removal.
 */
#include "QKTChildPsnNodeForSync.h"

#include <memory>

#include "CATIDOMElement.h"
#include "CATIPrdProperties.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATMathTransformation.h"
#include "QKTChangedCatiaPropertiesInfo.h"
#include "QKTDebugUtil.h"
#include "QKTDesignTable.h"
#include "QKTDesignTableUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTStringUtil.h"
#include "QKTTraceUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"


// The caller chooses the tag of the enclosing element, while the tags of the part and file records
// inside it are fixed.
QKTChildPsnNodeForSync::QKTChildPsnNodeForSync(const CATUnicodeString& usXmlTag)
    : QKTCatiaNodeForSync("partPdmNodeForSync", "filePdmNodeForSync"), m_usXmlTag(usXmlTag) {}

QKTChildPsnNodeForSync::QKTChildPsnNodeForSync(const QKTChildPsnNodeForSync& iOther) = default;

QKTChildPsnNodeForSync& QKTChildPsnNodeForSync::operator=(const QKTChildPsnNodeForSync& iOther) {
  if (this == &iOther) return *this;
  // The product, the three records and the dialog answers are copied by the base class.
  QKTCatiaNodeForSync::operator=(iOther);
  m_usXmlTag = iOther.m_usXmlTag;
  return *this;
}

QKTChildPsnNodeForSync::~QKTChildPsnNodeForSync() = default;

// Looks at products alone, unlike the base class, which also compares drawings. Children without a
// product equal nothing, not even themselves, so removed children cannot be told apart or found
// this way.
int QKTChildPsnNodeForSync::operator==(const QKTChildPsnNodeForSync& iOther) const {
  if (!m_spIProduct || !iOther.m_spIProduct) return 0;
  return m_spIProduct == iOther.m_spIProduct ? 1 : 0;
}

int QKTChildPsnNodeForSync::operator!=(const QKTChildPsnNodeForSync& iOther) const { return operator==(iOther) ? 0 : 1; }

HRESULT QKTChildPsnNodeForSync::BuildFromChildPsnNode(const CATIProduct_var& spIProduct,
                                                      const CATListValCATUnicodeString& RelatedFileKeys) {
  QKTDebugUtil debug("QKTChildPsnNodeForSync::BuildFromChildPsnNode", 0);
  m_spIProduct = spIProduct;
  QKT_CHECK_VAR(m_spIProduct);
  // Reads the product handle, which is why that is set and checked first.
  QKT_CHECK_HR(BuildPartPdmNodeFromSyncFromPsnNode(), "BuildPartPdmNodeFromSyncFromPsnNode");
  QKTILinkToQkt_var spILinkToQktOnPsnNode(m_spIProduct);
  QKT_CHECK_VAR(spILinkToQktOnPsnNode);
  QKTIPsnNode_var spIPsnNode(m_spIProduct);
  QKT_CHECK_VAR(spIPsnNode);
  unsigned char bFileExists = 0;
  QKTIPdmNode_var spIPdmNodeOnCatiaFilePdmNode;
  QKT_CHECK_HR(spILinkToQktOnPsnNode->CatiaFilePdmNodeExists(&bFileExists, &spIPdmNodeOnCatiaFilePdmNode),
               "spILinkToQktOnPsnNode->CatiaFilePdmNodeExists");
  // A file reported as existing without a node is treated as not in the PDM, because the class
  // name below is read through that node.
  if (!spIPdmNodeOnCatiaFilePdmNode) bFileExists = 0;
  CATUnicodeString usClass;
  // An existing file tells its own class. For a new one the class comes from the node type, which
  // is also what NeedsPdmUpdate names in its text.
  if (bFileExists)
    QKT_CHECK_HR(spIPdmNodeOnCatiaFilePdmNode->GetClassName(&usClass), "spIPdmNodeOnCatiaFilePdmNode->GetClassName");
  else
    QKT_CHECK_HR(spIPsnNode->GetPdmNodeType(&usClass, NULL, NULL), "spIPsnNode->GetPdmNodeType");
  if (bFileExists) {
    unsigned char bRelated = 0;
    // Whether the file is tied to the part is found by looking for its key in the caller's list.
    // The result is kept as the record's info string, and NeedsPdmUpdate compares it with
    // "NOT_RELATED_TO_PART", so both places must use the same spelling.
    QKT_CHECK_HR(m_FilePdmNodeForSync.PdmNodeKeyIsInList(spIPdmNodeOnCatiaFilePdmNode, RelatedFileKeys, &bRelated),
                 "m_FilePdmNodeForSync.PdmNodeKeyIsInList");
    (void)m_FilePdmNodeForSync.SetStatus(QKT_PDM_STATUS_EXISTING, usClass,
                                         bRelated ? "RELATED_TO_PART" : "NOT_RELATED_TO_PART",
                                         spIPdmNodeOnCatiaFilePdmNode);  // has its node
  } else {
    (void)m_FilePdmNodeForSync.SetStatus(QKT_PDM_STATUS_NOT_IN_PDM, usClass, "", NULL_var);  // no node
  }
  // With a BOM part structure files hang on parts and not on other files, so the relation record
  // is left as it was constructed.
  if (QKTPdmSessionUtil::UseBomPartStructure()) QKT_RETURN_OK;

  CATUnicodeString usRelClass;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetDefaultFileToFileRelationClassName(&usRelClass),
               "QKTPdmSessionUtil::GetDefaultFileToFileRelationClassName");
  unsigned char bRelExists = 0, bMove = 0;
  QKTIPdmNode_var spIPdmNodeOnRel;
  QKT_CHECK_HR(spILinkToQktOnPsnNode->FileStrucPdmNodeExists(&bRelExists, &spIPdmNodeOnRel, &bMove),
               "spILinkToQktOnPsnNode->FileStrucPdmNodeExists");
  // Needs the flag and the node; a relation without a node counts as not in the PDM. The move
  // status set here is enough to make NeedsPdmUpdate ask for an update, even if the file itself is
  // unchanged.
  if (bRelExists && !!spIPdmNodeOnRel)
    (void)m_FileRelPdmNodeForSync.SetStatus(bMove ? QKT_PDM_STATUS_TO_BE_MOVED : QKT_PDM_STATUS_EXISTING, usRelClass,
                                            "-", spIPdmNodeOnRel);  // has its node
  else
    (void)m_FileRelPdmNodeForSync.SetStatus(QKT_PDM_STATUS_NOT_IN_PDM, usRelClass, "-", NULL_var);  // no node
  QKT_RETURN_OK;
}

HRESULT QKTChildPsnNodeForSync::BuildFromAuxQktFileNode(const QKTIPdmNode_var& spIPdmNodeOnFile) {
  // Clearing the product is what makes ToXml write "DELETED" and NeedsPdmUpdate report a removal
  // for this file.
  m_spIProduct = NULL_var;
  (void)m_FilePdmNodeForSync.SetStatus(QKT_PDM_STATUS_EXISTING, "", "", spIPdmNodeOnFile);  // a null node is refused
  QKT_RETURN_OK;
}

// Used for a relation that has lost its child in CATIA. Only the relation is marked for deletion;
// the file at its right end keeps the status of an existing object, and its record serves to
// describe what is removed.
HRESULT QKTChildPsnNodeForSync::BuildFromQktFileStrucRel(const QKTIPdmRelNode_var& spIPdmRelNodeOnFileStrucRel) {
  m_spIProduct = NULL_var;
  QKTIPdmNode_var spIPdmNodeOnFileStrucRel(spIPdmRelNodeOnFileStrucRel);
  QKT_CHECK_VAR(spIPdmNodeOnFileStrucRel);
  (void)m_FileRelPdmNodeForSync.SetStatus(QKT_PDM_STATUS_TO_BE_DELETED, "", "", spIPdmNodeOnFileStrucRel);
  QKTIPdmObjNode_var spIPdmObjNodeOnRight;
  QKT_CHECK_HR(spIPdmRelNodeOnFileStrucRel->GetRightObject(&spIPdmObjNodeOnRight),
               "spIPdmRelNodeOnFileStrucRel->GetRightObject");
  QKTIPdmNode_var spIPdmNodeOnCatiaFilePdmNode(spIPdmObjNodeOnRight);
  // The right end has to be a PDM node, as the removal text is made from it and the relation alone
  // does not name the file.
  QKT_CHECK_VAR(spIPdmNodeOnCatiaFilePdmNode);
  (void)m_FilePdmNodeForSync.SetStatus(QKT_PDM_STATUS_EXISTING, "", "", spIPdmNodeOnCatiaFilePdmNode);  // has a node
  QKT_RETURN_OK;
}

// Collects every reason for an update instead of stopping at the first, so the texts can name
// several. Two cases end it early: an instance that is to be ignored, and a child without a
// product. The flag for a new file object is set only when the child's file is not in the PDM, not
// for new design tables.
HRESULT QKTChildPsnNodeForSync::NeedsPdmUpdate(unsigned char* pbNeedsPdmUpdate, CATListValCATUnicodeString* pActionTexts,
                                               unsigned char* pbNewFileObject) const {
  QKTDebugUtil debug("QKTChildPsnNodeForSync::NeedsPdmUpdate", 0);
  QKT_ASSERT(pbNeedsPdmUpdate != NULL);
  *pbNeedsPdmUpdate = 0;
  if (pbNewFileObject) *pbNewFileObject = 0;
  // Lets the code below state its reasons without testing each time whether the caller wants the
  // texts.
  auto Text = [&](const CATUnicodeString& usText) {
    if (pActionTexts) pActionTexts->Append(usText);
  };
  if (QKTDebugUtil::GetDebugStatus()) {
    QKTDebugUtil::OutputString("QKTChildPsnNodeForSync::NeedsPdmUpdate -> " + QKTTraceUtil::GetNodeString(m_spIProduct, 0));
    QKTDebugUtil::OutputString(m_FilePdmNodeForSync.ToString());
    QKTDebugUtil::OutputString(m_FileRelPdmNodeForSync.ToString());
    QKTIPdmNode_var spIPdmNodeOnRel;
    if (m_FileRelPdmNodeForSync.PdmNodeExists() && SUCCEEDED(m_FileRelPdmNodeForSync.GetPdmNode(&spIPdmNodeOnRel)))
      QKTTraceUtil::PrintPdmNodeInfo(spIPdmNodeOnRel, "Additional relation information:");
  }
  if (m_FilePdmNodeForSync.PdmNodeExists()) {
    QKTIPdmNode_var spIPdmNodeOnFile;
    QKT_CHECK_HR(m_FilePdmNodeForSync.GetPdmNode(&spIPdmNodeOnFile), "m_FilePdmNodeForSync.GetPdmNode");
    CATUnicodeString usPdmPartNumber;
    QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNodeOnFile, &usPdmPartNumber, 0, 1),
                 "QKTInfoUtil::GetCatiaPartNumberFromPdm");
    // The part number goes into the trace and has no influence on the flags.
    QKT_TRACE("QKTChildPsnNodeForSync::NeedsPdmUpdate -> CatiaPartNumber from PDM:[" + usPdmPartNumber + "]");
  }
  if (!!m_spIProduct) {
    unsigned char bIgnore = 0;
    // A failed read is only traced and leaves the flag at 0, so the child is then examined like
    // any other. If the flag is set, the instance needs no update, even when its file is missing
    // in the PDM.
    QKT_CHECK_HR_TRACE(g_QKTLoadManager.GetIgnoreAtUpdateInst(m_spIProduct, &bIgnore),
                       "g_QKTLoadManager.GetIgnoreAtUpdateInst");
    if (bIgnore) QKT_RETURN_OK;
  }
  const bool bBom = QKTPdmSessionUtil::UseBomPartStructure() != 0;
  if (m_FilePdmNodeForSync.GetPdmStatus() == QKT_PDM_STATUS_NOT_IN_PDM) {
    *pbNeedsPdmUpdate = 1;
    // The product may be null at this point, as that case is handled further down; the part number
    // is then empty.
    const CATUnicodeString usPartNumber = !!m_spIProduct ? m_spIProduct->GetPartNumber() : CATUnicodeString();
    // With a BOM part structure, class "Cls" and part number "P-100" this gives
    // "CreatePdmFileObjectAndRelateToPart (Cls)/(P-100)".
    Text(CATUnicodeString(bBom ? "CreatePdmFileObjectAndRelateToPart (" : "CreatePdmFileObjectAndRelateToParentFileObject (") +
         m_FilePdmNodeForSync.GetPdmClassString() + ")/(" + usPartNumber + ")");
    if (pbNewFileObject) *pbNewFileObject = 1;
  } else {
    // A move asks for an update but adds no text, so the flag can be set while the list of texts
    // stays empty.
    if (m_FileRelPdmNodeForSync.GetPdmStatus() == QKT_PDM_STATUS_TO_BE_MOVED) {
      *pbNeedsPdmUpdate = 1;
      QKT_TRACE("QKTChildPsnNodeForSync::NeedsPdmUpdate -> m_FileRelPdmNodeForSync needs to be moved");
    }
    // Relations between part and file matter only with a BOM part structure. In the other mode the
    // same info string is ignored.
    if (bBom && m_FilePdmNodeForSync.GetPdmInfoString() == "NOT_RELATED_TO_PART") {
      *pbNeedsPdmUpdate = 1;
      Text("RelatePdmFileObjectToPart (" + m_FilePdmNodeForSync.GetPdmNodeDescriptionString() + ")");
    }
  }
  // A child that is gone always needs an update. The method ends here because the design tables
  // below are read from the product.
  if (!m_spIProduct) {
    *pbNeedsPdmUpdate = 1;
    Text(CATUnicodeString(bBom ? "RemovePdmFileObjectFromPart (" : "RemovePdmFileObjectFromParentFileObject (") +
         m_FilePdmNodeForSync.GetPdmNodeDescriptionString() + ")");
    QKT_RETURN_OK;
  }
  CATListValQKTDesignTable NewTables, NewlyRelatedTables;
  CATListValCATBaseUnknown_var NewlyRelatedObjs, SurplusRels;
  // Compares the design tables of the product with those known to the PDM and yields a list for
  // each kind of difference. Each list that is not empty asks for an update by itself: two new
  // tables and one surplus relation give the texts "2 new design tables exist." and "1 design
  // tables have been deleted."
  QKT_CHECK_HR(QKTDesignTableUtil::GetDesignTableInformation(m_spIProduct, NULL, NULL, &NewTables, &NewlyRelatedTables,
                                                             &NewlyRelatedObjs, &SurplusRels, NULL, NULL,
                                                             "QKTChildPsnNodeForSync::NeedsPdmUpdate"),
               "QKTDesignTableUtil::GetDesignTableInformation");
  if (NewTables.Size() > 0) {
    *pbNeedsPdmUpdate = 1;
    Text(QKTStringUtil::IntText(NewTables.Size()) + " new design tables exist.");
  }
  if (NewlyRelatedTables.Size() > 0) {
    *pbNeedsPdmUpdate = 1;
    Text(QKTStringUtil::IntText(NewlyRelatedTables.Size()) + " newly related design tables exist.");
  }
  // Deleted tables are recognized by the relations they leave behind, so the number counts
  // relations.
  if (SurplusRels.Size() > 0) {
    *pbNeedsPdmUpdate = 1;
    Text(QKTStringUtil::IntText(SurplusRels.Size()) + " design tables have been deleted.");
  }
  QKT_RETURN_OK;
}

HRESULT QKTChildPsnNodeForSync::GetIdentifyingCatiaAttributeValue(CATUnicodeString* pAttrValue) {
  QKT_ASSERT(pAttrValue != NULL);
  // Fails without a product, and also for an empty part number, so on success the caller has a
  // value that can identify the child.
  if (!m_spIProduct) QKT_RETURN_FAIL;
  *pAttrValue = m_spIProduct->GetPartNumber();
  if (pAttrValue->IsNull()) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

HRESULT QKTChildPsnNodeForSync::ToXml(CATUnicodeString* pusXmlString) const {
  QKT_ASSERT(pusXmlString != NULL);
  QKTXmlWriter xml(*pusXmlString);
  // The nested calls add to the same string as the writer, so their order fixes the layout: dialog
  // answers, product, file record, relation record. The part record is not written here.
  xml.Fragment("<" + m_usXmlTag + ">");
  if (!m_usDialogXmlString.IsNull()) xml.Fragment(m_usDialogXmlString);
  // The product part is appended only when it is complete.
  CATUnicodeString usPsnNode;
  // Reading the product can fail halfway through its many properties. With a string of its own, no
  // half-written product element gets into the request.
  QKT_CHECK_HR(PsnNodeToXml(&usPsnNode), "PsnNodeToXml");
  xml.Fragment(usPsnNode);
  QKT_CHECK_HR(m_FilePdmNodeForSync.ToXml(pusXmlString), "m_FilePdmNodeForSync.ToXml");
  QKT_CHECK_HR(m_FileRelPdmNodeForSync.ToXml(pusXmlString), "m_FileRelPdmNodeForSync.ToXml");
  xml.Fragment("</" + m_usXmlTag + ">");
  QKT_RETURN_OK;
}

HRESULT QKTChildPsnNodeForSync::PsnNodeToXml(CATUnicodeString* pusXmlString) const {
  QKT_ASSERT(pusXmlString);
  QKTXmlWriter xml(*pusXmlString);
  // A child that is gone keeps the shape of the request: both elements are there with a fixed set
  // of properties, each with the value "DELETED". The modified attribute and the matrix are left
  // out, as there is no product to read them from.
  if (!m_spIProduct) {
    xml.Markup("<psnNode><catiaProperties>");
    for (const char* pName : {"CatiaPartNumber", "CatiaNomenclature", "CatiaDefinition", "CatiaDescriptionReference",
                              "CatiaRevision", "CatiaFileName"})
      xml.AttrElement(pName, "DELETED");
    xml.Markup("</catiaProperties></psnNode>");
    xml.Markup("<psnInstanceInformation><catiaProperties>");
    xml.AttrElement("CatiaInstanceName", "DELETED");
    xml.AttrElement("CatiaUnit", "DELETED");
    xml.Markup("</catiaProperties></psnInstanceInformation>");
    QKT_RETURN_OK;
  }
  QKTIPsnNode_var spIPsnNode(m_spIProduct);
  QKT_CHECK_VAR(spIPsnNode);
  unsigned char bDirty = 0;
  // Whether the document has unsaved changes goes into the start tag, so it has to be known before
  // the first property is written.
  QKT_CHECK_HR(spIPsnNode->DocumentIsDirty(&bDirty, NULL), "spIPsnNode->DocumentIsDirty");
  // The start tag keeps the blank before ">" that the server has always received.
  xml.Markup(bDirty ? "<psnNode modified=\"true\" >" : "<psnNode modified=\"false\" >");
  xml.Markup("<catiaProperties>");
  const CATUnicodeString usPartNumber = m_spIProduct->GetPartNumber();
  // An empty part number is only traced; the element is still written.
  if (usPartNumber.IsNull()) QKT_TRACE("QKTChildPsnNodeForSync::PsnNodeToXml -> the part number is empty");
  xml.AttrElement("CatiaPartNumber", usPartNumber);
  CATIPrdProperties_var spIPrdProperties(m_spIProduct);
  QKT_CHECK_VAR(spIPrdProperties);
  // Shared by the four properties below, so each value must be written before the next one is read
  // into it.
  CATUnicodeString usValue;
  QKT_CHECK_HR(spIPrdProperties->GetNomenclature(usValue), "spIPrdProperties->GetNomenclature");
  xml.AttrElement("CatiaNomenclature", usValue);
  QKT_CHECK_HR(spIPrdProperties->GetDefinition(usValue), "spIPrdProperties->GetDefinition");
  xml.AttrElement("CatiaDefinition", usValue);
  QKT_CHECK_HR(spIPrdProperties->GetDescriptionRef(usValue), "spIPrdProperties->GetDescriptionRef");
  xml.AttrElement("CatiaDescriptionReference", usValue);
  QKT_CHECK_HR(spIPrdProperties->GetRevision(usValue), "spIPrdProperties->GetRevision");
  xml.AttrElement("CatiaRevision", usValue);
  CATUnicodeString usPdmNodeType;
  QKT_CHECK_HR(spIPsnNode->GetPdmNodeType(&usPdmNodeType, NULL, NULL), "spIPsnNode->GetPdmNodeType");
  unsigned char bArchive = 0;
  QKT_CHECK_HR(QKTPdmSessionUtil::IsCatiaFileClass(QKT_CATIAFILECLASS_ARCHIVE, usPdmNodeType, &bArchive),
               "QKTPdmSessionUtil::IsCatiaFileClass");
  // An archive gets its names from the part number, without a look at the reference file: "P-100"
  // gives "P-100.xml" for the content and "P-100.DVZArchive" for the file.
  if (bArchive) {
    xml.AttrElement("CatiaArchiveRootPartNumber", usPartNumber);
    xml.AttrElement("CatiaArchiveContentFileName", usPartNumber + ".xml");
    xml.AttrElement("CatiaFileName", usPartNumber + ".DVZArchive");
  } else {
    CATUnicodeString usFileName;
    QKT_CHECK_HR(QKTFileUtil::GetReferenceFileName(m_spIProduct, &usFileName), "QKTFileUtil::GetReferenceFileName");
    xml.AttrElement("CatiaFileName", usFileName);
  }
  QKTChangedCatiaPropertiesInfo AllUserDefProps;
  QKT_CHECK_HR(QKTPsnTreeUtil::GetAllUserDefinedProperties(m_spIProduct, &AllUserDefProps),
               "QKTPsnTreeUtil::GetAllUserDefinedProperties");
  CATListValCATUnicodeString Names, Values;
  // A failure here is only traced, and the request goes out with the user-defined properties that
  // were obtained, if any.
  QKT_CHECK_HR_TRACE(AllUserDefProps.GetChangedCatiaProperties(&Names, &Values),
                     "AllUserDefProps.GetChangedCatiaProperties");
  // Names and values are matched by position, counting from 1. The loop stops at the end of the
  // shorter list, so three names with two values write two properties.
  for (int i = 1; i <= Names.Size() && i <= Values.Size(); ++i) xml.AttrElement(Names[i], Values[i]);
  xml.Markup("</catiaProperties></psnNode>");

  // Instance data is written only if the call answers E_FAIL, which marks an instance. A reference
  // has no position in a parent, and with any other result the output ends after the product
  // element.
  if (m_spIProduct->IsReference() != E_FAIL) QKT_RETURN_OK;
  CATMathTransformation* pTrafo = NULL;
  QKT_CHECK_HR(QKTPsnTreeUtil::GetTrafoMatrixFromPsnNode(m_spIProduct, &pTrafo),
               "QKTPsnTreeUtil::GetTrafoMatrixFromPsnNode");
  // The matrix is handed over as a raw pointer. Holding it here frees it on each of the early
  // returns that follow.
  std::unique_ptr<CATMathTransformation> trafo(pTrafo);
  QKT_ASSERT(trafo != nullptr);
  xml.Markup("<psnInstanceInformation>");
  // Appends straight to the string that the writer also fills, so it must stay between the start
  // tag and the properties.
  QKT_CHECK_HR(QKTXmlUtil::AddCatiaMatrixToXml(*trafo, pusXmlString), "QKTXmlUtil::AddCatiaMatrixToXml");
  xml.Markup("<catiaProperties>");
  CATUnicodeString usInstanceName;
  QKT_CHECK_HR(m_spIProduct->GetPrdInstanceName(usInstanceName), "m_spIProduct->GetPrdInstanceName");
  QKT_CHECK_HR(QKTXmlUtil::AddCatiaPropertyAttrToXml("CatiaInstanceName", usInstanceName, pusXmlString),
               "QKTXmlUtil::AddCatiaPropertyAttrToXml");
  // The unit is a fixed text and does not depend on the product.
  QKT_CHECK_HR(QKTXmlUtil::AddCatiaPropertyAttrToXml("CatiaUnit", "1.0", pusXmlString),
               "QKTXmlUtil::AddCatiaPropertyAttrToXml");
  CATUnicodeString usDescription;
  // The instance description is optional: if it cannot be read, the property is left out and the
  // request still goes through.
  if (!!spIPrdProperties && SUCCEEDED(spIPrdProperties->GetDescriptionInst(usDescription)))
    QKT_CHECK_HR(QKTXmlUtil::AddCatiaPropertyAttrToXml("CatiaInstanceDescription", usDescription, pusXmlString),
                 "QKTXmlUtil::AddCatiaPropertyAttrToXml");
  xml.Markup("</catiaProperties></psnInstanceInformation>");
  QKT_RETURN_OK;
}

HRESULT QKTChildPsnNodeForSync::UpdateFromXml(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTChildPsnNodeForSync::UpdateFromXml", 0);
  QKT_CHECK_VAR(spIDOMElement);
  CATIDOMElement_var spIDOMElementOnFile;
  const HRESULT hrFile =
      QKTXmlUtil::GetSingleChildElement(spIDOMElement, "auxFilePdmNodeForSync", &spIDOMElementOnFile, 0);
  // Two kinds of failure are told apart. One that carries an error object goes to the check below
  // and is passed on as it is; one without gets a message that names the file.
  if (FAILED(hrFile) && CATError::CATGetLastError(hrFile) == NULL) {
    // The answer holds no record of the child's file, or several: what the PDM keeps of the file
    // is not known, so nothing of it is taken. The user reads which file.
    return AnswerWithoutRecord("QKTChildPsnNodeForSync.AnswerWithoutFileRecord_2720", m_FilePdmNodeForSync);
  }
  QKT_CHECK_HR(hrFile, "QKTXmlUtil::GetSingleChildElement");
  // The file record takes the answer before the relation is looked at, so an answer without a
  // relation still updates the file.
  QKT_CHECK_HR(m_FilePdmNodeForSync.UpdateFromXml(spIDOMElementOnFile), "m_FilePdmNodeForSync.UpdateFromXml");
  CATIDOMElement_var spIDOMElementOnRel;
  // The relation record may be missing, in which case the present one is kept. Once it is there,
  // failing to read it is an error.
  if (SUCCEEDED(QKTXmlUtil::GetSingleChildElement(spIDOMElement, "structRelPdmNodeForSync", &spIDOMElementOnRel, 0)) &&
      !!spIDOMElementOnRel)
    QKT_CHECK_HR(m_FileRelPdmNodeForSync.UpdateFromXml(spIDOMElementOnRel), "m_FileRelPdmNodeForSync.UpdateFromXml");
  QKT_RETURN_OK;
}
