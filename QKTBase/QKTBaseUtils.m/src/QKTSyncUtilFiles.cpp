// The auxiliary CATIA files of a part kept in step with the children of its CATProduct, and the
// repair of products whose document link is broken: a refresh of the links of a document above
// them, then, when the link stays broken, a replacement by the file that the PDM expects in
// the exchange map.
#include <memory>
#include <vector>

#include "CATDocument.h"
#include "CATError.h"
#include "CATIProduct.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATMsgCatalog.h"
#include "QKTArchiveUtil.h"
#include "QKTBaseConstants.h"
#include "QKTBomType.h"
#include "QKTCatiaAPI.h"
#include "QKTDebugUtil.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTInfoUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPsnNode.h"
#include "QKTIRepNode.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPromptUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTSyncUtil.h"
#include "QKTSyncUtilScope.h"
#include "QKTTraceUtil.h"

namespace {

// Resets the broken links of the document that holds the product's reference, when there is one.
HRESULT RefreshDocumentOf(const CATIProduct_var& spIProduct) {
  // The document pointer can stay NULL after a successful call; there is then nothing to refresh,
  // and that is not an error.
  CATDocument* pDocument = NULL;
  QKT_CHECK_HR(QKTDocUtil::DvzGetDocForProduct(spIProduct, spIProduct->GetPartNumber(), &pDocument),
               "QKTDocUtil::DvzGetDocForProduct");
  if (pDocument) QKT_CHECK_HR(g_QKTCatiaAPI.RefreshDocumentInformation(pDocument), "QKTCatiaAPI::RefreshDocumentInformation");
  QKT_RETURN_OK;
}

// The questions the user declined during the running synchronization (none outside one): the
// linking of a product and the synchronization of its own tree both meet a broken instance, and
// the user is asked about it once.
struct QKTSyncDeclinedQuestions {
  // Counts the synchronization scopes that are open now. Answers are kept only while it is above
  // zero.
  int depth = 0;
  // The complete message text is the key. It holds the file name, the parent part number and the
  // instance name, so a No for one instance does not answer for another one.
  std::vector<CATUnicodeString> questions;
};
// One store for the process, which the scope objects and UserAgreesToReplace share.
QKTSyncDeclinedQuestions& SyncDeclinedQuestions() {
  static QKTSyncDeclinedQuestions s_declined;
  return s_declined;
}

// The question whether the instance is replaced by the expected file.
bool UserAgreesToReplace(const CATUnicodeString& usFileName, const CATIProduct_var& spIProduct) {
  // Slot 0 is the file; slots 1 and 2 take the parent part number and the instance name.
  CATUnicodeString usParams[3];
  usParams[0] = usFileName;
  // A root product has no parent part number or instance name; the question then names none.
  (void)QKTPsnTreeUtil::GetInstanceAttributes(spIProduct, &usParams[1], &usParams[2]);
  // The text is built before the user is asked, because it serves to look up an earlier answer as
  // well.
  const CATUnicodeString usMessage =
      CATMsgCatalog::BuildMessage("QKTUserMessages", "QKTMessageUtil.ReplaceWrongData_1075", usParams, 3, "");
  QKTSyncDeclinedQuestions& declined = SyncDeclinedQuestions();
  for (const CATUnicodeString& usAsked : declined.questions)
    if (usAsked == usMessage) return false;  // answered No in this synchronization already
  // A Yes is not recorded, so the same question would be put again if the instance were met once
  // more.
  if (QKTPromptUtil::ConfirmBoxYesNo("", usMessage, "")) return true;
  // Outside a scope nothing would clear the list when the work ends, and the No would still answer
  // later questions; it therefore holds for that one call only.
  if (declined.depth > 0) declined.questions.push_back(usMessage);
  return false;
}

}  // namespace

// Scopes may be nested. With an outer and an inner one the depth goes 1, 2, 1, 0, and the answers
// survive the end of the inner scope.
QKTSyncUtilSynchronizationScope::QKTSyncUtilSynchronizationScope() { ++SyncDeclinedQuestions().depth; }

// The answers are dropped only when the outermost scope ends, so the next synchronization asks
// afresh.
QKTSyncUtilSynchronizationScope::~QKTSyncUtilSynchronizationScope() {
  QKTSyncDeclinedQuestions& declined = SyncDeclinedQuestions();
  if (--declined.depth == 0) declined.questions.clear();
}

