/*
 * Ties documents, editors and windows together: one editor per document, windows that show an
 * editor, and one layout that lists the windows and knows the current one. The editor table and
 * the layout own a reference on what they list, and a window owns one on its editor. New and Open
 * of the interactive session make a document, then its editor, then a window. When a document
 * leaves the session, DocumentLeaves closes its windows, empties the editor's sets and drops the
 * table's reference.
 */
#include "CATFrmLayout.h"

#include <unordered_map>

#include "CATCSO.h"
#include "CATDocument.h"
#include "CATDocumentServices.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATFrmWindow.h"
#include "CATHSO.h"
#include "CATIDocumentEdit.h"
#include "CATISO.h"
#include "CATIDocRoots.h"
#include "CATIEditor.h"
#include "CATIIniInteractiveSession.h"
#include "CATOmbStore.h"
#include "CATPathElement.h"
#include "CATPSO.h"
#include "CATRepPath.h"
#include "CATSession.h"
#include "CATViewer.h"
#include "CATViewpoint.h"
#include "CATVisManager.h"

CATImplementClass(CATFrmEditor, Implementation, CATBaseUnknown, CATNull)
CATImplementClass(CATFrmWindow, Implementation, CATBaseUnknown, CATNull)

const IID IID_CATIEditor = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x00, 0x01}};
const IID IID_CATIIniInteractiveSession = {0x3c0a7e12, 0x7f41, 0x4d2a, {0xa3, 0x03, 0x46, 0x52, 0x4d, 0x00, 0x00, 0x02}};
CATImplementInterface(CATIEditor, CATBaseUnknown)
CATImplementInterface(CATIIniInteractiveSession, CATBaseUnknown)

namespace {

// Holds the single layout of the process, null until CreateLayout and again after DeleteLayout, so
// its users have to test it.
std::unique_ptr<CATFrmLayout>& TheLayout() {
  static std::unique_ptr<CATFrmLayout> s_layout;
  return s_layout;
}

// The editors of the documents, one per document (each holds a reference).
std::unordered_map<CATDocument*, CATFrmEditor*>& Editors() {
  static std::unordered_map<CATDocument*, CATFrmEditor*> s_editors;
  return s_editors;
}

// A document leaves the session: its windows close and its editor forgets it.
void DocumentLeaves(CATDocument* iDocument) {
  auto it = Editors().find(iDocument);
  if (it == Editors().end()) return;
  CATFrmEditor* editor = it->second;
  // The table's reference is not released yet: it keeps the editor alive while its windows drop
  // theirs, until the Release at the end.
  Editors().erase(it);
  if (CATFrmLayout* layout = TheLayout().get()) {
    // Works on a copy, because each DeleteWindow takes an entry out of the layout's own list.
    CATListPtrCATFrmWindow windows = layout->GetWindowList();
    for (int i = 1; i <= windows.Size(); ++i)
      if (windows[i]->GetEditor() == editor) windows[i]->DeleteWindow();
  }
  // The editor's sets and UI-active path let go of the document's objects while the document
  // is still whole.
  editor->GetCSO()->Empty();
  editor->GetHSO()->Empty();
  editor->GetPSO()->Empty();
  // If nobody asked for the path before, this call first fills it from the document's root.
  // Emptying it afterwards is final, because GetUIActiveObject fills it only once.
  CATPathElement& active = editor->GetUIActiveObject();
  while (active.GetSize() > 0) active.RemoveLastElement();
  editor->ForgetDocument();
  editor->Release();
}

}  // namespace

// ---- Layout ----------------------------------------------------------------------------------

CATFrmLayout::CATFrmLayout() = default;

CATFrmLayout::~CATFrmLayout() {
  CATReleaseDefaultCallbackManager(this);
  // The members are cleared before the first window goes: a window's destructor dispatches
  // WINDOW_DELETED, and its callbacks must not find windows here that are already released.
  CATListPtrCATFrmWindow windows = m_windows;
  m_windows.RemoveAll();
  m_current = nullptr;
  for (int i = 1; i <= windows.Size(); ++i) {
    windows[i]->Detach();
    windows[i]->Release();
  }
}

CATFrmLayout* CATFrmLayout::GetCurrentLayout() { return TheLayout().get(); }

CATFrmLayout* CATFrmLayout::CreateLayout() {
  if (!TheLayout()) TheLayout() = std::make_unique<CATFrmLayout>();
  return TheLayout().get();
}

