// The root document of a structure load, and the synchronization of the loaded product structure
// with the tree.
#include "QKTLoadStructureCmd.h"

#include "CATDocument.h"
#include "CATError.h"
#include "CATIProduct.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTDocIdentity.h"
#include "QKTDocUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTHashTableUtil.h"
#include "QKTInfoUtil.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTIPsnNode.h"
#include "QKTLoadManager.h"
#include "QKTPdmGraphUtil.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPsnTreeUtil.h"
#include "QKTRepTreeUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTStringUtil.h"
#include "QKTSyncUtil.h"
#include "QKTTraceUtil.h"

namespace {

// A new root document named after a part number: the name becomes a file name, so it passes the
// one check of names from outside first.
HRESULT CreateNamedRootDocument(const CATUnicodeString& iusDocKind, const CATUnicodeString& iusName,
                                CATIEditor_var* pspIEditorOnRoot) {
  // The callers hand in the complete document name, either prefix plus part number or the bare
  // part number, so the check covers the name as it will be used. It has to come before the window
  // is created: a part number that cannot be a file name then leaves no half-made document behind.
  QKT_CHECK_HR(QKTFileUtil::CheckExternalFileName(iusName), "QKTFileUtil::CheckExternalFileName");
  QKT_CHECK_HR(QKTDocUtil::CreateNewCatiaDocumentWindow(iusDocKind, iusName, pspIEditorOnRoot),
               "QKTDocUtil::CreateNewCatiaDocumentWindow");
  QKT_RETURN_OK;
}

// Notes the document of a temporary load's product as the temporary load's when the load made it
// under its prefix (a document of another load that it shares stays as it is). A mark only: a
// product without its own document is left out.
void NoteTemporaryDocument(const CATIProduct_var& ispIProduct, const CATUnicodeString& iusFilePrefix) {
  // The tests run left to right and each relies on the one before: an empty prefix ends the matter
  // at once, and the storage name is read only from a document that was found. The prefix is
  // compared with the file name, not the path, and must stand at position 0: with prefix "T_",
  // "T_A.CATPart" is noted and "A_T_.CATPart" is not. The product is used without a null test, so
  // callers must pass a valid one.
  CATDocument* pDocument = NULL;
  CATUnicodeString usFileName;
  if (iusFilePrefix != "" && SUCCEEDED(QKTDocUtil::DvzGetDocForProduct(ispIProduct, ispIProduct->GetPartNumber(), &pDocument)) &&
      pDocument != NULL && SUCCEEDED(QKTFileUtil::GetFileNameFromPathString(pDocument->StorageName(), &usFileName)) &&
      usFileName.SearchSubString(iusFilePrefix) == 0)
    QKTDocUtil::NoteTemporaryLoadFile(pDocument->StorageName());
  // Failed lookups are an ordinary outcome here and nothing is returned, so a leftover error must
  // not stay behind for the caller's next step.
  CATError::CATCleanLastError();
}

// Whether the reference's document is another file than the one the session loaded for the item
// of its part number (a save-as copy carrying the number): the one identity decision on the two
// files. A number without a file of its item, or a document of no file, is no other file.
bool IsAnotherFilesDocument(const CATIProduct_var& ispIProductOnReference) {
  // Collects two file names for one part number: that of the item the load manager holds, and that
  // of the document behind the reference. The part number is the only link between the two.
  const CATUnicodeString usPartNumber = ispIProductOnReference->GetPartNumber();
  QKTIPdmNode_var spIPdmNodeOnFile;
  CATUnicodeString usItemsFileName, usFileName;
  CATDocument* pDocument = NULL;
  // Each test fills what the next one reads, so their order matters. Whichever fails first, the
  // answer is false, and the caller goes on to treat the document as the one the load made.
  if (usPartNumber == "" || FAILED(g_QKTLoadManager.GetPdmFileForPartNumber(usPartNumber, &spIPdmNodeOnFile)) ||
      !spIPdmNodeOnFile || FAILED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnFile, &usItemsFileName)) ||
      usItemsFileName == "" ||
      FAILED(QKTPsnTreeUtil::GetDocumentPtrFromPsnNode(ispIProductOnReference, &pDocument, 0, 0)) || !pDocument ||
      FAILED(QKTFileUtil::GetFileNameFromPathString(pDocument->StorageName(), &usFileName)) || usFileName == "") {
    CATError::CATCleanLastError();  // nothing to compare: read as the item's document
    return false;
  }
  // Both sides carry the same part number, so the decision rests on the file names and the item's
  // key; the document side has no key to offer and leaves it empty. Only a conflict counts as
  // another file, while a weaker or undecided result reads as the same one.
  const QKTDocIdentity::Of Document{usFileName, usPartNumber, ""};
  const QKTDocIdentity::Of Item{usItemsFileName, usPartNumber, spIPdmNodeOnFile->GetPdmKey()};
  return QKTDocIdentity::Compare(Document, Item) == QKTDocIdentity::Tie::kConflict;
}

}  // namespace

