/*
 * Holds what the synchronization nodes for products and drawings have in common: a product or
 * drawing handle, the PDM records for the part, the file and the file relation, and the answers
 * given in a dialog. Derived nodes set the handle, fill the records and then write or read the
 * XML. The versions of ToXml, UpdateFromXml and NeedsPdmUpdate found here do no more than check
 * their arguments and report nothing to do, so a derived node has to bring its own. The helpers
 * for file type, PDM class and part record read the handle, which must be set before they are
 * called.
 */
#include "QKTCatiaNodeForSync.h"

#include <new>
#include <vector>

#include "CATIDOMDocument.h"
#include "CATIDOMElement.h"
#include "CATListOfCATUnicodeString.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTILinkToQkt.h"
#include "QKTIPsnNode.h"
#include "QKTPdmSessionUtil.h"
#include "QKTTraceUtil.h"
#include "QKTXmlUtil.h"

// Derived nodes choose the tags of the part and file records, while the tag of the relation record
// is fixed. The child node looks for that same tag in the answer.
QKTCatiaNodeForSync::QKTCatiaNodeForSync(const CATUnicodeString& usPartXmlTag, const CATUnicodeString& usFileXmlTag)
    : m_PartPdmNodeForSync(usPartXmlTag),
      m_FilePdmNodeForSync(usFileXmlTag),
      m_FileRelPdmNodeForSync("structRelPdmNodeForSync") {}

QKTCatiaNodeForSync::QKTCatiaNodeForSync(const QKTCatiaNodeForSync& iOther) = default;

QKTCatiaNodeForSync& QKTCatiaNodeForSync::operator=(const QKTCatiaNodeForSync& iOther) {
  if (this == &iOther) return *this;
  m_spIProduct = iOther.m_spIProduct;
  m_spIEditorOnDrw = iOther.m_spIEditorOnDrw;
  // Each record keeps its own tag.
  m_PartPdmNodeForSync = iOther.m_PartPdmNodeForSync;
  m_FilePdmNodeForSync = iOther.m_FilePdmNodeForSync;
  m_FileRelPdmNodeForSync = iOther.m_FileRelPdmNodeForSync;
  m_usDialogXmlString = iOther.m_usDialogXmlString;
  return *this;
}

QKTCatiaNodeForSync::~QKTCatiaNodeForSync() = default;

HRESULT QKTCatiaNodeForSync::UpdateFromXml(const CATIDOMElement_var& spIDOMElement) {
  QKT_CHECK_VAR(spIDOMElement);
  QKT_RETURN_OK;
}

HRESULT QKTCatiaNodeForSync::ToXml(CATUnicodeString* pusXmlString) const {
  QKT_ASSERT(pusXmlString != NULL);
  QKT_RETURN_OK;
}

HRESULT QKTCatiaNodeForSync::NeedsPdmUpdate(unsigned char* pbNeedsPdmUpdate, CATListValCATUnicodeString*,
                                            unsigned char* pbNewFileObject) const {
  QKT_ASSERT(pbNeedsPdmUpdate != NULL);
  *pbNeedsPdmUpdate = 0;
  if (pbNewFileObject) *pbNewFileObject = 0;
  QKT_RETURN_OK;
}

HRESULT QKTCatiaNodeForSync::Print() const {
  // Costs nothing outside debug mode, as the node information is gathered only after this test.
  if (!QKTDebugUtil::GetDebugStatus()) QKT_RETURN_OK;
  QKTDebugUtil::OutputString("QKTCatiaNodeForSync::Print");
  QKTDebugUtil::OutputString("-> m_spIProduct:");
  if (!!m_spIProduct) {
    QKTIPsnNode_var spIPsnNode(m_spIProduct);
    QKT_CHECK_HR(QKTTraceUtil::PrintPsnNodeInformation(spIPsnNode, 0, 0), "QKTTraceUtil::PrintPsnNodeInformation");
  }
  QKTDebugUtil::OutputString("-> m_spIEditorOnDrw: " + QKTTraceUtil::GetNodeString(m_spIEditorOnDrw, 0));
  QKTDebugUtil::OutputString("-> m_PartPdmNodeForSync:");
  (void)m_PartPdmNodeForSync.Print();  // a trace; it cannot fail
  QKTDebugUtil::OutputString("-> m_FilePdmNodeForSync:");
  (void)m_FilePdmNodeForSync.Print();  // a trace; it cannot fail
  QKT_RETURN_OK;
}

CATUnicodeString QKTCatiaNodeForSync::GetCatiaNodeXmlTag() { return ""; }

CATUnicodeString QKTCatiaNodeForSync::GetIdentifyingCatiaAttributeXmlTag() { return ""; }

