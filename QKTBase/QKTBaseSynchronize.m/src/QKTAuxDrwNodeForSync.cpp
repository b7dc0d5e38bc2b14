/*
 * Carries one CATIA drawing through a synchronization with the PDM. BuildFromCatDrw binds the
 * editor and presets the file record, ToXml then writes the request, and UpdateFromXml takes the
 * file record of the answer and saves the drawing under the PDM's name if the two differ. The
 * editor handle held by the base class drives all of this: without it the request names the file
 * "DELETED", no update is asked for and the answer cannot be applied.
 */
#include "QKTAuxDrwNodeForSync.h"

#include "CATDocument.h"
#include "CATIDOMElement.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTIPdmNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoadManager.h"
#include "QKTPdmSessionUtil.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

// The file record gets the tag "filePdmNodeForSync" here, while UpdateFromXml looks for
// "auxFilePdmNodeForSync" in the answer, so changing one name does not change the other.
QKTAuxDrwNodeForSync::QKTAuxDrwNodeForSync()
    : QKTCatiaNodeForSync("partPdmNodeForSync", "filePdmNodeForSync"),
      m_AuxPdmRelNodeForSync("auxPdmRelNodeForSync"),
      m_usXmlTag("auxDrwNodeForSync") {
  QKT_TRACE("QKTAuxDrwNodeForSync::QKTAuxDrwNodeForSync");
}

QKTAuxDrwNodeForSync::QKTAuxDrwNodeForSync(const QKTAuxDrwNodeForSync& iOther) = default;

QKTAuxDrwNodeForSync& QKTAuxDrwNodeForSync::operator=(const QKTAuxDrwNodeForSync& iOther) {
  if (this == &iOther) return *this;
  // The editor, the PDM records and the dialog answers live in the base class and are copied by
  // this call alone.
  QKTCatiaNodeForSync::operator=(iOther);
  m_AuxPdmRelNodeForSync = iOther.m_AuxPdmRelNodeForSync;
  m_usXmlTag = iOther.m_usXmlTag;
  return *this;
}

QKTAuxDrwNodeForSync::~QKTAuxDrwNodeForSync() { QKT_TRACE("QKTAuxDrwNodeForSync::~QKTAuxDrwNodeForSync"); }

// Two nodes are equal when they share the same editor. A node without an editor equals nothing,
// not even itself, so it cannot be found by comparison.
int QKTAuxDrwNodeForSync::operator==(const QKTAuxDrwNodeForSync& iOther) const {
  if (!m_spIEditorOnDrw || !iOther.m_spIEditorOnDrw) return 0;
  return m_spIEditorOnDrw == iOther.m_spIEditorOnDrw ? 1 : 0;
}

int QKTAuxDrwNodeForSync::operator!=(const QKTAuxDrwNodeForSync& iOther) const { return operator==(iOther) ? 0 : 1; }

HRESULT QKTAuxDrwNodeForSync::BuildFromCatDrw(const CATIEditor_var& spIEditorOnDrw) {
  QKTDebugUtil debug("QKTAuxDrwNodeForSync::BuildFromCatDrw", 0);
  m_spIEditorOnDrw = spIEditorOnDrw;
  CATUnicodeString usClass;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetCatiaPdmDocumentInformation(QKT_CATIAFILECLASS_CATDRAWING, &usClass, NULL),
               "QKTPdmSessionUtil::GetCatiaPdmDocumentInformation");
  // The status is preset without asking the PDM. NeedsPdmUpdate does not read it but looks the
  // file up by name; the class stored here serves its action text.
  QKT_CHECK_HR(m_FilePdmNodeForSync.SetStatus(QKT_PDM_STATUS_NOT_IN_PDM, usClass, "", NULL_var),
               "m_FilePdmNodeForSync.SetStatus");
  QKT_RETURN_OK;
}

