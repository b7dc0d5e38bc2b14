// The header classes of the add-in's families, one class per header kind: its resource file,
// its availability rule, its clone. Declared and defined by two macros so that every class
// follows the same contract.
#ifndef QKTHeaderFamilies_h
#define QKTHeaderFamilies_h

#include <memory>

#include "QKTCmdHdr.h"
#include "QKTCmdHdrRules.h"
#include "QKTUpdateRun.h"


// Generates the add-in's command header classes from two macros and creates, through a template,
// headers whose title is known only at run time. The declaring macro fixes the shape of a class;
// the implementing macro fills it in from a resource name and a rule. Both public constructors and
// the one behind Clone end in the class's own SetAvailability, named with its class so that the
// call is not virtual. GetResourceFile answers level 0 with the class's resource and hands level 2
// to QKTCmdHdr as level 1. QKTCreateTitledOnce uses the registry of QKTCmdHdr to keep one header
// per ID.
#define QKT_DECLARE_HEADER_CLASS(Class)                                                     \
  class Class : public QKTCmdHdr {                                                         \
   public:                                                                                 \
    Class(const CATString& iHeaderID, const CATString& iClassName, void* ipArgument = nullptr); \
    Class(const CATString& iHeaderID, const CATString& iClassName, std::shared_ptr<void> ispArgument); \
    ~Class() override;                                                                     \
    CATCommandHeader* Clone() override;                                                    \
    CATString GetResourceFile(int iLevel) override;                                        \
    void SetAvailability() override;                                                       \
    const char* GetHeaderClassName() const override { return #Class; }                     \
                                                                                           \
   protected:                                                                              \
    explicit Class(CATCommandHeader* ipOriginal);                                          \
  };

// Rule: a statement on the header (*this) that ends in BecomeAvailable or BecomeUnavailable.
// Every constructor and clone applies the class's rule at its end.
#define QKT_IMPLEMENT_HEADER_CLASS(Class, Resource, Rule)                                   \
  Class::Class(const CATString& iHeaderID, const CATString& iClassName, void* ipArgument)  \
      : QKTCmdHdr(iHeaderID, iClassName, ipArgument) {                                     \
    Class::SetAvailability();                                                              \
  }                                                                                        \
  Class::Class(const CATString& iHeaderID, const CATString& iClassName, std::shared_ptr<void> ispArgument) \
      : QKTCmdHdr(iHeaderID, iClassName, std::move(ispArgument)) {                         \
    Class::SetAvailability();                                                              \
  }                                                                                        \
  Class::Class(CATCommandHeader* ipOriginal) : QKTCmdHdr(ipOriginal) { Class::SetAvailability(); } \
  Class::~Class() = default;                                                               \
  CATCommandHeader* Class::Clone() { return new Class(this); }                             \
  CATString Class::GetResourceFile(int iLevel) {                                           \
    static const CATString s_resource(Resource);                                           \
    return iLevel <= 0 ? s_resource : QKTCmdHdr::GetResourceFile(iLevel - 1);              \
  }                                                                                        \
  void Class::SetAvailability() { Rule; }

// ---- General workbench headers --------------------------------------------------------------
QKT_DECLARE_HEADER_CLASS(QKTGenWksLoginCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksLogoutCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksQueryCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksCreateCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksRegisterCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksOptionsCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksUpdatePdmCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksRefreshCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksShowPdmStructureCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksSetSessionConfigCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksDynamicActionsCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksAboutCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksNewWindowCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksSessionCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksCtxPropertiesCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksCtxCheckInCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksCtxCheckOutCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksCtxUpdateItemCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksCtxHighlightCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksCtxRegisterCATIAFilesCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksCtxForceLoadCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksSynchronizeCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksCtxDuplicateCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTGenWksCtxDuplicateDeleteCmdHdr)

// ---- Product context headers ------------------------------------------------------------------
QKT_DECLARE_HEADER_CLASS(QKTGenWksPrdCtxMenuCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPrdWksCtxPdmPropsCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPrdWksCtxSetPdmNodeTypeCmdHdr)

// ---- Model add-in headers ---------------------------------------------------------------------
QKT_DECLARE_HEADER_CLASS(QKTModWksPropertiesCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTModWksCheckInCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTModWksCheckOutCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTModWksDuplicateCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTModWksDuplicateDeleteCmdHdr)

// ---- PDM workshop context headers -------------------------------------------------------------
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxLoadStructureCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxAddTempCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxCheckInCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxCheckOutCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxDelNewestFileOfBusObjCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxPromoteCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxReviseCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxUpdateSubCmpRelsCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxUpdateParentCmpRelCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxDeExpandCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxOpenInNewWndCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxOpenCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxTempOpenCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxHighlightCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxCopyAttributesCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxExecuteCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxExpandBndBoxCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxOpenSelectedBndBoxCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxMarkBndBoxCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxUnMarkBndBoxCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxExpandCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxExpandMultiCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxCustomExpandCmdHdr)
QKT_DECLARE_HEADER_CLASS(QKTPdmWksCtxCreateCmdHdr)

// A header that gets a title from its creator.
template <class Header>
CATCommandHeader* QKTCreateTitledOnce(const CATString& iHeaderID, const CATString& iClassName,
                                      const CATUnicodeString& iusTitle, std::shared_ptr<void> ispArgument) {
  // The ID alone decides whether a header is new. On a second call with the same ID, the header
  // already there is returned, and the title, class name and argument of this call are ignored.
  // The argument was taken by value, so this call's share of it is dropped on return; if the
  // caller kept none, its deleter runs then. Whatever distinguishes two headers must therefore be
  // part of the ID, or the second one silently becomes the first.
  if (QKTCmdHdr::IsRegistered(iHeaderID)) return QKTCmdHdr::Find(iHeaderID);
  // The argument is moved, so the constructor receives this function's share of the ownership
  // instead of a further one. The constructor of a class made by the macros has already applied
  // its availability rule when Keep receives the header, which means that a rule can look at the
  // ID and the argument but cannot yet count on the title set below.
  CATCommandHeader* pHeader = QKTCmdHdr::Keep(new Header(iHeaderID, iClassName, std::move(ispArgument)));
  // The title is set through the pointer Keep returned and only on the path that creates the
  // header. A caller that comes back with another title for a known ID, for instance after the
  // texts changed, still sees the first title; it would have to call SetTitle on the result
  // itself.
  pHeader->SetTitle(iusTitle);
  // The result does not tell whether the header was made now or found. A caller that goes on
  // configuring it must allow for both cases, as CreateCtxCreateCmdHeader does when it sets an
  // icon only where none is present.
  return pHeader;
}

#endif
