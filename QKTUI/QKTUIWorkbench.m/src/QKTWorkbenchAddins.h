// What the add-ins share inside the workbench module.
#ifndef QKTWorkbenchAddins_h
#define QKTWorkbenchAddins_h

#include "CATIDRWFRAMEAddin.h"
#include "CATIPrtWksAddin.h"
#include "CATIWorkbenchTransition.h"
#include "CATIWorkshop.h"
#include "CATUnicodeString.h"
#include "QKTWorkshopInterfaces.h"

// Puts the product context-menu provider into the document of the current editor when that is
// a product document without one; a failure is traced ("Init FAILED.") and changes nothing.
void QKTInstallProductMenuProvider();
// The two super-debug headers (when not registered yet).
void QKTCreateSuperDebugHeaders();

class CATCmdWorkbench;
class CATCmdWorkshop;
class QKTPdmTree;
class QKTSchemaObject;
class QKTSchemaRelation;

// The PDM workshop: the context headers of PDM windows, no toolbar, an empty menu bar.
class QKTPdmWks : public CATIWorkshop {
  CATDeclareClass
 public:
  void CreateCommands() override;
  CATCmdWorkshop* CreateWorkshop() override;
  CATString GetWorkbenchInterface() override;
  CATString GetAddinInterface() override;

  HRESULT CreateExpandCmdHeaders();
  HRESULT CreateExpandCmdHeader(bool ibMulti, bool ibLeftToRight, QKTSchemaRelation* pRelation,
                                const CATUnicodeString& iusSystem, const CATUnicodeString& iusTitle);
  HRESULT CreateCustomExpandCmdHeaders();
  HRESULT CreateCustomExpandCmdHeader(const CATUnicodeString& iusSystem, const CATUnicodeString& iusCustomization,
                                      const CATUnicodeString& iusTitle, QKTPdmTree* pPdmTree);
  HRESULT CreateCtxCreateCmdHeaders();
  HRESULT CreateCtxCreateCmdHeader(const CATUnicodeString& iusSystem, QKTSchemaObject* pObject,
                                   const CATUnicodeString& iusTitle);
};

class QKTPdmWkb : public CATIQKTPdmWksConfiguration {
  CATDeclareClass
 public:
  void CreateCommands() override;
  CATCmdWorkbench* CreateWorkbench() override;
  CATString GetAddinInterface() override;
  void GetCustomInterfaces(CATListOfCATString* oDefaultInterfaces, CATListOfCATString* oCustomInterfaces) override;
};

// The system's own add-ins of the workshop and its workbench add nothing.
class QKTPdmWksAdn : public QKTIPdmWksAddin {
  CATDeclareClass
 public:
  void CreateCommands() override {}
  CATCmdContainer* CreateToolbars() override { return nullptr; }
};
class QKTPdmWkbAdn : public QKTIPdmWkbAddin {
  CATDeclareClass
 public:
  void CreateCommands() override {}
  CATCmdContainer* CreateToolbars() override { return nullptr; }
};

class QKTPdmWksFactory : public QKTIPdmWksFactory {
  CATDeclareClass
 public:
  int IsAFactoryOf(const CATString& iName) override;
  CATBaseUnknown* Create(const CATString& iInterfaceName) override;
};
class QKTPdmWkbFactory : public QKTIPdmWkbFactory {
  CATDeclareClass
 public:
  int IsAFactoryOf(const CATString& iName) override;
  CATBaseUnknown* Create(const CATString& iInterfaceName) override;
};

class QKTEWorkbenchTransitionWks : public CATExtIWorkbenchTransition {
  CATDeclareClass
 public:
  QKTEWorkbenchTransitionWks();
};

// The model add-in of Part Design and Drafting (both interfaces lead to the same two calls).
class QKTModelWksAdn : public CATIPrtWksAddin, public CATIDRWFRAMEAddin {
  CATDeclareClass
 public:
  void CreateCommands() override;
  CATCmdContainer* CreateToolbars() override;
};

#endif
