// A PDM structure window: the side of a host navigation window that shows the rep trees of one
// rep node container. Only a window that was given its container (SetNecessaryData) is a PDM
// window; on any other navigation window the extension stays inert.
//
// A bound window follows the layout's window events: any activation renews its background and
// title, and the deletion of its own window (recognised by its absence from the layout) makes
// it clean up. It subscribes to the layout current when it is bound and unsubscribes from that
// same layout when it cleans up or ends.
#include <memory>
#include <unordered_set>

#include "CATCallbackManager.h"
#include "CATError.h"
#include "CATFrmLayout.h"
#include "CATFrmNavigGraphicWindow.h"
#include "CATFrmWindow.h"
#include "CATListOfCATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATMsgCatalog.h"
#include "CATNavigBox.h"
#include "CATViewer.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTIGlobal.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmNodeCont.h"
#include "QKTIQktFrmWindow.h"
#include "QKTIRepNode.h"
#include "QKTIRepNodeCont.h"
#include "QKTNodeRelationInfo.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPromptUtil.h"
#include "QKTSchemaUtil.h"
#include "QKTUserInterfaceUtil.h"

// Ties a navigation window to one rep node container and keeps the window's trees, background and
// title in step with it. SetNecessaryData has to come first, as it supplies the window and the
// container and subscribes to the layout; Initialize then adds the remaining roots and builds the
// trees. Later refreshes go through Update, which brings the PDM graph up to date before
// RefreshTrees redraws from it. Cleanup undoes the binding and leaves the object unbound, whether
// it is called from outside or by the callback for deleted windows.
class QKTEQktFrmWindowOnFrmNavigGraphicWindow : public QKTIQktFrmWindow {
  CATDeclareClass
 public:
  QKTEQktFrmWindowOnFrmNavigGraphicWindow();
  ~QKTEQktFrmWindowOnFrmNavigGraphicWindow() override;
  QKTEQktFrmWindowOnFrmNavigGraphicWindow(const QKTEQktFrmWindowOnFrmNavigGraphicWindow&) = delete;
  QKTEQktFrmWindowOnFrmNavigGraphicWindow& operator=(const QKTEQktFrmWindowOnFrmNavigGraphicWindow&) = delete;

  HRESULT SetNecessaryData(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow,
                           QKTIRepNodeCont_var* pspIRepNodeCont) override;
  HRESULT Initialize() override;
  HRESULT GetFrmWindowPtr(CATFrmWindow** ppFrmWindow) override;
  HRESULT GetWindowTitle(CATUnicodeString* pusWindowTitle) override;
  // Exchanges the container of a window that is already bound, whereas SetNecessaryData supplies
  // window and container together.
  HRESULT SetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) override;
  HRESULT GetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) override;
  HRESULT Update(const unsigned char& ibUpdateRootNodeList, const unsigned char& ibReorderRootNodes,
                 CATUnicodeString usResponseFileName) override;
  HRESULT UpdateWindowTitle() override;
  HRESULT Cleanup() override;

  // Both callbacks have the signature that AddCallback expects. They ignore the arguments and work
  // from the members and the current layout.
  void OnWindowActivatedCallback(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback);
  void OnWindowDeletedCallback(CATCallbackEvent, void*, CATNotification*, CATSubscriberData, CATCallback);

 private:
  HRESULT SetBackgroundColor();
  HRESULT GetRepNodeClassNames(const CATListValCATBaseUnknown_var& iRepNodes, CATListValCATUnicodeString* pClassNames);
  HRESULT WriteClassNamesToString(const CATListValCATUnicodeString& iClassNames, CATUnicodeString* pusString);
  // Rebuilds the trees of the bound container and renews colour and title.
  HRESULT RefreshTrees(const unsigned char& ibUpdateRootNodeList, const unsigned char& ibReorderRootNodes);
  // Subscribes to the current layout's window events (once).
  void Subscribe();
  // Removes the subscriptions from the layout subscribed to.
  void Unsubscribe();

  // The last computed title, with the login suffix. It reads "INVALID" until UpdateWindowTitle has
  // run and keeps its value after Cleanup.
  CATUnicodeString m_usWindowTitle;
  CATFrmNavigGraphicWindow* m_pFrmNavigGraphicWindow;  // the window's; not owned
  // Null before the binding and after Cleanup; Update, UpdateWindowTitle and GetRepNodeContainer
  // use this to recognise an unbound window.
  QKTIRepNodeCont_var m_spIRepNodeCont;
  CATFrmLayout* m_pSubscribedLayout;  // the layout whose events it receives, null while none
};