// Resets links in one of two ways. With the RV8 setting the document of the root is refreshed,
// once, and the caller's flag records that; otherwise the document of the product's father is
// refreshed on every call and the flag stays as it was. The caller has to initialize the flag and
// pass the same one through the whole synchronization. The product handle is not changed, and
// success does not mean that the link is mended.
HRESULT QKTSyncUtil::RefreshBrokenLink(CATIProduct_var* pspIProductOnPsnNode, unsigned char* pbResetBrokenLinksCalled) {
  QKTDebugUtil debug("QKTSyncUtil::RefreshBrokenLink", 0);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  QKT_ASSERT(pbResetBrokenLinksCalled != NULL);
  QKT_CHECK_VAR(*pspIProductOnPsnNode);
  // A set flag ends the call before the setting is read, so it suppresses both kinds of refresh.
  if (*pbResetBrokenLinksCalled) QKT_RETURN_OK;
  unsigned char bUseRV8 = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetUseRV8(&bUseRV8), "QKTGlobVarsUtil::GetUseRV8");
  if (bUseRV8) {
    // The root document once for the whole synchronization.
    CATIProduct_var spIProductOnRoot;
    QKT_CHECK_HR(QKTPsnTreeUtil::GetPsnRootNode(*pspIProductOnPsnNode, &spIProductOnRoot),
                 "QKTPsnTreeUtil::GetPsnRootNode");
    // Finding no root is not a failure: the flag is set all the same, and the search is not
    // repeated for the next broken link.
    if (!!spIProductOnRoot) QKT_CHECK_HR(RefreshDocumentOf(spIProductOnRoot), "RefreshDocumentOf");
    *pbResetBrokenLinksCalled = 1;
    QKT_RETURN_OK;
  }
  // A root product has no father, so there is no document above it to refresh; this is traced and
  // counts as success.
  CATIProduct_var spIProductOnFather = (*pspIProductOnPsnNode)->GetFatherProduct();
  if (!spIProductOnFather) {
    QKT_TRACE("QKTSyncUtil::RefreshBrokenLink -> spIProductOnFather == NULL_var !");
    QKT_RETURN_OK;
  }
  QKT_CHECK_HR(RefreshDocumentOf(spIProductOnFather), "RefreshDocumentOf");
  QKT_RETURN_OK;
}

// Tries a refresh first, then a replacement by the expected file. The method succeeds even when
// nothing was replaced, for instance after a No from the user, so the caller must read
// pusCorrectPsnNodeType to learn whether the link is still broken. After a replacement the product
// handle refers to the new product, and copies of the old handle must not be used in its place.
HRESULT QKTSyncUtil::RepairBrokenLink(QKTIRepNode_var spIRepNodeOnQktNode, CATIProduct_var* pspIProductOnPsnNode,
                                      CATUnicodeString* pusCorrectPsnNodeType, unsigned char* pbResetBrokenLinksCalled) {
  QKTDebugUtil debug("QKTSyncUtil::RepairBrokenLink", 0);
  QKT_CHECK_VAR(spIRepNodeOnQktNode);
  QKT_ASSERT(pspIProductOnPsnNode != NULL);
  QKT_ASSERT(pusCorrectPsnNodeType != NULL);
  QKT_ASSERT(pbResetBrokenLinksCalled != NULL);
  QKT_CHECK_VAR(*pspIProductOnPsnNode);
  QKT_TRACE("QKTSyncUtil::RepairBrokenLink -> " + QKTTraceUtil::GetNodeString(spIRepNodeOnQktNode, 1) + " " +
            QKTTraceUtil::GetNodeString(*pspIProductOnPsnNode, 1));

  // Must come before the type is read again: when the refresh mends the link, the method ends
  // below without a question or a replacement.
  QKT_CHECK_HR(RefreshBrokenLink(pspIProductOnPsnNode, pbResetBrokenLinksCalled), "QKTSyncUtil::RefreshBrokenLink");
  {
    // The node type is read anew after the refresh. A type that cannot be read is treated like a
    // broken link, and the work goes on. The block also ends the life of this interface handle
    // before the product may be replaced.
    QKTIPsnNode_var spIPsnNode(*pspIProductOnPsnNode);
    QKT_CHECK_VAR(spIPsnNode);
    if (SUCCEEDED(spIPsnNode->GetPsnNodeType(pusCorrectPsnNodeType, NULL)) && *pusCorrectPsnNodeType != usBROKENLINK)
      QKT_RETURN_OK;
  }
  unsigned char bReplaceAuto = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetReplaceWrongPrdAuto(&bReplaceAuto), "QKTGlobVarsUtil::GetReplaceWrongPrdAuto");

  // The file the PDM expects.
  CATUnicodeString usFileName;
  // In a BOM structure the node stands for a part, so the file has to be found from it; otherwise
  // the node is itself the file and gives the name directly.
  if (QKTPdmSessionUtil::UseBomPartStructure()) {
    unsigned char bExists = 0;
    QKTIRepNode_var spIRepNodeOnFile;
    QKT_CHECK_HR(QKTRepTreeUtil::RelatedMainCatiaFileNodeExists(spIRepNodeOnQktNode, &bExists, &spIRepNodeOnFile),
                 "QKTRepTreeUtil::RelatedMainCatiaFileNodeExists");
    if (bExists && !!spIRepNodeOnFile) {
      QKT_CHECK_HR(QKTFileUtil::GetFileName(spIRepNodeOnFile, &usFileName), "QKTFileUtil::GetFileName");
    } else {
      // No file node is at hand, so the name is put together from the PDM: part number P100 and
      // main file class CATPart give P100.CATPart.
      QKTIPdmNode_var spIPdmNode;
      QKT_CHECK_HR(spIRepNodeOnQktNode->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNodeOnQktNode->GetPdmNode");
      QKTIPdmObjNode_var spIPdmObjNodeOnPart(spIPdmNode);
      QKT_CHECK_VAR(spIPdmObjNodeOnPart);
      CATUnicodeString usPartNumber, usMainCatiaFileClass;
      QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNode, &usPartNumber, 0, 1),
                   "QKTInfoUtil::GetCatiaPartNumberFromPdm");
      QKT_CHECK_HR(QKTSchemaUtil::GetMainCatiaFileClassForPart(spIPdmObjNodeOnPart, &usMainCatiaFileClass),
                   "QKTSchemaUtil::GetMainCatiaFileClassForPart");
      usFileName = usPartNumber + "." + usMainCatiaFileClass;
    }
  } else {
    QKT_CHECK_HR(QKTFileUtil::GetFileName(spIRepNodeOnQktNode, &usFileName), "QKTFileUtil::GetFileName");
  }

  // An empty name replaces nothing, and a name that is no plain file of the exchange map is
  // refused before anyone is asked.
  bool bReplace = false;
  // Stays empty until the name has been joined to the exchange map path, and bReplace can become
  // true only after that.
  CATUnicodeString usFilePath;
  // A file the running load could not bring is not there to replace anything with: the load
  // names it among the files it could not bring, and nobody is asked.
  if (usFileName != "" && IsFileNotLoaded(usFileName)) {
    QKT_TRACE("QKTSyncUtil::RepairBrokenLink -> \"" + usFileName + "\" was not brought by the load: no replacement");
  } else if (usFileName != "") {
    CATUnicodeString usExMapPath;
    QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");
    QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usExMapPath, usFileName, &usFilePath),
                 "QKTFileUtil::JoinExternalFileName");
    // With automatic replacement switched on the user is not asked. A No leaves the product alone,
    // and the type read at the end tells the caller so.
    bReplace = bReplaceAuto || UserAgreesToReplace(usFileName, *pspIProductOnPsnNode);
  }
  if (bReplace) {
    // The replacement is carried out in the father product, so a product without a father cannot
    // be replaced.
    CATIProduct_var spIProductOnFather = (*pspIProductOnPsnNode)->GetFatherProduct();
    QKT_CHECK_VAR(spIProductOnFather);
    QKT_CHECK_HR(QKTPsnTreeUtil::ReplaceProduct(spIProductOnFather, usFilePath, pspIProductOnPsnNode),
                 "QKTPsnTreeUtil::ReplaceProduct");
    // Comes after the replacement, so the message is built from the product that the handle holds
    // by then.
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(QKTMessageUtil::ReplacePsnNode(*pspIProductOnPsnNode, usFileName)),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialog");
  }
  // The type of the product the handle holds now: the replacing one after a replacement.
  QKTIPsnNode_var spIPsnNodeNow(*pspIProductOnPsnNode);
  QKT_CHECK_VAR(spIPsnNodeNow);
  // Here an unreadable type is an error, unlike after the refresh, since the caller has no other
  // way to learn the outcome.
  QKT_CHECK_HR(spIPsnNodeNow->GetPsnNodeType(pusCorrectPsnNodeType, NULL), "spIPsnNode->GetPsnNodeType");
  QKT_RETURN_OK;
}

