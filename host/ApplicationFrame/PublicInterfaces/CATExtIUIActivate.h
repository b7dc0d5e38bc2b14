// Adapter of CATIUIActivate: an extension derives from it and overrides what it needs. The
// adapter names no workshop and no default command, offers no menu, does nothing on
// activation and deactivation, and names no document.
#ifndef CATExtIUIActivate_h
#define CATExtIUIActivate_h

#include "CATIUIActivate.h"

class CATExtIUIActivate : public CATIUIActivate {
  CATDeclareClass
 public:
  CATExtIUIActivate();
  ~CATExtIUIActivate() override;
  CATExtIUIActivate(const CATExtIUIActivate&) = delete;
  CATExtIUIActivate& operator=(const CATExtIUIActivate&) = delete;

  CATString& GetWorkshop() override;
  CATString& GetDefaultCommand() override;
  CATCmdContainer* GetContextualMenu() override;
  void Activate(CATPathElement* iPath, CATFrmEditor* iEditor) override;
  void Deactivate(CATPathElement* iPath, CATFrmEditor* iEditor) override;
  CATDocument* GetDocument() override;

 private:
  CATString m_EmptyWorkshop;
  CATString m_EmptyDefaultCommand;
};

#endif
