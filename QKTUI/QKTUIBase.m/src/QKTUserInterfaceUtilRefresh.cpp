// Bringing the client up to date after the server answered: the PDM graph, the rep trees, the
// PDM windows; the information list around an action; and the one end of a failure.
#include <new>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "CATDialogDriver.h"
#include "CATError.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIDOMDocument.h"
#include "CATIDOMNode.h"
#include "CATIDOMNodeList.h"
#include "CATIDOMElement.h"
#include "QKTBaseConstants.h"
#include "QKTChangeGate.h"
#include "QKTCommUtil.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTError.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTICommunicationServices.h"
#include "QKTInformation.h"
#include "QKTIGlobal.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTInfoListDialog.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmMessage.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPromptUtil.h"
#include "QKTQueryDialog.h"
#include "QKTRepTreeUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTUIDialogSeams.h"
#include "QKTUserInterfaceUtil.h"
#include "QKTVisUtil.h"
#include "QKTWarning.h"
#include "QKTXmlUtil.h"
#include "QKTXmlWriter.h"

namespace {

// The expansion stopped at the schema's maximum level: the user hears it at once and the
// tree built so far stands. Any other failure is handed back.
HRESULT PassOverMaxExpansionLevel(HRESULT iRC) {
  if (SUCCEEDED(iRC)) return iRC;
  if (!QKTMessageUtil::FailedWithCause(iRC, QKTMessage::kCauseMaxExpansionLevel)) return iRC;
  CATError* pError = CATError::CATGetLastError(iRC, NULL);
  if (pError) (void)QKTPromptUtil::PromptQktMessage(pError);
  return S_OK;
}

// Takes back the marks an expand set on the rep nodes below before its answer came: an answer
// that was refused leaves every one of them in its place, also for the clean-up of a later
// expand.
HRESULT UnmarkRepTreeBelow(const QKTIRepNode_var& ispIRepNode) {
  CATListValCATBaseUnknown_var Children;
  QKT_CHECK_HR(ispIRepNode->GetDirectChildren(&Children), "GetDirectChildren");
  for (int i = 1; i <= Children.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnChild(Children[i]);
    QKT_CHECK_VAR(spIRepNodeOnChild);
    QKT_CHECK_HR(spIRepNodeOnChild->SetMarkForRemoval(FALSE), "SetMarkForRemoval");
    QKT_CHECK_HR(UnmarkRepTreeBelow(spIRepNodeOnChild), "UnmarkRepTreeBelow");
  }
  QKT_RETURN_OK;
}

// Whether the failure's error says that the request's answer was lost (the PDM may have
// carried the request out).
bool QKTAnswerWasLost(HRESULT ihrFailure) {
  return QKTMessageUtil::FailedWithCause(ihrFailure, QKTMessage::kCauseAnswerLost);
}

// The answer of a delete that was lost after the PDM may have carried it out, as the PDM gave
// it: each object is read again on its own (a read of an object the PDM no longer holds is
// refused, and with it the reads of the others), and those the PDM refuses to read are listed
// as deleted. An object the PDM cannot be asked about, and a relation (no read of its own),
// count as kept. The descriptions of the objects listed among the first iToldCount are appended to
// oGone (the others are the files the delete may take along).
HRESULT QKTLostDeleteAnswer(const CATListValCATBaseUnknown_var& iNodes, int iToldCount, CATIDOMDocument_var* opResponse,
                            CATListValCATUnicodeString* oGone) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::LostDeleteAnswer", 0);
  CATUnicodeString usResponse = "<response><function name=\"delete\">";
  for (int i = 1; i <= iNodes.Size(); i++) {
    QKTIPdmNode_var spIPdmNode(iNodes[i]);
    if (!spIPdmNode || !QKTIPdmObjNode_var(iNodes[i])) continue;
    const CATUnicodeString usKey = spIPdmNode->GetPdmKey();
    CATUnicodeString usDescription;
    if (FAILED(spIPdmNode->GetDescriptionString(&usDescription)) || usDescription.IsNull()) usDescription = usKey;
    CATListValCATBaseUnknown_var One;
    One.Append(iNodes[i]);
    CATIDOMDocument_var spRead;
    const HRESULT hrRead = QKTPdmGraphUtil::UpdatePdmFileData(&One, CATListValCATUnicodeString(), CATListValCATBaseUnknown_var(),
                                                              CATListValCATUnicodeString(), 0, 0, 1, &spRead, "", NULL);
    CATListValQKTPdmMessage Messages;
    if (FAILED(hrRead) || !spRead || FAILED(QKTXmlUtil::GetMessagesFromPdm(spRead, &Messages))) {
      CATError::CATCleanLastError();  // not asked: the object counts as kept
      continue;
    }
    bool bRead = false, bRefused = false;
    for (int j = 1; j <= One.Size(); j++) {
      QKTIPdmNode_var spIPdmNodeRead(One[j]);
      bRead = bRead || (!!spIPdmNodeRead && spIPdmNodeRead->GetPdmKey() == usKey);
    }
    for (int m = 1; m <= Messages.Size(); m++) {
      CATUnicodeString usMessage;
      QKTPdmMessageType Type = QKT_PDM_MESSAGE_TYPE_INFORMATION;
      bRefused = bRefused || (SUCCEEDED(Messages[m].GetMessage(&usMessage, &Type)) && Type == QKT_PDM_MESSAGE_TYPE_ERROR);
    }
    if (bRead || !bRefused) continue;
    usResponse += "<objectToDelete>" + QKTXmlWriter::Escape(usKey) + "</objectToDelete>";
    if (i <= iToldCount) oGone->Append(usDescription);
  }
  usResponse += "</function></response>";
  QKT_CHECK_HR(QKTXmlUtil::GetDomDocumentFromXmlString(&usResponse, opResponse, 0), "QKTXmlUtil::GetDomDocumentFromXmlString");
  QKT_RETURN_OK;
}