// Runs in four steps: compare the part's auxiliary files with the children of the main product,
// link the pairs that fit, attach the files without a child, and take the auxiliary mark from the
// children without a file. The comparison must come first because it fills the lists for the
// others and may itself replace broken children.
HRESULT QKTSyncUtil::SynchronizeAuxiliaryNodes(const unsigned char& bTemporaryLoad, const CATUnicodeString& usFilePrefix,
                                               QKTIRepNode_var* pspIRepNodeOnProdStrucQktNode,
                                               CATIProduct_var* pspIProductOnMainPsnNode,
                                               unsigned char* pbResetBrokenLinksCalled) {
  QKTDebugUtil debug("QKTSyncUtil::SynchronizeAuxiliaryNodes", 0);
  QKT_ASSERT(pspIRepNodeOnProdStrucQktNode != NULL);
  QKT_ASSERT(pspIProductOnMainPsnNode != NULL);
  QKTIRepNode_var spIRepNodeOnPart;
  // The comparison needs the part node, while new children are attached with the node of the
  // product structure.
  QKT_CHECK_HR(GetPartQktNode(*pspIRepNodeOnProdStrucQktNode, &spIRepNodeOnPart), "QKTSyncUtil::GetPartQktNode");
  CATListValCATBaseUnknown_var FittingFileNodes, FittingPsnNodes, SurplusFileNodes, SurplusPsnNodes,
      FittingRelationNodes, SurplusRelationNodes;
  // The three fitting lists run in parallel: file, relation and product at the same position
  // belong together, and LinkCorrespondingCatiaFileNodes receives them on that basis.
  QKT_CHECK_HR(CompareCatiaFileChildren(spIRepNodeOnPart, *pspIProductOnMainPsnNode, pbResetBrokenLinksCalled,
                                        &FittingFileNodes, &FittingPsnNodes, &SurplusFileNodes, &SurplusPsnNodes,
                                        &FittingRelationNodes, &SurplusRelationNodes),
               "QKTSyncUtil::CompareCatiaFileChildren");
  QKT_CHECK_HR(LinkCorrespondingCatiaFileNodes(FittingFileNodes, FittingRelationNodes, FittingPsnNodes),
               "QKTSyncUtil::LinkCorrespondingCatiaFileNodes");
  // The list no longer holds the files that the comparison set aside for children kept with a
  // broken link, so those are not attached as second instances.
  QKT_CHECK_HR(ProcessSurplusCatiaFileQktNodes(bTemporaryLoad, usFilePrefix, pspIRepNodeOnProdStrucQktNode,
                                               pspIProductOnMainPsnNode, &SurplusFileNodes),
               "QKTSyncUtil::ProcessSurplusCatiaFileQktNodes");
  // A surplus child stays in the product; it only loses its mark as an auxiliary file. A failure
  // is traced, and the other children are still handled.
  for (int i = 1; i <= SurplusPsnNodes.Size(); ++i) {
    CATIProduct_var spIProduct(SurplusPsnNodes[i]);
    QKT_CHECK_VAR(spIProduct);
    if (FAILED(g_QKTLoadManager.SetPsnReferenceIsAuxFile(spIProduct, 0))) {
      CATUnicodeString usPosition;
      usPosition.BuildFromNum(i);
      QKT_TRACE("QKTSyncUtil::SynchronizeAuxiliaryNodes (i:" + usPosition +
                ") -> g_QKTLoadManager.SetPsnReferenceIsAuxFile " + QKTTraceUtil::GetNodeString(spIProduct, 1) + " !");
    }
  }
  QKT_RETURN_OK;
}

