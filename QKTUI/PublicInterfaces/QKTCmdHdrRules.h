// The availability rules of the add-in's command headers, shared by the header families.
// Every rule ends in BecomeAvailable or BecomeUnavailable on the header and never lets a host
// error out: a failure along a rule makes the header unavailable (traced).
//
//   LoggedIn       available while logged in (the base rule)
//   LoggedOut      available while not logged in
//   Always / Never
//   CatiaDocument  logged in and the current window shows a CATProduct, CATPart or CATDrawing
//   PdmWindow      logged in and the current window is a PDM window ("QKTDoc")
//   Register       a CATIA document whose PDM class lists "Register" and that has no PDM
//                  counterpart yet (only the quiet "none" answer of the look-up counts; a look-up
//                  that fails with an error makes the header unavailable)
//   ModelDocument  logged in and the current window shows a CATProduct, CATPart or CATDrawing
//   ModelPdmDocument  that, and the document has a PDM counterpart
//   ModelAction    that, the counterpart's schema class lists the action and its right allows it
//                  ("true"; "false" or any other value: unavailable)
#ifndef QKTCmdHdrRules_h
#define QKTCmdHdrRules_h

#include "CATDataType.h"
#include "CATUnicodeString.h"
#include "QKTIPdmObjNode.h"

class CATCommandHeader;
class CATFrmWindow;

class QKTCmdHdrRules {
 public:
  static void LoggedIn(CATCommandHeader& ioHeader);
  static void LoggedOut(CATCommandHeader& ioHeader);
  static void Always(CATCommandHeader& ioHeader);
  static void Never(CATCommandHeader& ioHeader);
  static void CatiaDocument(CATCommandHeader& ioHeader);
  static void PdmWindow(CATCommandHeader& ioHeader);
  static void Register(CATCommandHeader& ioHeader);
  static void ModelDocument(CATCommandHeader& ioHeader);
  static void ModelPdmDocument(CATCommandHeader& ioHeader);
  static void ModelAction(CATCommandHeader& ioHeader, const char* iAction);

  // Whether the schema class of that name lists the action "Register" (exact text).
  static HRESULT RegisterActionIsDefined(const CATUnicodeString& iusCatiaFileClass, unsigned char* pbIsDefined);

  // The PDM counterpart of the document a window shows: S_OK and its PDM file object when it
  // has one, a quiet failure (no error) when it has none, a failure with the error attached when
  // the look-up goes wrong. The look-up is replaceable (tests); null restores the built one.
  typedef HRESULT (*CounterpartLookup)(CATFrmWindow* ipWindow, QKTIPdmObjNode_var* pspFileObject);
  static void SetCounterpartLookup(CounterpartLookup iLookup);
  static HRESULT GetCounterpart(CATFrmWindow* ipWindow, QKTIPdmObjNode_var* pspFileObject);
};

#endif