HRESULT GetInfoListDialog(QKTIGlobal_var* pspIGlobal, QKTInfoListDialog** ppDialog, unsigned char ibCreate) {
  HRESULT hr = QKTGlobVarsUtil::GetGlobalInterface(pspIGlobal);
  if (FAILED(hr)) return hr;
  if (!*pspIGlobal) return E_NOINTERFACE;
  *ppDialog = NULL;
  return (*pspIGlobal)->GetInfoListDialogPtr(ppDialog, ibCreate);
}

}  // namespace

HRESULT QKTUserInterfaceUtil::UpdateAffectedQktRepNodes(const CATIDOMDocument_var& ispIDOMDocumentResponse,
                                                        CATListValCATBaseUnknown_var* pCarriedNodes) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::UpdateAffectedQktRepNodes", 0);
  CATListValCATBaseUnknown_var ObjNodes, RelNodes;
  QKT_CHECK_HR(QKTPdmGraphUtil::UpdatePdmGraph(ispIDOMDocumentResponse, &ObjNodes, &RelNodes),
               "QKTPdmGraphUtil::UpdatePdmGraph");
  for (const CATListValCATBaseUnknown_var* pList : {&ObjNodes, &RelNodes}) {
    for (int i = 1; i <= pList->Size(); i++) {
      QKTIPdmNode_var spIPdmNode = (*pList)[i];
      QKT_CHECK_VAR(spIPdmNode);
      QKT_CHECK_HR(spIPdmNode->RedrawRepNodes(0), "spIPdmNode->RedrawRepNodes");
    }
    if (pCarriedNodes) pCarriedNodes->Append(*pList);
  }
  QKT_RETURN_OK;
}

HRESULT QKTUserInterfaceUtil::UpdateQktNode(const CATIDOMDocument_var& spIDOMDocumentResponse,
                                            QKTIRepNode_var* pspIRepNode,
                                            const CATListValQKTNodeRelationInfo& iNodeRelationInfos,
                                            const unsigned char& ibFirstLevelOnly,
                                            CATListValCATBaseUnknown_var* pNewRelationRepNodes,
                                            CATListValCATBaseUnknown_var* pNewObjectRepNodes,
                                            const unsigned char& ibListExistingChildren) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::UpdateQktNode", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(spIDOMDocumentResponse, NULL, NULL), "spIPdmNodeCont->UpdatePdmGraph");
  if (!*pspIRepNode) QKT_RETURN_OK;
  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR((*pspIRepNode)->GetRepNodeContainer(&spIRepNodeCont), "spIRepNode->GetRepNodeContainer");
  QKT_CHECK_VAR(spIRepNodeCont);
  QKT_CHECK_HR(PassOverMaxExpansionLevel(spIRepNodeCont->UpdateRepTree(*pspIRepNode, iNodeRelationInfos,
                                                                        ibFirstLevelOnly, pNewRelationRepNodes,
                                                                        pNewObjectRepNodes, 1, 1, ibListExistingChildren)),
               "spIRepNodeCont->UpdateRepTree");
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR((*pspIRepNode)->GetPdmNode(&spIPdmNode, 0, NULL), "spIRepNode->GetPdmNode");
  QKT_CHECK_VAR(spIPdmNode);
  QKT_CHECK_HR(spIPdmNode->RedrawRepNodes(1), "spIPdmNode->RedrawRepNodes");
  QKT_RETURN_OK;
}

