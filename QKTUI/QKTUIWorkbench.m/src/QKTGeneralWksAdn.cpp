// The general add-in: the login object, the general headers, the node-type headers of every
// schema, the general toolbar. Also the product context-menu provider.
#include "CATCmdContainer.h"
#include "CATCmdSeparator.h"
#include "CATCmdStarter.h"
#include "CATDocument.h"
#include "CATError.h"
#include "CATFrmEditor.h"
#include "CATIAfrGeneralWksAddin.h"
#include "CATICtxMenuProvider.h"
#include "CATIDocId.h"
#include "CATIProduct.h"
#include "CATIProviders.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTFileUtil.h"
#include "QKTGlobVarsUtil.h"
#include "QKTHeaderFamilies.h"
#include "QKTILinkToQkt.h"
#include "QKTIPdmNode.h"
#include "QKTIPdmRelNode.h"
#include "QKTIPsnNode.h"
#include "QKTInfoUtil.h"
#include "QKTLoginDialog.h"
#include "QKTPdmGraphUtil.h"
#include "QKTSchema.h"
#include "QKTSchemaManager.h"
#include "QKTSchemaUtil.h"
#include "QKTWorkbenchAddins.h"

// ---- The general add-in ---------------------------------------------------------------------

class QKTGeneralWksAdn : public CATIAfrGeneralWksAddin {
  CATDeclareClass
 public:
  void CreateCommands() override;
  CATCmdContainer* CreateToolbars() override;
  HRESULT CreateSetPdmNodeTypeCommandHeaders();
};

// Makes the class a data extension of QKTGeneralWksAddin; the TIE below lets that component answer
// for CATIAfrGeneralWksAddin.
CATImplementClass(QKTGeneralWksAdn, DataExtension, CATBaseUnknown, QKTGeneralWksAddin)
CATImplementTIE(CATIAfrGeneralWksAddin, QKTGeneralWksAdn)

namespace {

// Wraps a header's argument as an untyped owner. The deleter casts back to T, because deleting
// through a void pointer would run no destructor.
template <class T>
std::shared_ptr<void> GeneralOwned(T* ipValue) {
  return std::shared_ptr<void>(ipValue, [](void* p) { delete static_cast<T*>(p); });
}

// Chains a starter bound to the header behind iLast (or as the container's child); the new last.
CATCmdAccess* Place(CATCmdContainer* ipContainer, CATCmdAccess* ipLast, const char* iStarter, const char* iHeaderID) {
  // The starter knows its header only by the ID string, so the ID has to match the one the header
  // was created with.
  CATCmdStarter* pStarter = new CATCmdStarter(iStarter, CATCmdAccess::Persistent);
  pStarter->SetCommand(iHeaderID, 0);
  if (ipLast)
    ipLast->SetNext(pStarter);
  else
    ipContainer->SetChild(pStarter);
  // Callers must carry this value into the next call: the chain grows from its last element, and
  // NULL stands for an empty container.
  return pStarter;
}

}  // namespace