CATImplementClass(QKTEQktFrmWindowOnFrmNavigGraphicWindow, DataExtension, CATBaseUnknown, CATFrmNavigGraphicWindow)
CATImplementTIE(QKTIQktFrmWindow, QKTEQktFrmWindowOnFrmNavigGraphicWindow)

namespace {
// The roots of a navigation box, copied (the box's list is deleted); empty for no list.
void CopyRoots(CATNavigBox* pNavigBox, CATListValCATBaseUnknown_var* pRoots) {
  // Emptied first, so that a box without a list does not leave older entries with the caller.
  pRoots->RemoveAll();
  const std::unique_ptr<CATListValCATBaseUnknown_var> pList(pNavigBox->GetAllRoots());
  if (pList) *pRoots = *pList;
}
}  // namespace

QKTEQktFrmWindowOnFrmNavigGraphicWindow::QKTEQktFrmWindowOnFrmNavigGraphicWindow()
    : m_usWindowTitle("INVALID"), m_pFrmNavigGraphicWindow(NULL), m_pSubscribedLayout(NULL) {
  QKTDebugUtil debug("QKTEQktFrmWindowOnFrmNavigGraphicWindow::QKTEQktFrmWindowOnFrmNavigGraphicWindow", 0);
}

QKTEQktFrmWindowOnFrmNavigGraphicWindow::~QKTEQktFrmWindowOnFrmNavigGraphicWindow() {
  QKTDebugUtil debug("QKTEQktFrmWindowOnFrmNavigGraphicWindow::~QKTEQktFrmWindowOnFrmNavigGraphicWindow", 0);
  // The layout holds a pointer to this object for its callbacks, so the subscription must not
  // outlast it. After a Cleanup this call finds nothing to do.
  Unsubscribe();
  m_spIRepNodeCont = NULL_var;
  m_pFrmNavigGraphicWindow = NULL;
}

void QKTEQktFrmWindowOnFrmNavigGraphicWindow::Subscribe() {
  // Both binding methods call this, and the check keeps a window that goes through both from
  // receiving each event twice.
  if (m_pSubscribedLayout != NULL) return;
  CATFrmLayout* pLayout = CATFrmLayout::GetCurrentLayout();
  // Without a layout the object stays unsubscribed, and the next binding call tries again.
  if (pLayout == NULL) return;
  ::AddCallback(this, pLayout, CATFrmWindow::WINDOW_ACTIVATED(),
                &QKTEQktFrmWindowOnFrmNavigGraphicWindow::OnWindowActivatedCallback);
  ::AddCallback(this, pLayout, CATFrmWindow::WINDOW_DELETED(),
                &QKTEQktFrmWindowOnFrmNavigGraphicWindow::OnWindowDeletedCallback);
  // Remembered because another layout may be current by the time Unsubscribe runs.
  m_pSubscribedLayout = pLayout;
}

void QKTEQktFrmWindowOnFrmNavigGraphicWindow::Unsubscribe() {
  if (m_pSubscribedLayout == NULL) return;
  // A layout that ended took its subscriptions with it; a layout at the same address holds
  // none of this extension's.
  (void)QKTUserInterfaceUtil::RemoveAllCallbacks(this, m_pSubscribedLayout);  // always succeeds
  m_pSubscribedLayout = NULL;
}