HRESULT QKTUserInterfaceUtil::UpdateQktNodeAfterExpand(
    const CATIDOMDocument_var& spIDOMDocumentResponse, const CATUnicodeString& iusRelationName,
    const CATUnicodeString& iusRelationDirection, QKTIRepNode_var* pspIRepNode, const unsigned char& ibFirstLevelOnly,
    CATListValCATBaseUnknown_var* pNewRelationRepNodes, CATListValCATBaseUnknown_var* pNewObjectRepNodes,
    const unsigned char& ibListExistingChildren) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::UpdateQktNodeAfterExpand", 0);
  QKT_CHECK_VAR(spIDOMDocumentResponse);
  QKT_ASSERT(pspIRepNode != NULL);
  const QKTNodeRelationInfo Expanded(iusRelationName, iusRelationDirection);
  CATListValQKTNodeRelationInfo Relations;
  Relations.Append(Expanded);
  CATUnicodeString usStructureRelation;
  QKT_CHECK_HR(QKTPdmSessionUtil::GetDefaultStructureRelationClassName(&usStructureRelation),
               "QKTPdmSessionUtil::GetDefaultStructureRelationClassName");
  if (iusRelationName == usStructureRelation && iusRelationDirection == usLEFT_TO_RIGHT) {
    unsigned char bUseDesignTables = 0;
    CATUnicodeString usDesignTableRelation;
    QKT_CHECK_HR(QKTPdmSessionUtil::GetDesignTableInformation(&bUseDesignTables, &usDesignTableRelation),
                 "QKTPdmSessionUtil::GetDesignTableInformation");
    if (bUseDesignTables) {
      QKT_TRACE("QKTUserInterfaceUtil::UpdateQktNodeAfterExpand -> adding <" + usDesignTableRelation + "> / <" +
                usLEFT_TO_RIGHT + ">");
      Relations.Append(QKTNodeRelationInfo(usDesignTableRelation, usLEFT_TO_RIGHT));
    }
  }
  // New children follow the ones kept, in the order of the response (the graph keeps it).
  HRESULT hr = S_OK;
  if (!*pspIRepNode) {
    hr = UpdateQktNode(spIDOMDocumentResponse, pspIRepNode, Relations, ibFirstLevelOnly, pNewRelationRepNodes,
                       pNewObjectRepNodes, ibListExistingChildren);
  } else {
    hr = (*pspIRepNode)->MarkChildrenForRemoval(Expanded, 1);
    if (SUCCEEDED(hr)) {
      hr = UpdateQktNode(spIDOMDocumentResponse, pspIRepNode, Relations, ibFirstLevelOnly, pNewRelationRepNodes,
                         pNewObjectRepNodes, ibListExistingChildren);
      if (SUCCEEDED(hr))
        hr = (*pspIRepNode)->CleanUpChildren(1);
      else
        QKT_CHECK_HR_TRACE(UnmarkRepTreeBelow(*pspIRepNode), "UnmarkRepTreeBelow");
    }
  }
  QKT_CHECK_HR(hr, "UpdateQktNode");
  // The nodes the expand read keep that it did, also those the PDM answered no relation of:
  // the rep tree shows nothing below them, as below a node nobody expanded.
  if (!!*pspIRepNode)
    QKT_CHECK_HR(QKTRepTreeUtil::MarkReadByExpand(*pspIRepNode, Expanded, ibFirstLevelOnly ? 0 : 1),
                 "QKTRepTreeUtil::MarkReadByExpand");
  QKT_RETURN_OK;
}