HRESULT QKTAuxDrwNodeForSync::GetIdentifyingCatiaAttributeValue(CATUnicodeString* pAttrValue) {
  QKT_ASSERT(pAttrValue != NULL);
  if (!m_spIEditorOnDrw) QKT_RETURN_FAIL;
  QKT_CHECK_HR(QKTFileUtil::GetFileName(m_spIEditorOnDrw, pAttrValue), "QKTFileUtil::GetFileName");
  if (pAttrValue->IsNull()) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

HRESULT QKTAuxDrwNodeForSync::DrwNodeToXml(CATUnicodeString* pusXmlString) const {
  QKT_ASSERT(pusXmlString);
  CATUnicodeString usFileName = "DELETED";
  if (!!m_spIEditorOnDrw)
    QKT_CHECK_HR_THROW(QKTFileUtil::GetFileName(m_spIEditorOnDrw, &usFileName), "QKTFileUtil::GetFileName");
  QKTXmlWriter xml(*pusXmlString);
  xml.Markup("<drwNode><catiaProperties>");
  xml.AttrElement("CatiaFileName", usFileName);
  xml.Markup("</catiaProperties></drwNode>");
  QKT_RETURN_OK;
}

HRESULT QKTAuxDrwNodeForSync::ToXml(CATUnicodeString* pusXmlString) const {
  QKT_ASSERT(pusXmlString);
  QKTXmlWriter xml(*pusXmlString);
  // The writer and the nested calls fill the same string, so the order of the calls is the order
  // of the elements: dialog answers, drawing, file record.
  xml.Fragment("<" + m_usXmlTag + ">");
  if (!m_usDialogXmlString.IsNull()) xml.Fragment(m_usDialogXmlString);
  QKT_CHECK_HR(DrwNodeToXml(pusXmlString), "DrwNodeToXml");
  QKT_CHECK_HR(m_FilePdmNodeForSync.ToXml(pusXmlString), "m_FilePdmNodeForSync.ToXml");
  xml.Fragment("</" + m_usXmlTag + ">");
  QKT_RETURN_OK;
}

HRESULT QKTAuxDrwNodeForSync::UpdateFromXml(const CATIDOMElement_var& spIDOMElement) {
  QKTDebugUtil debug("QKTAuxDrwNodeForSync::UpdateFromXml", 0);
  QKT_CHECK_VAR(spIDOMElement);
  CATIDOMElement_var spIDOMElementOnFile;
  QKT_CHECK_HR(QKTXmlUtil::GetSingleChildElement(spIDOMElement, "auxFilePdmNodeForSync", &spIDOMElementOnFile, 0),
               "QKTXmlUtil::GetSingleChildElement");
  // The record has to take the answer first, since the node fetched next comes from it and leads
  // to the name the PDM keeps.
  QKT_CHECK_HR(m_FilePdmNodeForSync.UpdateFromXml(spIDOMElementOnFile), "m_FilePdmNodeForSync.UpdateFromXml");
  QKTIPdmNode_var spIPdmNodeOnFile;
  QKT_CHECK_HR(m_FilePdmNodeForSync.GetPdmNode(&spIPdmNodeOnFile), "m_FilePdmNodeForSync.GetPdmNode");
  CATUnicodeString usPdmFileName;
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnFile, &usPdmFileName),
               "QKTInfoUtil::GetCatiaFileNameFromPdm");
  QKT_CHECK_VAR(m_spIEditorOnDrw);
  CATUnicodeString usCurrentFileName;
  QKT_CHECK_HR(QKTFileUtil::GetFileName(m_spIEditorOnDrw, &usCurrentFileName), "QKTFileUtil::GetFileName");
  // With equal names nothing is saved and the document is not marked. If the drawing is
  // "A.CATDrawing" and the PDM says "B.CATDrawing", the steps below save it as "B.CATDrawing".
  if (usCurrentFileName == usPdmFileName) QKT_RETURN_OK;
  // The name comes from the server: it must be a plain file name before the drawing is saved
  // under it in the exchange map.
  QKT_CHECK_HR(QKTFileUtil::CheckExternalFileName(usPdmFileName), "QKTFileUtil::CheckExternalFileName");
  QKT_TRACE("QKTAuxDrwNodeForSync::UpdateFromXml -> renaming '" + usCurrentFileName + "' to '" + usPdmFileName + "'");
  CATDocument* pDocument = NULL;
  QKT_CHECK_HR(QKTDocUtil::GetDocumentPtr(m_spIEditorOnDrw, &pDocument), "QKTDocUtil::GetDocumentPtr");
  QKT_ASSERT(pDocument != NULL);
  QKT_CHECK_HR(QKTDocUtil::SaveCatDocInExMapAs(pDocument, usPdmFileName, "", "", NULL, 0),
               "QKTDocUtil::SaveCatDocInExMapAs");
  // Set after the save has succeeded, so the renamed document counts as modified from here on.
  pDocument->SetDirty(TRUE);
  QKT_RETURN_OK;
}

HRESULT QKTAuxDrwNodeForSync::NeedsPdmUpdate(unsigned char* pbNeedsPdmUpdate, CATListValCATUnicodeString* pActionTexts,
                                             unsigned char* pbNewFileObject) const {
  QKT_ASSERT(pbNeedsPdmUpdate != NULL);
  *pbNeedsPdmUpdate = 0;
  if (pbNewFileObject) *pbNewFileObject = 0;
  if (!m_spIEditorOnDrw) QKT_RETURN_OK;
  // A drawing whose file has no PDM file object in the session index has not reached the PDM
  // yet: the synchronization makes its item (once; its end records the new object).
  CATUnicodeString usFileName, usPdmFileObjInfo;
  QKT_CHECK_HR(QKTFileUtil::GetFileName(m_spIEditorOnDrw, &usFileName), "QKTFileUtil::GetFileName");
  QKT_CHECK_HR(QKTInfoUtil::GetPdmFileObjInfo(usFileName, &usPdmFileObjInfo), "QKTInfoUtil::GetPdmFileObjInfo");
  QKTIPdmNode_var spIPdmNodeOnFile;
  // A failed lookup is treated like a missing object, so the drawing is then reported as new. One
  // that is found needs no update here, whatever has changed in the document.
  if (SUCCEEDED(g_QKTLoadManager.GetPdmFileForPdmObjName(usPdmFileObjInfo, &spIPdmNodeOnFile, 0)) && !!spIPdmNodeOnFile)
    QKT_RETURN_OK;
  *pbNeedsPdmUpdate = 1;
  if (pbNewFileObject) *pbNewFileObject = 1;
  // For a class "Drw" and a file "A.CATDrawing" the text is "CreatePdmDrawingObjectAndRelateToPart
  // (Drw)/(A.CATDrawing)".
  if (pActionTexts)
    pActionTexts->Append("CreatePdmDrawingObjectAndRelateToPart (" + m_FilePdmNodeForSync.GetPdmClassString() + ")/(" +
                         usFileName + ")");
  QKT_RETURN_OK;
}
