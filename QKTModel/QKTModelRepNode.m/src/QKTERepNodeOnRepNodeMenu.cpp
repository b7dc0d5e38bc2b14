// The context-menu model of a rep node: the starters and sub-menus of its PDM window menu and the
// entries of the query dialog's menu. Both are built anew on every call, from the schema class of
// the PDM node shown, its version, its rights and the bounding-box setting; nothing is cached.
//
// A starter names a command header of the user-interface library by its id. The ids of the
// expand, custom-expand and context-create headers are composed here by the same rules the PDM
// workshop uses when it registers them: plain concatenation, no separators.
#include <memory>

#include "CATCmdAccess.h"
#include "CATCmdContainer.h"
#include "CATCmdSeparator.h"
#include "CATCmdStarter.h"
#include "CATError.h"
#include "CATMsgCatalog.h"
#include "CATString.h"
#include "QKTContextMenuInfo.h"
#include "QKTDebugUtil.h"
#include "QKTERepNodeOnRepNode.h"
#include "QKTEnvVarUtil.h"
#include "QKTExpDlgRelExpandInfo.h"
#include "QKTFailureChecks.h"
#include "QKTINodeAttributes.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmObjNode.h"
#include "QKTInfoUtil.h"
#include "QKTPdmTree.h"
#include "QKTRepNodeCtxMenuModel.h"
#include "QKTSchema.h"
#include "QKTSchemaForm.h"
#include "QKTSchemaNode.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaRelationship.h"
#include "QKTSchemaUtil.h"

namespace {

// Releases a command access that was not linked anywhere (a sub-menu left empty, a chain not
// handed out). Linked accesses are owned by their place.
struct QKTCmdAccessRelease {
  void operator()(CATCmdAccess* ipAccess) const {
    if (ipAccess != nullptr) ipAccess->Release();
  }
};
typedef std::unique_ptr<CATCmdAccess, QKTCmdAccessRelease> QKTCmdAccessPtr;

CATString ToHostString(const CATUnicodeString& iusText) { return CATString(iusText.ConvertToChar()); }

// A starter bound to a header id; the host shows the header's title and icon.
CATCmdStarter* NewStarter(const char* iName, const CATString& iHeaderId) {
  CATCmdStarter* pStarter = new CATCmdStarter(iName, CATCmdAccess::Persistent);
  pStarter->SetCommand(iHeaderId, 0);
  return pStarter;
}

// Puts a starter into a sub-menu through the caller's last-entry pointer: the first becomes the
// container's child, later ones are linked behind the last; with ibSeparatorFirst a separator is
// put between them, never into an empty container.
void AddToSubMenu(CATCmdContainer* pSubMenu, CATCmdAccess*& pLastItem, CATCmdAccess* pAccess,
                  unsigned char ibSeparatorFirst) {
  if (pLastItem == nullptr) {
    pSubMenu->SetChild(pAccess);
  } else {
    if (ibSeparatorFirst) {
      CATCmdSeparator* pSeparator = new CATCmdSeparator("NULL", CATCmdAccess::Persistent);
      pLastItem->SetNext(pSeparator);
      pLastItem = pSeparator;
    }
    pLastItem->SetNext(pAccess);
  }
  pLastItem = pAccess;
}

CATUnicodeString Translated(const char* iCatalog, const char* iKey) {
  return CATMsgCatalog::BuildMessage(iCatalog, iKey, nullptr, 0, "");
}

// The catalog and key of the sub-menu titles: the titles of their command headers.
#define QKT_SINGLE_EXPAND_TITLE "QKTCtxExpandCmdHdr", "QKTCtxExpandCmdHdr.QKTPdmWksCtxExpandCmdHdr.Title"
#define QKT_MULTI_EXPAND_TITLE "QKTCtxExpandMultiCmdHdr", "QKTCtxExpandMultiCmdHdr.QKTPdmWksCtxExpandMultiCmdHdr.Title"
#define QKT_CUSTOM_EXPAND_TITLE \
  "QKTCtxCustomExpandCmdHdr", "QKTCtxCustomExpandCmdHdr.QKTPdmWksCtxCustomExpandCmdHdr.Title"
#define QKT_CTX_CREATE_TITLE "QKTCtxCreateCmdHdr", "QKTCtxCreateCmdHdr.QKTPdmWksCtxCreateCmdHdr.Title"

// An empty sub-menu named by its translated title.
QKTCmdAccessPtr NewSubMenu(const char* iCatalog, const char* iKey) {
  return QKTCmdAccessPtr(new CATCmdContainer(Translated(iCatalog, iKey), CATCmdAccess::Persistent));
}

CATCmdContainer* AsContainer(const QKTCmdAccessPtr& ipAccess) { return static_cast<CATCmdContainer*>(ipAccess.get()); }

// Links a sub-menu behind the tail when it received items and is wanted; else it is released.
void LinkSubMenu(QKTCmdAccessPtr& ioSubMenu, bool ibWanted, CATCmdAccess*& ioTail) {
  if (!ibWanted || AsContainer(ioSubMenu)->GetChild() == nullptr) {
    ioSubMenu.reset();
    return;
  }
  CATCmdAccess* pSubMenu = ioSubMenu.release();
  ioTail->SetNext(pSubMenu);
  ioTail = pSubMenu;
}

}  // namespace