HRESULT QKTUserInterfaceUtil::UpdateQktNodeAfterCtxCreation(CATUnicodeString iusResponseFileName,
                                                            const unsigned char& ibFirstLevelOnly,
                                                            QKTIRepNode_var* pspIRepNode,
                                                            CATListValCATBaseUnknown_var* pNewObjectNodes,
                                                            CATListValCATBaseUnknown_var* pNewRelationNodes) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::UpdateQktNodeAfterCtxCreation", 0);
  QKT_ASSERT(pspIRepNode != NULL);
  QKT_ASSERT(pNewRelationNodes);
  // The name comes from outside the client: a plain name inside the exchange map, nothing else.
  CATUnicodeString usExMapPath, usFilePath;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
  QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMapPath, iusResponseFileName, &usFilePath),
               "QKTFileUtil::JoinExternalFileName");
  QKT_ASSERT(usFilePath.GetLengthInChar() > 0);
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(usFilePath, pNewObjectNodes, pNewRelationNodes),
               "spIPdmNodeCont->UpdatePdmGraph");
  if (!*pspIRepNode) QKT_RETURN_OK;
  const int SizeOfRels = pNewRelationNodes->Size();
  // An answer that brought no node at all made nothing to show below the rep node; the caller
  // tells the user that nothing was created.
  if (SizeOfRels == 0 && pNewObjectNodes && pNewObjectNodes->Size() == 0) QKT_RETURN_OK;
  QKT_ASSERT(SizeOfRels == 1);
  QKTIPdmRelNode_var spIPdmRelNode = (*pNewRelationNodes)[1];
  QKT_CHECK_VAR(spIPdmRelNode);
  CATUnicodeString usRelationClass;
  QKT_CHECK_HR(spIPdmRelNode->GetRelationAttr(&usRelationClass, NULL), "spIPdmRelNode->GetRelationAttr");
  CATListValQKTNodeRelationInfo Relations;
  Relations.Append(QKTNodeRelationInfo(usRelationClass, usLEFT_TO_RIGHT));
  QKTIRepNodeCont_var spIRepNodeCont;
  QKT_CHECK_HR((*pspIRepNode)->GetRepNodeContainer(&spIRepNodeCont), "spIRepNode->GetRepNodeContainer");
  QKT_CHECK_VAR(spIRepNodeCont);
  QKT_CHECK_HR(PassOverMaxExpansionLevel(
                   spIRepNodeCont->UpdateRepTree(*pspIRepNode, Relations, ibFirstLevelOnly, NULL, NULL, 1, 1, 0)),
               "spIRepNodeCont->UpdateRepTree");
  QKT_RETURN_OK;
}

