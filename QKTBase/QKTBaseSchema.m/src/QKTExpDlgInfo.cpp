// Expand and context-create menu entries.
#include "QKTExpDlgRelCtxCreateInfo.h"
#include "QKTExpDlgRelExpandInfo.h"

QKTExpDlgRelExpandInfo::QKTExpDlgRelExpandInfo()
    : m_pRelation(nullptr), m_bUseAsLeftToRightExpand(true), m_bMultiExpand(false), m_bShowResultInListView(false) {}

QKTExpDlgRelExpandInfo::QKTExpDlgRelExpandInfo(QKTSchemaRelation* ipRelation, bool ibUseAsLeftToRightExpand,
                                               bool ibMultiExpand, bool ibShowResultInListView)
    : m_pRelation(ipRelation),
      m_bUseAsLeftToRightExpand(ibUseAsLeftToRightExpand),
      m_bMultiExpand(ibMultiExpand),
      m_bShowResultInListView(ibShowResultInListView) {}

// Only the pointer is reset. The relation is not deleted here, so the entry merely borrows it, and
// the relation has to live as long as the entry is used.
QKTExpDlgRelExpandInfo::~QKTExpDlgRelExpandInfo() { m_pRelation = nullptr; }

// An entry built this way has a null object until one is given.
QKTExpDlgRelCtxCreateInfo::QKTExpDlgRelCtxCreateInfo() : m_pObject(nullptr) {}
QKTExpDlgRelCtxCreateInfo::QKTExpDlgRelCtxCreateInfo(QKTSchemaObject* ipObject) : m_pObject(ipObject) {}
// The object is borrowed too and is not deleted.
QKTExpDlgRelCtxCreateInfo::~QKTExpDlgRelCtxCreateInfo() { m_pObject = nullptr; }
