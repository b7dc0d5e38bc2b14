// The PDM workshop, its workbench, their add-ins, factories and transition, with the context
// headers of PDM windows: fixed ones, bounding-box ones and ones composed from the schemas.
// Also the model add-in of Part Design and Drafting, and the super-debug headers.
#include <string>
#include <unordered_set>

#include "CATCmdContainer.h"
#include "CATCmdStarter.h"
#include "CATCmdWorkshop.h"
#include "CATDictionary.h"
#include "CATError.h"
#include "CATIDRWFRAMEAddin.h"
#include "CATIGenericFactory.h"
#include "CATIPrtWksAddin.h"
#include "CATIWorkbench.h"
#include "CATIWorkbenchAddin.h"
#include "CATIWorkbenchTransition.h"
#include "CATIWorkshop.h"
#include "CATMsgCatalog.h"
#include "QKTDebugUtil.h"
#include "QKTEnvVarUtil.h"
#include "QKTExpDlgRelCtxCreateInfo.h"
#include "QKTExpDlgRelExpandInfo.h"
#include "QKTFailureChecks.h"
#include "QKTHeaderFamilies.h"
#include "QKTBomType.h"
#include "QKTPdmSessionUtil.h"
#include "QKTPdmTree.h"
#include "QKTSchema.h"
#include "QKTSchemaManager.h"
#include "QKTSchemaNode.h"
#include "QKTSchemaObject.h"
#include "QKTSchemaRelation.h"
#include "QKTSchemaRelationship.h"
#include "QKTSchemaUtil.h"
#include "QKTWorkbenchAddins.h"
#include "QKTWorkshopInterfaces.h"

// Builds the commands and the frame objects of the PDM workshop, and adds a toolbar to the part
// and drawing environments. The factories make a workshop or workbench component and hand out the
// interface asked for by name. QKTPdmWks::CreateCommands then registers the fixed headers, the
// optional bounding-box ones and three groups derived from the loaded schemata. The model add-in
// registers its headers in CreateCommands, and CreateToolbars places starters that refer to them
// by ID. The registry of QKTCmdHdr is shared by both, so IDs must differ wherever headers should
// differ.
const IID IID_CATIQKTPdmWksConfiguration = {0x5D3FEB02, 0x6E32, 0x4D21, {0x9A, 0x27, 0x7F, 0x20, 0x79, 0x59, 0x57, 0xC6}};
// Each ID identifies one interface to QueryInterface, so it must stay unique and must change
// neither value nor owner once modules have been built against it.
const IID IID_QKTIPdmWkbAddin = {0x2D7503C5, 0x08BD, 0x47CE, {0xBB, 0x8F, 0x0B, 0xE4, 0xD1, 0xAC, 0xBF, 0x36}};
const IID IID_QKTIPdmWksAddin = {0xD208593E, 0x5C8E, 0x429A, {0x93, 0xB4, 0x3E, 0x7B, 0x0E, 0xC9, 0x5E, 0x6C}};
const IID IID_QKTIPdmWkbFactory = {0x79C9FAA3, 0xFCC8, 0x47B3, {0xAE, 0x6B, 0x5F, 0xB8, 0x1B, 0x1F, 0xB6, 0x30}};
const IID IID_QKTIPdmWksFactory = {0xA35CAA7E, 0xA8FF, 0x4DC5, {0xA9, 0x7C, 0x05, 0xC0, 0xFA, 0xA9, 0xBD, 0x61}};
// These lines give each interface its parent. The names are also used as plain strings by
// GetWorkbenchInterface and GetAddinInterface below, where the compiler cannot notice a mismatch,
// so a renamed interface has to be changed in both places.
CATImplementInterface(CATIQKTPdmWksConfiguration, CATIWorkbench)
CATImplementInterface(QKTIPdmWkbAddin, CATIWorkbenchAddin)
CATImplementInterface(QKTIPdmWksAddin, CATIWorkbenchAddin)
CATImplementInterface(QKTIPdmWkbFactory, CATIGenericFactory)
CATImplementInterface(QKTIPdmWksFactory, CATIGenericFactory)