HRESULT QKTEQktFrmWindowOnFrmNavigGraphicWindow::SetNecessaryData(CATFrmNavigGraphicWindow* pFrmNavigGraphicWindow,
                                                                  QKTIRepNodeCont_var* pspIRepNodeCont) {
  QKTDebugUtil debug("QKTEQktFrmWindowOnFrmNavigGraphicWindow::SetNecessaryData", 0);
  // The container is told its window before the subscription starts, so an event meets an object
  // that is fully bound. Nothing is drawn yet; that is left to Initialize.
  QKT_ASSERT(pFrmNavigGraphicWindow != NULL);
  QKT_ASSERT(pspIRepNodeCont != NULL);
  m_pFrmNavigGraphicWindow = pFrmNavigGraphicWindow;
  m_spIRepNodeCont = *pspIRepNodeCont;
  QKT_CHECK_VAR(m_spIRepNodeCont);
  QKT_CHECK_HR(m_spIRepNodeCont->SetQktFrmWindowPtr(m_pFrmNavigGraphicWindow), "m_spIRepNodeCont->SetQktFrmWindowPtr");
  Subscribe();
  QKT_RETURN_OK;
}

HRESULT QKTEQktFrmWindowOnFrmNavigGraphicWindow::SetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) {
  QKTDebugUtil debug("QKTEQktFrmWindowOnFrmNavigGraphicWindow::SetRepNodeContainer", 0);
  QKT_ASSERT(pspIRepNodeCont != NULL);
  // The old container is cleaned up while this object still holds it; after the assignment below
  // it could no longer be reached from here.
  if (!!m_spIRepNodeCont) QKT_CHECK_HR(m_spIRepNodeCont->Cleanup(), "m_spIRepNodeCont->Cleanup");
  m_spIRepNodeCont = *pspIRepNodeCont;
  QKT_CHECK_VAR(m_spIRepNodeCont);
  // The window comes from an earlier SetNecessaryData, so this method cannot bind a window by
  // itself. The trees are not rebuilt here either; that takes a following Update or Initialize.
  QKT_ASSERT(m_pFrmNavigGraphicWindow != NULL);
  QKT_CHECK_HR(m_spIRepNodeCont->SetQktFrmWindowPtr(m_pFrmNavigGraphicWindow), "m_spIRepNodeCont->SetQktFrmWindowPtr");
  Subscribe();
  QKT_RETURN_OK;
}

HRESULT QKTEQktFrmWindowOnFrmNavigGraphicWindow::Initialize() {
  QKTDebugUtil debug("QKTEQktFrmWindowOnFrmNavigGraphicWindow::Initialize", 0);
  QKT_ASSERT(m_pFrmNavigGraphicWindow != NULL);
  QKT_CHECK_VAR(m_spIRepNodeCont);
  CATListValCATBaseUnknown_var RootNodes;
  QKT_CHECK_HR(m_spIRepNodeCont->GetRepRootNodes(&RootNodes, FALSE, FALSE), "m_spIRepNodeCont->GetRepRootNodes");
  // With a single root there is nothing to add, since the window already shows it.
  if (RootNodes.Size() > 1) {
    CATNavigBox* pNavigBox = m_pFrmNavigGraphicWindow->GetNavigBox();
    QKT_ASSERT(pNavigBox != NULL);
    // The window was made on the first root; Initialize runs more than once on a new window,
    // so only roots the box does not show yet are added.
    CATListValCATBaseUnknown_var Shown;
    CopyRoots(pNavigBox, &Shown);
    std::unordered_set<const CATBaseUnknown*> shown;
    // Nodes are compared by the address of their implementation, so two handles on one node count
    // as the same.
    for (int i = 1; i <= Shown.Size(); ++i) shown.insert(Shown[i].Impl());
    // Starts at 2 because the first root came with the window. With roots A, B and C, the first
    // run finds A shown and adds B and C; a second run finds all three and adds none.
    for (int i = 2; i <= RootNodes.Size(); ++i)
      if (!shown.count(RootNodes[i].Impl())) pNavigBox->AddRoot(RootNodes[i]);
  }
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont),
               "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  // An empty path merges nothing: it starts a new action of the graph.
  QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(CATUnicodeString(), NULL, NULL), "spIPdmNodeCont->UpdatePdmGraph");
  // TRUE has the list of root nodes updated, and FALSE leaves their order alone.
  QKT_CHECK_HR(RefreshTrees(TRUE, FALSE), "RefreshTrees");
  QKT_RETURN_OK;
}