HRESULT QKTUserInterfaceUtil::DeleteInPdm(const CATListValCATBaseUnknown_var& iNodes, int* opNumberGone) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::DeleteInPdm", 0);
  // The keys of the nodes, and the CATIA files the delete may take along by the key of their
  // file object: read now, while the nodes are in the graph.
  std::vector<CATUnicodeString> Keys;
  std::vector<std::pair<CATUnicodeString, CATUnicodeString>> Files;
  for (int i = 1; i <= iNodes.Size(); i++) {
    QKTIPdmNode_var spIPdmNode(iNodes[i]);
    if (!!spIPdmNode) Keys.push_back(spIPdmNode->GetPdmKey());
    QKTIPdmObjNode_var spIPdmObjNode(iNodes[i]);
    if (!spIPdmObjNode) continue;  // a relation has no file
    QKTIPdmObjNode_var spIPdmObjNodeOnFile = spIPdmObjNode;
    unsigned char bIsPart = 0;
    CATUnicodeString usPartNumber;
    if (SUCCEEDED(QKTPdmGraphUtil::IsPartNode(spIPdmObjNode, &bIsPart, &usPartNumber)) && bIsPart && usPartNumber != "") {
      QKTIPdmNode_var spIPdmNodeOnFile;
      if (SUCCEEDED(g_QKTLoadManager.GetPdmFileForPartNumber(usPartNumber, &spIPdmNodeOnFile)))
        spIPdmObjNodeOnFile = spIPdmNodeOnFile;
    }
    unsigned char bIsCatiaFile = 0;
    CATUnicodeString usFileName;
    if (!!spIPdmObjNodeOnFile &&
        SUCCEEDED(QKTPdmGraphUtil::IsCatiaFileNode(spIPdmObjNodeOnFile, &bIsCatiaFile, &usFileName)) && bIsCatiaFile &&
        usFileName != "")
      Files.emplace_back(QKTIPdmNode_var(spIPdmObjNodeOnFile)->GetPdmKey(), usFileName);
    CATError::CATCleanLastError();  // a node that is no part or has no file in the session: nothing to note
  }

  QKTICommunicationServices_var spICommunicationServices;
  QKT_CHECK_HR(QKTCommUtil::GetCommComponent(&spICommunicationServices), "QKTCommUtil::GetCommComponent");
  QKT_CHECK_VAR(spICommunicationServices);
  CATIDOMDocument_var spResponse;
  // Through the change gate: nothing is deleted of an item that changed in the PDM since it was
  // loaded (a relation: its parent's); the information list says why, and nothing is gone.
  bool bSent = false;
  const HRESULT hrDelete = QKTChangeGate::Send(
      QKTChangeGate::Delete, iNodes, [&]() { return spICommunicationServices->Delete(iNodes, &spResponse); }, &bSent);
  if (SUCCEEDED(hrDelete) && !bSent) {
    if (opNumberGone) *opNumberGone = 0;
    QKT_RETURN_OK;
  }
  CATError* pLost = NULL;  // the error of a lost answer, handed back once the graph shows what the PDM holds
  CATListValCATUnicodeString GoneAfterLostAnswer;
  if (FAILED(hrDelete)) {
    if (!QKTAnswerWasLost(hrDelete)) QKT_CHECK_HR(hrDelete, "spICommunicationServices->Delete");
    // The PDM may have deleted them all the same: what it no longer holds goes as its answer
    // would have taken it, and the user reads which (the lost answer's error follows).
    pLost = CATError::CATGetLastError(hrDelete);
    CATListValCATBaseUnknown_var Asked = iNodes;
    for (const auto& entry : Files) {
      QKTIPdmNodeCont_var spGraph;
      QKTIPdmNode_var spIPdmNodeOnFile;
      unsigned char bFound = 0;
      if (SUCCEEDED(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spGraph)) && !!spGraph &&
          SUCCEEDED(spGraph->GetPdmNodeByKey(entry.first, &spIPdmNodeOnFile, &bFound)) && bFound &&
          Asked.Locate(CATBaseUnknown_var(spIPdmNodeOnFile)) <= 0)
        Asked.Append(CATBaseUnknown_var(spIPdmNodeOnFile));
      CATError::CATCleanLastError();  // a file object the graph does not hold is not asked about
    }
    QKT_CHECK_HR(QKTLostDeleteAnswer(Asked, iNodes.Size(), &spResponse, &GoneAfterLostAnswer), "QKTLostDeleteAnswer");
  }
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  // The PDM may take more along than was asked (a part's drawings): the CATIA files of every
  // object its answer deletes, read while their nodes are still in the graph.
  CATIDOMElement_var spRoot;
  CATIDOMNodeList_var spDeletions;
  if (!!spResponse && SUCCEEDED(spResponse->GetDocumentElement(spRoot)) && !!spRoot &&
      SUCCEEDED(spRoot->GetElementsByTagName("objectToDelete", spDeletions)) && !!spDeletions) {
    unsigned int uiLength = 0;
    QKT_CHECK_HR(spDeletions->GetLength(uiLength), "spDeletions->GetLength");
    // The keys of the files listed, so that each is listed once without a look through the list.
    std::unordered_set<std::string> Listed;
    for (const auto& entry : Files) Listed.insert(entry.first.StdString());
    for (unsigned int i = 0; i < uiLength; ++i) {
      CATIDOMNode_var spIDOMNode;
      CATUnicodeString usKey, usFileName;
      QKTIPdmNode_var spIPdmNode;
      unsigned char bFound = 0, bIsCatiaFile = 0;
      if (FAILED(spDeletions->Item(i, spIDOMNode)) || FAILED(QKTXmlUtil::GetCharData(spIDOMNode, &usKey)) ||
          FAILED(spIPdmNodeCont->GetPdmNodeByKey(usKey, &spIPdmNode, &bFound)) || !bFound ||
          FAILED(QKTPdmGraphUtil::IsCatiaFileNode(QKTIPdmObjNode_var(spIPdmNode), &bIsCatiaFile, &usFileName)) ||
          !bIsCatiaFile || usFileName == "") {
        CATError::CATCleanLastError();  // not in the session or no CATIA file: no record to forget
        continue;
      }
      if (Listed.insert(usKey.StdString()).second) Files.emplace_back(usKey, usFileName);
    }
  } else {
    CATError::CATCleanLastError();  // an answer without deletions deleted nothing
  }
  QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(spResponse, NULL, NULL), "spIPdmNodeCont->UpdatePdmGraph");

  // Gone: the graph no longer holds the key. A key the graph cannot look up counts as kept.
  auto Gone = [&spIPdmNodeCont](const CATUnicodeString& iusKey) {
    QKTIPdmNode_var spIPdmNode;
    unsigned char bFound = 1;
    if (FAILED(spIPdmNodeCont->GetPdmNodeByKey(iusKey, &spIPdmNode, &bFound))) {
      CATError::CATCleanLastError();
      return false;
    }
    return !bFound;
  };
  if (opNumberGone) {
    *opNumberGone = 0;
    for (const CATUnicodeString& usKey : Keys)
      if (Gone(usKey)) ++*opNumberGone;
  }
  bool bChanged = false;
  for (const auto& [usKey, usFileName] : Files) {
    if (!Gone(usKey)) continue;  // still in the graph: the record stays
    QKT_CHECK_HR(QKTGlobVarsUtil::RemoveDownloadedFileInformation(usFileName),
                 "QKTGlobVarsUtil::RemoveDownloadedFileInformation");
    bChanged = true;
  }
  if (bChanged)
    QKT_CHECK_HR(QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile("QKTDownloadedFiles.xml"),
                 "QKTGlobVarsUtil::WritePersistentXmlDocumentInformationToFile");
  if (!pLost) QKT_RETURN_OK;
  // After a lost answer the windows and the query lists show what the PDM holds now, and the
  // user reads what the PDM had deleted; the delete itself has failed.
  for (int i = 1; i <= GoneAfterLostAnswer.Size(); i++) {
    QKTInformation* pGone = new (std::nothrow) QKTInformation("QKTUserInterfaceUtil.DeletedBeforeAnswerLost_1821", "QKTUserMessages");
    if (!pGone) break;
    pGone->SetNLSParameters(std::vector<CATUnicodeString>{GoneAfterLostAnswer[i]});
    QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pGone),
                       "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  }
  QKT_CHECK_HR_TRACE(spIPdmNodeCont->UpdateAllRepNodeContainers(1), "spIPdmNodeCont->UpdateAllRepNodeContainers");
  QKT_CHECK_HR_TRACE(UpdateAllQktWindows(1, 0, ""), "QKTUserInterfaceUtil::UpdateAllQktWindows");
  return CATError::GetReturn(2, pLost, NULL, __FILE__, __LINE__);
}

