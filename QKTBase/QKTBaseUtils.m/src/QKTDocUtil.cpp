// Lookups from editors, windows, features and products to documents, and the documents of
// the host session.
#include "QKTDocUtil.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATFrmEditor.h"
#include "CATFrmLayout.h"
#include "CATFrmWindow.h"
#include "CATIDocId.h"
#include "CATIDocRoots.h"
#include "CATIEditor.h"
#include "CATILinkableObject.h"
#include "CATIPersistent.h"
#include "CATIPointedSymbols.h"
#include "CATIProduct.h"
#include "CATIPrtContainer.h"
#include "CATISpecObject.h"
#include "CATInit.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATIIniInteractiveSession.h"
#include "CATIRedrawEvent.h"
#include "CATSession.h"
#include "CATSettingRepository.h"
#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTIPsnNode.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNodeCont.h"
#include "QKTLoadManager.h"
#include "QKTMessageUtil.h"

namespace {

// The text GetDocumentType gives for such a document. Only GetQktDocumentsInSession compares
// against it, so changing one letter here would make that list come back empty.
const CATUnicodeString usQKTDOC("QKTDoc");

// The document an object belongs to, null when it has none.
CATDocument* DocumentOf(const CATBaseUnknown_var& spObject) {
  // A null object, or one that does not offer CATILinkableObject, leaves the handler null.
  // DvzGetDocForProduct relies on this: it passes reference products and representations in
  // without testing them first.
  CATILinkableObject_var spILinkableObject(spObject);
  return !!spILinkableObject ? spILinkableObject->GetDocument() : NULL;
}

// The documents the user has open that still use the document, in window order (the first only,
// when asked): each shown in a window of the layout other than it, that points to its file itself
// or through a document it reaches by the files it points to (instances, representations, links).
// A document whose windows the user has closed uses nothing any more, even while the session still
// holds it.
std::vector<CATDocument*> OpenDocumentsUsing(CATDocument* pDocument, bool ibFirstOnly) {
  // Each window starts a walk of its own over the files its document points to. Say a window shows
  // A.CATProduct, which points to B.CATProduct, which points to C.CATPart: asked about C, the walk
  // takes A, finds B loaded and queues it, then finds C's name among B's files. The user recorded
  // is A, the document with the window, and not B.
  std::vector<CATDocument*> Users;
  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  if (pLayout == NULL) return Users;
  CATUnicodeString usFileName;
  // Pointed files are matched on the bare file name, so the name is taken out of the storage path
  // once, before any window is looked at.
  if (FAILED(QKTFileUtil::GetFileNameFromPathString(pDocument->StorageName(), &usFileName))) {
    CATError::CATCleanLastError();  // a document of no file name is pointed to by none
    return Users;
  }
  const CATListPtrCATFrmWindow Windows = pLayout->GetWindowList();
  for (int w = 1; w <= Windows.Size(); ++w) {
    CATFrmEditor* pEditor = Windows[w] != NULL ? Windows[w]->GetEditor() : NULL;
    CATDocument* pShown = pEditor != NULL ? pEditor->GetDocument() : NULL;
    // A document may be shown in several windows. One already listed is skipped, which keeps the
    // list free of duplicates, but one found not to use the document is walked again for each of
    // its windows.
    if (pShown == NULL || pShown == pDocument ||
        std::find(Users.begin(), Users.end(), pShown) != Users.end())
      continue;
    // Pending is used as a stack, so the walk goes deep before it goes wide. It lives inside the
    // window loop, as does Seen, because what one window's document reaches says nothing about the
    // next one's.
    std::vector<CATDocument*> Pending{pShown};
    std::set<CATDocument*> Seen;
    bool bUses = false;
    while (!Pending.empty() && !bUses) {
      CATDocument* pUser = Pending.back();
      Pending.pop_back();
      // Documents can point to each other, or be reached along two paths. Without this test two
      // documents that point to each other would keep the loop running for ever.
      if (!Seen.insert(pUser).second) continue;
      CATListValCATUnicodeString PointedFiles;
      CATIPointedSymbols_var spIPointedSymbols(pUser);
      if (!spIPointedSymbols || FAILED(spIPointedSymbols->ListPointedFiles(PointedFiles))) {
        CATError::CATCleanLastError();  // a document whose links cannot be read points to nothing known
        continue;
      }
      for (int i = 1; i <= PointedFiles.Size() && !bUses; ++i) {
        if (PointedFiles[i] == usFileName) {
          QKT_TRACE("QKTDocUtil::RemoveDocumentFromSession -> [" + pDocument->StorageName() + "] is used by [" +
                    pUser->StorageName() + "]");
          bUses = true;
          break;
        }
        // Links are followed only through documents the session already holds; nothing is loaded
        // to answer the question. A file that is not in the session can still match by name above,
        // but its own links stay unread.
        CATDocument* pPointed = NULL;
        if (SUCCEEDED(CATDocumentServices::GetDocumentInSession(PointedFiles[i], pPointed)) && pPointed != NULL &&
            pPointed != pDocument)
          Pending.push_back(pPointed);
      }
    }
    // Reached with false only when the stack ran empty, so every loaded document reachable from
    // this window has been looked at by then.
    if (!bUses) continue;
    Users.push_back(pShown);
    if (ibFirstOnly) break;
  }
  return Users;
}

// Whether a document the user has open still uses the document.
bool UsedByAnOpenDocument(CATDocument* pDocument) { return !OpenDocumentsUsing(pDocument, true).empty(); }

}  // namespace

// ---- Lookups from editors, windows, features and products -----------------------------------