HRESULT QKTCatiaNodeForSync::GetIdentifyingCatiaAttributeValue(CATUnicodeString* pAttrValue) {
  // Succeeds without writing the value, so the caller's string stays as it was. The drawing and
  // child nodes have their own versions, which fail when there is no value to give.
  QKT_ASSERT(pAttrValue != NULL);
  QKT_RETURN_OK;
}

// Gives a null handle for a drawing and for a child that has no product any more, so callers have
// to test it.
CATIProduct_var QKTCatiaNodeForSync::GetPsnNode() const { return m_spIProduct; }

int QKTCatiaNodeForSync::operator==(const QKTCatiaNodeForSync& iOther) const {
  // Products decide when both nodes have one; otherwise both need an editor. A product node and a
  // pure drawing node are unequal, and so are two nodes with neither handle.
  if (!!m_spIProduct && !!iOther.m_spIProduct) return m_spIProduct == iOther.m_spIProduct ? 1 : 0;
  if (!m_spIEditorOnDrw || !iOther.m_spIEditorOnDrw) return 0;
  return m_spIEditorOnDrw == iOther.m_spIEditorOnDrw ? 1 : 0;
}

int QKTCatiaNodeForSync::operator!=(const QKTCatiaNodeForSync& iOther) const { return operator==(iOther) ? 0 : 1; }

HRESULT QKTCatiaNodeForSync::SetDialogXmlString(const CATUnicodeString& usDialogXmlString) {
  // An empty string skips the check and clears earlier answers. If the check fails, the earlier
  // answers stay, because the member is set only at the end.
  if (!usDialogXmlString.IsNull()) {
    // The answers go into the request as markup, so they must be a well-formed fragment: one
    // that parses inside an element of its own (no declaration, no document type, no stray
    // end tag, every entity known).
    CATUnicodeString usWrapped = "<dialogXmlString>" + usDialogXmlString + "</dialogXmlString>";
    CATIDOMDocument_var spIDOMDocument;
    // The parsed document is dropped, as parsing serves only as the check, and the string is
    // stored without the wrapper. Thus "<a/><b/>" passes, though it has two top elements, while
    // "<a>" fails.
    QKT_CHECK_HR(QKTXmlUtil::GetDomDocumentFromXmlString(&usWrapped, &spIDOMDocument, 0),
                 "QKTXmlUtil::GetDomDocumentFromXmlString");
  }
  m_usDialogXmlString = usDialogXmlString;
  QKT_RETURN_OK;
}

HRESULT QKTCatiaNodeForSync::GetPdmNodesForSync(QKTPdmNodeForSync** ppPartPdmNodeForSync,
                                                QKTPdmNodeForSync** ppFilePdmNodeForSync,
                                                QKTPdmNodeForSync** ppFileRelPdmNodeForSync) {
  // Hands out the addresses of members, not copies: changes made through them change this node,
  // they end with the node and must not be deleted. A null argument means that the caller does not
  // want that record.
  if (ppPartPdmNodeForSync) *ppPartPdmNodeForSync = &m_PartPdmNodeForSync;
  if (ppFilePdmNodeForSync) *ppFilePdmNodeForSync = &m_FilePdmNodeForSync;
  if (ppFileRelPdmNodeForSync) *ppFileRelPdmNodeForSync = &m_FileRelPdmNodeForSync;
  QKT_RETURN_OK;
}

HRESULT QKTCatiaNodeForSync::GetCatiaFileType(CATUnicodeString* pusCatiaFileType) const {
  QKT_ASSERT(pusCatiaFileType != NULL);
  // A node without a product is taken for a drawing. A missing editor is traced but is no error,
  // so a node with neither handle also yields the drawing type.
  if (!m_spIProduct) {
    if (!m_spIEditorOnDrw) QKT_TRACE("QKTCatiaNodeForSync::GetCatiaFileType -> m_spIEditorOnDrw == NULL");
    *pusCatiaFileType = usCATDRAWING;
    QKT_RETURN_OK;
  }
  QKTIPsnNode_var spIPsnNodeOnPsnNode(m_spIProduct);
  QKT_CHECK_VAR(spIPsnNodeOnPsnNode);
  QKT_CHECK_HR(spIPsnNodeOnPsnNode->GetPsnNodeType(pusCatiaFileType, NULL), "spIPsnNodeOnPsnNode->GetPsnNodeType");
  // A product node has to be a CATProduct or a CATPart. Other types, such as the DVZArchive that
  // the group split lets through, do not meet this condition.
  QKT_ASSERT((*pusCatiaFileType == usCATPRODUCT) || (*pusCatiaFileType == usCATPART));
  QKT_RETURN_OK;
}