// ---- Sub-menu items -----------------------------------------------------------------------------

HRESULT QKTERepNodeOnRepNode::CreateExpandMenuItem(const unsigned char& ibMultipleExpand,
                                                   const unsigned char& ibSeparatorFirst,
                                                   const CATUnicodeString& iusSystem,
                                                   const CATUnicodeString& iusRelationName,
                                                   const CATUnicodeString& iusDirection,
                                                   const CATUnicodeString& iusRelationInfo, CATCmdAccess*& pLastItem,
                                                   CATCmdContainer* pSubMenu) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::CreateExpandMenuItem", 0);
  if (pSubMenu == nullptr) return S_OK;  // nothing to fill
  const CATUnicodeString usParts = iusSystem + iusRelationName + iusDirection + iusRelationInfo;
  CATString Id(ibMultipleExpand ? "MultiExpand" : "SingleExpand");
  Id.Append(ToHostString(usParts));
  AddToSubMenu(pSubMenu, pLastItem, NewStarter("\"dummy\"", Id), ibSeparatorFirst);
  return S_OK;
}

HRESULT QKTERepNodeOnRepNode::CreateCustomExpandMenuItem(const CATUnicodeString& iusSystem,
                                                         const CATUnicodeString& iusCustomization,
                                                         const CATUnicodeString& iusPdmTreeName,
                                                         CATCmdContainer* pSubMenu, CATCmdAccess*& pLastItem) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::CreateCustomExpandMenuItem", 0);
  if (pSubMenu == nullptr) return S_OK;
  CATString Id("PdmTree");
  Id.Append(ToHostString(iusSystem + iusCustomization + iusPdmTreeName));
  AddToSubMenu(pSubMenu, pLastItem, NewStarter("\"dummy\"", Id), 0);
  return S_OK;
}

HRESULT QKTERepNodeOnRepNode::CreateCtxCreateMenuItem(const CATUnicodeString& iusSystem,
                                                      const CATUnicodeString& iusClassName, CATCmdContainer* pSubMenu,
                                                      CATCmdAccess*& pLastItem) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::CreateCtxCreateMenuItem", 0);
  if (pSubMenu == nullptr) return S_OK;
  AddToSubMenu(pSubMenu, pLastItem, NewStarter("\"dummy\"", ToHostString(iusSystem + iusClassName)), 0);
  return S_OK;
}

// ---- Sub-menu builders --------------------------------------------------------------------------

