// The interfaces of the PDM workshop: its workbench configuration, the add-ins of the two and
// the factories through which the host makes them by name ("QKTPdmWks", "QKTPdmWkb").
#ifndef QKTWorkshopInterfaces_h
#define QKTWorkshopInterfaces_h

#include "CATIGenericFactory.h"
#include "CATIWorkbench.h"
#include "CATIWorkbenchAddin.h"

CATDeclareHandler(CATIQKTPdmWksConfiguration, CATIWorkbench)
class CATIQKTPdmWksConfiguration : public CATIWorkbench {
  CATDeclareInterface
};

CATDeclareHandler(QKTIPdmWkbAddin, CATIWorkbenchAddin)
class QKTIPdmWkbAddin : public CATIWorkbenchAddin {
  CATDeclareInterface
};

CATDeclareHandler(QKTIPdmWksAddin, CATIWorkbenchAddin)
class QKTIPdmWksAddin : public CATIWorkbenchAddin {
  CATDeclareInterface
};

CATDeclareHandler(QKTIPdmWkbFactory, CATIGenericFactory)
class QKTIPdmWkbFactory : public CATIGenericFactory {
  CATDeclareInterface
};

CATDeclareHandler(QKTIPdmWksFactory, CATIGenericFactory)
class QKTIPdmWksFactory : public CATIGenericFactory {
  CATDeclareInterface
};

#endif