void CATFrmLayout::DeleteLayout() { TheLayout().reset(); }

CATFrmWindow* CATFrmLayout::GetCurrentWindow() const { return m_current; }

bool CATFrmLayout::SetCurrentWindow(CATFrmWindow* iWindow) {
  if (!iWindow || !m_windows.Locate(iWindow)) return false;
  Activate(iWindow);
  return true;
}

namespace {
// The editing side of the document a window shows, if it has one.
CATIDocumentEdit_var DocumentEditOf(CATFrmWindow* iWindow) {
  CATFrmEditor* editor = iWindow ? iWindow->GetEditor() : nullptr;
  CATDocument* document = editor ? editor->GetDocument() : nullptr;
  return CATIDocumentEdit_var(document);
}
}  // namespace

void CATFrmLayout::Activate(CATFrmWindow* iWindow) {
  CATFrmWindow* former = m_current;
  m_current = iWindow;
  CATFrmEditor* formerEditor = former ? former->GetEditor() : nullptr;
  // The documents are told only when the editor changes: going from one window to another of the
  // same document calls neither Deactivate nor Activate.
  if (iWindow && iWindow->GetEditor() != formerEditor) {
    // Deactivate and Activate run the documents' code; the handle keeps the window alive even if
    // that code takes it out of the layout.
    CATBaseUnknown_var keep(iWindow);
    const CATIDocumentEdit_var spFormerEdit = DocumentEditOf(former);
    if (!!spFormerEdit) spFormerEdit->Deactivate();
    const CATIDocumentEdit_var spEdit = DocumentEditOf(iWindow);
    if (!!spEdit) spEdit->Activate();
  }
  if (!iWindow) return;
  CATBaseUnknown_var keep(iWindow);
  // Without a callback manager the layout has no subscribers and nothing is sent. With one, the
  // event also goes out when the window was current already.
  if (CATCallbackManager* manager = CATFindDefaultCallbackManager(CATCallbackObjectKey(this)))
    manager->DispatchCallbacks(CATFrmWindow::WINDOW_ACTIVATED(), nullptr, this);
}

CATListPtrCATFrmWindow CATFrmLayout::GetWindowList() const { return m_windows; }

// The layout takes its own reference besides the caller's and lists a window once at most.
// JoinWindow does the same but leaves the current window as it is.
void CATFrmLayout::AddWindow(CATFrmWindow* iWindow) {
  if (!iWindow || m_windows.Locate(iWindow)) return;
  iWindow->AddRef();
  m_windows.Append(iWindow);
  Activate(iWindow);
}

void CATFrmLayout::JoinWindow(CATFrmWindow* iWindow) {
  if (!iWindow || m_windows.Locate(iWindow)) return;
  iWindow->AddRef();
  m_windows.Append(iWindow);
}

void CATFrmLayout::RemoveWindow(CATFrmWindow* iWindow) {
  // Positions count from 1, so 0 means that the layout does not hold the window.
  int pos = m_windows.Locate(iWindow);
  if (!pos) return;
  m_windows.RemovePosition(pos);
  // The neighbour before the removed window follows it, or the new first one. With A, B and C and
  // B current, pos is 2 and A becomes current; if A is removed, pos is 1 and B follows.
  if (m_current == iWindow) m_current = m_windows.Size() ? m_windows[pos > 1 ? pos - 1 : 1] : nullptr;
  if (CATCallbackManager* manager = CATFindDefaultCallbackManager(CATCallbackObjectKey(this)))
    manager->DispatchCallbacks(CATFrmWindow::WINDOW_DELETED(), nullptr, this);
  // Comes after the callbacks, which thus still find the window with its editor though it is off
  // the list. Detaching also makes a window that somebody else holds let go of the editor.
  iWindow->Detach();
  iWindow->Release();
}

// ---- Windows ---------------------------------------------------------------------------------

CATImplementCBEvent(CATFrmWindow, WINDOW_DELETED)
CATImplementCBEvent(CATFrmWindow, WINDOW_ACTIVATED)

CATFrmWindow::CATFrmWindow(CATFrmEditor* iEditor, const CATUnicodeString& iBaseName)
    : m_editor(iEditor), m_baseName(iBaseName), m_viewer(new CATViewer()) {
  if (m_editor) m_editor->AddRef();
}

