// The check of the host's cache mode: with cache mode on, the reference properties (part
// number, nomenclature, definition, revision, reference description) of the products shown in
// CATProduct and CATPart windows are compared with the values the PDM holds, and the
// differences are handed to the cache-mode property dialog, where the user takes the PDM values
// or keeps the CATIA ones. The check runs before every command of the add-in.
#ifndef QKTCacheModeUtil_h
#define QKTCacheModeUtil_h

#include "CATBaseUnknown.h"

class CATIProduct_var;
class CATListValCATBaseUnknown_var;
class CATListValCATUnicodeString;
class QKTCmd;

class QKTCacheModeUtil {
 public:
  // In cache mode ("CATIAV5Cache", "CacheActivation" = 1): empties the four parallel lists and
  // fills them with the differences of the products of every CATProduct and CATPart window of
  // the current layout, each document once however many windows show it. Outside cache mode
  // the lists stay as they are.
  static HRESULT CheckPsnTreeCatiaAttributes(CATListValCATUnicodeString* pRefCatiaAttrNames,
                                             CATListValCATUnicodeString* pCurrentPsnNodeRefCatiaAttrValues,
                                             CATListValCATUnicodeString* pQktNodeRefCatiaAttrValues,
                                             CATListValCATBaseUnknown_var* pRefCatiaAttrPsnNodes);
  // Appends the differences of a product linked to the PDM and, depth first, of its children.
  static HRESULT SetPdmInfoIfNecessary(CATIProduct_var* pspIProductOnPsnNode,
                                       CATListValCATUnicodeString* pRefCatiaAttrNames,
                                       CATListValCATUnicodeString* pCurrentPsnNodeRefCatiaAttrValues,
                                       CATListValCATUnicodeString* pQktNodeRefCatiaAttrValues,
                                       CATListValCATBaseUnknown_var* pRefCatiaAttrPsnNodes);
  // The check, and the dialog when it found a difference. Never fails.
  static HRESULT CheckCatiaProperties();
  // The differences the last synchronization recorded (the record is emptied), and the dialog
  // when there is one.
  static HRESULT CheckCatiaPropertiesAfterSync();

  // Before a command's Execute: with differences the command goes to the dialog, which runs it
  // after the user's choice (*obDiverted 1); otherwise it runs at once.
  static HRESULT PreExecuteCheck(QKTCmd* iCmd, unsigned char* obDiverted);
};

#endif
