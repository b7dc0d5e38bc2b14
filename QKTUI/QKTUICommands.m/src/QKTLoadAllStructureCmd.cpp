// The two concrete structure loads: the whole structure, and the same as a temporary addition.
#include <new>

#include "QKTBaseConstants.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTLoadStructureCmd.h"

CATImplementClass(QKTLoadAllStructureCmd, Implementation, CATCommand, CATNull)
CATImplementClass(QKTAddTempCmd, Implementation, CATCommand, CATNull)

// A header passes nothing (the command starts from the selection); the query dialog passes the
// rep node of its result line, from which the command starts.
extern "C" CATBaseUnknown* fctCreateQKTLoadAllStructureCmd(void* ipRepNode) {
  if (ipRepNode)
    return new (std::nothrow)
        QKTLoadAllStructureCmd(CATBaseUnknown_var(static_cast<CATBaseUnknown*>(ipRepNode)), "QKTLoadAllStructureCmd");
  return new (std::nothrow) QKTLoadAllStructureCmd("QKTLoadAllStructureCmd");
}

extern "C" CATBaseUnknown* fctCreateQKTAddTempCmd(void* ipRepNode) {
  if (ipRepNode)
    return new (std::nothrow) QKTAddTempCmd(CATBaseUnknown_var(static_cast<CATBaseUnknown*>(ipRepNode)), "QKTAddTempCmd");
  return new (std::nothrow) QKTAddTempCmd("QKTAddTempCmd");
}

QKTLoadAllStructureCmd::QKTLoadAllStructureCmd(const char* iCommandName) : QKTLoadStructureCmd(iCommandName) {
  m_usSynchronizeContext = usLOAD_STRUCTURE;
}

QKTLoadAllStructureCmd::QKTLoadAllStructureCmd(const CATBaseUnknown_var& ispStartNode, const char* iCommandName)
    : QKTLoadStructureCmd(iCommandName, ispStartNode) {
  m_usSynchronizeContext = usLOAD_STRUCTURE;
}

QKTLoadAllStructureCmd::~QKTLoadAllStructureCmd() {}

HRESULT QKTLoadAllStructureCmd::FilterPartsForLoad(const QKTIRepNode_var&) { return S_OK; }

QKTAddTempCmd::QKTAddTempCmd(const char* iCommandName) : QKTLoadAllStructureCmd(iCommandName) { SetUpTemporaryRun(); }

QKTAddTempCmd::QKTAddTempCmd(const CATBaseUnknown_var& ispStartNode, const char* iCommandName)
    : QKTLoadAllStructureCmd(ispStartNode, iCommandName) {
  SetUpTemporaryRun();
}

QKTAddTempCmd::~QKTAddTempCmd() {}