// Picks one source for the root document: a prefixed copy or new product for a temporary load, the
// root's own file without BOM structure, or with it the related main file, the standard-part
// folder or a new document. Success does not promise an editor: a temporary BOM part without a
// main file, or a part with nothing but drawings, returns OK with the output still NULL_var.
// Callers must test for that.
HRESULT QKTLoadStructureCmd::OpenRootDocument(const QKTIRepNode_var& ispIRepNodeOnRoot, CATIEditor_var* pspIEditorOnRoot) {
  QKTDebugUtil debug("QKTLoadStructureCmd::OpenRootDocument", 0);
  QKT_ASSERT(pspIEditorOnRoot != NULL);
  QKT_CHECK_VAR(ispIRepNodeOnRoot);
  *pspIEditorOnRoot = NULL_var;
  // Decides which node stands for the file. Without BOM structure the root node itself is opened;
  // with it the root is a part, and its main file has to be looked up through the related nodes.
  const unsigned char bBom = QKTPdmSessionUtil::UseBomPartStructure();
  QKTIPdmNode_var spIPdmNodeOnRootPart;
  unsigned char bFound = 0;
  QKT_CHECK_HR(ispIRepNodeOnRoot->GetPdmNode(&spIPdmNodeOnRootPart, 0, &bFound), "spIRepNodeOnRoot->GetPdmNode");
  QKT_CHECK_VAR(spIPdmNodeOnRootPart);
  QKTIPdmObjNode_var spIPdmObjNodeOnRootPart(spIPdmNodeOnRootPart);
  QKT_CHECK_VAR(spIPdmObjNodeOnRootPart);
  CATUnicodeString usRootPartNumber;
  QKT_CHECK_HR(QKTInfoUtil::GetCatiaPartNumberFromPdm(spIPdmObjNodeOnRootPart, &usRootPartNumber, 0, 1),
               "QKTInfoUtil::GetCatiaPartNumberFromPdm");

  const unsigned char bStandardPart = QKTPdmGraphUtil::IsStandardPart(spIPdmNodeOnRootPart);
  // These defaults mean "downloaded, no folder", so a part that is not a standard part can never
  // be taken for one from the folder.
  unsigned char bDownloadStandardParts = 1;
  CATUnicodeString usStandardPartDir;
  bool bFromStandardDir = false;
  if (bStandardPart) {
    // A failure is tolerated here because the answer only steers the choice of branch. The branch
    // that really takes a file from the folder asks again and checks the result.
    if (SUCCEEDED(QKTSchemaUtil::GetStandardPartFileInfo(&bDownloadStandardParts, &usStandardPartDir)))
      bFromStandardDir = !bDownloadStandardParts && usStandardPartDir != "";
    else
      CATError::CATCleanLastError();  // counts as "not from the directory" here
  }
  // Stays empty without BOM structure. The places that read it are reached only with bBom set, and
  // a new branch must keep to that.
  CATUnicodeString usMainFileClass;
  if (bBom)
    QKT_CHECK_HR(QKTSchemaUtil::GetMainCatiaFileClassForPart(spIPdmObjNodeOnRootPart, &usMainFileClass),
                 "QKTSchemaUtil::GetMainCatiaFileClassForPart");

  // A standard part from the folder is not downloaded, so even in a temporary load it takes the
  // ordinary branches below, which open files without the prefix. Other parts of a temporary load
  // get prefixed names here: prefix "T_" and part number "100" give "T_100".
  if (m_bAddTemp && !bFromStandardDir) {
    if (bBom) {
      // A product is made anew without looking for a related main file; only parts go through that
      // lookup.
      if (usMainFileClass == usCATPRODUCT) {
        QKT_CHECK_HR(CreateNamedRootDocument("Product", m_usFilePrefix + usRootPartNumber, pspIEditorOnRoot),
                     "CreateNamedRootDocument");
      } else {
        // Without a main file nothing is opened and nothing is created: the editor stays NULL_var
        // and the method still goes on to the drawings.
        unsigned char bExists = 0;
        QKTIRepNode_var spIRepNodeOnMainFile;
        QKT_CHECK_HR(QKTRepTreeUtil::RelatedMainCatiaFileNodeExists(ispIRepNodeOnRoot, &bExists, &spIRepNodeOnMainFile),
                     "QKTRepTreeUtil::RelatedMainCatiaFileNodeExists");
        if (bExists)
          QKT_CHECK_HR(QKTDocUtil::OpenDocumentInNewWindow(spIRepNodeOnMainFile, pspIEditorOnRoot, &m_usFilePrefix, NULL),
                       "QKTDocUtil::OpenDocumentInNewWindow");
      }
    } else {
      // The same split as above, but here the root node is itself the file, so its own class tells
      // product from part.
      CATUnicodeString usClassName;
      QKT_CHECK_HR(spIPdmNodeOnRootPart->GetClassName(&usClassName), "spIPdmNodeOnRootPart->GetClassName");
      unsigned char bIsProduct = 0;
      QKT_CHECK_HR(QKTPdmSessionUtil::IsCatiaFileClass(QKT_CATIAFILECLASS_CATPRODUCT, usClassName, &bIsProduct),
                   "QKTPdmSessionUtil::IsCatiaFileClass");
      if (bIsProduct) {
        QKT_CHECK_HR(CreateNamedRootDocument("Product", m_usFilePrefix + usRootPartNumber, pspIEditorOnRoot),
                     "CreateNamedRootDocument");
      } else {
        QKT_CHECK_HR(QKTDocUtil::OpenDocumentInNewWindow(ispIRepNodeOnRoot, pspIEditorOnRoot, &m_usFilePrefix, NULL),
                     "QKTDocUtil::OpenDocumentInNewWindow");
      }
    }
  } else if (!bBom) {
    // No prefix is passed, so the file is opened under its plain name.
    QKT_CHECK_HR(QKTDocUtil::OpenDocumentInNewWindow(ispIRepNodeOnRoot, pspIEditorOnRoot, NULL, NULL),
                 "QKTDocUtil::OpenDocumentInNewWindow");
  } else {
    // A related main file wins over everything below, also for a standard part: the folder and the
    // new document are considered only when there is none.
    unsigned char bExists = 0;
    QKTIRepNode_var spIRepNodeOnMainFile;
    QKT_CHECK_HR(QKTRepTreeUtil::RelatedMainCatiaFileNodeExists(ispIRepNodeOnRoot, &bExists, &spIRepNodeOnMainFile),
                 "QKTRepTreeUtil::RelatedMainCatiaFileNodeExists");
    if (bExists) {
      QKT_CHECK_HR(QKTDocUtil::OpenDocumentInNewWindow(spIRepNodeOnMainFile, pspIEditorOnRoot, NULL, NULL),
                   "QKTDocUtil::OpenDocumentInNewWindow");
    } else {
      bool bTakeFromDir = false;
      if (bStandardPart) {
        // Asked a second time, now with the result checked: the earlier call may have failed
        // quietly, and from here on the folder decides whether a file is opened or created.
        QKT_CHECK_HR(QKTSchemaUtil::GetStandardPartFileInfo(&bDownloadStandardParts, &usStandardPartDir),
                     "QKTSchemaUtil::GetStandardPartFileInfo");
        bTakeFromDir = !bDownloadStandardParts && usStandardPartDir != "";
        if (!bTakeFromDir)
          QKT_TRACE("No CATIA file related to standard part '" + QKTTraceUtil::GetNodeString(spIPdmNodeOnRootPart, 0) +
                    "', creating a new file.");
      }
      // The class is used below as the file extension and to choose between "Product" and "Part",
      // where anything but the product class falls to "Part". A third class would go wrong
      // unnoticed.
      QKT_ASSERT((usMainFileClass == usCATPRODUCT) || (usMainFileClass == usCATPART));
      if (bTakeFromDir) {
        // The part number names a file of the standard-part folder: checked like any outside name.
        CATUnicodeString usPath;
        // The class name serves as the extension: part number "4711" with class "CATPart" gives
        // "4711.CATPart" in the folder.
        QKT_CHECK_HR(QKTFileUtil::JoinExternalFileName(usStandardPartDir, usRootPartNumber + "." + usMainFileClass, &usPath),
                     "QKTFileUtil::MakePath");
        QKT_CHECK_HR(QKTDocUtil::OpenDocumentInNewWindow(usPath, pspIEditorOnRoot, NULL, 0),
                     "QKTDocUtil::OpenDocumentInNewWindow");
      } else {
        // Before a new document is made, the auxiliary files are examined: a part whose files are
        // all drawings gets no root document of its own.
        CATUnicodeString usDrawingClass;
        unsigned char bMoreThanOne = 0, bIsBomFileClass = 0;
        QKT_CHECK_HR(QKTPdmSessionUtil::GetCatiaFileClassInfo(QKT_CATIAFILECLASS_CATDRAWING, &usDrawingClass, &bMoreThanOne,
                                                              NULL, QKT_BOM_TYPE_NONBOM, &bIsBomFileClass),
                     "QKTPdmSessionUtil::GetCatiaFileClassInfo");
        unsigned char bAuxExist = 0;
        CATListValCATBaseUnknown_var AuxFileRepNodes, AuxParentRepNodes;
        QKT_CHECK_HR(QKTRepTreeUtil::RelatedAuxiliaryCatiaFileNodesExist(ispIRepNodeOnRoot, &bAuxExist, &AuxFileRepNodes,
                                                                         &AuxParentRepNodes),
                     "QKTRepTreeUtil::RelatedAuxiliaryCatiaFileNodesExist");
        // An empty list must count as "not all drawings", otherwise a part without files would get
        // no document. Two drawings keep the value true and nothing is created; a drawing plus a
        // file of another class turns it false and a new document follows. The list counts from 1.
        bool bAllDrawings = AuxFileRepNodes.Size() > 0;
        for (int i = 1; i <= AuxFileRepNodes.Size() && bAllDrawings; ++i) {
          QKTIRepNode_var spIRepNodeOnAux(AuxFileRepNodes[i]);
          QKT_CHECK_VAR(spIRepNodeOnAux);
          CATUnicodeString usClassName;
          QKT_CHECK_HR(spIRepNodeOnAux->GetPdmNodeClassName(&usClassName), "spIRepNodeOnAux->GetPdmNodeClassName");
          QKT_TRACE("QKTLoadStructureCmd::LoadStructure -> usCatDrwClassName:'" + usDrawingClass + "', usClassName:'" +
                    usClassName + "'.");
          if (usClassName != usDrawingClass) {
            QKT_TRACE("QKTLoadStructureCmd::LoadStructure -> found an auxiliary node of class :'" + usClassName + "'.");
            bAllDrawings = false;
          }
        }
        if (!bAllDrawings)
          QKT_CHECK_HR(CreateNamedRootDocument(usMainFileClass == usCATPRODUCT ? "Product" : "Part", usRootPartNumber,
                                               pspIEditorOnRoot),
                       "CreateNamedRootDocument");
      }
    }
  }
  if (bBom) {
    // Comes after the root document and also runs when none was opened, so a part with drawings
    // only can still show them. The prefix goes along so that a temporary load can find its own
    // copies.
    unsigned char bShowDrawings = 0;
    QKT_CHECK_HR(QKTGlobVarsUtil::GetShowCATDrawings(&bShowDrawings), "QKTGlobVarsUtil::GetShowCATDrawings");
    if (bShowDrawings)
      QKT_CHECK_HR(QKTDocUtil::OpenCorrespondingAuxDrawingDocsInNewWindows(ispIRepNodeOnRoot, m_bAddTemp, m_usFilePrefix),
                   "QKTDocUtil::OpenCorrespondingAuxDrawingDocsInNewWindows");
  }
  QKT_RETURN_OK;
}