// Sorts files and children into pairs, files without a child and children without a file.
// Candidates starts with all direct children and shrinks as files claim them, so a child goes to
// one file at most, and a file earlier in the list has the first choice. Beyond comparing, the
// method may refresh links, ask the user, replace broken children and add messages to the
// information dialog.
HRESULT QKTSyncUtil::CompareCatiaFileChildren(const QKTIRepNode_var& spIRepNodeOnPartQktNode,
                                              const CATIProduct_var& spIProductOnMainPsnNode,
                                              unsigned char* pbResetBrokenLinksCalled,
                                              CATListValCATBaseUnknown_var* pFittingAuxiliaryQktFileNodes,
                                              CATListValCATBaseUnknown_var* pFittingAuxiliaryPsnNodes,
                                              CATListValCATBaseUnknown_var* pSurplusAuxiliaryQktFileNodes,
                                              CATListValCATBaseUnknown_var* pSurplusPsnNodes,
                                              CATListValCATBaseUnknown_var* pFittingAuxiliaryQktFileRelationNodes,
                                              CATListValCATBaseUnknown_var* pSurplusAuxiliaryQktFileRelationNodes) {
  QKTDebugUtil debug("QKTSyncUtil::CompareCatiaFileChildren", 0);
  QKT_ASSERT(pFittingAuxiliaryQktFileNodes != NULL);
  QKT_ASSERT(pFittingAuxiliaryPsnNodes != NULL);
  QKT_ASSERT(pSurplusAuxiliaryQktFileNodes != NULL);
  QKT_ASSERT(pSurplusPsnNodes != NULL);
  pFittingAuxiliaryQktFileNodes->RemoveAll();
  pFittingAuxiliaryPsnNodes->RemoveAll();
  pSurplusAuxiliaryQktFileNodes->RemoveAll();
  pSurplusPsnNodes->RemoveAll();
  // The two relation lists are optional and may be NULL; each later use has to test for that.
  if (pFittingAuxiliaryQktFileRelationNodes) pFittingAuxiliaryQktFileRelationNodes->RemoveAll();
  if (pSurplusAuxiliaryQktFileRelationNodes) pSurplusAuxiliaryQktFileRelationNodes->RemoveAll();
  QKT_CHECK_VAR(spIRepNodeOnPartQktNode);

  unsigned char bRepresentsPdmObjNode = 0;
  QKT_CHECK_HR(spIRepNodeOnPartQktNode->RepresentsPdmObjNode(&bRepresentsPdmObjNode),
               "spIRepNodeOnPartQktNode->RepresentsPdmObjNode");
  QKT_ASSERT(bRepresentsPdmObjNode);

  unsigned char bExist = 0;
  CATListValCATBaseUnknown_var FileNodes, RelationNodes;
  QKT_CHECK_HR(QKTRepTreeUtil::RelatedAuxiliaryCatiaFileNodesExist(spIRepNodeOnPartQktNode, &bExist, &FileNodes,
                                                                   &RelationNodes),
               "QKTRepTreeUtil::RelatedAuxiliaryCatiaFileNodesExist");
  // Relation i belongs to file i. The loops below copy both by the same index and depend on it.
  QKT_ASSERT(FileNodes.Size() == RelationNodes.Size());

  QKTIPsnNode_var spIPsnNodeOnMain(spIProductOnMainPsnNode);
  QKT_CHECK_VAR(spIPsnNodeOnMain);
  CATListValCATBaseUnknown_var Candidates;
  QKT_CHECK_HR(spIPsnNodeOnMain->GetDirectChildren(&Candidates, 1, 1, QKT_BOM_TYPE_ALL, 0),
               "spIPsnNodeOnMain->GetDirectChildren");
  // Without children no file can fit, so every file is surplus, and there are no links to refresh.
  if (Candidates.Size() == 0) {
    pSurplusAuxiliaryQktFileNodes->Append(FileNodes);
    if (pSurplusAuxiliaryQktFileRelationNodes) pSurplusAuxiliaryQktFileRelationNodes->Append(RelationNodes);
    QKT_RETURN_OK;
  }

  // One refresh of the links, for the last child in child order whose link is broken.
  for (int i = Candidates.Size(); i >= 1; --i) {
    CATIProduct_var spIProductOnChild(Candidates[i]);
    QKT_CHECK_VAR(spIProductOnChild);
    CATUnicodeString usReferenceFileName;
    // A reference file name that is unreadable or empty marks a broken link.
    // FindFittingAuxiliaryPsnNodes applies the same test, so the two have to be changed together.
    if (FAILED(QKTFileUtil::GetReferenceFileName(spIProductOnChild, &usReferenceFileName, NULL)) ||
        usReferenceFileName == "") {
      QKT_CHECK_HR(RefreshBrokenLink(&spIProductOnChild, pbResetBrokenLinksCalled), "QKTSyncUtil::RefreshBrokenLink");
      // The candidates are direct children of one product and share the document above them, so a
      // single refresh serves them all. It has to happen before the files are matched, since a
      // mended link can then be matched by its file name.
      break;
    }
  }

  // Fitting is emptied by each call for a file, whereas PsnNodesWithBrokenLink is not and gathers
  // the kept children of all files.
  CATListValCATBaseUnknown_var PsnNodesWithBrokenLink, Fitting;
  for (int i = 1; i <= FileNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnFile(FileNodes[i]);
    QKT_CHECK_VAR(spIRepNodeOnFile);
    QKT_CHECK_HR(FindFittingAuxiliaryPsnNodes(spIRepNodeOnFile, &Candidates, &Fitting, &PsnNodesWithBrokenLink),
                 "QKTSyncUtil::FindFittingAuxiliaryPsnNodes");
    if (Fitting.Size() == 0) {
      pSurplusAuxiliaryQktFileNodes->Append(FileNodes[i]);
      if (pSurplusAuxiliaryQktFileRelationNodes) pSurplusAuxiliaryQktFileRelationNodes->Append(RelationNodes[i]);
      continue;
    }
    // One file can fit several children. File F used by children A and B gives the pairs F-A and
    // F-B, with the file and its relation entered twice so that the lists stay parallel.
    for (int j = 1; j <= Fitting.Size(); ++j) {
      pFittingAuxiliaryQktFileNodes->Append(FileNodes[i]);
      pFittingAuxiliaryPsnNodes->Append(Fitting[j]);
      if (pFittingAuxiliaryQktFileRelationNodes) pFittingAuxiliaryQktFileRelationNodes->Append(RelationNodes[i]);
      // Takes away the children matched by file name. A broken child that was replaced has already
      // left Candidates inside FindFittingAuxiliaryPsnNodes.
      Candidates.RemoveValue(Fitting[j]);
    }
  }
  // What is left fits no file. That includes children with a broken link whose instance name
  // matched no file's part number.
  pSurplusPsnNodes->Append(Candidates);
  QKT_ASSERT(pFittingAuxiliaryQktFileNodes->Size() == pFittingAuxiliaryPsnNodes->Size());
  QKT_ASSERT(!pFittingAuxiliaryQktFileRelationNodes ||
             pFittingAuxiliaryQktFileRelationNodes->Size() == pFittingAuxiliaryQktFileNodes->Size());
  QKT_ASSERT(!pSurplusAuxiliaryQktFileRelationNodes ||
             pSurplusAuxiliaryQktFileRelationNodes->Size() == pSurplusAuxiliaryQktFileNodes->Size());

  // The children kept with a broken link are told which files they will be refreshed with;
  // those files are then neither linked nor attached.
  if (PsnNodesWithBrokenLink.Size() > 0 && pSurplusAuxiliaryQktFileNodes->Size() > 0) {
    CATListValCATUnicodeString FileNames;
    // Runs backwards because RemovePosition moves later entries down; going forwards would skip
    // the entry after each removed one. The file names are therefore gathered in reverse order.
    for (int i = pSurplusAuxiliaryQktFileNodes->Size(); i >= 1; --i) {
      QKTIRepNode_var spIRepNodeOnFile((*pSurplusAuxiliaryQktFileNodes)[i]);
      QKT_CHECK_VAR(spIRepNodeOnFile);
      CATUnicodeString usClassName;
      QKT_CHECK_HR(spIRepNodeOnFile->GetPdmNodeClassName(&usClassName), "spIRepNodeOnFile->GetPdmNodeClassName");
      unsigned char bDrawing = 0, bArchive = 0;
      QKT_CHECK_HR(QKTPdmSessionUtil::IsCatiaFileClass(QKT_CATIAFILECLASS_CATDRAWING, usClassName, &bDrawing),
                   "QKTPdmSessionUtil::IsCatiaFileClass");
      QKT_CHECK_HR(QKTPdmSessionUtil::IsCatiaFileClass(QKT_CATIAFILECLASS_ARCHIVE, usClassName, &bArchive),
                   "QKTPdmSessionUtil::IsCatiaFileClass");
      // Drawings and archives are not proposed for a refresh and stay in the surplus list. Of
      // files F1, F2 and F3 with F2 a drawing, the message names F3 and F1, and F2 alone remains
      // surplus.
      if (bDrawing || bArchive) continue;
      CATUnicodeString usFileName;
      QKT_CHECK_HR(QKTFileUtil::GetFileName(spIRepNodeOnFile, &usFileName), "QKTFileUtil::GetFileName");
      FileNames.Append(usFileName);
      pSurplusAuxiliaryQktFileNodes->RemovePosition(i);
      // The relation must go from the same position as its file, or the remaining pairs would
      // shift against each other.
      if (pSurplusAuxiliaryQktFileRelationNodes) pSurplusAuxiliaryQktFileRelationNodes->RemovePosition(i);
    }
    if (FileNames.Size() > 0) {
      // Each kept child gets the complete list of names, as no particular file has been assigned
      // to it.
      for (int i = 1; i <= PsnNodesWithBrokenLink.Size(); ++i) {
        CATIProduct_var spIProductKept(PsnNodesWithBrokenLink[i]);
        QKT_CHECK_VAR(spIProductKept);
        QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(QKTMessageUtil::RefreshPsnNode(spIProductKept, FileNames)),
                     "QKTGlobVarsUtil::AddMessageToInfoListDialog");
      }
    }
  }
  QKT_RETURN_OK;
}