HRESULT QKTUserInterfaceUtil::RemovePdmNode(QKTIPdmNode_var* pspIPdmNode, int* opNumberGone) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::RemovePdmNode", 0);
  QKT_ASSERT(pspIPdmNode != NULL);
  CATListValCATBaseUnknown_var Nodes;
  Nodes.Append(CATBaseUnknown_var(*pspIPdmNode));
  QKT_CHECK_HR(DeleteInPdm(Nodes, opNumberGone), "QKTUserInterfaceUtil::DeleteInPdm");
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR_THROW(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont),
                     "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR_THROW(spIPdmNodeCont);
  QKT_CHECK_HR(spIPdmNodeCont->UpdateAllRepNodeContainers(1), "spIPdmNodeCont->UpdateAllRepNodeContainers");
  QKT_CHECK_HR_THROW(UpdateAllQktWindows(1, 0, ""), "QKTUserInterfaceUtil::UpdateAllQktWindows");
  (void)ShowInfoListDialogIfNotEmpty(NULL);  // what the delete reported; the delete itself is done
  QKT_RETURN_OK;
}

HRESULT QKTUserInterfaceUtil::UpdateAllQktWindows(const unsigned char& ibUpdateRootNodeList,
                                                  const unsigned char& ibReorderRootNodes,
                                                  CATUnicodeString iusResponseFileName) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::UpdateAllQktWindows", 0);
  // The query dialog's result lists show the graph as the windows do: the lines of deleted
  // objects go, the others take their objects' new values. As for a window, a list that cannot
  // be brought up to date leaves the command's outcome as it is.
  QKTQueryDialog* pQueryDialog = NULL;
  GetQueryDialog(&pQueryDialog);
  if (pQueryDialog) QKT_CHECK_HR_TRACE(pQueryDialog->UpdateLinesFromGraph(), "QKTQueryDialog::UpdateLinesFromGraph");
  // No layout yet: no window was ever opened, so there is no PDM window either.
  if (!CATFrmLayout::GetCurrentLayout()) QKT_RETURN_OK;
  CATListPtrCATFrmWindow Windows;
  CATUnicodeString usType("QKTDoc");
  QKT_CHECK_HR(QKTVisUtil::GetCurrentWindowList(&Windows, usType), "QKTUserInterfaceUtil::GetCurrentWindowList");
  for (int i = 1; i <= Windows.Size(); i++) {
    CATFrmWindow* pFrmWindow = Windows[i];
    QKT_ASSERT(pFrmWindow != NULL);
    QKTIQktFrmWindow_var spIQktFrmWindow(pFrmWindow);
    QKT_CHECK_VAR(spIQktFrmWindow);
    if (FAILED(spIQktFrmWindow->Update(ibUpdateRootNodeList, ibReorderRootNodes, iusResponseFileName)))
      QKT_TRACE("QKTUserInterfaceUtil::UpdateAllQktWindows -> spIQktFrmWindow->Update !");
  }
  QKT_RETURN_OK;
}