HRESULT QKTEQktFrmWindowOnFrmNavigGraphicWindow::RefreshTrees(const unsigned char& ibUpdateRootNodeList,
                                                              const unsigned char& ibReorderRootNodes) {
  QKTDebugUtil debug("QKTEQktFrmWindowOnFrmNavigGraphicWindow::RefreshTrees", 0);
  // The tree update wants relation information; a default-constructed object is passed because a
  // plain refresh has none to give.
  const QKTNodeRelationInfo NoRelations;
  QKT_CHECK_HR(m_spIRepNodeCont->UpdateAllRepTrees(ibUpdateRootNodeList, ibReorderRootNodes, NoRelations, NULL, NULL, TRUE),
               "m_spIRepNodeCont->UpdateAllRepTrees");
  QKT_CHECK_HR(SetBackgroundColor(), "SetBackgroundColor");
  // The title comes last because it is built from the roots in the navigation box, which the tree
  // update may have changed.
  QKT_CHECK_HR(UpdateWindowTitle(), "UpdateWindowTitle");
  QKT_RETURN_OK;
}

HRESULT QKTEQktFrmWindowOnFrmNavigGraphicWindow::GetFrmWindowPtr(CATFrmWindow** ppFrmWindow) {
  QKTDebugUtil debug("QKTEQktFrmWindowOnFrmNavigGraphicWindow::GetFrmWindowPtr", 0);
  QKT_ASSERT(ppFrmWindow != NULL);
  *ppFrmWindow = m_pFrmNavigGraphicWindow;
  // Before the binding and after Cleanup there is no window, and the call does not succeed.
  // Callers that also clean up need to fetch the pointer first.
  QKT_ASSERT(*ppFrmWindow != NULL);
  QKT_RETURN_OK;
}

HRESULT QKTEQktFrmWindowOnFrmNavigGraphicWindow::GetWindowTitle(CATUnicodeString* pusWindowTitle) {
  QKTDebugUtil debug("QKTEQktFrmWindowOnFrmNavigGraphicWindow::GetWindowTitle", 0);
  // Returns the stored title without computing it anew; UpdateWindowTitle has to run for a change
  // of roots or user to show here.
  QKT_ASSERT(pusWindowTitle != NULL);
  *pusWindowTitle = m_usWindowTitle;
  QKT_RETURN_OK;
}

HRESULT QKTEQktFrmWindowOnFrmNavigGraphicWindow::GetRepNodeContainer(QKTIRepNodeCont_var* pspIRepNodeCont) {
  QKTDebugUtil debug("QKTEQktFrmWindowOnFrmNavigGraphicWindow::GetRepNodeContainer", 0);
  QKT_ASSERT(pspIRepNodeCont != NULL);
  if (!m_spIRepNodeCont) {
    QKT_TRACE("QKTEQktFrmWindowOnFrmNavigGraphicWindow::GetRepNodeContainer -> m_spIRepNodeCont == NULL_var");
    QKT_RETURN_FAIL;
  }
  *pspIRepNodeCont = m_spIRepNodeCont;
  QKT_RETURN_OK;
}