HRESULT QKTERepNodeOnRepNode::CreateExpandSubMenuItems(CATCmdAccess*& pLastSingleExpandItem,
                                                       CATCmdAccess*& pLastMultiExpandItem,
                                                       CATCmdContainer* pSingleExpandSubMenu,
                                                       CATCmdContainer* pMultiExpandSubMenu) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::CreateExpandSubMenuItems", 0);
  QKTIRepNode_var spIRepNode(Component());
  QKT_CHECK_VAR(spIRepNode);
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, 1, nullptr), "spIRepNode->GetPdmNode");
  QKTSchema* pSchema = nullptr;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
  QKT_ASSERT(pSchema != NULL);
  CATUnicodeString usClassName;
  QKT_CHECK_HR(spIPdmNode->GetClassName(&usClassName), "spIPdmNode->GetClassName");
  const CATUnicodeString usSystem = pSchema->GetSystem();
  const int NbRelations = pSchema->GetRelationCount();

  // Left to right: the relations that list the class among their left objects.
  for (int i = 1; i <= NbRelations; ++i) {
    QKTSchemaRelation* pRelation = nullptr;
    QKT_CHECK_HR(pSchema->GetRelationPtr(i, &pRelation), "pSchema->GetRelationPtr");
    QKT_ASSERT(pRelation != NULL);
    QKTSchemaRelationship* pRelationship = pRelation->GetLeftToRightRelationshipPtr();
    for (int j = 1; j <= pRelation->GetLeftObjectNamesCount(); ++j) {
      CATUnicodeString usObjectName;
      QKT_CHECK_HR(pRelation->GetLeftObjectName(j, &usObjectName), "pRelation->GetLeftObjectName");
      if (usObjectName != usClassName || pRelationship == nullptr) continue;
      if (pRelationship->GetMultipleExpand() == "true")
        (void)CreateExpandMenuItem(1, 0, usSystem, pRelation->GetName(), "->", pRelation->GetInfo(),
                                   pLastMultiExpandItem, pMultiExpandSubMenu);  // always S_OK
      if (pRelation->GetExpandAllowed() == "true") {
        (void)CreateExpandMenuItem(0, 0, usSystem, pRelation->GetName(), "->", pRelation->GetInfo(),
                                   pLastSingleExpandItem, pSingleExpandSubMenu);  // always S_OK
        QKTContextMenuInfo Entry(QKT_CTX_MNU_EXPAND, pRelationship->GetName(),
                                 GetSchemaRelationshipDisplayName(pRelationship), "", 1);
        Entry.m_ExpandInfo = QKTExpDlgRelExpandInfo(pRelation, true, false, true);
        m_ListOfExpandContextMenuInfos.Append(Entry);
      }
    }
  }

  m_ListOfExpandContextMenuInfos.Append(QKTContextMenuInfo(QKT_CTX_MNU_SEPARATOR, "Sep1", "Sep1", "", 1));

  // Right to left: the relations that list the class among their right objects. Only the first
  // match of this pass may put a separator before its single-expand starter, and it spends that
  // chance whether or not it adds one.
  unsigned char bFirstMultiSeparator = 1;
  unsigned char bFirstSingleSeparator = 1;
  for (int i = 1; i <= NbRelations; ++i) {
    QKTSchemaRelation* pRelation = nullptr;
    QKT_CHECK_HR(pSchema->GetRelationPtr(i, &pRelation), "pSchema->GetRelationPtr");
    QKT_ASSERT(pRelation != NULL);
    QKTSchemaRelationship* pRelationship = pRelation->GetRightToLeftRelationshipPtr();
    for (int j = 1; j <= pRelation->GetRightObjectNamesCount(); ++j) {
      CATUnicodeString usObjectName;
      QKT_CHECK_HR(pRelation->GetRightObjectName(j, &usObjectName), "pRelation->GetRightObjectName");
      if (usObjectName != usClassName || pRelationship == nullptr) continue;
      if (pRelationship->GetMultipleExpand() == "true") {
        (void)CreateExpandMenuItem(1, bFirstMultiSeparator, usSystem, pRelation->GetName(), "<-",
                                   pRelation->GetInfo(), pLastMultiExpandItem, pMultiExpandSubMenu);  // always S_OK
        bFirstMultiSeparator = 0;
      }
      const unsigned char bSeparatorFirst = bFirstSingleSeparator;
      bFirstSingleSeparator = 0;
      if (pRelation->GetExpandAllowed() == "true") {
        (void)CreateExpandMenuItem(0, bSeparatorFirst, usSystem, pRelation->GetName(), "<-", pRelation->GetInfo(),
                                   pLastSingleExpandItem, pSingleExpandSubMenu);  // always S_OK
        QKTContextMenuInfo Entry(QKT_CTX_MNU_EXPAND, pRelationship->GetName(),
                                 GetSchemaRelationshipDisplayName(pRelationship), "", 1);
        Entry.m_ExpandInfo = QKTExpDlgRelExpandInfo(pRelation, false, false, true);
        m_ListOfExpandContextMenuInfos.Append(Entry);
      }
    }
  }
  return S_OK;
}