HRESULT QKTDocUtil::GetDocumentPtr(const CATIEditor_var& spIEditor, CATDocument** ppDocument) {
  QKTDebugUtil debug("QKTDocUtil::GetDocumentPtr", 0);
  // The interface, its editor and the editor's document are checked one after the other, so a
  // failure tells which link of the chain was missing.
  QKT_CHECK_VAR(spIEditor);
  QKT_ASSERT(ppDocument != NULL);
  CATFrmEditor* pFrmEditor = spIEditor->GetEditor();
  QKT_ASSERT(pFrmEditor != NULL);
  *ppDocument = pFrmEditor->GetDocument();
  QKT_ASSERT(*ppDocument != NULL);
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::GetCurrentFrmWindowPtr(CATFrmWindow** ppFrmWindow) {
  QKTDebugUtil debug("QKTDocUtil::GetCurrentFrmWindowPtr", 0);
  QKT_ASSERT(ppFrmWindow != NULL);
  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  QKT_ASSERT(pLayout != NULL);
  *ppFrmWindow = pLayout->GetCurrentWindow();
  // A layout with no current window counts as a failed assertion here, so callers cannot use this
  // method as a quiet test for whether any window is open.
  QKT_ASSERT(*ppFrmWindow != NULL);
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::GetWindowDocStorageName(CATFrmWindow* pFrmWindow, CATUnicodeString* pusDocStorageName) {
  QKTDebugUtil debug("QKTDocUtil::GetWindowDocStorageName", 0);
  QKT_ASSERT(pFrmWindow != NULL);
  QKT_ASSERT(pusDocStorageName != NULL);
  CATFrmEditor* pFrmEditor = pFrmWindow->GetEditor();
  QKT_ASSERT(pFrmEditor != NULL);
  CATDocument* pDocument = pFrmEditor->GetDocument();
  // A window whose editor has no document is an ordinary failure and not an assertion, unlike a
  // missing window or editor. The caller's string is left as it was.
  if (pDocument == NULL) QKT_RETURN_FAIL;
  *pusDocStorageName = pDocument->StorageName();
  QKT_RETURN_OK;
}

// Takes the first match in the layout's window order, which need not be the current window. When
// the document has no window the method fails and leaves *ppFrmWindow untouched, so callers must
// test the result before they use the pointer.
HRESULT QKTDocUtil::GetFirstWindowPtrOfEditor(const CATDocument* pDocument, CATFrmWindow** ppFrmWindow) {
  QKTDebugUtil debug("QKTDocUtil::GetFirstWindowPtrOfEditor", 0);
  QKT_ASSERT(pDocument != NULL);
  QKT_ASSERT(ppFrmWindow != NULL);
  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  QKT_ASSERT(pLayout != NULL);
  const CATListPtrCATFrmWindow Windows = pLayout->GetWindowList();
  for (int i = 1; i <= Windows.Size(); ++i) {
    CATFrmWindow* pWindow = Windows[i];
    // Entries without a window or an editor are passed over, which also lets the next line go
    // through the editor without a test of its own.
    if (pWindow == NULL || pWindow->GetEditor() == NULL) continue;
    if (pWindow->GetEditor()->GetDocument() == pDocument) {
      *ppFrmWindow = pWindow;
      QKT_RETURN_OK;
    }
  }
  QKT_RETURN_FAIL;
}

HRESULT QKTDocUtil::GetFirstWindowPtrOfEditor(CATFrmEditor* pFrmEditor, CATFrmWindow** ppFrmWindow) {
  QKTDebugUtil debug("QKTDocUtil::GetFirstWindowPtrOfEditor", 0);
  QKT_ASSERT(pFrmEditor != NULL);
  QKT_ASSERT(ppFrmWindow != NULL);
  CATDocument* pDocument = pFrmEditor->GetDocument();
  if (pDocument == NULL) QKT_RETURN_FAIL;
  // The search goes by document, not by editor: when two editors show the same document, the
  // window returned may belong to the other one.
  return GetFirstWindowPtrOfEditor(static_cast<const CATDocument*>(pDocument), ppFrmWindow);
}

HRESULT QKTDocUtil::GetRootProductFromEditor(CATFrmEditor* pFrmEditor, CATIProduct_var* pspIProductOnRoot) {
  QKTDebugUtil debug("QKTDocUtil::GetRootProductFromEditor", 0);
  QKT_ASSERT(pFrmEditor != NULL);
  QKT_ASSERT(pspIProductOnRoot != NULL);
  CATDocument* pDocument = pFrmEditor->GetDocument();
  QKT_ASSERT(pDocument != NULL);
  // GetDocumentRootProduct sets the output to null before it searches, so after a failure at this
  // point the caller holds a null handler and not an earlier product.
  if (FAILED(GetDocumentRootProduct(*pDocument, pspIProductOnRoot))) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::GetRootProductFromEditor(const CATIEditor_var& spIEditor, CATIProduct_var* pspIProductOnRoot) {
  QKTDebugUtil debug("QKTDocUtil::GetRootProductFromEditor", 0);
  QKT_CHECK_VAR(spIEditor);
  CATFrmEditor* pFrmEditor = spIEditor->GetEditor();
  QKT_ASSERT(pFrmEditor != NULL);
  // The output pointer is not checked here because the overload for CATFrmEditor does that. Both
  // overloads therefore treat a document without a root product alike.
  if (FAILED(GetRootProductFromEditor(pFrmEditor, pspIProductOnRoot))) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

// Handles raw interface pointers, so the reference counts matter. QueryInterface hands over a
// counted reference to CATInit, which is released as soon as the container has been asked for,
// before any check that could leave the method.
HRESULT QKTDocUtil::GetRootContainerFromDocumentPtr(CATDocument* pDocument,
                                                    CATBaseUnknown_var* pspBaseUnknownOnRootCont) {
  QKTDebugUtil debug("QKTDocUtil::GetRootContainerFromDocumentPtr", 0);
  QKT_ASSERT(pDocument != NULL);
  QKT_ASSERT(pspBaseUnknownOnRootCont != NULL);
  CATInit* pInit = NULL;
  QKT_CHECK_HR(pDocument->QueryInterface(IID_CATInit, reinterpret_cast<void**>(&pInit)),
               "pDocument->QueryInterface(CATInit)");
  QKT_ASSERT(pInit != NULL);
  CATBaseUnknown* pRootContainer = pInit->GetRootContainer("CATBaseUnknown");
  pInit->Release();
  *pspBaseUnknownOnRootCont = pRootContainer;
  // The smart pointer took a reference of its own in the assignment above, so the one received
  // from GetRootContainer is given up here. Releasing before the assignment could destroy the
  // container while it is still needed.
  if (pRootContainer != NULL) pRootContainer->Release();
  QKT_CHECK_VAR(*pspBaseUnknownOnRootCont);
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::GetRootContainerFromFrmEditor(CATFrmEditor* pFrmEditor,
                                                  CATBaseUnknown_var* pspBaseUnknownOnRootCont) {
  QKTDebugUtil debug("QKTDocUtil::GetRootContainerFromFrmEditor", 0);
  QKT_ASSERT(pFrmEditor != NULL);
  // The editor's document is passed on unchecked; a null one is caught by the assertion at the
  // start of GetRootContainerFromDocumentPtr.
  QKT_CHECK_HR(GetRootContainerFromDocumentPtr(pFrmEditor->GetDocument(), pspBaseUnknownOnRootCont),
               "QKTDocUtil::GetRootContainerFromDocumentPtr");
  QKT_RETURN_OK;
}

// Gives the first document root as a product. It fails when the document offers no CATIDocRoots,
// has no roots, or has a first root that is not a CATIProduct. Several methods here use that
// failure as the plain answer "no root product", so it is not always an error.
HRESULT QKTDocUtil::GetDocumentRootProduct(const CATDocument& Document, CATIProduct_var* pspIProductOnRoot) {
  QKTDebugUtil debug("QKTDocUtil::GetDocumentRootProduct", 0);
  QKT_ASSERT(pspIProductOnRoot != NULL);
  *pspIProductOnRoot = NULL_var;
  // The handler can only be built from a non-const pointer. The cast lets callers keep their const
  // reference, and the document is only read through it.
  CATIDocRoots_var spIDocRoots(const_cast<CATDocument*>(&Document));
  QKT_CHECK_VAR(spIDocRoots);
  // The list of roots belongs to the caller, so the unique_ptr deletes it on every way out,
  // including the failure return below.
  std::unique_ptr<CATListValCATBaseUnknown_var> pRoots(spIDocRoots->GiveDocRoots());
  // These lists count from 1, so [1] is the first root. The assignment asks that root for
  // CATIProduct and leaves the handler null when it does not offer it.
  if (pRoots && pRoots->Size() >= 1) *pspIProductOnRoot = (*pRoots)[1];
  if (!*pspIProductOnRoot) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::GetRootSpecObjectFromDocumentPtr(CATDocument* pDocument,
                                                     CATISpecObject_var* pspISpecObjectOnRoot) {
  QKTDebugUtil debug("QKTDocUtil::GetRootSpecObjectFromDocumentPtr", 0);
  QKT_ASSERT(pDocument != NULL);
  QKT_ASSERT(pspISpecObjectOnRoot != NULL);
  CATBaseUnknown_var spRootContainer;
  QKT_CHECK_HR(GetRootContainerFromDocumentPtr(pDocument, &spRootContainer),
               "QKTDocUtil::GetRootContainerFromDocumentPtr");
  // Only a document whose root container offers CATIPrtContainer gets past this check, so a
  // product document fails here instead of giving some other root object.
  CATIPrtContainer_var spIPrtContainer(spRootContainer);
  QKT_CHECK_VAR(spIPrtContainer);
  *pspISpecObjectOnRoot = spIPrtContainer->GetPart();
  QKT_CHECK_VAR(*pspISpecObjectOnRoot);
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::GetDocumentPtrFromSpecObject(const CATISpecObject_var& spISpecObject, CATDocument** ppDocument) {
  QKTDebugUtil debug("QKTDocUtil::GetDocumentPtrFromSpecObject", 0);
  QKT_ASSERT(ppDocument != NULL);
  // The caller must set its pointer to null before the call. A pointer still holding an earlier
  // document is rejected, so a stale value cannot be taken for this call's answer.
  QKT_ASSERT(*ppDocument == NULL);
  QKT_CHECK_VAR(spISpecObject);
  // A feature does not know its document directly. The way goes through the container that holds
  // it, and it is the container that is asked for CATILinkableObject.
  CATBaseUnknown_var spContainer = spISpecObject->GetFeatContainer();
  QKT_CHECK_VAR(spContainer);
  CATILinkableObject_var spILinkableObject(spContainer);
  QKT_CHECK_VAR(spILinkableObject);
  *ppDocument = spILinkableObject->GetDocument();
  QKT_ASSERT(*ppDocument != NULL);
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::GetDocumentNameFromSpecObject(const CATISpecObject_var& spISpecObject,
                                                  CATUnicodeString* pusDocumentName) {
  QKTDebugUtil debug("QKTDocUtil::GetDocumentNameFromSpecObject", 0);
  QKT_ASSERT(pusDocumentName != NULL);
  // Has to start as null, because GetDocumentPtrFromSpecObject asserts that it does.
  CATDocument* pDocument = NULL;
  QKT_CHECK_HR(GetDocumentPtrFromSpecObject(spISpecObject, &pDocument), "QKTDocUtil::GetDocumentPtrFromSpecObject");
  *pusDocumentName = pDocument->DisplayName();
  QKT_RETURN_OK;
}

// Tries three sources in turn and stops at the first that gives a document: the shape
// representation, the reference product, then the session's part-number index. Finding none still
// returns success with *ppDocument null, so callers must test the pointer as well as the result.
HRESULT QKTDocUtil::DvzGetDocForProduct(const CATIProduct_var& spIProduct, const CATUnicodeString& usPartNumber,
                                        CATDocument** ppDocument) {
  QKTDebugUtil debug("QKTDocUtil::DvzGetDocForProduct", 0);
  QKT_CHECK_VAR(spIProduct);
  QKT_ASSERT(ppDocument != NULL);
  QKT_ASSERT(*ppDocument == NULL);

  // The "Default" shape representation, unless the reference lies in a document of its own
  // that is no product (a part): then that document is the one behind the product.
  int iAnswer = 0;
  // The type is asked for because GetShapeRep wants somewhere to put it; the choice below does not
  // look at it.
  int iType = 0;
  CATILinkableObject_var spIShapeRep;
  if (SUCCEEDED(spIProduct->IsAssociatedToShape("Default", &iAnswer, 1)) &&
      SUCCEEDED(spIProduct->GetShapeRep(spIShapeRep, "Default", &iType, 1, 0))) {
    CATBaseUnknown_var spCandidate = spIShapeRep;
    CATIProduct_var spIReference = spIProduct->GetReferenceProduct();
    CATDocument* pReferenceDocument = DocumentOf(spIReference);
    // Two cases: a reference living in a part document makes that part the answer, even if its
    // shape comes from another file. A reference living in a CATProduct says only where the
    // component is defined, so the document of the shape representation is taken.
    if (pReferenceDocument != NULL && pReferenceDocument->GetType() != usCATPRODUCT) spCandidate = spIReference;
    *ppDocument = DocumentOf(spCandidate);
    if (*ppDocument != NULL) QKT_RETURN_OK;
  }

  // The reference product's own document.
  *ppDocument = DocumentOf(spIProduct->GetReferenceProduct());
  if (*ppDocument != NULL) QKT_RETURN_OK;

  // The session document whose root product carries the part number, through the session's
  // part-number index.
  if (usPartNumber == "") QKT_RETURN_OK;
  CATSession* pSession = GetPtrSession();
  if (pSession != NULL) *ppDocument = pSession->FindByRootPartNumber(usPartNumber);
  QKT_RETURN_OK;
}

// Reads the container a window already has. A window that offers the interface but holds no
// container yet fails quietly, which lets a caller tell that case by the result;
// CreateRepNodeContainer is the method that makes a new one.
HRESULT QKTDocUtil::GetRepNodeContainer(CATFrmWindow* pQktFrmWindow, QKTIRepNodeCont_var* pspIRepNodeCont) {
  QKTDebugUtil debug("QKTDocUtil::GetRepNodeContainer", 0);
  QKT_ASSERT(pQktFrmWindow != NULL);
  QKT_ASSERT(pspIRepNodeCont != NULL);
  QKTIQktFrmWindow_var spIQktFrmWindow(pQktFrmWindow);
  QKT_CHECK_VAR(spIQktFrmWindow);
  if (FAILED(spIQktFrmWindow->GetRepNodeContainer(pspIRepNodeCont)) || !*pspIRepNodeCont) QKT_RETURN_FAIL;
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::CreateRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) {
  QKTDebugUtil debug("QKTDocUtil::CreateRepNodeContainer", 0);
  QKT_ASSERT(pspIRepNodeCont != NULL);
  CATBaseUnknown* pObject = NULL;
  QKT_CHECK_HR(CATInstantiateComponent("QKTRepNodeCont", IID_CATBaseUnknown, reinterpret_cast<void**>(&pObject)),
               "::CATInstantiateComponent");
  *pspIRepNodeCont = pObject;
  // The new component arrives with one reference, and the handler has just added its own. Giving
  // up the first leaves the caller's handler as the owner; without this the container would never
  // be freed.
  if (pObject != NULL) pObject->Release();
  QKT_CHECK_VAR(*pspIRepNodeCont);
  QKT_RETURN_OK;
}

// ---- Documents in the session ----------------------------------------------------------------

HRESULT QKTDocUtil::GetSessionPtr(const CATUnicodeString& usDocType, CATSession** ppSession) {
  QKTDebugUtil debug("QKTDocUtil::GetSessionPtr", 0);
  QKT_ASSERT(ppSession != NULL);
  // As in the other lookups that assert this, the caller's pointer must be null on entry. The
  // overload without a type passes its own caller's pointer straight through, so the rule holds
  // there too.
  QKT_ASSERT(*ppSession == NULL);
  CATSession* pSession = GetPtrSession();
  if (pSession != NULL) {
    *ppSession = pSession;
    QKT_RETURN_OK;
  }
  // The host opens its session with the first document; that document is not wanted here.
  CATDocument* pTemporary = NULL;
  // With no session yet, a throwaway document of the requested type brings one into being. The
  // session pointer has to be read again afterwards, since the first reading was null.
  QKT_CHECK_HR(CATDocumentServices::New(usDocType, pTemporary), "CATDocumentServices::New");
  pSession = GetPtrSession();
  QKT_ASSERT(pSession != NULL);
  if (pTemporary != NULL)
    QKT_CHECK_HR(CATDocumentServices::Remove(*pTemporary, 1), "CATDocumentServices::Remove");
  *ppSession = pSession;
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::GetSessionPtr(CATSession** ppSession) {
  QKTDebugUtil debug("QKTDocUtil::GetSessionPtr", 0);
  QKT_ASSERT(ppSession != NULL);
  // A caller that does not care about the type gets "Part". The type matters only when there is no
  // session yet, for the throwaway document; with a session already there it is ignored.
  QKT_CHECK_HR(GetSessionPtr("Part", ppSession), "QKTDocUtil::GetSessionPtr");
  QKT_ASSERT(*ppSession != NULL);
  QKT_RETURN_OK;
}

// Answers 1 or 0. A file that is not in the session counts as unmodified and returns success, so 0
// does not prove that the document is loaded.
HRESULT QKTDocUtil::DocumentIsModifiedInSession(const CATUnicodeString& usFilePath,
                                                unsigned char* pbIsModifiedInSession) {
  QKTDebugUtil debug("QKTDocUtil::DocumentIsModifiedInSession", 0);
  QKT_ASSERT(pbIsModifiedInSession != NULL);
  *pbIsModifiedInSession = 0;
  CATDocument* pDocument = NULL;
  if (FAILED(CATDocumentServices::GetDocumentInSession(usFilePath, pDocument)) || pDocument == NULL) QKT_RETURN_OK;
  CATIPersistent_var spIPersistent(pDocument);
  QKT_CHECK_VAR(spIPersistent);
  *pbIsModifiedInSession = spIPersistent->Dirty() ? 1 : 0;
  QKT_RETURN_OK;
}

// Accepts a full path or a name. The text is looked up first as given, then as the path
// CreateExMapFilePath builds from it, so a document the session already knows under the given text
// wins over one in the exchange map folder. On failure *ppDoc keeps its old value.
HRESULT QKTDocUtil::GetDocumentPtrInSession(const CATUnicodeString& usFilePathOrName, CATDocument** ppDoc) {
  QKTDebugUtil debug("QKTDocUtil::GetDocumentPtrInSession", 0);
  QKT_ASSERT(ppDoc != NULL);
  CATDocument* pDocument = NULL;
  if (SUCCEEDED(CATDocumentServices::GetDocumentInSession(usFilePathOrName, pDocument)) && pDocument != NULL) {
    *ppDoc = pDocument;
    QKT_RETURN_OK;
  }
  CATUnicodeString usExMapFilePath;
  QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(usFilePathOrName, &usExMapFilePath), "QKTFileUtil::CreateExMapFilePath");
  // Cleared so that the test after the second lookup judges that lookup alone, and not something
  // left by the first.
  pDocument = NULL;
  if (SUCCEEDED(CATDocumentServices::GetDocumentInSession(usExMapFilePath, pDocument)) && pDocument != NULL) {
    *ppDoc = pDocument;
    QKT_RETURN_OK;
  }
  QKT_TRACE("QKTDocUtil::GetDocumentPtrInSession -> could not retrieve document pointer of '" + usFilePathOrName +
            "'");
  QKT_RETURN_FAIL;
}

// Runs in a fixed order: refuse if an open document still uses this one, give up the lock, remove,
// and lock again if the removal failed. Each refusal returns the same message with the document's
// display name, so only the trace tells which step stopped it.
HRESULT QKTDocUtil::RemoveDocumentFromSession(CATDocument* pDocument) {
  QKTDebugUtil debug("QKTDocUtil::RemoveDocumentFromSession", 0);
  QKT_ASSERT(pDocument != NULL);
  QKT_TRACE("QKTDocUtil::RemoveDocumentFromSession -> trying to remove [" + pDocument->DisplayName() +
            "] from session");
  // A document another open document still uses (an instance of an open product) stays.
  if (UsedByAnOpenDocument(pDocument))
    QKT_RETURN_ERROR(QKTMessageUtil::DocumentNotRemovedFromSessionError(pDocument->DisplayName()));
  // A document shown in a window holds a lock, which goes first; one loaded below a product
  // holds none and has none to give up. A lock given up is put back when the removal fails.
  const bool bLocked = pDocument->GetLockCount() > 0;
  // Whether there was a lock is noted before unlocking, because the count no longer tells it
  // afterwards. The failure path needs the answer to avoid locking a document that was not locked
  // before.
  if (bLocked) {
    QKT_TRACE("QKTDocUtil::RemoveDocumentFromSession -> trying to unlock document");
    if (FAILED(CATUnLockDocument(*pDocument))) {
      QKT_TRACE("QKTDocUtil::RemoveDocumentFromSession -> did not unlock document");
      QKT_RETURN_ERROR(QKTMessageUtil::DocumentNotRemovedFromSessionError(pDocument->DisplayName()));
    }
    QKT_TRACE("QKTDocUtil::RemoveDocumentFromSession -> unlocked document");
  }
  QKT_TRACE("QKTDocUtil::RemoveDocumentFromSession -> trying to remove document");
  // After a successful removal the pointer is not touched again. The failure path below still
  // reads the display name and may lock the document, which is sound only because the document
  // stayed in the session.
  if (SUCCEEDED(CATDocumentServices::Remove(*pDocument, 1))) {
    QKT_TRACE("QKTDocUtil::RemoveDocumentFromSession -> removed document");
    QKT_RETURN_OK;
  }
  QKT_TRACE("QKTDocUtil::RemoveDocumentFromSession -> did not remove document");
  // If the lock cannot be put back this is only traced. The caller gets the removal error either
  // way, since that is what it asked about.
  if (bLocked && FAILED(CATLockDocument(*pDocument))) QKT_TRACE("::CATLockDocument !");
  QKT_RETURN_ERROR(QKTMessageUtil::DocumentNotRemovedFromSessionError(pDocument->DisplayName()));
}

// Works in two passes: first the documents that use this one, then every window showing one of
// them. A product open in two windows thus gives two titles, although it is a single user. With no
// document or no user, the list comes back empty.
void QKTDocUtil::GetWindowsUsing(CATDocument* pDocument, CATListValCATUnicodeString* pTitles) {
  QKTDebugUtil debug("QKTDocUtil::GetWindowsUsing", 0);
  if (pTitles == NULL) return;
  pTitles->RemoveAll();
  if (pDocument == NULL) return;
  // False asks for all users. RemoveDocumentFromSession needs only to know whether there is one
  // and lets the same search stop at the first.
  const std::vector<CATDocument*> Users = OpenDocumentsUsing(pDocument, false);
  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  if (Users.empty() || pLayout == NULL) return;
  // Every window of such a document, by the title the user reads on it (a drawing a structure
  // load opened is titled after the part it draws): closing the file's name would close nothing.
  const CATListPtrCATFrmWindow Windows = pLayout->GetWindowList();
  for (int w = 1; w <= Windows.Size(); ++w) {
    CATFrmEditor* pEditor = Windows[w] != NULL ? Windows[w]->GetEditor() : NULL;
    CATDocument* pShown = pEditor != NULL ? pEditor->GetDocument() : NULL;
    if (pShown == NULL || std::find(Users.begin(), Users.end(), pShown) == Users.end()) continue;
    CATUnicodeString usTitle = Windows[w]->GetBaseName();
    if (usTitle == "") usTitle = pShown->DisplayName();  // a window without a title, named as its document
    pTitles->Append(usTitle);
  }
}

HRESULT QKTDocUtil::GetDocumentType(CATDocument* pDoc, CATUnicodeString* pusCatiaDocType) {
  QKTDebugUtil debug("QKTDocUtil::GetDocumentType", 0);
  QKT_ASSERT(pDoc != NULL);
  QKT_ASSERT(pusCatiaDocType != NULL);
  CATIDocId* pDocId = NULL;
  QKT_CHECK_HR(pDoc->GetDocId(&pDocId), "pDoc->GetDocId");
  QKT_ASSERT(pDocId != NULL);
  CATUnicodeString usType;
  const HRESULT hr = pDocId->GetType(usType);
  // Released before the result is checked, because QKT_CHECK_HR may leave the method and the
  // identifier's reference would then be lost.
  pDocId->Release();
  QKT_CHECK_HR(hr, "pDocId->GetType");
  *pusCatiaDocType = usType;
  QKT_RETURN_OK;
}

namespace {

// Appends the session's documents whose type text passes the test, in session order.
template <class Test>
HRESULT CollectDocuments(const CATListPtrCATDocument& Documents, CATListPtrCATDocument* pOut,
                         HRESULT (*GetType)(CATDocument*, CATUnicodeString*), Test IsWanted) {
  // Stops at the first document that is null or whose type cannot be read. The documents already
  // appended stay in the list, so the callers' lists are complete only when the result is a
  // success.
  for (int i = 1; i <= Documents.Size(); ++i) {
    CATDocument* pDocument = Documents[i];
    QKT_ASSERT(pDocument != NULL);
    CATUnicodeString usType;
    QKT_CHECK_HR(GetType(pDocument, &usType), "QKTDocUtil::GetDocumentType");
    if (IsWanted(usType)) pOut->Append(pDocument);
  }
  return S_OK;
}

}  // namespace

// Unlike the two methods after it, this one appends to whatever the list already holds, and takes
// a session without a document list as having nothing to add. Callers that want only this call's
// documents must pass an empty list.
HRESULT QKTDocUtil::GetPsnDocumentsInSession(CATListPtrCATDocument* pPsnDocumentsInSession) {
  QKTDebugUtil debug("QKTDocUtil::GetPsnDocumentsInSession", 0);
  QKT_ASSERT(pPsnDocumentsInSession != NULL);
  const CATListPtrCATDocument* pDocuments = ListDocuments();
  if (pDocuments == NULL) QKT_RETURN_OK;
  HRESULT hr = CollectDocuments(*pDocuments, pPsnDocumentsInSession, &QKTDocUtil::GetDocumentType,
                                [](const CATUnicodeString& usType) {
                                  QKT_TRACE("QKTDocUtil::GetPsnDocumentsInSession -> usDocType:'" + usType + "'");
                                  return usType == usCATPRODUCT || usType == usCATPART || usType == usCGR;
                                });
  if (FAILED(hr)) return hr;
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::GetQktDocumentsInSession(CATListPtrCATDocument* pQktDocumentsInSession) {
  QKTDebugUtil debug("QKTDocUtil::GetQktDocumentsInSession", 0);
  QKT_ASSERT(pQktDocumentsInSession != NULL);
  // Emptied before anything can fail, so an earlier call's documents cannot be mistaken for this
  // one's.
  pQktDocumentsInSession->RemoveAll();
  const CATListPtrCATDocument* pDocuments = ListDocuments();
  QKT_ASSERT(pDocuments != NULL);
  HRESULT hr = CollectDocuments(*pDocuments, pQktDocumentsInSession, &QKTDocUtil::GetDocumentType,
                                [](const CATUnicodeString& usType) { return usType == usQKTDOC; });
  if (FAILED(hr)) return hr;
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::GetAllCATPartDocumentsInSession(CATListPtrCATDocument* pCATPartDocuments) {
  QKTDebugUtil debug("QKTDocUtil::GetAllCATPartDocumentsInSession", 0);
  QKT_ASSERT(pCATPartDocuments != NULL);
  pCATPartDocuments->RemoveAll();
  const CATListPtrCATDocument* pDocuments = ListDocuments();
  QKT_ASSERT(pDocuments != NULL);
  HRESULT hr = CollectDocuments(*pDocuments, pCATPartDocuments, &QKTDocUtil::GetDocumentType,
                                [](const CATUnicodeString& usType) { return usType == usCATPART; });
  if (FAILED(hr)) return hr;
  QKT_RETURN_OK;
}

// A missing session and an unknown part number give the same failure. The root product is fetched
// into a local handler first, so the caller's handler changes only on success.
HRESULT QKTDocUtil::GetPsnDocumentInSession(const CATUnicodeString& usPartNumber,
                                            CATIProduct_var* pspIProductOnDocRootProduct) {
  QKTDebugUtil debug("QKTDocUtil::GetPsnDocumentInSession", 0);
  QKT_ASSERT(pspIProductOnDocRootProduct != NULL);
  // The session keeps its product-structure documents indexed by their root part number, so
  // the first of them in session order is found without walking the session.
  CATSession* pSession = GetPtrSession();
  CATDocument* pDocument = pSession != NULL ? pSession->FindByRootPartNumber(usPartNumber) : NULL;
  if (pDocument == NULL) QKT_RETURN_FAIL;
  CATIProduct_var spIProductOnRoot;
  if (FAILED(GetDocumentRootProduct(*pDocument, &spIProductOnRoot))) {
    QKT_TRACE("QKTDocUtil::GetPsnDocumentInSession -> could not get root CATIProduct for '<NULL_var>'");
    QKT_RETURN_FAIL;
  }
  *pspIProductOnDocRootProduct = spIProductOnRoot;
  QKT_RETURN_OK;
}

// Looks the path up only as it is given, with no second try in the exchange map folder as
// GetDocumentPtrInSession has. It then needs both a root product and a root that offers
// QKTIPsnNode, so a loaded document without either fails too.
HRESULT QKTDocUtil::GetPsnNodeFromPath(const CATUnicodeString& usCatiaDocumentPath,
                                       QKTIPsnNode_var* pspIPsnNodeOnDocRoot) {
  QKTDebugUtil debug("QKTDocUtil::GetPsnNodeFromPath", 0);
  QKT_ASSERT(usCatiaDocumentPath != "");
  QKT_ASSERT(pspIPsnNodeOnDocRoot != NULL);
  CATDocument* pDocument = NULL;
  if (FAILED(CATDocumentServices::GetDocumentInSession(usCatiaDocumentPath, pDocument)) || pDocument == NULL) {
    QKT_TRACE("QKTDocUtil::GetPsnNodeFromPath -> could not retrieve CATIA document [" + usCatiaDocumentPath +
              "] in session");
    QKT_RETURN_FAIL;
  }
  QKT_TRACE("QKTDocUtil::GetPsnNodeFromPath -> retrieved CATIA document in session");
  CATIProduct_var spIProductOnRoot;
  QKT_CHECK_HR(GetDocumentRootProduct(*pDocument, &spIProductOnRoot), "GetDocumentRootProduct");
  *pspIPsnNodeOnDocRoot = spIProductOnRoot;
  QKT_CHECK_VAR(*pspIPsnNodeOnDocRoot);
  QKT_RETURN_OK;
}

// The two lists run in parallel: entry i of one describes entry i of the other. A drawing keeps
// only its "Downstream" links, a part loses only its "Context" links, and links of any other
// source type are left as they are.
HRESULT QKTDocUtil::FilterDocLinks(const CATUnicodeString& usTypeOfSourceDocument,
                                   CATListValCATUnicodeString* pListOfTypes, CATListValCATUnicodeString* pListOfPaths) {
  QKTDebugUtil debug("QKTDocUtil::FilterDocLinks", 0);
  QKT_ASSERT(usTypeOfSourceDocument != "");
  QKT_ASSERT(pListOfTypes != NULL);
  QKT_ASSERT(pListOfPaths != NULL);
  // Checked first because every removal takes the same position from both lists. With unequal
  // sizes, types and paths would no longer belong together.
  QKT_ASSERT(pListOfTypes->Size() == pListOfPaths->Size());
  const bool bDrawing = usTypeOfSourceDocument == usCATDRAWING;
  const bool bPart = usTypeOfSourceDocument == usCATPART;
  if (!bDrawing && !bPart) QKT_RETURN_OK;
  // Runs backwards so that a removal does not shift entries still to be visited. For a drawing
  // with Context, Downstream, Context: 3 goes, 2 stays, 1 goes, and Downstream is left. Going
  // forwards, removing 1 would move Downstream into its place and the step to 2 would skip it.
  for (int i = pListOfTypes->Size(); i >= 1; --i) {
    const CATUnicodeString& usType = (*pListOfTypes)[i];
    const bool bRemove = bDrawing ? usType != "Downstream" : usType == "Context";
    if (!bRemove) continue;
    // usType refers into this list, so it must not be read once the position has been removed; the
    // decision is held in bRemove for that reason.
    pListOfTypes->RemovePosition(i);
    pListOfPaths->RemovePosition(i);
  }
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::PrintCatiaDocumentInSessionInfo() {
  QKTDebugUtil debug("QKTDocUtil::PrintCatiaDocumentInSessionInfo", 0);
  const CATListPtrCATDocument* pDocuments = ListDocuments();
  QKT_ASSERT(pDocuments != NULL);
  const CATListPtrCATDocument Documents = *pDocuments;  // a copy: printing changes nothing, but stay safe
  for (int i = 1; i <= Documents.Size(); ++i) {
    CATDocument* pDocument = Documents[i];
    QKT_ASSERT(pDocument != NULL);
    const CATUnicodeString usDisplayName = pDocument->DisplayName();
    const CATUnicodeString usStorageName = pDocument->StorageName();
    CATIDocId* pDocId = NULL;
    QKT_CHECK_HR(pDocument->GetDocId(&pDocId), "pDocument->GetDocId");
    QKT_ASSERT(pDocId != NULL);
    CATUnicodeString usIdentifier, usType;
    HRESULT hr = pDocId->GetIdentifier(usIdentifier);
    // The type is asked for only if the identifier was read, so hr keeps the first failure. The
    // release below then happens once, whichever call failed.
    if (SUCCEEDED(hr)) hr = pDocId->GetType(usType);
    pDocId->Release();
    QKT_CHECK_HR(hr, "pDocId->GetType");
    // These two types are left out of the trace. The position printed below is the one in the full
    // session list, so the printed numbers can have gaps.
    if (usType == "starter" || usType == "feat") continue;
    CATUnicodeString usPosition;
    usPosition.BuildFromNum(i);
    QKT_TRACE("Documents in Session:");
    QKT_TRACE("");
    QKT_TRACE("-> i:" + usPosition + ", usDocDisplayName:" + usDisplayName + ", usDocStorageName:" + usStorageName);
    QKT_TRACE("\tusDocIdentifier:" + usIdentifier + ", usDocType:" + usType);
    CATIProduct_var spIProductOnRoot;
    // A missing root product is normal here and is traced as such; it does not end the listing.
    if (SUCCEEDED(GetDocumentRootProduct(*pDocument, &spIProductOnRoot)))
      QKT_TRACE("    root product: " + spIProductOnRoot->GetPartNumber());
    else
      QKT_TRACE("    no document root product");
    QKT_TRACE("");
  }
  QKT_RETURN_OK;
}

// ---- Document windows ------------------------------------------------------------------------

namespace {

// Switches an integer setting from 1 to 0 for the life of the object and sets it back to 1
// when the object goes, whichever way the creation it guards ends. A setting that was never
// written holds no 1 and is left alone.
class SettingSwitchedOff {
 public:
  // Keeps the pointer to the setting's name and makes no copy, so the text must outlive the
  // object; the callers pass string literals. Three outcomes: no repository makes Ok false; a
  // value other than 1, or none, changes nothing and Ok is true; a value of 1 is switched, and Ok
  // then depends on the write.
  SettingSwitchedOff(const char* iRepository, const char* iSetting) : m_setting(iSetting) {
    m_pRepository = CATSettingRepository::GetRepository(iRepository, 0, 1, NULL);
    if (m_pRepository == NULL) return;
    int iValue = 0;
    if (m_pRepository->ReadSetting(iSetting, &iValue, 1) <= 0 || iValue != 1) return;
    const int iOff = 0;
    m_bWritten = m_pRepository->WriteSetting(iSetting, &iOff, 1, 0) > 0;
    // Set even when the write failed, so that the value is written back to 1 in that case too.
    // m_bWritten keeps the failure for Ok to report.
    m_bSwitched = true;
  }
  ~SettingSwitchedOff() { (void)Restore(); }  // a failed write-back was traced by Restore
  // A copy would write the setting back a second time, possibly while the original still needs it
  // off.
  SettingSwitchedOff(const SettingSwitchedOff&) = delete;
  SettingSwitchedOff& operator=(const SettingSwitchedOff&) = delete;

  // False when the repository is missing or the setting could not be switched.
  bool Ok() const { return m_pRepository != NULL && (!m_bSwitched || m_bWritten); }
  // Sets the value back to 1 now (once); false when that write fails.
  bool Restore() {
    if (!m_bSwitched) return true;
    // Cleared before the write, so that the destructor does not try again after an explicit
    // Restore, whether that one succeeded or not.
    m_bSwitched = false;
    const int iOn = 1;
    if (m_pRepository->WriteSetting(m_setting, &iOn, 1, 0) > 0) return true;
    QKT_TRACE(CATUnicodeString("QKTDocUtil::CreateNewCatiaDocumentWindow -> could not set '") + m_setting +
              "' back to 1");
    return false;
  }

 private:
  const char* m_setting;
  CATSettingRepository* m_pRepository = NULL;
  bool m_bSwitched = false;
  bool m_bWritten = false;
};

// A new document of the type in a new current window, through the interactive session.
HRESULT NewInWindow(const CATUnicodeString& usType, CATIEditor_var* pspIEditor) {
  CATSession* pSession = NULL;
  // Passing the type on means that, if the session must first be opened, the throwaway document
  // has the same type as the one wanted.
  QKT_CHECK_HR(QKTDocUtil::GetSessionPtr(usType, &pSession), "QKTDocUtil::GetSessionPtr");
  CATIIniInteractiveSession_var spIIniInteractiveSession(pSession);
  QKT_ASSERT(!!spIIniInteractiveSession);
  CATIEditor* pEditor = NULL;
  QKT_CHECK_HR(spIIniInteractiveSession->New(usType, &pEditor), "spIIniInteractiveSession->New");
  QKT_ASSERT(pEditor != NULL);
  *pspIEditor = pEditor;
  // The caller's handler already holds its own reference, so the one returned by New can go.
  pEditor->Release();
  return S_OK;
}

}  // namespace

// Reuses a document already in the session under the expected file name, or else creates one; both
// ways then meet to set the part number, redraw, mark as modified and register. For "P100" and
// "Product" the name looked for is "P100.CATProduct".
HRESULT QKTDocUtil::CreateNewCatiaDocumentWindow(const CATUnicodeString& usCatiaDocType,
                                                 const CATUnicodeString& usPartNumber,
                                                 CATIEditor_var* pspIEditorOnDocument) {
  QKTDebugUtil debug("QKTDocUtil::CreateNewCatiaDocumentWindow", 0);
  QKT_ASSERT(pspIEditorOnDocument != NULL);
  QKT_ASSERT(usCatiaDocType == "Part" || usCatiaDocType == "Product");
  const bool bProduct = usCatiaDocType == "Product";
  const CATUnicodeString usDocName = usPartNumber + (bProduct ? ".CATProduct" : ".CATPart");

  CATIEditor_var spIEditor;
  CATDocument* pExisting = NULL;
  if (SUCCEEDED(CATDocumentServices::GetDocumentInSession(usDocName, pExisting)) && pExisting != NULL) {
    CATFrmWindow* pWindow = NULL;
    // An existing document without a window, for example one loaded below a product, makes the
    // method fail here. No second document of the same name is created.
    HRESULT hr = GetFirstWindowPtrOfEditor(static_cast<const CATDocument*>(pExisting), &pWindow);
    if (FAILED(hr)) return hr;
    CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
    QKT_ASSERT(pLayout != NULL);
    (void)pLayout->SetCurrentWindow(pWindow);  // the window was found in this layout
    spIEditor = pExisting;
    QKT_CHECK_VAR(spIEditor);
  } else {
    // Lives to the end of this block, so a check that leaves early still puts the setting back
    // through the destructor.
    SettingSwitchedOff IdentType("ProductStructure", "IdentType");
    QKT_ASSERT(IdentType.Ok());
    if (bProduct) {
      QKT_CHECK_HR(NewInWindow("Product", &spIEditor), "NewInWindow");
    } else {
      // A part made and dropped first, as the host wants before its first part of a session.
      CATDocument* pTemporary = NULL;
      QKT_CHECK_HR(CATDocumentServices::New("Part", pTemporary), "CATDocumentServices::New");
      if (pTemporary != NULL)
        QKT_CHECK_HR(CATDocumentServices::Remove(*pTemporary, 1), "CATDocumentServices::Remove");
      // Switched off only now, after the throwaway part, and put back right after the real one, so
      // it covers the interactive creation alone. It is nested inside IdentType and therefore
      // restored first.
      SettingSwitchedOff NewPartPanelMode("PartDocument", "NewPartPanelMode");
      QKT_ASSERT(NewPartPanelMode.Ok());
      QKT_CHECK_HR(NewInWindow("Part", &spIEditor), "NewInWindow");
      // The destructor would restore it too but cannot report a failure. Calling Restore here
      // turns a failed write-back into a result the caller sees.
      QKT_ASSERT(NewPartPanelMode.Restore());
    }
    QKT_ASSERT(IdentType.Restore());
  }

  *pspIEditorOnDocument = spIEditor;
  QKT_CHECK_VAR(*pspIEditorOnDocument);
  CATIProduct_var spIProductOnRoot;
  QKT_CHECK_HR(GetRootProductFromEditor(*pspIEditorOnDocument, &spIProductOnRoot),
               "QKTDocUtil::GetRootProductFromEditor");
  (void)spIProductOnRoot->SetPartNumber(usPartNumber);  // the name is the host's to refuse
  // Null when the root product does not take redraw events; the new number is then set without a
  // redraw.
  CATIRedrawEvent_var spIRedrawEvent(spIProductOnRoot);
  if (!!spIRedrawEvent) (void)spIRedrawEvent->Redraw();  // a redraw that fails changes nothing
  CATFrmEditor* pFrmEditor = (*pspIEditorOnDocument)->GetEditor();
  QKT_ASSERT(pFrmEditor != NULL && pFrmEditor->GetDocument() != NULL);
  // Marked as modified in both cases, so a reused document also counts as changed, even if it
  // already carried this part number.
  pFrmEditor->GetDocument()->SetDirty(TRUE);
  // Comes last, so a product is registered as created at load only once it has its window and the
  // steps before have gone through. A reused document is registered as well.
  QKT_CHECK_HR(g_QKTLoadManager.SetCreatedAtLoad(spIProductOnRoot, 1), "g_QKTLoadManager.SetCreatedAtLoad");
  QKT_RETURN_OK;
}

HRESULT QKTDocUtil::CloseCurrentDocument() {
  QKTDebugUtil debug("QKTDocUtil::CloseCurrentDocument", 0);
  CATSession* pSession = NULL;
  // This overload opens a session when there is none, so the call does not fail merely because
  // nothing has been opened yet.
  QKT_CHECK_HR(GetSessionPtr(&pSession), "QKTDocUtil::GetSessionPtr");
  CATIIniInteractiveSession_var spIIniInteractiveSession(pSession);
  QKT_CHECK_VAR(spIIniInteractiveSession);
  // No editor is named, so the choice of what to close is left to the interactive session. Nothing
  // is saved or checked for changes here beforehand.
  QKT_CHECK_HR(spIIniInteractiveSession->Close(NULL), "spIIniInteractiveSession->Close");
  QKT_RETURN_OK;
}