HRESULT QKTEQktFrmWindowOnFrmNavigGraphicWindow::Update(const unsigned char& ibUpdateRootNodeList,
                                                        const unsigned char& ibReorderRootNodes,
                                                        CATUnicodeString usResponseFileName) {
  QKTDebugUtil debug("QKTEQktFrmWindowOnFrmNavigGraphicWindow::Update", 0);
  // RefreshTrees uses the container without a check of its own, so an unbound window has to be
  // turned away here.
  if (!m_spIRepNodeCont) QKT_RETURN_FAIL;
  QKTIPdmNodeCont_var spIPdmNodeCont;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&spIPdmNodeCont),
               "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(spIPdmNodeCont);
  // Stays empty when no response file is named. The graph update then merges nothing and only
  // starts a new action, as in Initialize.
  CATUnicodeString usFilePath;
  if (usResponseFileName != "") {
    // The name may come from a response: its file-name part is checked before the join.
    QKT_CHECK_HR(QKTFileUtil::CreateExMapFilePath(usResponseFileName, &usFilePath), "QKTFileUtil::CreateExMapFilePath");
    QKT_ASSERT(usFilePath != "");
  }
  // The graph is updated before the trees, because the trees are rebuilt from its nodes.
  QKT_CHECK_HR(spIPdmNodeCont->UpdatePdmGraph(usFilePath, NULL, NULL), "spIPdmNodeCont->UpdatePdmGraph");
  QKT_CHECK_HR(RefreshTrees(ibUpdateRootNodeList, ibReorderRootNodes), "RefreshTrees");
  QKT_RETURN_OK;
}

HRESULT QKTEQktFrmWindowOnFrmNavigGraphicWindow::UpdateWindowTitle() {
  QKTDebugUtil debug("QKTEQktFrmWindowOnFrmNavigGraphicWindow::UpdateWindowTitle", 0);
  // An unbound window has no title to renew, which counts as success and not as a failure.
  if (m_pFrmNavigGraphicWindow == NULL || !m_spIRepNodeCont) QKT_RETURN_OK;
  CATNavigBox* pNavigBox = m_pFrmNavigGraphicWindow->GetNavigBox();
  QKT_ASSERT(pNavigBox != NULL);
  CATListValCATBaseUnknown_var Roots;
  CopyRoots(pNavigBox, &Roots);
  // A single root lends the window its own display string. Several roots are summed up by their
  // class names, and with no root the title is empty before the suffix.
  if (Roots.Size() == 1) {
    QKTIRepNode_var spIRepNodeOnSingleRootNode(Roots[1]);
    QKT_CHECK_VAR(spIRepNodeOnSingleRootNode);
    // Overwrites the stored title completely, as the other branch does, so the login suffix added
    // below does not pile up from one call to the next.
    const HRESULT hr = spIRepNodeOnSingleRootNode->GetDisplayString(&m_usWindowTitle);
    if (FAILED(hr)) return hr;  // its error goes up as it is
  } else {
    CATListValCATUnicodeString ClassNames;
    QKT_CHECK_HR(GetRepNodeClassNames(Roots, &ClassNames), "GetRepNodeClassNames");
    QKT_CHECK_HR(WriteClassNamesToString(ClassNames, &m_usWindowTitle), "WriteClassNamesToString");
  }
  CATUnicodeString usUser;
  const HRESULT hrLogin = QKTPdmSessionUtil::GetSessionLoginInformation(&usUser, NULL, NULL, NULL, NULL);
  if (FAILED(hrLogin)) {
    // Without the login information the title goes without its suffix.
    QKT_CHECK_HR_TRACE(hrLogin, "QKTPdmSessionUtil::GetSessionLoginInformation");
    // Drops whatever the failed query may have written, so that the test below skips the suffix.
    usUser = "";
  }
  if (usUser != "") {
    // For the title "Part", the user "user1" and a catalogue text T, the result is "Part (T
    // user1)".
    m_usWindowTitle = m_usWindowTitle + " (" + CATMsgCatalog::BuildMessage("QKTUI", "QKTUI.LoggedInAs", NULL, 0, "") +
                      " " + usUser + ")";
  }
  m_pFrmNavigGraphicWindow->SetBaseName(m_usWindowTitle);
  QKT_RETURN_OK;
}

