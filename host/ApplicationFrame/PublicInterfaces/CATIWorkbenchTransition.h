// How the host enters a workshop: DoTransition from one workshop and workbench to another.
// CATExtIWorkbenchTransition is the host's adapter: it remembers the document type that
// entering the workshop opens (SetDocumentType) and its transition records the move.
#ifndef CATIWorkbenchTransition_h
#define CATIWorkbenchTransition_h

#include "CATBaseUnknown.h"
#include "CATString.h"

CATDeclareHandler(CATIWorkbenchTransition, CATBaseUnknown)

class CATIWorkbenchTransition : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual HRESULT DoTransition(const CATString& iFromWorkshop, const CATString& iFromWorkbench,
                               const CATString& iToWorkshop, const CATString& iToWorkbench) = 0;
};

class CATExtIWorkbenchTransition : public CATIWorkbenchTransition {
  CATDeclareClass
 public:
  CATExtIWorkbenchTransition();
  ~CATExtIWorkbenchTransition() override;
  HRESULT DoTransition(const CATString& iFromWorkshop, const CATString& iFromWorkbench,
                       const CATString& iToWorkshop, const CATString& iToWorkbench) override;
  const CATString& GetDocumentType() const { return m_documentType; }
  // The workshop and workbench the last transition went to.
  const CATString& GetCurrentWorkshop() const { return m_workshop; }
  const CATString& GetCurrentWorkbench() const { return m_workbench; }

 protected:
  void SetDocumentType(const CATString& iType) { m_documentType = iType; }

 private:
  CATString m_documentType;
  CATString m_workshop;
  CATString m_workbench;
};

#endif