HRESULT QKTERepNodeOnRepNode::CreateCustomExpandSubMenuItem(CATCmdContainer* pCustomExpandSubMenu,
                                                            CATCmdAccess*& pLastItem) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::CreateCustomExpandSubMenuItem", 0);
  QKTIRepNode_var spIRepNode(Component());
  QKT_CHECK_VAR(spIRepNode);
  QKTSchema* pSchema = nullptr;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
  QKT_ASSERT(pSchema != NULL);
  CATUnicodeString usSystem;
  QKT_CHECK_HR(QKTSchemaUtil::GetSystem(&usSystem), "QKTSchemaUtil::GetSystem");
  CATUnicodeString usCustomization;
  QKT_CHECK_HR(QKTSchemaUtil::GetCustomization(&usCustomization), "QKTSchemaUtil::GetCustomization");
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, 1, nullptr), "spIRepNode->GetPdmNode");
  QKTIPdmObjNode_var spIPdmObjNode(spIPdmNode);
  QKT_CHECK_VAR(spIPdmObjNode);
  QKTSchemaObject* pSchemaObject = nullptr;
  QKT_CHECK_HR(spIPdmObjNode->GetSchemaObjectPtr(&pSchemaObject), "spIPdmObjNode->GetSchemaObjectPtr");
  QKT_ASSERT(pSchemaObject != NULL);
  for (int i = 1; i <= pSchemaObject->GetCustomExpandPdmTreeCount(); ++i) {
    QKTPdmTree* pPdmTree = nullptr;
    QKT_CHECK_HR(pSchemaObject->GetCustomExpandPdmTreePtr(i, &pPdmTree), "pSchemaObject->GetCustomExpandPdmTreePtr");
    QKT_CHECK_HR(CreateCustomExpandMenuItem(usSystem, usCustomization, pPdmTree->GetName(), pCustomExpandSubMenu,
                                            pLastItem),
                 "CreateCustomExpandMenuItem");
  }
  return S_OK;
}

HRESULT QKTERepNodeOnRepNode::CreateCtxCreateSubMenuItem(CATCmdContainer* pCtxCreateSubMenu, CATCmdAccess*& pLastItem) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::CreateCtxCreateSubMenuItem", 0);
  QKTIRepNode_var spIRepNode(Component());
  QKT_CHECK_VAR(spIRepNode);
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(spIRepNode->GetPdmNode(&spIPdmNode, 1, nullptr), "spIRepNode->GetPdmNode");
  QKTSchema* pSchema = nullptr;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
  QKT_ASSERT(pSchema != NULL);
  const CATUnicodeString usSystem = pSchema->GetSystem();
  QKTINodeAttributes_var spINodeAttrs(spIPdmNode);
  QKT_CHECK_VAR(spINodeAttrs);
  CATUnicodeString usClassName;
  QKT_CHECK_HR(spINodeAttrs->GetStringAttributeValue(pSchema->GetClassAttr(), &usClassName, 0, 0),
               "spINodeAttrs->GetStringAttributeValue");

  // The right objects of the relations that allow creation from this class, each name once.
  CATListValCATUnicodeString Candidates;
  for (int i = 1; i <= pSchema->GetRelationCount(); ++i) {
    QKTSchemaRelation* pRelation = nullptr;
    QKT_CHECK_HR(pSchema->GetRelationPtr(i, &pRelation), "pSchema->GetRelationPtr");
    QKT_ASSERT(pRelation != NULL);
    if (pRelation->GetCreateAllowed() != "true") continue;
    for (int j = 1; j <= pRelation->GetLeftObjectNamesCount(); ++j) {
      CATUnicodeString usLeftName;
      QKT_CHECK_HR(pRelation->GetLeftObjectName(j, &usLeftName), "pRelation->GetLefttClassName");
      if (usLeftName != usClassName) continue;
      for (int k = 1; k <= pRelation->GetRightObjectNamesCount(); ++k) {
        CATUnicodeString usRightName;
        QKT_CHECK_HR(pRelation->GetRightObjectName(k, &usRightName), "pRelation->GetRightClassName");
        if (Candidates.Locate(usRightName) == 0) Candidates.Append(usRightName);
      }
    }
  }

  // A candidate gets a starter when it is an object class with a "Create" form.
  for (int i = 1; i <= Candidates.Size(); ++i) {
    QKTSchemaObject* pObject = nullptr;
    if (pSchema->GetObjectPtr(Candidates[i], &pObject) != S_OK || pObject == nullptr) {
      CATError::CATCleanLastError();  // not an object class: skipped
      continue;
    }
    QKTSchemaForm* pForm = nullptr;
    if (pObject->GetFormPtr("Create", &pForm) != S_OK) {
      CATError::CATCleanLastError();  // no "Create" form: skipped
      continue;
    }
    (void)CreateCtxCreateMenuItem(usSystem, Candidates[i], pCtxCreateSubMenu, pLastItem);  // always S_OK
  }
  return S_OK;
}

// ---- The two menus ------------------------------------------------------------------------------