HRESULT QKTEQktFrmWindowOnFrmNavigGraphicWindow::GetRepNodeClassNames(const CATListValCATBaseUnknown_var& iRepNodes,
                                                                      CATListValCATUnicodeString* pClassNames) {
  QKTDebugUtil debug("QKTEQktFrmWindowOnFrmNavigGraphicWindow::GetRepNodeClassNames", 0);
  QKT_ASSERT(pClassNames != NULL);
  pClassNames->RemoveAll();
  // Lets each class name through once, at its first appearance: roots of the classes Part,
  // Document and Part give Part, Document.
  std::unordered_set<std::string> seen;  // beside the list, which keeps the order
  for (int i = 1; i <= iRepNodes.Size(); ++i) {
    QKTIRepNode_var spIRepNode(iRepNodes[i]);
    QKT_CHECK_VAR(spIRepNode);
    QKTIPdmNode_var spIPdmNode;
    QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, TRUE, NULL), "spIRepNode->GetPdmNode");
    CATUnicodeString usClassName;
    QKT_CHECK_HR(QKTSchemaUtil::GetNlsClassName(spIPdmNode, &usClassName), "QKTSchemaUtil::GetNlsClassName");
    // The second member of insert's result is true only when the name was not in the set before.
    if (seen.insert(usClassName.StdString()).second) pClassNames->Append(usClassName);
  }
  QKT_RETURN_OK;
}

HRESULT QKTEQktFrmWindowOnFrmNavigGraphicWindow::WriteClassNamesToString(const CATListValCATUnicodeString& iClassNames,
                                                                         CATUnicodeString* pusString) {
  QKTDebugUtil debug("QKTEQktFrmWindowOnFrmNavigGraphicWindow::WriteClassNamesToString", 0);
  QKT_ASSERT(pusString != NULL);
  *pusString = "";
  // The title names at most three classes. Five names A to E give "A, B, C, ...", while exactly
  // three give "A, B, C" without the dots.
  const int count = iClassNames.Size() < 3 ? iClassNames.Size() : 3;
  for (int i = 1; i <= count; ++i) {
    if (i > 1) pusString->Append(", ");
    pusString->Append(iClassNames[i]);
  }
  if (iClassNames.Size() > 3) pusString->Append(", ...");
  QKT_RETURN_OK;
}

HRESULT QKTEQktFrmWindowOnFrmNavigGraphicWindow::SetBackgroundColor() {
  QKTDebugUtil debug("QKTEQktFrmWindowOnFrmNavigGraphicWindow::SetBackgroundColor", 0);
  if (m_pFrmNavigGraphicWindow == NULL) QKT_RETURN_OK;
  // The colour is read from the schema at every call, so a changed setting shows at the next
  // activation or refresh.
  float red = 0.f, green = 0.f, blue = 0.f;
  QKT_CHECK_HR(QKTSchemaUtil::GetQktWindowBackgroundColor(&red, &green, &blue),
               "QKTSchemaUtil::GetQktWindowBackgroundColor");
  CATViewer* pWindowNavigViewer = m_pFrmNavigGraphicWindow->GetViewer();
  QKT_ASSERT(pWindowNavigViewer != NULL);
  pWindowNavigViewer->SetBackgroundColor(red, green, blue);
  QKT_RETURN_OK;
}