HRESULT QKTCatiaNodeForSync::GetCatiaFilePdmClassName(CATUnicodeString* pusCatiaFilePdmClassName) const {
  QKT_ASSERT(pusCatiaFilePdmClassName != NULL);
  CATUnicodeString usType;
  QKT_CHECK_HR(GetCatiaFileType(&usType), "GetCatiaFileType");
  // The drawing class is the starting value and stays unless the type is that of a product or a
  // part.
  QKTCatiaFileClass FileClass = QKT_CATIAFILECLASS_CATDRAWING;
  if (usType == usCATPRODUCT)
    FileClass = QKT_CATIAFILECLASS_CATPRODUCT;
  else if (usType == usCATPART)
    FileClass = QKT_CATIAFILECLASS_CATPART;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetCatiaPdmDocumentInformation(FileClass, pusCatiaFilePdmClassName, NULL),
               "QKTPdmSessionUtil::GetCatiaPdmDocumentInformation");
  QKT_RETURN_OK;
}

HRESULT QKTCatiaNodeForSync::BuildPartPdmNodeFromSyncFromPsnNode() {
  QKTILinkToQkt_var spILinkToQktOnPsnNode(m_spIProduct);
  // The link handle is also null when there is no product. The part then counts as not in the PDM
  // and gets the session's default part class.
  if (!spILinkToQktOnPsnNode) {
    CATUnicodeString usClass;
    // A default class that cannot be read is no error; "-" takes its place.
    if (FAILED(QKTPdmSessionUtil::GetPdmSessionStringAttrValue(PDMSESSION_STRINGATTR_DEFAULT_PDM_PART_CLASS, &usClass, 1)))
      usClass = "-";
    (void)m_PartPdmNodeForSync.SetStatus(QKT_PDM_STATUS_NOT_IN_PDM, usClass, "", NULL_var);  // cannot fail: no node
    QKT_RETURN_OK;
  }
  unsigned char bExists = 0;
  QKTIPdmNode_var spIPdmNodeOnPart;
  QKT_CHECK_HR(spILinkToQktOnPsnNode->ProdStrucPdmNodeExists(&bExists, &spIPdmNodeOnPart, NULL),
               "spILinkToQktOnPsnNode->ProdStrucPdmNodeExists");
  QKTIPsnNode_var spIPsnNode(m_spIProduct);
  QKT_CHECK_VAR(spIPsnNode);
  CATUnicodeString usPdmNodeType;
  QKT_CHECK_HR(spIPsnNode->GetPdmNodeType(&usPdmNodeType, NULL, NULL), "spIPsnNode->GetPdmNodeType");
  if (!bExists) {
    (void)m_PartPdmNodeForSync.SetStatus(QKT_PDM_STATUS_NOT_IN_PDM, usPdmNodeType, "", NULL_var);  // cannot fail
    QKT_RETURN_OK;
  }
  // A node reported as existing must come with its handle, since the record is about to keep it as
  // the proof of its status.
  QKT_CHECK_VAR(spIPdmNodeOnPart);
  (void)m_PartPdmNodeForSync.SetStatus(QKT_PDM_STATUS_EXISTING, usPdmNodeType, "", spIPdmNodeOnPart);  // has a node
  QKT_RETURN_OK;
}

// Turns an answer without a usable record into an error the user can read, naming the file and the
// part concerned. It has no successful outcome, so callers return its result directly.
HRESULT QKTCatiaNodeForSync::AnswerWithoutRecord(const char* iMessageId, const QKTPdmNodeForSync& iRecord) const {
  CATUnicodeString usFileName, usPartNumber;
  if (!!m_spIProduct) {
    usPartNumber = m_spIProduct->GetPartNumber();
    if (FAILED(QKTFileUtil::GetReferenceFileName(m_spIProduct, &usFileName))) {
      // The failed read has been dealt with by the part number, so its error is cleared and does
      // not linger beside the one raised below.
      CATError::CATCleanLastError();  // named by its part number alone
      usFileName = usPartNumber;
    }
  } else {
    // Without a product the record's own description is all there is, and it fills both message
    // parameters.
    usFileName = iRecord.GetPdmNodeDescriptionString();
    usPartNumber = usFileName;
  }
  // The nothrow form gives a null pointer when memory runs out, which the next line turns into a
  // failure result instead of an exception.
  QKTError* pNoRecord = new (std::nothrow) QKTError(iMessageId, "QKTUserMessages");
  if (!pNoRecord) return QKTReturnAssertionFailed("pNoRecord != NULL", __LINE__, __FILE__);
  // The message takes its parameters by position: the file name first, then the part number.
  pNoRecord->SetNLSParameters(std::vector<CATUnicodeString>{usFileName, usPartNumber});
  QKT_RETURN_ERROR(pNoRecord);
}
