// The CATIA document of a new PDM file item: created empty of the file's CATIA type, carrying
// the PDM values as CATIA properties, saved under the file's name into the exchange map and
// registered in the session index. Nothing is uploaded here.
#ifndef QKTCreateUtil_h
#define QKTCreateUtil_h

#include "CATBaseUnknown.h"

class QKTIPdmObjNode_var;

class QKTCreateUtil {
 public:
  // The node must be a CATIA file node. A document without root product (a drawing) is saved
  // but not registered.
  static HRESULT CreateAndUploadCatiaFile(const QKTIPdmObjNode_var& spIPdmObjNodeOnCatiaFileNode);

 private:
  static HRESULT CreateCatiaFileInExMap(const QKTIPdmObjNode_var& spIPdmObjNodeOnCatiaFileNode);
};

#endif