CATFrmWindow::~CATFrmWindow() {
  // Whoever keeps a pointer on the window learns that it goes, then its subscriptions go too.
  if (CATCallbackManager* manager = CATFindDefaultCallbackManager(CATCallbackObjectKey(this)))
    manager->DispatchCallbacks(WINDOW_DELETED(), nullptr, this);
  CATReleaseDefaultCallbackManager(this);
  Detach();
}

void CATFrmWindow::Detach() {
  CATFrmEditor* editor = m_editor;
  // Cleared before the Release, so that a second Detach, such as the destructor's after
  // RemoveWindow, does nothing.
  m_editor = nullptr;
  if (editor) editor->Release();
}

// The layout drops its reference, which destroys the window unless somebody else holds it. Without
// a layout nothing happens.
void CATFrmWindow::DeleteWindow() {
  if (CATFrmLayout* layout = TheLayout().get()) layout->RemoveWindow(this);
}

// ---- Editors ---------------------------------------------------------------------------------

namespace {
// A part's window shows the part from its opening on: the representation of the document's
// root in the window's main 3D viewpoint, as the visualization manager builds it (a part that
// records no geometry shows nothing).
void ShowPart(CATFrmWindow* iWindow, CATDocument* iDocument) {
  if (!iWindow || !iDocument || iDocument->GetType() != "CATPart") return;
  CATViewer* viewer = iWindow->GetViewer();
  CAT3DViewpoint* viewpoint = viewer ? viewer->GetMain3DViewpoint() : nullptr;
  CATIDocRoots_var roots(iDocument);
  // The list belongs to the caller, hence the delete at the end, which also runs when the list was
  // empty or there was no viewpoint.
  CATListValCATBaseUnknown_var* list = !!roots ? roots->GiveDocRoots() : nullptr;
  if (viewpoint && list && list->Size() > 0) {
    CATPathElement path((*list)[1]);
    CATRepPath reps;
    (void)CATVisManager::GetVisManager()->GenerateRepPathFromPathElement(path, viewpoint, reps, 0, 1, 0);
  }
  delete list;
}
}  // namespace

CATFrmEditor::CATFrmEditor(CATDocument* iDocument)
    : m_document(iDocument), m_cso(new CATCSO()), m_hso(new CATHSO()), m_pso(new CATPSO()), m_iso(new CATISO()) {}

CATFrmEditor::~CATFrmEditor() {
  CATReleaseDefaultCallbackManager(this);
  if (m_uiActive) m_uiActive->Release();
}

CATPathElement& CATFrmEditor::GetUIActiveObject() {
  if (!m_uiActive) m_uiActive = new CATPathElement();
  // The flag is kept apart from the pointer and the path's size, so a path that was emptied on
  // purpose is not filled again. A document without roots at the first request leaves the path
  // empty as well.
  if (!m_uiActiveSet && m_document) {
    // Made once, from the document's first root as the editor finds it on first request.
    m_uiActiveSet = true;
    CATIDocRoots_var roots(m_document);
    CATListValCATBaseUnknown_var* list = !!roots ? roots->GiveDocRoots() : nullptr;
    if (list && list->Size() > 0) m_uiActive->AddChildElement((*list)[1]);
    delete list;
  }
  return *m_uiActive;
}

// The :: is needed: without it the name finds this method, which takes no argument.
CATCallbackManager* CATFrmEditor::GetDefaultCallbackManager() { return ::GetDefaultCallbackManager(this); }

CATFrmEditor* CATFrmEditor::GetCurrentEditor() {
  CATFrmLayout* layout = CATFrmLayout::GetCurrentLayout();
  CATFrmWindow* window = layout ? layout->GetCurrentWindow() : nullptr;
  return window ? window->GetEditor() : nullptr;
}

CATFrmEditor* CATFrmEditor::GetEditorOf(CATDocument* iDocument) {
  if (!iDocument || !iDocument->GetSession()) return nullptr;
  // For a new document, operator[] makes a null slot, and the reference lets the editor be stored
  // straight into it. The reference from new becomes the table's, so callers get a borrowed
  // pointer.
  CATFrmEditor*& editor = Editors()[iDocument];
  if (!editor) {
    // Registered again with each new editor. A repeated call for one document would do no harm, as
    // DocumentLeaves returns when the table has no entry.
    CATOmbAddRemovalObserver(&DocumentLeaves);
    editor = new CATFrmEditor(iDocument);
  }
  return editor;
}

