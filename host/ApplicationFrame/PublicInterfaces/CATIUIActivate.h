// What the frame does when an object becomes the UI-active object of an editor: the workshop
// to show, the command started by default, the contextual menu, and the calls on activation
// and deactivation.
#ifndef CATIUIActivate_h
#define CATIUIActivate_h

#include "CATBaseUnknown.h"
#include "CATString.h"

class CATCmdContainer;
class CATDocument;
class CATFrmEditor;
class CATPathElement;

CATDeclareHandler(CATIUIActivate, CATBaseUnknown)

class CATIUIActivate : public CATBaseUnknown {
  CATDeclareInterface
 public:
  // The identifier of the workshop shown while the object is UI-active.
  virtual CATString& GetWorkshop() = 0;
  // The identifier of the command header started when the object becomes UI-active.
  virtual CATString& GetDefaultCommand() = 0;
  // The object's own contextual menu (borrowed), null for none.
  virtual CATCmdContainer* GetContextualMenu() = 0;
  // Called when the object at the end of the path becomes UI-active in the editor, and when it
  // stops being so.
  virtual void Activate(CATPathElement* iPath, CATFrmEditor* iEditor) = 0;
  virtual void Deactivate(CATPathElement* iPath, CATFrmEditor* iEditor) = 0;
  // The document that holds the object (borrowed), null when the object names none.
  virtual CATDocument* GetDocument() = 0;
};

#endif
