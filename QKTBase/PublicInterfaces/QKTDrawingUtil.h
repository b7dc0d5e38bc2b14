// The text parameters of CATIA drawings whose names come from the PDM attributes of the
// drawing's file node ("CatiaDrwAttrNames", "CatiaDrwAttrValues"). A parameter named like the
// attribute, or "Drawing\" and the attribute name, stands for it; only parameters of the type
// "String" count. The class is static only.
#ifndef QKTDrawingUtil_h
#define QKTDrawingUtil_h

#include "CATBaseUnknown.h"
#include "CATCollec.h"

class CATDocument;
class CATListValCATUnicodeString;
class QKTIPdmNode_var;

// How drawing parameters are written from the PDM; missing parameters are created in every mode.
// Any other value is accepted as an argument and changes no existing parameter.
enum QKTDrwAttrModification : int {
  QKT_DRW_ATTR_MODIF_CHANGE_EXISTING = 0,  // a parameter with another value takes the PDM's
  QKT_DRW_ATTR_MODIF_ONLY_CREATE_NEW = 1   // a parameter that exists keeps its value
};

class QKTDrawingUtil {
 public:
  // One value and one found flag (0 or 1) per requested name; names without a parameter get
  // the empty text and 0.
  static HRESULT GetParameterFromDrawing(CATDocument* pDocument, const CATListValCATUnicodeString& ParamNames,
                                         CATListValCATUnicodeString* pvParamValue, CATRawCollint* pFoundFlags);
  // Writes the node's drawing attributes into the drawing's parameters; the document is marked
  // dirty when something changed.
  static HRESULT SetDrawingAttributesFromPdm(const QKTIPdmNode_var& spIPdmNode, CATDocument* pDrwDoc,
                                             QKTDrwAttrModification DrwAttrModification, unsigned char* pbChanged);

 private:
  friend class TSTDrawingUtilAccess;

  static HRESULT SetParameterToDrawing(CATDocument* pDocument, const CATListValCATUnicodeString& ParamNames,
                                       const CATListValCATUnicodeString& ParamValues,
                                       QKTDrwAttrModification DrwAttrModification, unsigned char* pbChanged);
};

#endif
