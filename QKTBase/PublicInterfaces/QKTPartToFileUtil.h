// Entry points of the part-to-file information: the groups of a set of parts, and the relations
// along which the CATIA files of the parts are found.
#ifndef QKTPartToFileUtil_h
#define QKTPartToFileUtil_h

#include "CATBaseUnknown.h"

class CATListValCATBaseUnknown_var;
class CATListValQKTNodeRelationInfo;
class QKTPartToFileInfo;

class QKTPartToFileUtil {
 public:
  static HRESULT GetPartToFileInfo(const CATListValCATBaseUnknown_var& PartNodes, QKTPartToFileInfo* pPartToFileInfo);
  // Appends the (relation class, direction) pairs of the parts' trees, nested ones included, and
  // removes repeated pairs from the whole list (the first occurrence stays).
  static HRESULT GetAllPartToFileRelations(const CATListValCATBaseUnknown_var& PartNodes,
                                           CATListValQKTNodeRelationInfo* pPartToFileRelations);
};

#endif