HRESULT QKTEQktFrmWindowOnFrmNavigGraphicWindow::Cleanup() {
  QKTDebugUtil debug("QKTEQktFrmWindowOnFrmNavigGraphicWindow::Cleanup", 0);
  // A second Cleanup stops here, because the first one has reset the container.
  QKT_CHECK_VAR(m_spIRepNodeCont);
  // The global list is searched for this extension's own handle. The handle also keeps the object
  // alive when the list drops what may be the last other reference.
  QKTIQktFrmWindow_var spIQktFrmWindowOnThis(this);
  QKT_CHECK_VAR(spIQktFrmWindowOnThis);
  QKTIGlobal_var spIGlobal;
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalInterface(&spIGlobal), "QKTGlobVarsUtil::GetGlobalInterface");
  QKT_CHECK_VAR(spIGlobal);
  QKT_CHECK_HR(spIGlobal->RemoveQktFrmWindowFromList(spIQktFrmWindowOnThis), "spIGlobal->RemoveQktFrmWindowFromList");
  // The container is cleaned up while the window pointer is still set; only then are the roots
  // taken out of the navigation box.
  QKT_CHECK_HR(m_spIRepNodeCont->Cleanup(), "m_spIRepNodeCont->Cleanup");
  if (m_pFrmNavigGraphicWindow != NULL) {
    if (CATNavigBox* pNavigBox = m_pFrmNavigGraphicWindow->GetNavigBox()) pNavigBox->RemoveAllRoots();
  }
  // From here on no window event reaches this object, so the pointers below can be reset without a
  // callback meeting a half-unbound state.
  Unsubscribe();
  m_pFrmNavigGraphicWindow = NULL;
  m_spIRepNodeCont = NULL_var;
  QKT_RETURN_OK;
}

void QKTEQktFrmWindowOnFrmNavigGraphicWindow::OnWindowActivatedCallback(CATCallbackEvent, void*, CATNotification*,
                                                                        CATSubscriberData, CATCallback) {
  // The layout reports the activation of any of its windows, so this also runs when another window
  // comes to the front, and a changed login then shows in each bound window's title.
  QKTDebugUtil debug("QKTEQktFrmWindowOnFrmNavigGraphicWindow::OnWindowActivatedCallback", 0);
  // A CATError is shown to the user here and does not travel on into the host's event dispatch.
  // The two steps are independent: when the colour fails, the title is still renewed.
  CATTry {
    if (FAILED(SetBackgroundColor())) {
      QKT_TRACE("QKTEQktFrmWindowOnFrmNavigGraphicWindow::OnWindowActivatedCallback -> SetBackgroundColor !");
    }
    if (FAILED(UpdateWindowTitle())) {
      QKT_TRACE("QKTEQktFrmWindowOnFrmNavigGraphicWindow::OnWindowActivatedCallback -> UpdateWindowTitle !");
    }
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}

void QKTEQktFrmWindowOnFrmNavigGraphicWindow::OnWindowDeletedCallback(CATCallbackEvent, void*, CATNotification*,
                                                                      CATSubscriberData, CATCallback) {
  // The event does not say here which window went, so the layout's list is searched for this
  // object's own window. If it is still listed, another window was deleted and nothing is done.
  QKTDebugUtil debug("QKTEQktFrmWindowOnFrmNavigGraphicWindow::OnWindowDeletedCallback", 0);
  CATTry {
    CATFrmLayout* pFrmLayout = CATFrmLayout::GetCurrentLayout();
    QKT_ASSERT_THROW(pFrmLayout != NULL);
    const CATListPtrCATFrmWindow Windows = pFrmLayout->GetWindowList();
    if (m_pFrmNavigGraphicWindow != NULL && !Windows.Locate(m_pFrmNavigGraphicWindow)) {
      // Keeps the extension (and its window) alive while it leaves the window list.
      QKTIQktFrmWindow_var spKeep(this);
      // The callback has no result to return, so a failed Cleanup is thrown and ends up in the
      // catch below, where it is shown.
      QKT_CHECK_HR_THROW(Cleanup(), "Cleanup");
    }
  }
  CATCatch(CATError, pError) { QKT_SHOW_FAILURE(pError); }
  CATEndTry;
}