namespace {

// Takes ownership of a new object and hides its type. Deleting through a void pointer would be
// undefined, so the deleter casts back to T first and the right destructor runs. The pointer must
// come from a plain new, not from an array new, and must not be deleted elsewhere.
template <class T>
std::shared_ptr<void> PdmWksOwned(T* ipValue) {
  return std::shared_ptr<void>(ipValue, [](void* p) { delete static_cast<T*>(p); });
}

// The interface of that name of a new component (one reference), or null.
CATBaseUnknown* InterfaceOf(CATBaseUnknown* ipMade, const CATString& iInterfaceName) {
  // The interface is known only by name here; its metaclass supplies the ID that QueryInterface
  // needs. An unknown name gives no metaclass, the query is skipped and the result stays null.
  CATMetaClass* pMeta = CATFindInterface(iInterfaceName.CastToCharPtr());
  void* pItf = NULL;
  if (pMeta) (void)ipMade->QueryInterface(pMeta->GetClassId(), &pItf);  // none: null
  // The new component starts with the creator's reference and a successful query adds one for the
  // caller. Dropping the first leaves exactly the caller's. If the query failed, this release
  // destroys the component, so nothing leaks. Releasing before the query would destroy it too
  // early.
  ipMade->Release();
  return static_cast<CATBaseUnknown*>(pItf);
}

}  // namespace

// ---- Workshop ---------------------------------------------------------------------------------

CATImplementClass(QKTPdmWks, Implementation, CATBaseUnknown, CATNull)
CATImplementTIE(CATIWorkshop, QKTPdmWks)

