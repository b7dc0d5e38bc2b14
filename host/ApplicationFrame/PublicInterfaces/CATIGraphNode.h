// The look of a node of a navigation tree: its icon, its colour code and the two colouring
// switches (colour the text, colour the frame). Every setter call is recorded in order.
#ifndef CATIGraphNode_h
#define CATIGraphNode_h

#include <string>
#include <vector>

#include "CATBaseUnknown.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

CATDeclareHandler(CATIGraphNode, CATBaseUnknown)

class CATIGraphNode : public CATBaseUnknown {
  CATDeclareInterface
 public:
  virtual void SetIconName(const CATUnicodeString& iIconName) = 0;
  // The colour code (an index of the host's colour table); -1: none.
  virtual void SetColor(int iColorCode) = 0;
  // Colouring switches: 1 on, 0 off.
  virtual void SetColorOnText(int iOn) = 0;
  virtual void SetColorOnFrame(int iOn) = 0;

  virtual CATUnicodeString GetIconName() = 0;
  virtual int GetColor() = 0;
  virtual int GetColorOnText() = 0;
  virtual int GetColorOnFrame() = 0;
  // The label of the node (the object's identificators).
  virtual CATListValCATUnicodeString GetIdentificators() = 0;
  // The tooltip: the label, as the node's CATINavigModify changes it.
  virtual CATUnicodeString GetShortHelp() = 0;
  // The setter calls so far: "icon <name>", "color <code>", "text <0|1>", "frame <0|1>".
  virtual std::vector<std::string> GetAppearanceLog() = 0;
};

#endif
