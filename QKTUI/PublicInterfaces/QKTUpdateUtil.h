// Services of the update of the PDM that other parts of the UI library call.
#ifndef QKTUpdateUtil_h
#define QKTUpdateUtil_h

#include "CATBaseUnknown.h"
#include "CATCollec.h"
#include "CATListOfCATUnicodeString.h"

class CATIProduct_var;
class QKTFormAttrListCont;
class QKTIPdmNode_var;

class QKTUpdateUtil {
 public:
  // ---- CATIA values in PDM forms ----
  // Puts the CATIA values of the product that changed since the load into the matching widgets
  // of the form of that PDM node (reference properties for an object, the instance description
  // for a relation); the server's session information names the PDM attribute of each. Changes
  // recorded against another node leave the form untouched.
  static HRESULT WriteChangedCatPropValsToUpdDialog(const CATIProduct_var& spIProductToBeChecked,
                                                    const QKTIPdmNode_var& spIPdmNode,
                                                    QKTFormAttrListCont* pUpdItemDlgAttrListCont);

 private:
  friend class QKTUpdateUtilTestAccess;
  // The PDM attribute names of CATIA property names, parallel, and whether each is to be used
  // (1): the session attribute's value; "CatiaPartNumber" is used with an empty name (never
  // written); an unknown name or an attribute the session does not set gives "" and 0.
  static HRESULT TransformCatiaPropertyNames(const CATListValCATUnicodeString& QktInfoCatPropNames,
                                             CATListValCATUnicodeString* pAttributeCatPropNames,
                                             CATRawCollint* pFoundAttrName);
};

#endif
