// CATIA documents, editors and windows for the rest of the add-in: lookups from editors,
// windows, features and products to documents and root products, the documents of the host
// session (found by path, by name and by root part number through the session's indexes),
// their type, modified state and removal, and the rep node containers of PDM windows.
//
// Documents and windows handed back are borrowed from the host session and are never released
// or deleted by the caller; handles carry their own reference. The class is static only.
#ifndef QKTDocUtil_h
#define QKTDocUtil_h

#include "CATBaseUnknown.h"
#include "CATUnicodeString.h"

class CATDocument;
class CATFrmEditor;
class CATFrmWindow;
class CATIEditor_var;
class CATIProduct_var;
class CATISpecObject_var;
class CATListPtrCATDocument;
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class CATSession;
class QKTIPdmObjNode_var;
class QKTIPsnFrmWindow_var;
class QKTIPsnNode_var;
class QKTIQktFrmWindow_var;
class QKTIRepNode_var;
class QKTIRepNodeCont_var;

class QKTDocUtil {
 public:
  // ---- Lookups from editors, windows, features and products ----
  static HRESULT GetDocumentPtr(const CATIEditor_var& spIEditor, CATDocument** ppDocument);
  static HRESULT GetCurrentFrmWindowPtr(CATFrmWindow** ppFrmWindow);
  static HRESULT GetWindowDocStorageName(CATFrmWindow* pFrmWindow, CATUnicodeString* pusDocStorageName);
  // The first window of the current layout that shows the document (plain E_FAIL: none).
  static HRESULT GetFirstWindowPtrOfEditor(const CATDocument* pDocument, CATFrmWindow** ppFrmWindow);
  static HRESULT GetFirstWindowPtrOfEditor(CATFrmEditor* pFrmEditor, CATFrmWindow** ppFrmWindow);
  static HRESULT GetRootProductFromEditor(CATFrmEditor* pFrmEditor, CATIProduct_var* pspIProductOnRoot);
  static HRESULT GetRootProductFromEditor(const CATIEditor_var& spIEditor, CATIProduct_var* pspIProductOnRoot);
  static HRESULT GetRootContainerFromDocumentPtr(CATDocument* pDocument, CATBaseUnknown_var* pspBaseUnknownOnRootCont);
  static HRESULT GetRootContainerFromFrmEditor(CATFrmEditor* pFrmEditor, CATBaseUnknown_var* pspBaseUnknownOnRootCont);
  // The first root product of the document (plain E_FAIL with a null handle: none).
  static HRESULT GetDocumentRootProduct(const CATDocument& Document, CATIProduct_var* pspIProductOnRoot);
  static HRESULT GetRootSpecObjectFromDocumentPtr(CATDocument* pDocument, CATISpecObject_var* pspISpecObjectOnRoot);
  static HRESULT GetDocumentNameFromSpecObject(const CATISpecObject_var& spISpecObject,
                                               CATUnicodeString* pusDocumentName);
  // The document behind a product: its "Default" shape representation or its reference's
  // document, else the session document whose root product carries the part number. Success
  // may leave *ppDocument null; *ppDocument must be null on entry.
  static HRESULT DvzGetDocForProduct(const CATIProduct_var& spIProduct, const CATUnicodeString& usPartNumber,
                                     CATDocument** ppDocument);
  static HRESULT GetRepNodeContainer(CATFrmWindow* pQktFrmWindow, QKTIRepNodeCont_var* pspIRepNodeCont);
  // A new rep node container, bound to no window.
  static HRESULT CreateRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont);

  // ---- Documents in the session ----
  // The host's session, created on demand through a temporary document of the type that is
  // removed again; *ppSession must be null on entry.
  static HRESULT GetSessionPtr(const CATUnicodeString& usDocType, CATSession** ppSession);
  static HRESULT GetSessionPtr(CATSession** ppSession);
  static HRESULT DocumentIsModifiedInSession(const CATUnicodeString& usFilePath, unsigned char* pbIsModifiedInSession);
  // The session document under the text, else under the exchange-map path of its file name.
  static HRESULT GetDocumentPtrInSession(const CATUnicodeString& usFilePathOrName, CATDocument** ppDoc);
  // Unlocks and removes the document; when the host refuses, it is locked again (plain E_FAIL).
  static HRESULT RemoveDocumentFromSession(CATDocument* pDocument);
  // The titles of the windows that show documents using the document (it is among the files
  // they point to, directly or through the documents they point to), in window order: while one
  // is open, the document cannot leave the session, and closing them lets it go.
  static void GetWindowsUsing(CATDocument* pDocument, CATListValCATUnicodeString* pTitles);
  // Takes a document of the session out of it to make room for the file at the path: a document
  // that is changed or lives in another folder only on the user's yes ("ReplaceDocumentInSession"
  // of "QKTUserPrompts"). *pbRemoved is 0 when the document stays (the user's no, or a host that
  // does not let it go).
  // A document the running command's user chose to keep (NoteDocumentKeptByUser) stays without
  // being asked about again.
  static HRESULT ReleaseDocumentForFile(CATDocument* pDocument, const CATUnicodeString& usFilePath,
                                        unsigned char* pbRemoved);
  // Notes that the user, asked by the running command whether a document of the session with
  // unsaved changes goes for the PDM's file, kept it: the same command does not ask about it once
  // more when it opens that file. Forgotten by ForgetDocumentsKeptByUser when the command ends,
  // and by QKTGlobVarsUtil::ResetProcessState.
  static void NoteDocumentKeptByUser(CATDocument* pDocument);
  static void ForgetDocumentsKeptByUser();
  // The root product of the first product-structure document whose root product has the part
  // number (plain E_FAIL: none).
  static HRESULT GetPsnDocumentInSession(const CATUnicodeString& usPartNumber,
                                         CATIProduct_var* pspIProductOnDocRootProduct);
  static HRESULT PrintCatiaDocumentInSessionInfo();

  // ---- Document windows ----
  // The "Part" or "Product" document named by the part number (".CATPart" / ".CATProduct") in
  // the current window: the window of that document when it is in the session, else a new
  // document. The settings "IdentType" and "NewPartPanelMode" that are 1 are switched to 0
  // while the document is created and set back to 1 on every path. The document is marked
  // dirty and its root product carries the part number.
  static HRESULT CreateNewCatiaDocumentWindow(const CATUnicodeString& usCatiaDocType,
                                              const CATUnicodeString& usPartNumber,
                                              CATIEditor_var* pspIEditorOnDocument);
  // Closes the document of the current window.
  static HRESULT CloseCurrentDocument();

  // ---- PDM windows and files in windows ----
  // Running number of the placeholder files of PDM windows ("<n>.QKTDoc"); only grows.
  static int s_DocIndex;
  // Set once the first PDM window document of the process was made and closed again.
  static unsigned char s_bFirstQktDocOpened;
  // A new PDM window: a placeholder ".QKTDoc" file in the exchange map is opened through the
  // interactive session and deleted again; the window is initialised and registered with the
  // session-wide services.
  static HRESULT CreateNewQktDocument(QKTIQktFrmWindow_var* pspIQktFrmWindow, CATIEditor_var* pspIEditorOnNewDocument);
  // Opens the file in a new current window. A document of the same file name already in the
  // session is taken out of it first; when that document is changed or lives in another
  // folder the user is asked first (no: the document stays and its window is shown). A
  // document that cannot be taken out is shown in its window (a new one when it has none).
  // A file that cannot be opened fails with "QKTMessageUtil.FileCannotBeOpened_1018".
  static HRESULT OpenDocumentInNewWindow(const CATUnicodeString& usFilePath, CATIEditor_var* pspIEditorOnDocument,
                                         QKTIPsnFrmWindow_var* pspIPsnFrmWindow, const unsigned char& ibReadOnly);
  // Opens the CATIA file of a rep node's PDM file node from the exchange map; read-only when
  // the schema's "setReadOnly" is "true" and the node's "QktIsEditAllowed" reads false. With a
  // prefix the file is the prefix followed by the rep tree's file name of the node.
  static HRESULT OpenDocumentInNewWindow(const QKTIRepNode_var& spIRepNodeOnCatiaFileNode,
                                         CATIEditor_var* pspIEditorOnDocument, const CATUnicodeString* pusFileNamePrefix,
                                         QKTIPsnFrmWindow_var* pspIPsnFrmWindow);
  // Opens each auxiliary drawing of the part in a window of its own, titled after the part;
  // the window current before is current again afterwards. With the flag set the file names
  // are the prefix followed by the rep tree's file names and nothing is recorded in the
  // session index; otherwise each drawing is recorded there with the part.
  static HRESULT OpenCorrespondingAuxDrawingDocsInNewWindows(const QKTIRepNode_var& spIRepNodeOnPartNode,
                                                             const unsigned char& ibFlag,
                                                             const CATUnicodeString& usFileNamePrefix);

  // ---- Links between documents ----
  // The CATIA file nodes (as the session index holds them) of the files a part or drawing
  // links to, in link order, and when asked their link types; empty for other documents.
  static HRESULT GetCatiaLinks(CATDocument* pDoc, CATListValCATBaseUnknown_var* pPdmFileNodes,
                               CATListValCATUnicodeString* pLinkTypes);

  // ---- Saving into the exchange map ----
  // Saves the document into the exchange map under its own file name.
  static HRESULT SaveCatDocInExMap(CATDocument* pDocument);
  // The same for the session document stored under the path; a document no longer in the
  // session is fine when its file is in the exchange map (plain E_FAIL otherwise).
  static HRESULT SaveCatDocInExMap(const CATUnicodeString& usDocumentPath);
  // The files of the documents a temporary load opened (add-temp, temporary open) that the
  // session index does not know for a PDM item's (a drawing): nothing of them goes to the PDM.
  // Known until the process state is reset.
  static void NoteTemporaryLoadFile(const CATUnicodeString& usPath);
  static bool IsTemporaryLoadFile(const CATUnicodeString& usPath);

  // Whether the file at the path holds this document: a document of the same type and, for a
  // product-structure document, the same root part number. No for a file that cannot be read as
  // a document, a folder, or no file.
  static bool FileHoldsDocument(const CATUnicodeString& usPath, CATDocument* pDocument);
  // Saves the document under another file name, or in the format "cgm" or "pdf" (then named
  // after the document, the suffix and the format when no file name is given).
  static HRESULT SaveCatDocInExMapAs(CATDocument* pDocument, const CATUnicodeString& usFileName,
                                     const CATUnicodeString& usFormat, const CATUnicodeString& usSuffix,
                                     CATUnicodeString* pusSavedFileName, unsigned char bSaveAsNew);
  // Saves the document under another file name that no file of the exchange map has yet (a
  // duplicate's copy): a file already there, whatever document it holds, is left as it is and
  // the save refused, listed as SaveDocumentInExMap lists a refusal.
  static HRESULT SaveCatDocInExMapAsNewFile(CATDocument* pDocument, const CATUnicodeString& usFileName);
  // A new document of the type saved into the exchange map under the file name.
  static HRESULT CreateNewCatiaDocumentInExMap(const CATUnicodeString& usDocType, const CATUnicodeString& usFileName,
                                               const QKTIPdmObjNode_var* pspIPdmObjNode,
                                               CATIEditor_var* pspIEditorOnNewDocument, CATDocument** ppDocument);

  // ---- PDM state of documents ----
  // Whether the document stored at the path must be written back to the PDM: read-only formats
  // never, files outside the exchange map always, else when the exchange-map copy changed, the
  // session holds it only unsaved, it is missing from the exchange map or it is dirty. A
  // design-table file (flag set) counts only while the document owning it is in the session,
  // and its session state is never asked.
  static HRESULT DocumentNeedsToBeSavedInPdm(const CATUnicodeString& usFilePath, unsigned char* pbNeedsToBeSaved,
                                             const unsigned char& ibIsDesignTable,
                                             const unsigned char& ibParentIsInSession);
  // Whether the PDM knows the editor's document as a CATIA file.
  static HRESULT DocumentExistsInPdm(CATFrmEditor* pFrmEditor, unsigned char* pbExistsInPdm);
  // The PDM part objects of the products loaded in the session, each once; with the sorted flag
  // in ascending order of their descriptions.
  static HRESULT GetLoadedPartsInSession(CATListValCATBaseUnknown_var* pLoadedPartPdmNodes, unsigned char ibSorted);

 private:
  friend class TSTDocUtilAccess;
  friend class TSTDocUtilPropertiesAccess;

  static HRESULT GetDocumentPtrFromSpecObject(const CATISpecObject_var& spISpecObject, CATDocument** ppDocument);
  static HRESULT GetDocumentType(CATDocument* pDoc, CATUnicodeString* pusCatiaDocType);
  static HRESULT GetPsnDocumentsInSession(CATListPtrCATDocument* pPsnDocumentsInSession);
  static HRESULT GetQktDocumentsInSession(CATListPtrCATDocument* pQktDocumentsInSession);
  static HRESULT GetAllCATPartDocumentsInSession(CATListPtrCATDocument* pCATPartDocuments);
  static HRESULT GetPsnNodeFromPath(const CATUnicodeString& usCatiaDocumentPath, QKTIPsnNode_var* pspIPsnNodeOnDocRoot);
  static HRESULT FilterDocLinks(const CATUnicodeString& usTypeOfSourceDocument, CATListValCATUnicodeString* pListOfTypes,
                                CATListValCATUnicodeString* pListOfPaths);
  // The one routine that saves a document into the exchange map (see QKTDocUtilSave.cpp for the
  // decision between Save, SaveAs and refusing). A refused or failed save is listed in the
  // information list and returned as a plain E_FAIL. With bNewFileOnly, any file already at the
  // target that is not the document's own is refused.
  static HRESULT SaveDocumentInExMap(const CATUnicodeString& usSaveAsFileName, CATDocument* pDocument,
                                     const CATUnicodeString& usFormat, unsigned char bSaveAsNew,
                                     bool bNewFileOnly = false);
  // The file names of the reference documents below the session document at the path, each
  // once, depth first.
  static HRESULT GetAllChildDocFileNames(const CATUnicodeString& usCatiaDocumentPath,
                                         CATListValCATUnicodeString* pFileNames);
  // Drops "Downstream" links to files that are child documents of another linked document.
  static HRESULT FixMmlApiError(CATListValCATUnicodeString* pListOfTypes, CATListValCATUnicodeString* pListOfPaths);
  // Appends such links (the child documents of the first linked document) to a link list.
  static HRESULT SimulateMmlApiError(CATListValCATUnicodeString* pListOfTypes,
                                     CATListValCATUnicodeString* pListOfPaths);

  // Writes the PDM file node's standard properties (part number only with the flag) and its
  // user-defined properties into the root product of a new document.
  static HRESULT SetCatiaPropertiesFromPdm(const QKTIPdmObjNode_var& spIPdmObjNode,
                                           CATIProduct_var* pspIProductOnRootProduct,
                                           const unsigned char& ibSetPartNumber);
};

#endif