HRESULT QKTERepNodeOnRepNode::InitContextMenuInfo(CATCmdAccess** ppCmdAccess) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::InitContextMenuInfo", 0);
  if (ppCmdAccess != nullptr) *ppCmdAccess = nullptr;
  const char* pMenu = (ppCmdAccess != nullptr) ? QKT_CTX_PDM_WINDOW : QKT_CTX_QUERY_DIALOG;
  const bool bWindowMenu = (ppCmdAccess != nullptr);

  m_ListOfContextMenuInfos.RemoveAll();
  m_ListOfExpandContextMenuInfos.RemoveAll();
  QKTCmdAccessPtr spHead(new CATCmdSeparator("NULL", CATCmdAccess::Persistent));
  CATCmdAccess* pTail = spHead.get();

  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(GetPdmNode(&spIPdmNode, 1, nullptr), "GetPdmNode");
  QKT_ASSERT(spIPdmNode != NULL_var);
  QKTSchemaNode* pSchemaNode = nullptr;
  QKT_CHECK_HR(spIPdmNode->GetSchemaNodePtr(&pSchemaNode), "spIPdmNode->GetSchemaNodePtr");
  QKT_ASSERT(pSchemaNode != NULL);

  QKTCtxMenuFacts Facts;
  Facts.m_pSchemaNode = pSchemaNode;
  unsigned char bLatest = 1;
  if (FAILED(QKTInfoUtil::GetPdmVersionInfo(spIPdmNode, &bLatest))) {
    QKT_TRACE("QKTERepNodeOnRepNode::InitContextMenuInfo -> no version information, taken as latest version");
    CATError::CATCleanLastError();
    bLatest = 1;
  }
  Facts.m_bLatestVersion = bLatest != 0;
  Facts.m_bObjectNode = !!QKTIPdmObjNode_var(spIPdmNode);
  if (Facts.m_bObjectNode) {
    CATUnicodeString usBndBox;
    const bool bBndBoxOn = SUCCEEDED(QKTEnvVarUtil::GetOptionalEnvVarValue("QKT_BNDBOX_SUPPORT", &usBndBox)) &&
                           usBndBox == "ON";
    unsigned char bRoot = 0;
    Facts.m_bBndBoxRoot = bBndBoxOn && SUCCEEDED(IsRepRootNode(&bRoot)) && bRoot;
  }

  int NbRows = 0;
  const QKTCtxMenuRow* pRows = QKTGetCtxMenuRows(&NbRows);
  for (int r = 0; r < NbRows; ++r) {
    const QKTCtxMenuRow& Row = pRows[r];
    if (!QKTCtxMenuRowPresent(Row, Facts, nullptr)) continue;
    switch (Row.m_Kind) {
      case QKT_CTXROW_EXPAND_GROUP: {
        if (!QKTCtxMenuRowOffered(Row, Facts, pMenu)) break;
        QKTCmdAccessPtr spSingle = NewSubMenu(QKT_SINGLE_EXPAND_TITLE);
        QKTCmdAccessPtr spMulti = NewSubMenu(QKT_MULTI_EXPAND_TITLE);
        QKTCmdAccessPtr spCustom = NewSubMenu(QKT_CUSTOM_EXPAND_TITLE);
        m_ExpandContextMenuInfo = QKTContextMenuInfo(QKT_CTX_MNU_COMMAND, "Expand", Translated(QKT_SINGLE_EXPAND_TITLE),
                                                     "QKT_Ctx_Expand", 1);
        CATCmdAccess* pLastSingle = nullptr;
        CATCmdAccess* pLastMulti = nullptr;
        QKT_CHECK_HR(CreateExpandSubMenuItems(pLastSingle, pLastMulti, AsContainer(spSingle), AsContainer(spMulti)),
                     "CreateExpandSubMenuItems");
        LinkSubMenu(spSingle, bWindowMenu && QKTCtxMenuExpandActionUsedIn(Facts, "Expand", pMenu), pTail);
        LinkSubMenu(spMulti, bWindowMenu && QKTCtxMenuExpandActionUsedIn(Facts, "MultipleExpand", pMenu), pTail);
        CATCmdAccess* pLastCustom = nullptr;
        QKT_CHECK_HR(CreateCustomExpandSubMenuItem(AsContainer(spCustom), pLastCustom),
                     "CreateCustomExpandSubMenuItem");
        LinkSubMenu(spCustom, bWindowMenu && QKTCtxMenuExpandActionUsedIn(Facts, "CustomExpand", pMenu), pTail);
        break;
      }
      case QKT_CTXROW_CREATE: {
        if (!QKTCtxMenuRowOffered(Row, Facts, QKT_CTX_PDM_WINDOW) || !bWindowMenu) break;
        QKTCmdAccessPtr spCreate = NewSubMenu(QKT_CTX_CREATE_TITLE);
        CATCmdAccess* pLastCreate = nullptr;
        QKT_CHECK_HR(CreateCtxCreateSubMenuItem(AsContainer(spCreate), pLastCreate), "CreateCtxCreateSubMenuItem");
        LinkSubMenu(spCreate, true, pTail);
        break;
      }
      case QKT_CTXROW_BNDBOX:
      case QKT_CTXROW_ACTION: {
        if (bWindowMenu && QKTCtxMenuRowOffered(Row, Facts, QKT_CTX_PDM_WINDOW)) {
          CATCmdAccess* pStarter = NewStarter(Row.m_StarterName, Row.m_HeaderId);
          pTail->SetNext(pStarter);
          pTail = pStarter;
        }
        if (QKTCtxMenuRowOffered(Row, Facts, QKT_CTX_QUERY_DIALOG)) {
          m_ListOfContextMenuInfos.Append(QKTContextMenuInfo(QKT_CTX_MNU_COMMAND, Row.m_Action,
                                                             Translated(Row.m_Catalog, Row.m_Key), Row.m_Icon, 1));
        }
        break;
      }
    }
  }

  if (ppCmdAccess != nullptr) *ppCmdAccess = spHead.release();
  return S_OK;
}