// Synchronizes the loaded product with the tree inside a pushed context, then treats the result by
// kind of load: an ordinary load checks the names of documents it created, a temporary one marks
// products and files as its own. The temporary tables are cleaned and the context popped only
// after that, and saving the child information comes last.
HRESULT QKTLoadStructureCmd::LinkLoadedStructure(const QKTIRepNode_var& ispIRepNodeOnRoot,
                                                 const CATIProduct_var& ispIProductOnRoot) {
  QKTDebugUtil debug("QKTLoadStructureCmd::LinkLoadedStructure", 0);
  QKT_CHECK_VAR(ispIRepNodeOnRoot);
  QKT_CHECK_VAR(ispIProductOnRoot);
  // Marked before the synchronization, so the mark is already in place if that step fails.
  if (m_bAddTemp)
    QKT_CHECK_HR(g_QKTLoadManager.SetIgnoreAtUpdateRef(ispIProductOnRoot, 1, 0), "g_QKTLoadManager.SetIgnoreAtUpdateRef");

  // Pops the context and clears the flag on every way out of the synchronization.
  struct ContextGuard {
    // Set only once the push has succeeded, since a pop without a push would take away a context
    // that belongs to an outer caller.
    bool pushed = false;
    ~ContextGuard() {
      if (!pushed) return;
      (void)QKTGlobVarsUtil::SetWritePsnNodeStdProps(0);  // a flag: cannot fail
      CATUnicodeString usPopped;
      (void)QKTGlobVarsUtil::PopSynchronizeContext(&usPopped);  // the step's own failure is what the caller gets
    }
  } guard;
  QKT_CHECK_HR(QKTGlobVarsUtil::PushSynchronizeContext(m_usSynchronizeContext), "QKTGlobVarsUtil::PushSynchronizeContext");
  guard.pushed = true;
  QKT_CHECK_HR(QKTSyncUtil::ResetRefCatiaAttrInformation(), "QKTSyncUtil::ResetRefCatiaAttrInformation");
  // On for an ordinary load and off for a temporary one. The guard is armed by now, so a failure
  // from here on resets the flag to 0.
  QKT_CHECK_HR(QKTGlobVarsUtil::SetWritePsnNodeStdProps(m_bAddTemp ? 0 : 1), "QKTGlobVarsUtil::SetWritePsnNodeStdProps");
  // The synchronization takes both nodes by address and may replace them, while the parameters are
  // const. Everything after it must use these copies, not the parameters.
  QKTIRepNode_var spIRepNodeOnRoot = ispIRepNodeOnRoot;
  CATIProduct_var spIProductOnRoot = ispIProductOnRoot;
  unsigned char bResetBrokenLinksCalled = 0;
  QKT_CHECK_HR(QKTSyncUtil::SynchronizeTrees(&spIRepNodeOnRoot, &spIProductOnRoot, &bResetBrokenLinksCalled, 1, 1,
                                             m_bAddTemp, m_usFilePrefix),
               "QKTSyncUtil::SynchronizeTrees");
  QKTIPsnNode_var spIPsnNode(spIProductOnRoot);
  QKT_CHECK_VAR(spIPsnNode);
  if (!m_bAddTemp) {
    // Documents the load created got their names from CATIA: a name that lost its part number is
    // named in the information list.
    unsigned char bCreated = 0;
    // The mark is used up: it is cleared before the name is checked, so a document is examined
    // once and not again by a later load unless it is marked anew.
    QKT_CHECK_HR(g_QKTLoadManager.GetCreatedAtLoad(spIProductOnRoot, &bCreated), "g_QKTLoadManager.GetCreatedAtLoad");
    if (bCreated) {
      QKT_CHECK_HR(g_QKTLoadManager.SetCreatedAtLoad(spIProductOnRoot, 0), "g_QKTLoadManager.SetCreatedAtLoad");
      unsigned char bChanged = 0;
      QKT_CHECK_HR(CheckIfFileNameHasBeenChangedByCATIA(spIProductOnRoot, &bChanged), "CheckIfFileNameHasBeenChangedByCATIA");
      if (bChanged)
        QKT_CHECK_HR(AddMessageInvalidFileNameHasBeenChangedToInfoListDialog(spIProductOnRoot),
                     "AddMessageInvalidFileNameHasBeenChangedToInfoListDialog");
    }
    CATListValCATBaseUnknown_var Children;
    // Only BOM children are looked at here, whereas the temporary branch below takes children of
    // every type.
    QKT_CHECK_HR(spIPsnNode->GetAllReferenceChildNodes(&Children, QKT_BOM_TYPE_BOM, NULL),
                 "spIPsnNode->GetAllReferenceChildNodes");
    for (int i = 1; i <= Children.Size(); ++i) {
      CATIProduct_var spIProductOnChild(Children[i]);
      QKT_CHECK_VAR(spIProductOnChild);
      CATIProduct_var spIProductOnReference;
      // The mark and the file belong to the reference, not to the instance in the product. Two
      // instances of one reference therefore give one message at most: the first clears the mark,
      // and the second finds it gone.
      if (FAILED(QKTPsnTreeUtil::GetReferencePsnNode(spIProductOnChild, &spIProductOnReference, 0, 0)) ||
          !spIProductOnReference) {
        CATError::CATCleanLastError();
        QKT_TRACE("QKTLoadStructureCmd::LoadStructure -> reference child node [" + QKTStringUtil::IntText(i) +
                  "]:" + QKTTraceUtil::GetNodeString(Children[i], 0) + " could not be retrieved !");
        continue;
      }
      unsigned char bChildCreated = 0;
      // A failed query counts as "not created by the load" and the child is passed over; for the
      // root the same failure ends the method.
      if (FAILED(g_QKTLoadManager.GetCreatedAtLoad(spIProductOnReference, &bChildCreated))) {
        CATError::CATCleanLastError();
        bChildCreated = 0;
      }
      // The mark is the part number's: a document of another file carrying it (a save-as copy
      // the user put into the product) is not the one the load made.
      if (!bChildCreated || IsAnotherFilesDocument(spIProductOnReference)) continue;
      // Reached only for the load's own document. A child skipped above keeps the mark, so a later
      // child with the same number whose document is the item's file is still checked.
      QKT_CHECK_HR(g_QKTLoadManager.SetCreatedAtLoad(spIProductOnReference, 0), "g_QKTLoadManager.SetCreatedAtLoad");
      unsigned char bChanged = 0;
      QKT_CHECK_HR(CheckIfFileNameHasBeenChangedByCATIA(spIProductOnReference, &bChanged),
                   "CheckIfFileNameHasBeenChangedByCATIA");
      if (bChanged)
        QKT_CHECK_HR(AddMessageInvalidFileNameHasBeenChangedToInfoListDialog(spIProductOnReference),
                     "AddMessageInvalidFileNameHasBeenChangedToInfoListDialog");
    }
  } else {
    // Nothing of a temporary load goes to the PDM with an update: its products are marked, and
    // the documents it made under its prefix are known by their files, so that an update holding
    // one is refused.
    (void)g_QKTLoadManager.SetIgnoreAtUpdateRef(spIProductOnRoot, 1, 0);  // marks: failures change nothing
    NoteTemporaryDocument(spIProductOnRoot, m_usFilePrefix);
    CATListValCATBaseUnknown_var Children;
    // All types are asked for, because a child outside the BOM also must not go to the PDM with an
    // update.
    QKT_CHECK_HR(spIPsnNode->GetAllReferenceChildNodes(&Children, QKT_BOM_TYPE_ALL, NULL),
                 "spIPsnNode->GetAllReferenceChildNodes");
    for (int i = 1; i <= Children.Size(); ++i) {
      CATIProduct_var spIProductOnChild(Children[i]);
      // The test protects the call below, which uses its product without checking it. A child that
      // is no product is left out and the others are still marked.
      if (!spIProductOnChild) continue;
      (void)g_QKTLoadManager.SetIgnoreAtUpdateRef(spIProductOnChild, 1, 0);  // as above
      NoteTemporaryDocument(spIProductOnChild, m_usFilePrefix);
    }
    CATError::CATCleanLastError();
  }
  unsigned char bDebug = 0;
  int level = 0;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetDebugFlagStatus(&bDebug, &level), "QKTGlobVarsUtil::GetDebugFlagStatus");
  // Has to stay ahead of the cleaning below, so that the output shows the tables as the load left
  // them.
  if (bDebug) {
    QKT_TRACE("QKTLoadStructureCmd::LoadStructure -> printing load manager attributes:");
    QKT_CHECK_HR_TRACE(g_QKTLoadManager.PrintAttributes(), "g_QKTLoadManager.PrintAttributes");
    QKT_CHECK_HR_TRACE(QKTHashTableUtil::PrintFindStatistics(), "QKTHashTableUtil::PrintFindStatistics");
  }
  QKT_CHECK_HR(g_QKTLoadManager.CleanTemporaryHashtables(), "g_QKTLoadManager.CleanTemporaryHashtables");
  // The regular way out does the guard's two steps by hand, so that their results are checked and
  // the popped name can be compared. Left armed, the guard would pop a second time at the end of
  // the scope.
  guard.pushed = false;
  QKT_CHECK_HR(QKTGlobVarsUtil::SetWritePsnNodeStdProps(0), "QKTGlobVarsUtil::SetWritePsnNodeStdProps");
  CATUnicodeString usPoppedSyncContext;
  QKT_CHECK_HR(QKTGlobVarsUtil::PopSynchronizeContext(&usPoppedSyncContext), "QKTGlobVarsUtil::PopSynchronizeContext");
  // One of these two contexts must come back; any other name would mean that a push and a pop did
  // not pair up during the synchronization.
  QKT_ASSERT((usPoppedSyncContext == usLOAD_STRUCTURE) || (usPoppedSyncContext == usOPEN_SELECTED_BNDBOX));
  QKTIPsnNode_var spIPsnNodeOnRootPsnNode(spIProductOnRoot);
  QKT_CHECK_VAR(spIPsnNodeOnRootPsnNode);
  // Comes last, so the strings are taken from the children as the synchronization left them.
  QKT_CHECK_HR(spIPsnNodeOnRootPsnNode->SaveCurrentChildInstanceInfoStrings(),
               "spIPsnNodeOnRootPsnNode->SaveCurrentChildInstanceInfoStrings");
  QKT_RETURN_OK;
}