HRESULT QKTUserInterfaceUtil::RemoveInvalidQktWindows() {
  QKTDebugUtil debug("QKTUserInterfaceUtil::RemoveInvalidQktWindows", 0);
  // No layout yet: no window was ever opened, so there is no PDM window either.
  if (!CATFrmLayout::GetCurrentLayout()) QKT_RETURN_OK;
  CATListPtrCATFrmWindow Windows;
  CATUnicodeString usType("QKTDoc");
  QKT_CHECK_HR(QKTVisUtil::GetCurrentWindowList(&Windows, usType), "QKTUserInterfaceUtil::GetCurrentWindowList");
  for (int i = 1; i <= Windows.Size(); i++) {
    CATFrmWindow* pFrmWindow = Windows[i];
    QKT_ASSERT(pFrmWindow != NULL);
    QKTIRepNodeCont_var spIRepNodeCont;
    if (FAILED(QKTDocUtil::GetRepNodeContainer(pFrmWindow, &spIRepNodeCont)) || !spIRepNodeCont) {
      QKT_TRACE("QKTUserInterfaceUtil::RemoveInvalidQktWindows -> rep node container could not be retrieved -> "
                "deleting window");
      pFrmWindow->DeleteWindow();
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTUserInterfaceUtil::EmptyInfoListDialog() {
  QKTDebugUtil debug("QKTUserInterfaceUtil::EmptyInfoListDialog", 0);
  QKTIGlobal_var spIGlobal;
  QKTInfoListDialog* pDialog = NULL;
  QKT_CHECK_HR(GetInfoListDialog(&spIGlobal, &pDialog, 1), "spIGlobal->GetInfoListDialogPtr");
  pDialog->Empty();
  QKT_CHECK_HR(spIGlobal->DeleteInfoListDialog(), "spIGlobal->DeleteInfoListDialog");
  QKT_RETURN_OK;
}

HRESULT QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty(unsigned char* pbIsEmpty) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty", 0);
  unsigned char bIsEmpty = 1;
  QKTIGlobal_var spIGlobal;
  QKTInfoListDialog* pDialog = NULL;
  if (FAILED(GetInfoListDialog(&spIGlobal, &pDialog, 0)) || !pDialog) {
    if (pbIsEmpty) *pbIsEmpty = 1;
    QKT_RETURN_OK;
  }
  pDialog->IsEmpty(&bIsEmpty);
  if (pbIsEmpty) *pbIsEmpty = bIsEmpty;
  // A list that an update dialog silenced stays, empty or not: that dialog shows the messages
  // collected until it closes, and a failure still to come is told there too.
  if (pDialog->IsShowDialogDisabled()) QKT_RETURN_OK;
  if (bIsEmpty)
    QKT_CHECK_HR(spIGlobal->DeleteInfoListDialog(), "spIGlobal->DeleteInfoListDialog");
  else
    pDialog->Show();
  QKT_RETURN_OK;
}

void QKTUserInterfaceUtil::ListWarningAndShowAgain(const char* iMessageId,
                                                   const std::vector<CATUnicodeString>& iParameters) {
  QKTWarning* pWarning = new (std::nothrow) QKTWarning(iMessageId, "QKTUserMessages");
  if (!pWarning) return;
  pWarning->SetNLSParameters(iParameters);
  QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pWarning),
                     "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  QKT_CHECK_HR_TRACE(ShowInfoListDialogAgainIfShown(), "QKTUserInterfaceUtil::ShowInfoListDialogAgainIfShown");
}

HRESULT QKTUserInterfaceUtil::ShowInfoListDialogAgainIfShown() {
  QKTDebugUtil debug("QKTUserInterfaceUtil::ShowInfoListDialogAgainIfShown", 0);
  QKTIGlobal_var spIGlobal;
  QKTInfoListDialog* pDialog = NULL;
  if (FAILED(GetInfoListDialog(&spIGlobal, &pDialog, 0)) || !pDialog) {
    CATError::CATCleanLastError();  // no list: nothing is shown
    QKT_RETURN_OK;
  }
  if (pDialog->GetVisibility() != 2) QKT_RETURN_OK;
  QKT_CHECK_HR(ShowInfoListDialogIfNotEmpty(NULL), "ShowInfoListDialogIfNotEmpty");
  QKT_RETURN_OK;
}

HRESULT QKTUserInterfaceUtil::UpdateAndShowPdmMessages() {
  QKTDebugUtil debug("QKTUserInterfaceUtil::UpdateAndShowPdmMessages", 0);
  // Without the update dialog's part registered no update dialog can be open.
  if (QKTUIDialogSeams::GetCallbacks().UpdateParamsDialogUpdate) {
    const HRESULT hr = QKTUIDialogSeams::UpdateParamsDialogUpdate();
    QKT_CHECK_HR_THROW(hr, "QKTUpdateParamsDialog::UpdateDialog");
    if (hr == S_OK) QKT_RETURN_OK;
  }
  if (FAILED(ShowInfoListDialogIfNotEmpty(NULL)))
    QKT_TRACE("QKTUserInterfaceUtil::UpdateAndShowPdmMessages -> QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty !");
  QKT_RETURN_OK;
}

namespace {

// The user's own cancellation (an interrupted load or update) ends the work early but is no
// failure: it is told like one, yet a strict script does not stop on it.
bool IsCancelledByUser(const CATError* ipError) {
  return QKTMessageUtil::HasCause(ipError, QKTMessage::kCauseCancelledByUser);
}

}  // namespace

bool QKTUserInterfaceUtil::IsInternalError(const CATError* ipError) {
  return ipError->IsAKindOf("CATInternalError") || CATUnicodeString(ipError->GetMsgCatalog()) == "QKTDebugErrors";
}

void QKTUserInterfaceUtil::ShowFailure(CATError* pError, const char* iFile, int iLine) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::ShowFailure", 0);
  QKTIGlobal_var spIGlobal;
  QKTInfoListDialog* pDialog = NULL;
  unsigned char bIsEmpty = 1;
  if (SUCCEEDED(GetInfoListDialog(&spIGlobal, &pDialog, 0)) && pDialog) pDialog->IsEmpty(&bIsEmpty);
  // A session time-out was told by its own box and the question to log in again: it is listed
  // nowhere, or a later run's dialog would show it as its own.
  const bool bListed = pError && pError->IsAKindOf("QKTMessage") && !QKTMessageUtil::IsSessionTimeout(pError);
  if (pDialog && pDialog->IsShowDialogDisabled()) {
    // An update dialog shows the messages instead of the information list: the failure joins
    // them there, and no box points at a list the user does not see. The dialog shows it now,
    // in the run it belongs to (a registration's dialog that failed, say): left for a later
    // refresh, it would show in the next run as that run's.
    // The general error that sends the user to the information list reads there as the
    // dialog's own: the messages above it tell why.
    CATError* pListed = pError;
    if (bListed && QKTMessageUtil::HasCause(pError, QKTMessage::kCauseUpdateNotCompleted))
      pListed = new (std::nothrow) QKTError("QKTUpdatePdmMgr.UpdateNotCompletedSeeDialog_1671", "QKTUserMessages");
    if (bListed && pListed) (void)pDialog->AddMessage(pListed);
    if (pListed && pListed != pError) pListed->Release();
    if (QKTUIDialogSeams::GetCallbacks().UpdateParamsDialogUpdate)
      QKT_CHECK_HR_TRACE(QKTUIDialogSeams::UpdateParamsDialogUpdate(), "QKTUpdateParamsDialog::UpdateDialog");
    QKT_TRACE("QKTUserInterfaceUtil::ShowFailure -> in the update dialog");
    if (!IsCancelledByUser(pError)) CATDialogDriver::RecordFailureReport("update dialog");
    return;
  }
  if (bIsEmpty) {
    // The user's own cancellation is told in its box, which asks nothing of a script.
    std::optional<CATDialogDriver::NoticeScope> notice;
    if (IsCancelledByUser(pError)) notice.emplace();
    QKTPromptUtil::ShowCaughtError(pError, iFile, iLine);
    return;
  }
  // A user message joins the list; internal errors stay out of it as they stay out of boxes.
  if (bListed) (void)pDialog->AddMessage(pError);
  pDialog->Show();
  // The host's script driver learns that the failure was reported (a strict script stops).
  if (!IsCancelledByUser(pError)) CATDialogDriver::RecordFailureReport("information list");
}

