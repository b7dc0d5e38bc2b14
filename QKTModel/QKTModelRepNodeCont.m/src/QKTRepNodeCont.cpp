// The rep node container component "QKTRepNodeCont": its extensions and their registration,
// construction and destruction, the link to the PDM graph, the settings that choose which PDM
// nodes and which child relations a build considers, and Cleanup.
#include "QKTERepNodeContOnRepNodeCont.h"

#include <new>

#include "CATICreateInstance.h"
#include "CATIContainer.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTGlobVarsUtil.h"
#include "QKTHashTableUtil.h"
#include "QKTProcessStateRegistration.h"

// ---- The component and its extensions ------------------------------------------------------------

// The component registers its container with the PDM graph as soon as it exists: the extension
// knows its component only once the host has made it, so the component asks for it here.
class QKTRepNodeCont : public CATBaseUnknown {
  CATDeclareClass

 public:
  QKTRepNodeCont() {
    QKTIRepNodeCont* pIRepNodeCont = NULL;
    if (FAILED(QueryInterface(IID_QKTIRepNodeCont, reinterpret_cast<void**>(&pIRepNodeCont))) || !pIRepNodeCont) return;
    if (FAILED(static_cast<QKTERepNodeContOnRepNodeCont*>(pIRepNodeCont)->SetLinkToGlobalPdmNodeContainer()))
      QKT_TRACE("QKTERepNodeContOnRepNodeCont::QKTERepNodeContOnRepNodeCont -> SetLinkToGlobalPdmNodeContainer FAILED");
    pIRepNodeCont->Release();
  }
  QKTRepNodeCont(const QKTRepNodeCont&) = delete;
  QKTRepNodeCont& operator=(const QKTRepNodeCont&) = delete;
};
CATImplementClass(QKTRepNodeCont, Implementation, CATBaseUnknown, CATNull)

CATImplementClass(QKTERepNodeContOnRepNodeCont, DataExtension, CATBaseUnknown, QKTRepNodeCont)
CATImplementTIE(QKTIRepNodeCont, QKTERepNodeContOnRepNodeCont)

// The host's container interface: a rep node container holds no features and belongs to no
// document, whatever rep nodes it holds.
class QKTEContainerOnRepNodeCont : public CATIContainer {
  CATDeclareClass

 public:
  CATDocument* GetContainerDocument() override { return NULL; }
};
CATImplementClass(QKTEContainerOnRepNodeCont, DataExtension, CATBaseUnknown, QKTRepNodeCont)
CATImplementTIE(CATIContainer, QKTEContainerOnRepNodeCont)

// Makes the implementation object when the late type is instantiated by name.
class QKTECreateInstanceOnRepNodeCont : public CATICreateInstance {
  CATDeclareClass

 public:
  HRESULT CreateInstance(void** oppInstance) override {
    if (!oppInstance) return E_INVALIDARG;
    QKTRepNodeCont* pRepNodeCont = new (std::nothrow) QKTRepNodeCont;
    if (!pRepNodeCont) return E_OUTOFMEMORY;
    *oppInstance = pRepNodeCont;
    return S_OK;
  }
};
CATImplementClass(QKTECreateInstanceOnRepNodeCont, CodeExtension, CATBaseUnknown, QKTRepNodeCont)
CATImplementTIE(CATICreateInstance, QKTECreateInstanceOnRepNodeCont)

// ---- Process-wide values --------------------------------------------------------------------------

int QKTERepNodeContOnRepNodeCont::s_NextRepNodeContId = 0;
int QKTERepNodeContOnRepNodeCont::s_RepNodeCounter = 0;
int QKTERepNodeContOnRepNodeCont::s_MaxExpansionLevel = -1;
unsigned char QKTERepNodeContOnRepNodeCont::s_bMaxExpansionLevelReached = FALSE;
int QKTERepNodeContOnRepNodeCont::s_ReachedExpansionLevel = -1;

namespace {

// Back to the values above: the next container and rep node are numbered from the start, the
// expansion limit is read again from the schema by the next build.
void ResetRepNodeContValues() {
  QKTERepNodeContOnRepNodeCont::s_NextRepNodeContId = 0;
  QKTERepNodeContOnRepNodeCont::s_RepNodeCounter = 0;
  QKTERepNodeContOnRepNodeCont::s_MaxExpansionLevel = -1;
  QKTERepNodeContOnRepNodeCont::s_bMaxExpansionLevelReached = FALSE;
  QKTERepNodeContOnRepNodeCont::s_ReachedExpansionLevel = -1;
}
const QKTProcessStateRegistration s_RepNodeContRegistration(&ResetRepNodeContValues);

}  // namespace

// ---- Construction and destruction ------------------------------------------------------------------