HRESULT QKTERepNodeOnRepNode::GetContextMenuInfo(CATListValQKTContextMenuInfo* pContextMenuInfos,
                                                 QKTContextMenuInfo* pContextMenuInfo,
                                                 CATListValQKTContextMenuInfo* pSubMenuInfos) {
  QKTDebugUtil debug("QKTERepNodeOnRepNode::GetContextMenuInfo", 0);
  QKT_CHECK_HR(InitContextMenuInfo(nullptr), "InitContextMenuInfo");
  QKTIPdmNode_var spIPdmNode;
  QKT_CHECK_HR(GetPdmNode(&spIPdmNode, 1, nullptr), "GetPdmNode");

  unsigned char bCheckOut = 0;
  unsigned char bCheckIn = 0;
  unsigned char bEdit = 0;
  unsigned char bPromote = 0;
  QKT_CHECK_HR(QKTInfoUtil::PdmObjectIsCheckOutAllowed(spIPdmNode, &bCheckOut), "QKTInfoUtil::PdmObjectIsCheckOutAllowed");
  QKT_CHECK_HR(QKTInfoUtil::PdmObjectIsCheckInAllowed(spIPdmNode, &bCheckIn), "QKTInfoUtil::PdmObjectIsCheckInAllowed");
  QKT_CHECK_HR(QKTInfoUtil::PdmObjectIsEditAllowed(spIPdmNode, &bEdit), "QKTInfoUtil::PdmObjectIsEditAllowed");
  unsigned char bFound = 0;
  if (FAILED(spIPdmNode->GetQktInfoAttr("QktIsPromoteAllowed", &bPromote, 0, &bFound, 0)) || !bFound) {
    if (!bFound) QKT_TRACE("QKTERepNodeOnRepNode::GetContextMenuInfo -> 'QktIsPromoteAllowed' not found");
    CATError::CATCleanLastError();  // not a boolean or missing: promote stays greyed
    bPromote = 0;
  }

  for (int i = 1; i <= m_ListOfContextMenuInfos.Size(); ++i) {
    QKTContextMenuInfo& Entry = m_ListOfContextMenuInfos[i];
    if (Entry.m_usName == "CheckOut")
      Entry.m_bEnabled = bCheckOut;
    else if (Entry.m_usName == "CheckIn")
      Entry.m_bEnabled = bCheckIn;
    else if (Entry.m_usName == "UpdateItem")
      Entry.m_bEnabled = bEdit;
    else if (Entry.m_usName == "Promote")
      Entry.m_bEnabled = bPromote;
  }

  if (pContextMenuInfos != nullptr) *pContextMenuInfos = m_ListOfContextMenuInfos;
  if (pContextMenuInfo != nullptr) *pContextMenuInfo = m_ExpandContextMenuInfo;
  if (pSubMenuInfos != nullptr) *pSubMenuInfos = m_ListOfExpandContextMenuInfos;
  return S_OK;
}