// Finds the children that belong to one file, in two ways: a child with an intact link must refer
// to the expected file name, and one with a broken link must have an instance name that starts
// with the file's part number. The second kind is replaced by the file or recorded as kept broken.
// pPsnNodes is changed: broken children dealt with here are taken out, whereas intact matches stay
// in it for the caller to remove.
HRESULT QKTSyncUtil::FindFittingAuxiliaryPsnNodes(const QKTIRepNode_var& spIRepNodeOnCatiaFileQktNode,
                                                  CATListValCATBaseUnknown_var* pPsnNodes,
                                                  CATListValCATBaseUnknown_var* pFittingAuxiliaryPsnNodes,
                                                  CATListValCATBaseUnknown_var* pPsnNodesWithBrokenLink) {
  QKTDebugUtil debug("QKTSyncUtil::FindFittingAuxiliaryPsnNodes", 0);
  QKT_ASSERT(pPsnNodes != NULL);
  QKT_ASSERT(pFittingAuxiliaryPsnNodes != NULL);
  QKT_ASSERT(pPsnNodesWithBrokenLink != NULL);
  // Only this list starts empty. pPsnNodesWithBrokenLink is left as it is because the caller
  // collects it over several files.
  pFittingAuxiliaryPsnNodes->RemoveAll();
  QKT_CHECK_VAR(spIRepNodeOnCatiaFileQktNode);

  CATUnicodeString usOwnFileName;
  QKT_CHECK_HR(QKTFileUtil::GetFileName(spIRepNodeOnCatiaFileQktNode, &usOwnFileName), "QKTFileUtil::GetFileName");
  CATUnicodeString usExpectedFileName = usOwnFileName;
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(spIRepNodeOnCatiaFileQktNode->GetPdmNode(&spIPdmNode, 1, NULL),
               "spIRepNodeOnCatiaFileQktNode->GetPdmNode");
  CATUnicodeString usClassName;
  QKT_CHECK_HR(spIPdmNode->GetClassName(&usClassName), "spIPdmNode->GetClassName");
  unsigned char bArchiveClass = 0, bArchiveRoot = 0;
  QKT_CHECK_HR(QKTPdmSessionUtil::IsCatiaFileClass(QKT_CATIAFILECLASS_ARCHIVE, usClassName, &bArchiveClass),
               "QKTPdmSessionUtil::IsCatiaFileClass");
  // For an archive, the product refers to the root file inside it and not to the archive, so the
  // root name is what has to be compared. When no root name can be had, the archive's own name is
  // used and the child is not marked as an archive root.
  if (bArchiveClass) {
    CATUnicodeString usRootFileName;
    if (SUCCEEDED(QKTArchiveUtil::GetRootFileName(spIPdmNode, &usRootFileName)) && usRootFileName != "") {
      usExpectedFileName = usRootFileName;
      bArchiveRoot = 1;
    }
  }
  CATUnicodeString usExMapPath;
  QKT_CHECK_HR(QKTSchemaUtil::GetExMapPath(&usExMapPath), "QKTSchemaUtil::GetExMapPath");

  // Both the prefix and the replacement setting are fetched at the first broken child that needs
  // them and then reused for the others. An empty prefix means that it is not known, so the lookup
  // is tried again at the next broken child.
  CATUnicodeString usPartNumberPrefix;
  unsigned char bReplaceAuto = 0, bReplaceAutoRead = 0;
  // Goes backwards because entries are removed at position i on the way. The fitting children are
  // thus listed in reverse child order.
  for (int i = pPsnNodes->Size(); i >= 1; --i) {
    CATIProduct_var spIProductOnChild((*pPsnNodes)[i]);
    QKT_CHECK_VAR(spIProductOnChild);
    CATUnicodeString usReferenceFileName;
    if (SUCCEEDED(QKTFileUtil::GetReferenceFileName(spIProductOnChild, &usReferenceFileName, NULL)) &&
        usReferenceFileName != "") {
      // An intact link to another file is left in the list, where the next file can still claim
      // it.
      if (usReferenceFileName != usExpectedFileName) continue;
      pFittingAuxiliaryPsnNodes->Append(spIProductOnChild);
      // The load manager is told the archive's own file name, since the product itself shows only
      // the root file.
      if (bArchiveRoot)
        QKT_CHECK_HR(g_QKTLoadManager.SetCatiaFileIsDvzArchiveRoot(spIProductOnChild, 1, usOwnFileName),
                     "g_QKTLoadManager.SetCatiaFileIsDvzArchiveRoot");
      continue;
    }

    // A child whose link is broken.
    if (QKTDebugUtil::GetDebugStatus()) {
      CATUnicodeString usPosition;
      usPosition.BuildFromNum(i);
      QKT_TRACE("QKTSyncUtil::FindFittingAuxiliaryPsnNodes -> i:[" + usPosition + "], node with broken link:");
    }
    QKTIPsnNode_var spIPsnNodeOnChild(spIProductOnChild);
    QKT_CHECK_VAR(spIPsnNodeOnChild);
    QKT_CHECK_HR_TRACE(spIPsnNodeOnChild->PrintNodeInformation(), "spIPsnNodeOnChild->PrintNodeInformation");
    CATUnicodeString usInstanceName;
    (void)spIProductOnChild->GetPrdInstanceName(usInstanceName);  // an unreadable name reads empty
    // The instance name is all that can identify a child whose file is not known; without it the
    // child stays in the list unmatched.
    if (usInstanceName == "") continue;
    if (usPartNumberPrefix == "") {
      unsigned char bDefined = 0;
      CATUnicodeString usPartNumber;
      // The dot closes the part number: P100 gives the prefix "P100.", which fits the instance
      // P100.1 but not P1001.1.
      if (SUCCEEDED(QKTInfoUtil::CatiaPartNumberFromPdmIsDefined(spIPdmNode, &bDefined)) && bDefined &&
          SUCCEEDED(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmNode, &usPartNumber, 0, 0)) && usPartNumber != "")
        usPartNumberPrefix = usPartNumber + ".";
    }
    // Without a part number from the PDM no broken child is taken for this file.
    if (usPartNumberPrefix == "") continue;
    // The length test rules out a name shorter than the prefix, whatever SubString gives for it. A
    // child that does not match stays available for the other files.
    if (usInstanceName.SubString(0, usPartNumberPrefix.GetLengthInChar()) != usPartNumberPrefix ||
        usInstanceName.GetLengthInChar() < usPartNumberPrefix.GetLengthInChar())
      continue;

    if (!bReplaceAutoRead) {
      QKT_CHECK_HR(QKTGlobVarsUtil::GetReplaceWrongPrdAuto(&bReplaceAuto), "QKTGlobVarsUtil::GetReplaceWrongPrdAuto");
      bReplaceAutoRead = 1;
    }
    // Only a plain file name of the exchange map replaces a product.
    CATUnicodeString usFilePath;
    // An empty expected name is treated like a failed join. Otherwise the path of the exchange map
    // itself could be taken for a file.
    const HRESULT hrJoin = usExpectedFileName == ""
                               ? E_FAIL
                               : QKTFileUtil::JoinExternalFileName(usExMapPath, usExpectedFileName, &usFilePath);
    // The test for the path comes first, so the user is not asked about a file that could not be
    // used. A failed path and a No have the same effect: the child is recorded as kept broken and
    // leaves the list, so later files are not offered for it.
    if (FAILED(hrJoin) || !(bReplaceAuto || UserAgreesToReplace(usExpectedFileName, spIProductOnChild))) {
      if (FAILED(hrJoin)) QKT_CHECK_HR_TRACE(hrJoin, "QKTFileUtil::JoinExternalFileName");
      pPsnNodesWithBrokenLink->Append(spIProductOnChild);
      pPsnNodes->RemovePosition(i);
      continue;
    }
    CATIProduct_var spIProductOnFather = spIProductOnChild->GetFatherProduct();
    QKT_CHECK_VAR(spIProductOnFather);
    // A second handle goes into the replacement, which is given its address; from here on it
    // stands for the product now in the father, while spIProductOnChild keeps the old one.
    CATIProduct_var spIProductOnNew = spIProductOnChild;
    QKT_CHECK_HR(QKTPsnTreeUtil::ReplaceProduct(spIProductOnFather, usFilePath, &spIProductOnNew),
                 "QKTPsnTreeUtil::ReplaceProduct");
    // The replaced child must leave the list, or the caller would count it among the surplus
    // children or offer it to the next file.
    pPsnNodes->RemovePosition(i);
    QKT_CHECK_HR(QKTGlobVarsUtil::AddMessageToInfoListDialogAndRelease(QKTMessageUtil::ReplacePsnNode(spIProductOnNew, usExpectedFileName)),
                 "QKTGlobVarsUtil::AddMessageToInfoListDialog");
    // The new product counts as fitting without a further comparison, so the caller pairs it with
    // this file and it gets linked.
    pFittingAuxiliaryPsnNodes->Append(spIProductOnNew);
    if (bArchiveRoot)
      QKT_CHECK_HR(g_QKTLoadManager.SetCatiaFileIsDvzArchiveRoot(spIProductOnNew, 1, usOwnFileName),
                   "g_QKTLoadManager.SetCatiaFileIsDvzArchiveRoot");
  }
  QKT_RETURN_OK;
}