QKTERepNodeContOnRepNodeCont::QKTERepNodeContOnRepNodeCont()
    : m_pQktFrmNavigGraphicWindow(NULL),
      m_bIncActionIndex(TRUE),
      m_PdmNodesToConsider(ONLY_CURRENT_NODES),
      m_RepChildRelationsToUpdate(ONLY_NEW_RELATIONS),
      m_Id(0),
      m_PdmNodesInCurrentBranch(QKTHashTableQktNodeAttribute::Hash, QKTHashTableQktNodeAttribute::Compare, 100) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::QKTERepNodeContOnRepNodeCont", 0);
  // The link to the PDM graph is made by the component right after this (QKTRepNodeCont).
  m_Id = s_NextRepNodeContId++;
  CATUnicodeString usId;
  usId.BuildFromNum(m_Id);
  QKT_TRACE("created rep node container [" + usId + "]");
}

QKTERepNodeContOnRepNodeCont::~QKTERepNodeContOnRepNodeCont() {
  CATUnicodeString usId;
  usId.BuildFromNum(m_Id);
  QKT_TRACE("deleted rep node container [" + usId + "]");
  UnwatchWindow();
  // Entries left by an interrupted build are the table's; nothing else refers to them.
  (void)QKTHashTableUtil::RemoveAll(&m_PdmNodesInCurrentBranch, TRUE);
  m_spIPdmNodeCont = NULL_var;
}

// ---- Link to the PDM graph ------------------------------------------------------------------------

HRESULT QKTERepNodeContOnRepNodeCont::SetLinkToGlobalPdmNodeContainer() {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::SetLinkToGlobalPdmNodeContainer", 0);
  QKT_CHECK_HR(QKTGlobVarsUtil::GetGlobalPdmNodeContainer(&m_spIPdmNodeCont), "QKTGlobVarsUtil::GetGlobalPdmNodeContainer");
  QKT_CHECK_VAR(m_spIPdmNodeCont);
  CATBaseUnknown_var spBaseUnknownOnThis(Component());
  QKT_CHECK_VAR(spBaseUnknownOnThis);
  QKT_CHECK_HR(m_spIPdmNodeCont->AddRepNodeContainer(&spBaseUnknownOnThis), "m_spIPdmNodeCont->AddRepNodeContainer");
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeContOnRepNodeCont::RemoveLinkToGlobalPdmNodeContainer() {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::RemoveLinkToGlobalPdmNodeContainer", 0);
  // A container that never got the graph was never registered: nothing to undo.
  if (!m_spIPdmNodeCont) QKT_RETURN_OK;
  CATBaseUnknown_var spBaseUnknownOnThis(Component());
  QKT_CHECK_VAR(spBaseUnknownOnThis);
  QKT_CHECK_HR(m_spIPdmNodeCont->RemoveRepNodeContainer(&spBaseUnknownOnThis),
               "m_spIPdmNodeCont->RemoveRepNodeContainer");
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeContOnRepNodeCont::CheckPdmGraphLink() {
  QKT_CHECK_VAR(m_spIPdmNodeCont);
  QKT_RETURN_OK;
}

// ---- Settings -------------------------------------------------------------------------------------

HRESULT QKTERepNodeContOnRepNodeCont::SetPdmNodesToConsider(const QKTNodesToRetrieve& PdmNodesToConsider) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::SetPdmNodesToConsider", 0);
  QKT_ASSERT((PdmNodesToConsider == ALL_NODES) || (PdmNodesToConsider == MOST_RECENTLY_UPDATED_NODES) ||
             (PdmNodesToConsider == ONLY_CURRENT_NODES));
  m_PdmNodesToConsider = PdmNodesToConsider;
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeContOnRepNodeCont::SetRepChildRelationsToUpdate(
    const QKTRepChildRelationsToUpdate& RepChildRelationsToUpdate) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::SetRepChildRelationsToUpdate", 0);
  QKT_ASSERT((RepChildRelationsToUpdate == ALL_RELATIONS_STORED_IN_REP_NODE) ||
             (RepChildRelationsToUpdate == ONLY_NEW_RELATIONS));
  m_RepChildRelationsToUpdate = RepChildRelationsToUpdate;
  QKT_RETURN_OK;
}

HRESULT QKTERepNodeContOnRepNodeCont::GetId(int* pId) {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::GetId", 0);
  QKT_ASSERT(pId != NULL);
  *pId = m_Id;
  QKT_RETURN_OK;
}

// ---- Cleanup --------------------------------------------------------------------------------------

HRESULT QKTERepNodeContOnRepNodeCont::Cleanup() {
  QKTDebugUtil debug("QKTERepNodeContOnRepNodeCont::Cleanup", 0);
  // The graph's registration may hold the last reference on this container: keep it alive until
  // the end of the call.
  const CATBaseUnknown_var spKeepAlive(Component());
  QKT_CHECK_HR(Clear(), "Clear");
  QKT_CHECK_HR(RemoveLinkToGlobalPdmNodeContainer(), "RemoveLinkToGlobalPdmNodeContainer");
  unsigned char bWindowIsSet = FALSE;
  QKT_CHECK_HR(QktFrmWindowPtrIsSet(&bWindowIsSet), "QktFrmWindowPtrIsSet");
  if (bWindowIsSet) QKT_CHECK_HR(SetQktFrmWindowPtrToNull(), "SetQktFrmWindowPtrToNull");
  QKT_RETURN_OK;
}