void QKTUserInterfaceUtil::ShowWarning(const char* iMsgId, const CATUnicodeString& iusParameter) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::ShowWarning", 0);
  QKTWarning* pWarning = new (std::nothrow) QKTWarning(iMsgId, "QKTUserMessages");
  if (pWarning) pWarning->SetNLSParameters(std::vector<CATUnicodeString>{iusParameter});
  QKT_CHECK_HR_TRACE(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(pWarning),
                     "QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease");
  QKT_CHECK_HR_TRACE(ShowInfoListDialogIfNotEmpty(NULL), "QKTUserInterfaceUtil::ShowInfoListDialogIfNotEmpty");
}

void QKTUserInterfaceUtil::ShowCommandFailure(CATError* pError, const char* iFile, int iLine) {
  QKTDebugUtil debug("QKTUserInterfaceUtil::ShowCommandFailure", 0);
  if (pError && !IsInternalError(pError)) {
    ShowFailure(pError, iFile, iLine);
    return;
  }
  // The cause stays in the trace; the user learns that the command did not complete.
  QKT_TRACE("QKTUserInterfaceUtil::ShowCommandFailure -> internal error: [" +
            (pError ? pError->GetNLSMessage() : CATUnicodeString("none")) + "]");
  CATError* pShown = new (std::nothrow) QKTError("QKTCmd.InternalError_1510", "QKTUserMessages");
  if (!pShown) {
    ShowFailure(pError, iFile, iLine);
    return;
  }
  ShowFailure(pShown, iFile, iLine);
  pShown->Release();
}