CATFrmWindow* CATFrmEditor::CreateDefaultWindow() {
  if (!m_document) return nullptr;
  CATFrmLayout* layout = CATFrmLayout::CreateLayout();
  CATFrmWindow* window = nullptr;
  const CATIDocumentEdit_var edit(m_document);
  if (!!edit) {
    // The document makes its own window (and may make it current); one that is not in the
    // layout yet joins it as the current window.
    CATBaseUnknown_var keepEditor(this);
    window = edit->CreateDefaultWindow(this);
    if (!window) return nullptr;
    // A document may have put its window into the layout itself; adding only a missing one keeps
    // the choice of current window that the document made.
    if (!layout->GetWindowList().Locate(window)) layout->AddWindow(window);
  } else {
    window = new CATFrmWindow(this, m_document->DisplayName());
    ShowPart(window, m_document);
    layout->AddWindow(window);
  }
  // Both branches arrive with the creation reference still held. After this the returned pointer
  // is borrowed and lasts as long as the layout or somebody else holds the window.
  window->Release();  // the layout holds it
  // A shown document stays in the session until it is closed or unlocked on purpose.
  m_document->TakeShownLock();
  return window;
}

// ---- CATIEditor on documents -----------------------------------------------------------------

class CATFrmDocumentEditor : public CATIEditor {
  CATDeclareClass
 public:
  // If the extended object is not a CATDocument the cast gives null, and GetEditorOf answers null
  // for that.
  CATFrmEditor* GetEditor() override { return CATFrmEditor::GetEditorOf(dynamic_cast<CATDocument*>(GetImpl())); }
};
CATImplementClass(CATFrmDocumentEditor, DataExtension, CATBaseUnknown, CATDocument)
CATImplementTIE(CATIEditor, CATFrmDocumentEditor)

// ---- CATIIniInteractiveSession on the session ------------------------------------------------

class CATFrmInteractiveSession : public CATIIniInteractiveSession {
  CATDeclareClass
 public:
  HRESULT New(const CATUnicodeString& iType, CATIEditor** oEditor) override {
    // Cleared first, so that the caller finds null if no document can be made.
    if (oEditor) *oEditor = nullptr;
    CATDocument* doc = nullptr;
    HRESULT hr = CATDocumentServices::New(iType, doc);
    if (FAILED(hr)) return hr;
    return Show(doc, oEditor);
  }
  HRESULT Open(const CATUnicodeString& iPath, CATBoolean iReadOnly, CATIEditor** oEditor) override {
    if (oEditor) *oEditor = nullptr;
    CATDocument* doc = nullptr;
    HRESULT hr = CATDocumentServices::OpenDocument(iPath, doc, iReadOnly);
    if (FAILED(hr)) return hr;
    return Show(doc, oEditor);
  }
  HRESULT Close(CATIEditor* iEditor) override {
    // A null editor means the one of the current window.
    CATFrmEditor* editor = iEditor ? iEditor->GetEditor() : CATFrmEditor::GetCurrentEditor();
    CATDocument* doc = editor ? editor->GetDocument() : nullptr;
    if (!doc) return E_FAIL;
    // The host's own lock goes with its close; any other lock keeps the document.
    const bool bShown = doc->HoldsShownLock();
    doc->ReturnShownLock();
    const HRESULT hr = CATDocumentServices::Remove(*doc);
    // The lock is taken back only if it was held before, so a refused close leaves the locks as
    // they were. After a successful Remove the document is not touched any more, since it may be
    // gone.
    if (FAILED(hr) && bShown) doc->TakeShownLock();
    return hr;
  }

 private:
  static HRESULT Show(CATDocument* iDocument, CATIEditor** oEditor) {
    CATFrmEditor* editor = CATFrmEditor::GetEditorOf(iDocument);
    // E_FAIL covers a document without a session, which gets no editor, and one whose own editing
    // side makes no window.
    if (!editor || !editor->CreateDefaultWindow()) return E_FAIL;
    // The caller receives a counted interface and has to release it.
    if (oEditor) return iDocument->QueryInterface(IID_CATIEditor, reinterpret_cast<void**>(oEditor));
    return S_OK;
  }
};
CATImplementClass(CATFrmInteractiveSession, DataExtension, CATBaseUnknown, CATSession)
CATImplementTIE(CATIIniInteractiveSession, CATFrmInteractiveSession)