// Attaches each surplus file as a new child of the parent product, then registers it with the load
// manager. Files that are no CATIA files, and drawings, are passed over, since a drawing does not
// become a child of a product. The list itself is not changed.
HRESULT QKTSyncUtil::ProcessSurplusCatiaFileQktNodes(const unsigned char& bTemporaryLoad,
                                                     const CATUnicodeString& usFilePrefix,
                                                     QKTIRepNode_var* pspIRepNodeOnParentQktNode,
                                                     CATIProduct_var* pspIProductOnParentPsnNode,
                                                     CATListValCATBaseUnknown_var* pSurplusCatiaFileQktNodes) {
  QKTDebugUtil debug("QKTSyncUtil::ProcessSurplusCatiaFileQktNodes", 0);
  QKT_ASSERT(pspIRepNodeOnParentQktNode != NULL);
  QKT_ASSERT(pspIProductOnParentPsnNode != NULL);
  QKT_CHECK_VAR(*pspIRepNodeOnParentQktNode);
  QKT_CHECK_VAR(*pspIProductOnParentPsnNode);
  QKT_ASSERT(pSurplusCatiaFileQktNodes != NULL);
  // Both settings are read once and hold for all files of this call.
  unsigned char bHideShow = 0, bActivate = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetHideShowEnabled(&bHideShow), "QKTGlobVarsUtil::GetHideShowEnabled");
  QKT_CHECK_HR(QKTGlobVarsUtil::GetActivateDeactivateEnabled(&bActivate),
               "QKTGlobVarsUtil::GetActivateDeactivateEnabled");
  for (int i = 1; i <= pSurplusCatiaFileQktNodes->Size(); ++i) {
    QKTIRepNode_var spIRepNodeOnFile((*pSurplusCatiaFileQktNodes)[i]);
    QKT_CHECK_VAR(spIRepNodeOnFile);
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(spIRepNodeOnFile->GetPdmNode(&spIPdmNode, 1, NULL), "spIRepNodeOnFile->GetPdmNode");
    unsigned char bFile = 0;
    CATUnicodeString usCatiaDocType;
    QKT_CHECK_HR(QKTRepTreeUtil::RepresentsCatiaFileNode(spIRepNodeOnFile, &bFile, NULL, &usCatiaDocType),
                 "QKTRepTreeUtil::RepresentsCatiaFileNode");
    // The document type reported by RepresentsCatiaFileNode decides, not the PDM class name. This
    // is where drawings that CompareCatiaFileChildren left in the surplus list drop out.
    if (!bFile || usCatiaDocType == usCATDRAWING) continue;
    QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
    QKT_CHECK_VAR(spIPdmObjNode);
    CATIProduct_var spIProductOnNewChild;
    // A file that cannot be attached is traced and skipped, so the others still get their turn.
    // The steps after it work on the new child and therefore must not run for such a file.
    if (FAILED(AttachV5Node(spIRepNodeOnFile, bTemporaryLoad, usFilePrefix, pspIProductOnParentPsnNode,
                            &spIProductOnNewChild))) {
      QKT_TRACE("QKTSyncUtil::ProcessSurplusCatiaFileQktNodes -> AttachV5Node !");
      continue;
    }
    QKTIPsnNode_var spIPsnNodeOnNewChild(spIProductOnNewChild);
    QKT_CHECK_VAR(spIPsnNodeOnNewChild);
    // The steps from here on need the handle that AttachV5Node delivered. Unlike a failed
    // attachment, a failure in one of them is reported as a failure of the method.
    QKT_CHECK_HR(spIPsnNodeOnNewChild->SetReferenceCatiaAttrsChecked(1),
                 "spIPsnNodeOnNewChild->SetReferenceCatiaAttrsChecked");
    QKT_CHECK_HR(CheckCatiaReferenceProperties(spIPdmNode, &spIProductOnNewChild),
                 "QKTSyncUtil::CheckCatiaReferenceProperties");
    QKT_CHECK_HR(g_QKTLoadManager.AddCatiaFilePdmItem(spIPdmNode, &spIProductOnNewChild, "", QKTIPdmNode_var()),
                 "g_QKTLoadManager.AddCatiaFilePdmItem");
    // Marks the new child as auxiliary, the reverse of the 0 that SynchronizeAuxiliaryNodes sets
    // for children without a file.
    QKT_CHECK_HR(g_QKTLoadManager.SetPsnReferenceIsAuxFile(spIProductOnNewChild, 1),
                 "g_QKTLoadManager.SetPsnReferenceIsAuxFile");
    // Visibility and activation are set only when the matching setting is on; otherwise the new
    // child keeps the state it was attached with.
    if (bHideShow) QKT_CHECK_HR(QKTPsnTreeUtil::SetShowFlag(1, &spIProductOnNewChild), "QKTPsnTreeUtil::SetShowFlag");
    if (bActivate)
      QKT_CHECK_HR(QKTPsnTreeUtil::SetActivateFlag(1, &spIProductOnNewChild), "QKTPsnTreeUtil::SetActivateFlag");
  }
  QKT_RETURN_OK;
}