void QKTPdmWks::CreateCommands() {
  QKTDebugUtil debug("QKTPdmWks::CreateCommands", 0);
  // An exception leaves the whole block, so the headers after the throwing line are not created.
  // The three schema-based groups instead report by HRESULT: a failure is traced and the next
  // group still runs, and the last error is cleared so that it does not linger after the block.
  // The two update headers share one command and differ by their flag, 0 for sub-components and 1
  // for the parent; the IsRegistered test in front avoids allocating a flag that would only be
  // thrown away.
  CATTry {
    QKTCmdHdr::CreateOnce<QKTPdmWksCtxLoadStructureCmdHdr>("QKTPdmWksCtxLoadStructureCmdHdr", "QKTLoadAllStructureCmd");
    QKTCmdHdr::CreateOnce<QKTPdmWksCtxAddTempCmdHdr>("QKTPdmWksCtxAddTempCmdHdr", "QKTAddTempCmd");
    QKTCmdHdr::CreateOnce<QKTPdmWksCtxCheckInCmdHdr>("QKTPdmWksCtxCheckInCmdHdr", "QKTCheckInCmd");
    QKTCmdHdr::CreateOnce<QKTPdmWksCtxCheckOutCmdHdr>("QKTPdmWksCtxCheckOutCmdHdr", "QKTCheckOutCmd");
    QKTCmdHdr::CreateOnce<QKTPdmWksCtxDelNewestFileOfBusObjCmdHdr>("QKTPdmWksCtxDelNewestFileOfBusObjCmdHdr",
                                                                   "QKTDelNewestFileOfBusObjCmd");
    QKTCmdHdr::CreateOnce<QKTPdmWksCtxPromoteCmdHdr>("QKTPdmWksCtxPromoteCmdHdr", "QKTPromoteCmd");
    QKTCmdHdr::CreateOnce<QKTPdmWksCtxReviseCmdHdr>("QKTPdmWksCtxReviseCmdHdr", "QKTReviseCmd");
    if (!QKTCmdHdr::IsRegistered("QKTPdmWksCtxUpdateSubCmpRelsCmdHdr"))
      QKTCmdHdr::CreateOnce<QKTPdmWksCtxUpdateSubCmpRelsCmdHdr>("QKTPdmWksCtxUpdateSubCmpRelsCmdHdr",
                                                                "QKTUpdateSubCmpRelsCmd", PdmWksOwned(new unsigned char(0)));
    if (!QKTCmdHdr::IsRegistered("QKTPdmWksCtxUpdateParentCmpRelCmdHdr"))
      QKTCmdHdr::CreateOnce<QKTPdmWksCtxUpdateParentCmpRelCmdHdr>("QKTPdmWksCtxUpdateParentCmpRelCmdHdr",
                                                                  "QKTUpdateSubCmpRelsCmd", PdmWksOwned(new unsigned char(1)));
    QKTCmdHdr::CreateOnce<QKTPdmWksCtxDeExpandCmdHdr>("QKTPdmWksCtxDeExpandCmdHdr", "QKTDeExpandCmd");
    QKTCmdHdr::CreateOnce<QKTPdmWksCtxOpenInNewWndCmdHdr>("QKTPdmWksCtxOpenInNewWndCmdHdr", "QKTOpenInNewWndCmd");
    QKTCmdHdr::CreateOnce<QKTPdmWksCtxOpenCmdHdr>("QKTPdmWksCtxOpenCmdHdr", "QKTOpenCmd");
    QKTCmdHdr::CreateOnce<QKTPdmWksCtxTempOpenCmdHdr>("QKTPdmWksCtxTempOpenCmdHdr", "QKTTempOpenCmd");
    QKTCmdHdr::CreateOnce<QKTPdmWksCtxHighlightCmdHdr>("QKTPdmWksCtxHighlightCmdHdr", "QKTHighlightCmd");
    QKTCmdHdr::CreateOnce<QKTPdmWksCtxCopyAttributesCmdHdr>("QKTPdmWksCtxCopyAttributesCmdHdr", "QKTCopyAttributesCmd");
    QKTCmdHdr::CreateOnce<QKTPdmWksCtxExecuteCmdHdr>("QKTPdmWksCtxExecuteCmdHdr", "QKTExecuteCmd");
    CATUnicodeString usBndBox;
    QKTEnvVarUtil::GetOptionalEnvVarValue("QKT_BNDBOX_SUPPORT", &usBndBox);
    if (usBndBox == "ON") {
      // The four bounding-box headers exist only if the variable is exactly ON; a value such as
      // "on" or "1" leaves them out. It is read when the commands are created, so a later change
      // does not remove headers that are already registered.
      QKTCmdHdr::CreateOnce<QKTPdmWksCtxExpandBndBoxCmdHdr>("QKTPdmWksCtxExpandBndBoxCmdHdr", "QKTExpandBndBoxCmd");
      QKTCmdHdr::CreateOnce<QKTPdmWksCtxOpenSelectedBndBoxCmdHdr>("QKTPdmWksCtxOpenSelectedBndBoxCmdHdr",
                                                                  "QKTOpenSelectedBndBoxCmd");
      QKTCmdHdr::CreateOnce<QKTPdmWksCtxMarkBndBoxCmdHdr>("QKTPdmWksCtxMarkBndBoxCmdHdr", "QKTMarkBndBoxCmd");
      QKTCmdHdr::CreateOnce<QKTPdmWksCtxUnMarkBndBoxCmdHdr>("QKTPdmWksCtxUnMarkBndBoxCmdHdr", "QKTUnMarkBndBoxCmd");
    }
    if (FAILED(CreateExpandCmdHeaders())) QKT_TRACE("QKTPdmWks::CreateCommands -> CreateExpandCmdHeaders !");
    if (FAILED(CreateCustomExpandCmdHeaders())) QKT_TRACE("QKTPdmWks::CreateCommands -> CreateCustomExpandCmdHeaders !");
    if (FAILED(CreateCtxCreateCmdHeaders())) QKT_TRACE("QKTPdmWks::CreateCommands -> CreateCtxCreateCmdHeaders !");
    CATError::CATCleanLastError();
  }
  // The exception stops here: it is traced and the workshop carries on with the headers registered
  // so far.
  CATCatch(CATError, pError) { QKT_TRACE(pError->GetNLSMessage()); }
  CATEndTry;
}

CATCmdWorkshop* QKTPdmWks::CreateWorkshop() {
  CATCmdWorkshop* pWorkshop = new CATCmdWorkshop("QKTPdmWks", CATCmdAccess::Persistent);
  pWorkshop->SetMenu(new CATCmdContainer("QKTPdmWksMbr", CATCmdAccess::Persistent));
  return pWorkshop;
}

// Returns the interface that workbenches of this workshop implement; QKTPdmWkb does so through its
// TIE below. The next method does the same for add-ins, which QKTPdmWksAdn implements.
CATString QKTPdmWks::GetWorkbenchInterface() { return "CATIQKTPdmWksConfiguration"; }
CATString QKTPdmWks::GetAddinInterface() { return "QKTIPdmWksAddin"; }