// Makes the headers that the toolbar and the product context menu refer to by ID. A header's first
// string is that ID, the second the class of the command it starts, so renaming an ID means
// changing it in Place and setState calls too.
void QKTGeneralWksAdn::CreateCommands() {
  QKTDebugUtil debug("QKTGeneralWksAdn::CreateCommands", 0);
  QKTLoginDialog::GetLoginObject();  // made first: every header subscribes to it
  QKTCmdHdr::CreateOnce<QKTGenWksLoginCmdHdr>("QKTGenWksLoginCmdHdr", "QKTLoginCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksLogoutCmdHdr>("QKTGenWksLogoutCmdHdr", "QKTLogoutCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksQueryCmdHdr>("QKTGenWksQueryCmdHdr", "QKTQueryCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksCreateCmdHdr>("QKTGenWksCreateCmdHdr", "QKTCreateCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksRegisterCmdHdr>("QKTGenWksRegisterCmdHdr", "QKTRegisterCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksOptionsCmdHdr>("QKTGenWksOptionsCmdHdr", "QKTOptionsCmd");
  // The arguments of a call are built before the call is made, so this test avoids allocating one
  // for a header that exists already. The headers without an argument do not need it.
  if (!QKTCmdHdr::IsRegistered("QKTGenWksUpdatePdmCmdHdr"))
    QKTCmdHdr::CreateOnce<QKTGenWksUpdatePdmCmdHdr>("QKTGenWksUpdatePdmCmdHdr", "QKTUpdatePdmCmd",
                                                    GeneralOwned(new QKTUpdatePdmArgument{QKT_PDM_UPDATE_TYPE_NORMAL, {}}));
  QKTCmdHdr::CreateOnce<QKTGenWksRefreshCmdHdr>("QKTGenWksRefreshCmdHdr", "QKTRefreshCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksShowPdmStructureCmdHdr>("QKTGenWksShowPdmStructureCmdHdr", "QKTShowPdmStructureCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksSetSessionConfigCmdHdr>("QKTGenWksSetSessionConfigCmdHdr", "QKTSetSessionConfigCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksDynamicActionsCmdHdr>("QKTGenWksDynamicActionsCmdHdr", "QKTDynamicActionsCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksAboutCmdHdr>("QKTGenWksAboutCmdHdr", "QKTAboutCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksNewWindowCmdHdr>("QKTGenWksNewWindowCmdHdr", "QKTNewWindowCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksSessionCmdHdr>("QKTGenWksSessionCmdHdr", "QKTSessionCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksCtxPropertiesCmdHdr>("QKTGenWksCtxPropertiesCmdHdr", "QKTPropertiesCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksCtxCheckInCmdHdr>("QKTGenWksCtxCheckInCmdHdr", "QKTCheckInCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksCtxCheckOutCmdHdr>("QKTGenWksCtxCheckOutCmdHdr", "QKTCheckOutCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksCtxUpdateItemCmdHdr>("QKTGenWksCtxUpdateItemCmdHdr", "QKTUpdateItemCmd");
  // Without the node-type headers the others are still of use, so a failure is traced and cleared
  // and the creation goes on.
  if (FAILED(CreateSetPdmNodeTypeCommandHeaders())) {
    QKT_TRACE("QKTGeneralWksAdn::CreateCommands -> CreateSetPdmNodeTypeCommandHeaders !");
    CATError::CATCleanLastError();
  }
  QKTCmdHdr::CreateOnce<QKTPrdWksCtxPdmPropsCmdHdr>("QKTPrdWksCtxPdmPropsCmdHdr", "QKTPropertiesCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksCtxHighlightCmdHdr>("QKTGenWksCtxHighlightCmdHdr", "QKTHighlightCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksCtxRegisterCATIAFilesCmdHdr>("QKTGenWksCtxRegisterCATIAFilesCmdHdr",
                                                              "QKTRegisterCATIAFilesCmd");
  QKTCmdHdr::CreateOnce<QKTGenWksCtxForceLoadCmdHdr>("QKTGenWksCtxForceLoadCmdHdr", "QKTForceLoadCmd");
  // Either condition is enough: a trace level of -1 brings the debug headers even with the debug
  // status off.
  if (QKTDebugUtil::GetDebugStatus() || QKTDebugUtil::GetDebugTraceLevel() == -1) QKTCreateSuperDebugHeaders();
  QKTCmdHdr::CreateOnce<QKTGenWksPrdCtxMenuCmdHdr>("QKTGenWksPrdCtxMenuCmdHdr", "");
  // Starts the same command class as QKTGenWksUpdatePdmCmdHdr; only the update type in the
  // argument, ADVANCED here and NORMAL there, tells the two apart.
  if (!QKTCmdHdr::IsRegistered("QKTGenWksSynchronizeCmdHdr"))
    QKTCmdHdr::CreateOnce<QKTGenWksSynchronizeCmdHdr>("QKTGenWksSynchronizeCmdHdr", "QKTUpdatePdmCmd",
                                                      GeneralOwned(new QKTUpdatePdmArgument{QKT_PDM_UPDATE_TYPE_ADVANCED, {}}));
  // The two duplicate headers share QKTDuplicateCmd and differ in one byte: 0 here, 1 for the
  // header that duplicates and deletes.
  if (!QKTCmdHdr::IsRegistered("QKTGenWksCtxDuplicateCmdHdr"))
    QKTCmdHdr::CreateOnce<QKTGenWksCtxDuplicateCmdHdr>("QKTGenWksCtxDuplicateCmdHdr", "QKTDuplicateCmd",
                                                       GeneralOwned(new unsigned char(0)));
  if (!QKTCmdHdr::IsRegistered("QKTGenWksCtxDuplicateDeleteCmdHdr"))
    QKTCmdHdr::CreateOnce<QKTGenWksCtxDuplicateDeleteCmdHdr>("QKTGenWksCtxDuplicateDeleteCmdHdr", "QKTDuplicateCmd",
                                                             GeneralOwned(new unsigned char(1)));
}

// Goes through the schemas and makes one header for each node type they list, with the type name
// as its argument. The product context menu later places such headers by the IDs it gets from the
// selected node.
HRESULT QKTGeneralWksAdn::CreateSetPdmNodeTypeCommandHeaders() {
  QKTDebugUtil debug("QKTGeneralWksAdn::CreateSetPdmNodeTypeCommandHeaders", 0);
  QKTSchemata* pSchemata = NULL;
  // Fetching the schemata may throw. The catch turns that into a returned error, so CreateCommands
  // has only an HRESULT to deal with.
  CATTry {
    pSchemata = GlobalSchemaManager.GetSchemataPtr();
    QKT_ASSERT_THROW(pSchemata != NULL);
  }
  CATCatch(CATError, pError) {
    QKT_TRACE("QKTGeneralWksAdn::CreateSetPdmNodeTypeCommandHeaders -> GlobalSchemaManager.GetSchemataPtr !");
    QKT_TRACE("-> Error: [" + pError->GetNLSMessage() + "]");
    QKT_RETURN_ERROR(pError);
  }
  CATEndTry;
  const int count = pSchemata->GetSchemaCount();
  for (int i = 1; i <= count; ++i) {
    QKTSchema* pSchema = NULL;
    // A failure in this or the three settings below ends the whole method, so the schemas after it
    // get no headers. A failed type list further down costs only its own schema.
    QKT_CHECK_HR(pSchemata->GetSchemaPtr(i, &pSchema), "pSchemata->GetSchemaPtr");
    // GetPdmNodeTypeClasses is given no schema; the system, customization and schema set here tell
    // it which one is meant. They must be set before it is called, and they stay on the last
    // schema when the loop ends.
    QKT_CHECK_HR(QKTGlobVarsUtil::SetPdmSystem(pSchema->GetSystem()), "QKTGlobVarsUtil::SetPdmSystem");
    QKT_CHECK_HR(QKTGlobVarsUtil::SetPdmCustomization(pSchema->GetCustomization()), "QKTGlobVarsUtil::SetPdmCustomization");
    QKT_CHECK_HR(QKTSchemaUtil::SetCurrentlyParsedSchemaPtr(pSchema), "QKTSchemaUtil::SetCurrentlyParsedSchemaPtr");
    bool bListed = true;
    // One pass for the active types, then one for the others, each with fresh lists.
    for (unsigned char bActive : {static_cast<unsigned char>(1), static_cast<unsigned char>(0)}) {
      CATListValCATUnicodeString types, titles, ids, icons;
      if (FAILED(QKTSchemaUtil::GetPdmNodeTypeClasses(bActive, &types, &titles, &ids, &icons, 1))) {
        CATError::CATCleanLastError();
        // The break leaves only the two passes, and the next schema is still read. If the second
        // pass fails, the headers made by the first stay.
        bListed = false;
        break;
      }
      // The four lists run in parallel: entry t of each belongs to the same type, counted from 1.
      for (int t = 1; t <= types.Size(); ++t) {
        // The header gets its own copy of the type name, because the lists go out of scope at the
        // end of the pass while the header lives on.
        CATCommandHeader* pHeader = QKTCreateTitledOnce<QKTPrdWksCtxSetPdmNodeTypeCmdHdr>(
            ids[t].ConvertToChar(), "QKTSetPdmNodeTypeCmd", titles[t],
            std::shared_ptr<void>(new CATUnicodeString(types[t]), [](void* p) { delete static_cast<CATUnicodeString*>(p); }));
        // The icon is set only where there is none, so a header that already has one keeps it when
        // its ID comes up again.
        if (pHeader && pHeader->GetIconName().IsNull()) pHeader->SetIconName(icons[t].ConvertToChar(), 0);
      }
    }
    if (!bListed)
      QKT_TRACE("QKTGeneralWksAdn::CreateSetPdmNodeTypeCommandHeaders -> QKTSchemaUtil::GetPdmNodeTypeClasses ([" +
                pSchema->GetSystem() + "]/[" + pSchema->GetCustomization() + "]) !");
  }
  QKT_RETURN_OK;
}

// Builds the toolbar as one chain of starters. Two things decide what goes in: whether a schema
// object has the "Create" action, and the list of icons to remove.
CATCmdContainer* QKTGeneralWksAdn::CreateToolbars() {
  QKTDebugUtil debug("QKTGeneralWksAdn::CreateToolbars", 0);
  unsigned char bCreate = 0;
  const HRESULT hrCreate = QKTSchemaUtil::SchemaObjectsHavingActionExist("Create", &bCreate);
  if (FAILED(hrCreate)) {
    QKT_TRACE("QKTGeneralWksAdn::CreateToolbars -> QKTSchemaUtil::GetSchemaObjectsHavingAction !");
    if (CATError* pError = CATError::CATGetLastError(hrCreate))
      QKT_TRACE("QKTGeneralWksAdn::CreateToolbars -> error:'" + pError->GetNLSMessage() + "' !");
    CATError::CATCleanLastError();
    // Set again because the failed call may have written to it. The toolbar is then built without
    // the Create entry.
    bCreate = 0;
  } else {
    QKT_TRACE(bCreate ? "QKTGeneralWksAdn::CreateToolbars -> Creating \"Create\" toolbar."
                      : "QKTGeneralWksAdn::CreateToolbars -> Not creating \"Create\" toolbar.");
  }
  CATListValCATUnicodeString removed;
  // A failure here is only traced and the error cleared on the next line; with an empty list no
  // icon is taken out.
  QKT_CHECK_HR_TRACE(QKTSchemaUtil::GetToolbarIconsToRemove(&removed), "QKTSchemaUtil::GetToolbarIconsToRemove");
  CATError::CATCleanLastError();
  // True unless the list holds exactly this word. With "About" in the list, kept("About") is false
  // and the toolbar ends one entry earlier.
  auto kept = [&removed](const char* iWord) {
    for (int i = 1; i <= removed.Size(); ++i)
      if (removed[i] == iWord) return false;
    return true;
  };
  CATCmdContainer* pToolbar = new CATCmdContainer("QKTGeneralWksTlb", CATCmdAccess::Persistent);
  // Login, Logout, Query and the PDM structure entry are placed without asking the list, so the
  // settings cannot remove them.
  CATCmdAccess* pLast = Place(pToolbar, NULL, "QKTLoginCmdStr", "QKTGenWksLoginCmdHdr");
  pLast = Place(pToolbar, pLast, "QKTLogoutCmdStr", "QKTGenWksLogoutCmdHdr");
  pLast = Place(pToolbar, pLast, "QKTTQueryCmdStr", "QKTGenWksQueryCmdHdr");
  // When an entry is left out pLast stays as it was, and the chain closes without a gap: with no
  // Create, Register follows Query.
  if (bCreate) pLast = Place(pToolbar, pLast, "QKTTCreateCmdStr", "QKTGenWksCreateCmdHdr");
  if (kept("Register")) pLast = Place(pToolbar, pLast, "QKTTRegisterCmdStr", "QKTGenWksRegisterCmdHdr");
  if (kept("Update")) pLast = Place(pToolbar, pLast, "QKTTUpdatePdmCmdStr", "QKTGenWksUpdatePdmCmdHdr");
  if (kept("Synchronize")) pLast = Place(pToolbar, pLast, "QKTTSynchronizeCmdStr", "QKTGenWksSynchronizeCmdHdr");
  if (kept("Refresh")) pLast = Place(pToolbar, pLast, "QKTTRefreshCmdStr", "QKTGenWksRefreshCmdHdr");
  pLast = Place(pToolbar, pLast, "QKTTShowPdmStructureCmdStr", "QKTGenWksShowPdmStructureCmdHdr");
  if (kept("SetSessionConfig"))
    pLast = Place(pToolbar, pLast, "QKTTSetSessionConfigCmdStr", "QKTGenWksSetSessionConfigCmdHdr");
  // The words are those of the setting and need not match the header IDs: this one is
  // "NewQktWindow", while the header is QKTGenWksNewWindowCmdHdr.
  if (kept("NewQktWindow")) pLast = Place(pToolbar, pLast, "QKTTNewWindowCmdStr", "QKTGenWksNewWindowCmdHdr");
  if (kept("DynamicActions")) pLast = Place(pToolbar, pLast, "QKTTDynamicActionsCmdStr", "QKTGenWksDynamicActionsCmdHdr");
  if (kept("About")) pLast = Place(pToolbar, pLast, "QKTTAboutCmdStr", "QKTGenWksAboutCmdHdr");
  return pToolbar;
}

// ---- The product context menu ------------------------------------------------------------------

class QKTPrdWksCtxMenuProvider : public CATICtxMenuProvider {
  CATDeclareClass
 public:
  HRESULT GetContextualMenu(CATBaseUnknown* ipObject, CATCmdContainer* ipMenu) override;
};

CATImplementClass(QKTPrdWksCtxMenuProvider, Implementation, CATBaseUnknown, CATNull)
CATImplementTIE(CATICtxMenuProvider, QKTPrdWksCtxMenuProvider)

HRESULT QKTPrdWksCtxMenuProvider::GetContextualMenu(CATBaseUnknown* ipObject, CATCmdContainer* ipMenu) {
  // The work has three stages: find the PDM nodes behind the product, build a submenu from what
  // they permit, then hang it on the host's menu. An object that is no product, or has no link to
  // the PDM, ends the method before anything is built.
  QKTDebugUtil debug("QKTPrdWksCtxMenuProvider::GetContextualMenu", 0);
  CATIProduct_var spIProduct(ipObject);
  QKT_CHECK_VAR(spIProduct);
  QKTILinkToQkt_var spILinkToQkt(spIProduct);
  QKT_CHECK_VAR(spILinkToQkt);
  unsigned char bFound = 0;
  QKTIPdmRelNode_var spPartRelation;
  QKTIPdmObjNode_var spPartObject, spFileObject;
  QKT_CHECK_HR(spILinkToQkt->CorrespondingPdmNodesExist(&bFound, &spPartRelation, &spPartObject, &spFileObject),
               "spILinkToQkt->CorrespondingPdmNodesExist");
  // These flags decide whether an entry appears at all. Whether a check-in or check-out entry that
  // appears can be used is asked separately, through permission below.
  unsigned char bProperties = 0, bCheckIn = 0, bCheckOut = 0, bDuplicate = 0, bDuplicateDelete = 0;
  QKT_CHECK_HR(QKTPdmGraphUtil::GetContextActionState(spPartRelation, spPartObject, spFileObject, &bProperties,
                                                      &bCheckIn, &bCheckOut, &bDuplicate, &bDuplicateDelete),
               "QKTPdmGraphUtil::GetContextActionState");
  QKTIPsnNode_var spIPsnNode(spIProduct);
  QKT_CHECK_VAR(spIPsnNode);
  CATListValCATUnicodeString typeIds;
  QKT_CHECK_HR(spIPsnNode->GetPdmNodeTypeCommandHeaderIds(&typeIds), "spIPsnNode->GetPdmNodeTypeCommandHeaderIds");
  QKTIPdmNode_var spIPdmNodeOnFileObj(spFileObject);
  // Having no file object is fine and only costs the entries that depend on it. A file object that
  // does not answer as a PDM node is an error.
  if (!!spFileObject) QKT_CHECK_VAR(spIPdmNodeOnFileObj);

  // Built aside and attached only when every step worked: a failure leaves the menu as it was.
  CATCmdSeparator* pSeparator = new CATCmdSeparator("NULL", CATCmdAccess::Persistent);
  // The handle takes a second reference and the Release below gives up the first, so the handle is
  // the only owner. If the separator is not attached, it goes when the method returns.
  CATBaseUnknown_var spKeep(pSeparator);
  pSeparator->Release();
  CATCmdContainer* pSubMenu =
      new CATCmdContainer(CATMsgCatalog::BuildMessage("QKTSubMenu", "QKTPsnSnu.Title", NULL, 0, ""), CATCmdAccess::Persistent);
  // The submenu hangs behind the separator, so attaching the separator at the end brings both into
  // the menu.
  pSeparator->SetNext(pSubMenu);
  // Placed without a condition, so the later entries have a last one to follow.
  CATCmdAccess* pLast = Place(pSubMenu, NULL, "QKTUpdateItemSubMenuStr", "QKTPrdWksCtxPdmPropsCmdHdr");
  if (typeIds.Size() > 0) {
    CATCmdContainer* pTypes = new CATCmdContainer(
        CATMsgCatalog::BuildMessage("QKTSubMenu", "QKTPsnSnu.SetPdmType", NULL, 0, ""), CATCmdAccess::Persistent);
    CATCmdAccess* pLastType = NULL;
    // The starters all carry the same name; the header ID is what tells one node type from the
    // next.
    for (int i = 1; i <= typeIds.Size(); ++i) pLastType = Place(pTypes, pLastType, "\"dummy\"", typeIds[i].ConvertToChar());
    // Place makes only starters, so the container is linked by hand and then becomes the last
    // element.
    pLast->SetNext(pTypes);
    pLast = pTypes;
  }
  if (!!spPartRelation || !!spPartObject || !!spFileObject)
    pLast = Place(pSubMenu, pLast, "QKTHighlightSubMenuStr", "QKTGenWksCtxHighlightCmdHdr");
  // A permission the PDM states as neither "true" nor "false" greys its entry.
  auto permission = [&spIPdmNodeOnFileObj](bool ibCheckIn) {
    // Without a file object there is nothing to check in or out, so the entry is greyed.
    if (!spIPdmNodeOnFileObj) return false;
    unsigned char bAllowed = 0;
    const HRESULT hr = ibCheckIn ? QKTInfoUtil::PdmObjectIsCheckInAllowed(spIPdmNodeOnFileObj, &bAllowed)
                                 : QKTInfoUtil::PdmObjectIsCheckOutAllowed(spIPdmNodeOnFileObj, &bAllowed);
    // A failed question counts as "not allowed". The error is traced and cleared, and the rest of
    // the menu is still built.
    if (FAILED(hr)) {
      QKT_CHECK_HR_TRACE(hr, ibCheckIn ? "QKTInfoUtil::PdmObjectIsCheckInAllowed" : "QKTInfoUtil::PdmObjectIsCheckOutAllowed");
      CATError::CATCleanLastError();
      return false;
    }
    return bAllowed != 0;
  };
  // Acts on the registered header itself, so the state holds wherever that ID is placed and not
  // just in this menu. An ID that is not registered is passed over.
  auto setState = [](const char* iHeaderID, bool ibAvailable) {
    if (CATCommandHeader* pHeader = QKTCmdHdr::Find(iHeaderID)) {
      if (ibAvailable)
        pHeader->BecomeAvailable();
      else
        pHeader->BecomeUnavailable();
    }
  };
  // With bCheckIn set and the permission refused, the entry shows but is greyed; with bCheckIn at
  // 0 there is no entry and the header keeps its state.
  if (bCheckIn) {
    pLast = Place(pSubMenu, pLast, "QKTCheckInSubMenuStr", "QKTGenWksCtxCheckInCmdHdr");
    setState("QKTGenWksCtxCheckInCmdHdr", permission(true));
  }
  if (bCheckOut) {
    pLast = Place(pSubMenu, pLast, "QKTCheckOutSubMenuStr", "QKTGenWksCtxCheckOutCmdHdr");
    setState("QKTGenWksCtxCheckOutCmdHdr", permission(false));
  }
  if (bDuplicate) {
    pLast = Place(pSubMenu, pLast, "QKTDuplicateSubMenuStr", "QKTGenWksCtxDuplicateCmdHdr");
    // No PDM permission is asked for the duplicate entries: if the flag shows one, it can be used.
    setState("QKTGenWksCtxDuplicateCmdHdr", true);
  }
  if (bDuplicateDelete) {
    pLast = Place(pSubMenu, pLast, "QKTDuplicateDeleteSubMenuStr", "QKTGenWksCtxDuplicateDeleteCmdHdr");
    setState("QKTGenWksCtxDuplicateDeleteCmdHdr", true);
  }
  // The force-load entry is only for parts, judged by the extension of the file name the PDM
  // gives. The tests run in order, so the extension is compared only after it was read.
  if (!!spIPdmNodeOnFileObj) {
    CATUnicodeString usFileName, usExtension;
    if (SUCCEEDED(QKTInfoUtil::GetCatiaFileNameFromPdm(spIPdmNodeOnFileObj, &usFileName)) && usFileName != "" &&
        SUCCEEDED(QKTFileUtil::GetFileExtensionFromFileName(usFileName, &usExtension)) && usExtension == "CATPart")
      pLast = Place(pSubMenu, pLast, "QKTForceLoadSubMenuStr", "QKTGenWksCtxForceLoadCmdHdr");
    // A name or extension that cannot be read just leaves the entry out; its error must not
    // outlast the menu.
    CATError::CATCleanLastError();
  }
  // With no menu, or one without a first entry, nothing is attached and the new elements go with
  // spKeep.
  if (ipMenu && ipMenu->GetChild()) {
    // The count is 1 in spKeep and becomes 2 here. When spKeep goes at the return, the menu's
    // reference remains.
    pSeparator->AddRef();  // the menu takes this reference
    ipMenu->GetChild()->GetLastOfChain()->SetNext(pSeparator);
  }
  QKT_RETURN_OK;
}

// Adds the menu provider to the current editor's document, if that is a CATProduct. It may be
// called again for the same document: it looks through the providers first and stops when one of
// this class is there. Its own reference to the new provider is released whether or not adding it
// worked.
void QKTInstallProductMenuProvider() {
  CATTry {
    CATFrmEditor* pEditor = CATFrmEditor::GetCurrentEditor();
    CATDocument* pDocument = pEditor ? pEditor->GetDocument() : NULL;
    if (!pDocument) return;
    CATIDocId* pDocId = NULL;
    QKT_CHECK_HR_THROW(pDocument->GetDocId(&pDocId), "Doc::GetDocId");
    QKT_ASSERT_THROW(pDocId != NULL);
    CATUnicodeString usType;
    const HRESULT hr = pDocId->GetType(usType);
    pDocId->Release();
    QKT_CHECK_HR_THROW(hr, "CATIDocId::GetType");
    QKT_ASSERT_THROW(usType != "");
    if (usType != "CATProduct") return;
    CATIProviders_var spIProviders(pDocument);
    QKT_CHECK_VAR_THROW(spIProviders);
    CATListPtrCATBaseUnknown providers;
    QKT_CHECK_HR_THROW(spIProviders->ListProviders(IID_CATICtxMenuProvider, &providers), "ListProviders");
    for (int i = 1; i <= providers.Size(); ++i)
      if (providers[i] && providers[i]->IsAKindOf("QKTPrdWksCtxMenuProvider")) return;  // installed already
    QKTPrdWksCtxMenuProvider* pProvider = new QKTPrdWksCtxMenuProvider;
    const HRESULT hrAdd = spIProviders->AddProvider(IID_CATICtxMenuProvider, pProvider);
    pProvider->Release();
    QKT_CHECK_HR_THROW(hrAdd, "AddProvider");
  }
  // The caller gets no result: a failure leaves a trace, and the document stays without this menu.
  CATCatch(CATError, pError) {
    (void)pError;  // the error pool owns it
    QKT_TRACE("Init FAILED.");
  }
  CATEndTry;
}