namespace {
// The loaded schemata; a load failure is returned with its error (traced).
HRESULT Schemata(const char* iOperation, QKTSchemata** oppSchemata) {
  // Turns an exception into an HRESULT, because the callers work with return codes. A null pointer
  // is thrown as an error inside the block, so both kinds of failure take the same path through
  // the catch, and a successful return means a non-null pointer.
  CATTry {
    *oppSchemata = GlobalSchemaManager.GetSchemataPtr();
    QKT_ASSERT_THROW(*oppSchemata != NULL);
  }
  CATCatch(CATError, pError) {
    QKT_TRACE(CATUnicodeString(iOperation) + " -> GlobalSchemaManager.GetSchemataPtr !");
    QKT_TRACE("-> Error: [" + pError->GetNLSMessage() + "]");
    QKT_RETURN_ERROR(pError);
  }
  CATEndTry;
  QKT_RETURN_OK;
}
}  // namespace

// Creates the expand headers for every loaded schema, not just the current one. The first failing
// call returns at once, and headers made before it stay registered. Schemas and relations are
// counted from 1.
HRESULT QKTPdmWks::CreateExpandCmdHeaders() {
  QKTDebugUtil debug("QKTPdmWks::CreateExpandCmdHeaders", 0);
  QKTSchemata* pSchemata = NULL;
  QKT_CHECK_HR(Schemata("QKTPdmWks::CreateExpandCmdHeaders", &pSchemata), "GlobalSchemaManager.GetSchemataPtr");
  for (int i = 1; i <= pSchemata->GetSchemaCount(); ++i) {
    QKTSchema* pSchema = NULL;
    QKT_CHECK_HR(pSchemata->GetSchemaPtr(i, &pSchema), "pSchemata->GetSchemaPtr");
    QKT_ASSERT(pSchema != NULL);
    const CATUnicodeString usSystem = pSchema->GetSystem();
    for (int r = 1; r <= pSchema->GetRelationCount(); ++r) {
      QKTSchemaRelation* pRelation = NULL;
      QKT_CHECK_HR(pSchema->GetRelationPtr(r, &pRelation), "pSchema->GetRelationPtr");
      QKT_ASSERT(pRelation != NULL);
      // Each direction of a relation is a relationship of its own and may be absent. A present one
      // always gets a single-expand header, and a multi-expand header before it if the schema says
      // "true". A relation with both directions, of which only the left-to-right one allows
      // multiple expand, thus gives three headers.
      for (bool bLeftToRight : {true, false}) {
        QKTSchemaRelationship* pRelationship =
            bLeftToRight ? pRelation->GetLeftToRightRelationshipPtr() : pRelation->GetRightToLeftRelationshipPtr();
        if (!pRelationship) continue;
        const CATUnicodeString usTitle = QKTSchemaUtil::GetCurrentSchemaNlsString(pRelationship->GetDisplayName());
        if (pRelationship->GetMultipleExpand() == "true")
          QKT_CHECK_HR(CreateExpandCmdHeader(true, bLeftToRight, pRelation, usSystem, usTitle), "CreateExpandCmdHeader");
        QKT_CHECK_HR(CreateExpandCmdHeader(false, bLeftToRight, pRelation, usSystem, usTitle), "CreateExpandCmdHeader");
      }
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmWks::CreateExpandCmdHeader(bool ibMulti, bool ibLeftToRight, QKTSchemaRelation* pRelation,
                                         const CATUnicodeString& iusSystem, const CATUnicodeString& iusTitle) {
  QKT_ASSERT(pRelation);
  // Mode, system, relation name, direction and info all enter the ID, since a repeated ID would
  // return the earlier header with its old expand information. With system S, relation R and info
  // I, a single expand from left to right gets "SingleExpandSR->I" and the opposite direction
  // "SingleExpandSR<-I".
  const CATUnicodeString usId = CATUnicodeString(ibMulti ? "MultiExpand" : "SingleExpand") + iusSystem +
                                pRelation->GetName() + (ibLeftToRight ? "->" : "<-") + pRelation->GetInfo();
  // The header keeps its own copy of the expand information.
  std::shared_ptr<void> spInfo = PdmWksOwned(new QKTExpDlgRelExpandInfo(pRelation, ibLeftToRight, ibMulti, false));
  // Both classes start the same command; the class decides the availability rule, while the mode
  // also travels in the information object. If the ID was already registered, that object is
  // deleted when spInfo goes out of scope.
  CATCommandHeader* pHdr =
      ibMulti ? QKTCreateTitledOnce<QKTPdmWksCtxExpandMultiCmdHdr>(usId.ConvertToChar(), "QKTExpandCmd", iusTitle, spInfo)
              : QKTCreateTitledOnce<QKTPdmWksCtxExpandCmdHdr>(usId.ConvertToChar(), "QKTExpandCmd", iusTitle, spInfo);
  QKT_ASSERT(pHdr != NULL);
  QKT_RETURN_OK;
}

HRESULT QKTPdmWks::CreateCustomExpandCmdHeaders() {
  QKTDebugUtil debug("QKTPdmWks::CreateCustomExpandCmdHeaders", 0);
  QKTSchemata* pSchemata = NULL;
  QKT_CHECK_HR(Schemata("QKTPdmWks::CreateCustomExpandCmdHeaders", &pSchemata), "GlobalSchemaManager.GetSchemataPtr");
  for (int i = 1; i <= pSchemata->GetSchemaCount(); ++i) {
    QKTSchema* pSchema = NULL;
    QKT_CHECK_HR(pSchemata->GetSchemaPtr(i, &pSchema), "pSchemata->GetSchemaPtr");
    QKT_ASSERT(pSchema != NULL);
    for (int t = 1; t <= pSchema->GetPdmTreeCount(); ++t) {
      QKTPdmTree* pPdmTree = NULL;
      QKT_CHECK_HR(pSchema->GetPdmTreePtr(t, &pPdmTree), "pSchema->GetPdmTreePtr");
      QKT_ASSERT(pPdmTree != NULL);
      // The title is the translated display name. If the tree has no display name, or the lookup
      // yields an empty text, the tree's own name is used.
      CATUnicodeString usTitle;
      if (pPdmTree->GetDisplayName() != "") usTitle = QKTSchemaUtil::GetCurrentSchemaNlsString(pPdmTree->GetDisplayName());
      if (usTitle == "") usTitle = pPdmTree->GetName();
      QKT_CHECK_HR(CreateCustomExpandCmdHeader(pSchema->GetSystem(), pSchema->GetCustomization(), usTitle, pPdmTree),
                   "CreateCustomExpandCmdHeader");
    }
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmWks::CreateCustomExpandCmdHeader(const CATUnicodeString& iusSystem, const CATUnicodeString& iusCustomization,
                                               const CATUnicodeString& iusTitle, QKTPdmTree* pPdmTree) {
  QKT_ASSERT(pPdmTree);
  // The customization is part of the ID so that trees of the same name in two customizations of
  // one system get separate headers.
  const CATUnicodeString usId = "PdmTree" + iusSystem + iusCustomization + pPdmTree->GetName();
  // The schema keeps owning the tree: the header only points at it.
  CATCommandHeader* pHdr = QKTCreateTitledOnce<QKTPdmWksCtxCustomExpandCmdHdr>(
      usId.ConvertToChar(), "QKTCustomExpandCmd", iusTitle, std::shared_ptr<void>(pPdmTree, [](void*) {}));
  QKT_ASSERT(pHdr != NULL);
  QKT_RETURN_OK;
}

// Unlike the two expand groups, this one uses only the current schema. The schemata are requested
// first, so a load failure ends the method before the current schema is asked for. Names are
// collected first and headers made afterwards, because several relations can lead to the same
// object.
HRESULT QKTPdmWks::CreateCtxCreateCmdHeaders() {
  QKTDebugUtil debug("QKTPdmWks::CreateCtxCreateCmdHeaders", 0);
  QKTSchemata* pSchemata = NULL;
  QKT_CHECK_HR(Schemata("QKTPdmWks::CreateCtxCreateCmdHeaders", &pSchemata), "GlobalSchemaManager.GetSchemataPtr");
  QKTSchema* pSchema = NULL;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaPtr(&pSchema), "QKTSchemaUtil::GetCurrentSchemaPtr");
  QKT_ASSERT(pSchema != NULL);
  // The right object names of create-allowed relations, each once, in the order first seen.
  CATListValCATUnicodeString names;
  // The set only answers whether a name was seen; it has no order, so the list keeps the sequence.
  // Relations with right objects A, B and then B, C give the list A, B, C.
  std::unordered_set<std::string> seen;
  for (int r = 1; r <= pSchema->GetRelationCount(); ++r) {
    QKTSchemaRelation* pRelation = NULL;
    QKT_CHECK_HR(pSchema->GetRelationPtr(r, &pRelation), "pSchema->GetRelationPtr");
    QKT_ASSERT(pRelation != NULL);
    if (pRelation->GetCreateAllowed() != "true") continue;
    for (int n = 1; n <= pRelation->GetRightObjectNamesCount(); ++n) {
      CATUnicodeString usName;
      QKT_CHECK_HR(pRelation->GetRightObjectName(n, &usName), "pRelation->GetRightObjectName");
      if (seen.insert(usName.StdString()).second) names.Append(usName);
    }
  }
  CATUnicodeString usCatalog;
  QKT_CHECK_HR(QKTSchemaUtil::GetCurrentSchemaCatalogName(&usCatalog), "QKTSchemaUtil::GetCurrentSchemaCatalogName");
  for (int i = 1; i <= names.Size(); ++i) {
    QKTSchemaObject* pObject = NULL;
    // A name without a schema object is skipped, not treated as a failure, and the error left by
    // the lookup is cleared so that it is not reported later.
    if (pSchema->GetObjectPtr(names[i], &pObject) != S_OK || !pObject) {
      CATError::CATCleanLastError();
      continue;
    }
    QKTSchemaForm* pForm = NULL;
    // Only the existence of the "ContextCreate" form counts; the form itself is not used here. An
    // object without one gets no create header, and again the lookup error is cleared.
    if (FAILED(pObject->GetFormPtr("ContextCreate", &pForm))) {
      CATError::CATCleanLastError();
      continue;
    }
    // The object name is the default text, shown when the catalog has no entry for the display
    // name.
    const std::string usDefault = names[i].ConvertToChar();
    const CATUnicodeString usTitle = CATMsgCatalog::BuildMessage(
        usCatalog.ConvertToChar(), pObject->GetDisplayName().ConvertToChar(), NULL, 0, usDefault.c_str());
    QKT_CHECK_HR(CreateCtxCreateCmdHeader(pSchema->GetSystem(), pObject, usTitle), "CreateCtxCreateCmdHeader");
  }
  QKT_RETURN_OK;
}

HRESULT QKTPdmWks::CreateCtxCreateCmdHeader(const CATUnicodeString& iusSystem, QKTSchemaObject* pObject,
                                            const CATUnicodeString& iusTitle) {
  QKT_ASSERT(pObject);
  // This ID carries no prefix, unlike those of the expand headers, so it is just system and object
  // name.
  const CATUnicodeString usId = iusSystem + pObject->GetName();
  CATCommandHeader* pHdr = QKTCreateTitledOnce<QKTPdmWksCtxCreateCmdHdr>(
      usId.ConvertToChar(), "QKTCtxCreateCmd", iusTitle, PdmWksOwned(new QKTExpDlgRelCtxCreateInfo(pObject)));
  QKT_ASSERT(pHdr != NULL);
  // An icon that the header already has wins over the one from the schema. This also leaves a
  // header found by its ID unchanged on a repeated call.
  if (pHdr->GetIconName().IsNull()) pHdr->SetIconName(pObject->GetIcon().ConvertToChar(), 0);
  QKT_RETURN_OK;
}

// ---- Workbench, add-ins, factories, transition ------------------------------------------------

CATImplementClass(QKTPdmWkb, Implementation, CATBaseUnknown, CATNull)
CATImplementTIE(CATIQKTPdmWksConfiguration, QKTPdmWkb)

void QKTPdmWkb::CreateCommands() {}
// This workbench contributes no commands and no container of its own; it mainly names the
// interface for its add-ins.
CATCmdWorkbench* QKTPdmWkb::CreateWorkbench() { return NULL; }
CATString QKTPdmWkb::GetAddinInterface() { return "QKTIPdmWkbAddin"; }
void QKTPdmWkb::GetCustomInterfaces(CATListOfCATString*, CATListOfCATString*) {}

CATImplementClass(QKTPdmWksAdn, DataExtension, CATBaseUnknown, QKTPdmWksAddin)
CATImplementTIE(QKTIPdmWksAddin, QKTPdmWksAdn)
CATImplementClass(QKTPdmWkbAdn, DataExtension, CATBaseUnknown, QKTPdmWkbAddin)
CATImplementTIE(QKTIPdmWkbAddin, QKTPdmWkbAdn)

CATImplementClass(QKTPdmWksFactory, CodeExtension, CATBaseUnknown, CATApplicationFrame)
CATImplementTIE(QKTIPdmWksFactory, QKTPdmWksFactory)
int QKTPdmWksFactory::IsAFactoryOf(const CATString& iName) { return iName == "QKTPdmWks"; }
// The new component carries one reference, which InterfaceOf gives up after the query. An
// interface that the component lacks yields null and the component is gone.
CATBaseUnknown* QKTPdmWksFactory::Create(const CATString& iInterfaceName) {
  return InterfaceOf(new QKTPdmWks, iInterfaceName);
}

CATImplementClass(QKTPdmWkbFactory, CodeExtension, CATBaseUnknown, CATApplicationFrame)
CATImplementTIE(QKTIPdmWkbFactory, QKTPdmWkbFactory)
int QKTPdmWkbFactory::IsAFactoryOf(const CATString& iName) { return iName == "QKTPdmWkb"; }
CATBaseUnknown* QKTPdmWkbFactory::Create(const CATString& iInterfaceName) {
  return InterfaceOf(new QKTPdmWkb, iInterfaceName);
}

// Ties the transition to documents of type QKTDocument; the type is set in the constructor, so
// every instance has it from the start.
CATImplementClass(QKTEWorkbenchTransitionWks, DataExtension, CATBaseUnknown, QKTPdmWks_trans)
CATImplementTIE(CATIWorkbenchTransition, QKTEWorkbenchTransitionWks)
QKTEWorkbenchTransitionWks::QKTEWorkbenchTransitionWks() { SetDocumentType("QKTDocument"); }

// ---- The model add-in --------------------------------------------------------------------------

CATImplementClass(QKTModelWksAdn, DataExtension, CATBaseUnknown, QKTModelWksAddin)
CATImplementTIE(CATIPrtWksAddin, QKTModelWksAdn)
CATImplementTIE(CATIDRWFRAMEAddin, QKTModelWksAdn)

void QKTModelWksAdn::CreateCommands() {
  // Check-in and check-out reuse the commands of the PDM window under their own header IDs, which
  // lets the same command follow a different availability rule here.
  QKTDebugUtil debug("QKTModelWksAdn::CreateCommands", 0);
  QKTCmdHdr::CreateOnce<QKTModWksPropertiesCmdHdr>("QKTModWksPropertiesCmdHdr", "QKTPropertiesCmd");
  QKTCmdHdr::CreateOnce<QKTModWksCheckInCmdHdr>("QKTModWksCheckInCmdHdr", "QKTCheckInCmd");
  QKTCmdHdr::CreateOnce<QKTModWksCheckOutCmdHdr>("QKTModWksCheckOutCmdHdr", "QKTCheckOutCmd");
  // Both duplicate headers start QKTDuplicateCmd; the owned flag tells them apart, 0 here and 1
  // for the deleting variant. The test avoids allocating a flag for a header that already exists.
  if (!QKTCmdHdr::IsRegistered("QKTModWksDuplicateCmdHdr"))
    QKTCmdHdr::CreateOnce<QKTModWksDuplicateCmdHdr>("QKTModWksDuplicateCmdHdr", "QKTDuplicateCmd",
                                                    PdmWksOwned(new unsigned char(0)));
  if (!QKTCmdHdr::IsRegistered("QKTModWksDuplicateDeleteCmdHdr"))
    QKTCmdHdr::CreateOnce<QKTModWksDuplicateDeleteCmdHdr>("QKTModWksDuplicateDeleteCmdHdr", "QKTDuplicateCmd",
                                                          PdmWksOwned(new unsigned char(1)));
}

namespace {
// The five context-action flags of the schema class of a CATIA file class (non-BOM); throws.
void ContextActionsOf(const QKTCatiaFileClass& iFileClass, unsigned char* pbFlags) {
  // The caller provides room for five flags. Their order is fixed by the call at the end, and
  // CreateToolbars reads them by index: 1 check-in, 2 check-out, 3 duplicate, 4 duplicate with
  // delete. Each failing step throws, so the flags are written only when the class and its schema
  // object were found.
  CATUnicodeString usClass;
  const QKTBomType bomType = QKT_BOM_TYPE_NONBOM;
  QKT_CHECK_HR_THROW(QKTPdmSessionUtil::GetCatiaFileClassInfo(iFileClass, &usClass, NULL, NULL, bomType, NULL),
                     "QKTPdmSessionUtil::GetCatiaFileClassInfo");
  QKTSchemaObject* pSchemaNode = NULL;
  QKT_CHECK_HR_THROW(QKTSchemaUtil::GetSchemaObjectPtr(usClass, &pSchemaNode), "QKTSchemaUtil::GetSchemaObjectPtr");
  QKT_ASSERT_THROW(pSchemaNode != NULL);
  QKT_CHECK_HR_THROW(QKTSchemaUtil::GetContextActionsEnabled(pSchemaNode, &pbFlags[0], &pbFlags[1], &pbFlags[2],
                                                             &pbFlags[3], &pbFlags[4]),
                     "QKTSchemaUtil::GetContextActionsEnabled");
}
}  // namespace

CATCmdContainer* QKTModelWksAdn::CreateToolbars() {
  QKTDebugUtil debug("QKTModelWksAdn::CreateToolbars", 0);
  // All flags start at zero, so whatever cannot be read counts as disabled. Flags stored before an
  // exception keep their values.
  unsigned char part[5] = {0, 0, 0, 0, 0}, drawing[5] = {0, 0, 0, 0, 0};
  CATTry {
    ContextActionsOf(QKT_CATIAFILECLASS_CATPART, part);
    ContextActionsOf(QKT_CATIAFILECLASS_CATDRAWING, drawing);
  }
  CATCatch(CATError, pError) {
    (void)pError;  // the error pool owns it
    QKT_TRACE("QKTModelWksAdn::CreateToolbars -> Could not read correct configuration. Showing only properies.");
  }
  CATEndTry;
  CATError::CATCleanLastError();
  CATCmdContainer* pToolbar = new CATCmdContainer("QKTModelWksTlb", CATCmdAccess::Persistent);
  CATCmdAccess* pLast = NULL;
  // Chains the starters: the first becomes the child of the toolbar, each later one the successor
  // of the previous. pLast is captured by reference and must move on with every call. The starter
  // knows its header only by ID, so the string must match the one used in CreateCommands.
  auto place = [&](const char* iStarter, const char* iHeaderID) {
    CATCmdStarter* pStarter = new CATCmdStarter(iStarter, CATCmdAccess::Persistent);
    pStarter->SetCommand(iHeaderID, 0);
    if (pLast)
      pLast->SetNext(pStarter);
    else
      pToolbar->SetChild(pStarter);
    pLast = pStarter;
  };
  // Properties does not depend on the flags, so the toolbar has at least one starter even if no
  // configuration could be read.
  place("QKTModelPropertiesCmdStr", "QKTModWksPropertiesCmdHdr");
  // One toolbar serves parts and drawings, so a starter is placed if either class allows the
  // action. With only check-in enabled for parts and only check-out for drawings, it shows
  // properties, check-in and check-out.
  if (part[1] || drawing[1]) place("QKTModelCheckInCmdStr", "QKTModWksCheckInCmdHdr");
  if (part[2] || drawing[2]) place("QKTModelCheckOutCmdStr", "QKTModWksCheckOutCmdHdr");
  if (part[3] || drawing[3]) place("QKTModelDuplicateCmdStr", "QKTModWksDuplicateCmdHdr");
  if (part[4] || drawing[4]) place("QKTModelDuplicateDeleteCmdStr", "QKTModWksDuplicateDeleteCmdHdr");
  return pToolbar;
}
