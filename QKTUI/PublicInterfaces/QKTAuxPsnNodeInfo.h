// An auxiliary product node met in the groups of a synchronization, identified by the CATIA part
// number under which it is linked to the PDM, with the part numbers of the groups that list it
// (in the order they were added, repeats kept). The structure check uses it to find auxiliary
// nodes that several groups claim.
#ifndef QKTAuxPsnNodeInfo_h
#define QKTAuxPsnNodeInfo_h

#include "CATIProduct.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

class QKTAuxPsnNodeInfo {
 public:
  // Reads the link part number of the product; throws the error of a null product, a product
  // without link interface or a part number that cannot be read.
  explicit QKTAuxPsnNodeInfo(const CATIProduct_var& spIProductOnAuxPsnNode);
  QKTAuxPsnNodeInfo(const QKTAuxPsnNodeInfo& iOther) = default;
  QKTAuxPsnNodeInfo& operator=(const QKTAuxPsnNodeInfo& iOther) = default;
  virtual ~QKTAuxPsnNodeInfo() = default;

  void AppendBomParentPartNumber(const CATUnicodeString& usBomParentPartNumber);
  int GetBomParentPartNumberListSize() const;
  // The part number, the reference file name of the product and the parent part numbers.
  HRESULT GetInfo(CATUnicodeString* pusAuxPartNumber, CATUnicodeString* pusAuxFileName,
                  CATListValCATUnicodeString* pBomParentPartNumbers) const;
  const CATUnicodeString& GetPartNumber() const { return m_usAuxPsnNodePartNumber; }

  // Equal part numbers (case counts); throws when this object has no part number.
  int operator==(const QKTAuxPsnNodeInfo& iOther) const;
  int operator!=(const QKTAuxPsnNodeInfo& iOther) const;

 private:
  CATUnicodeString m_usAuxPsnNodePartNumber;
  CATIProduct_var m_spIProductOnAuxPsnNode;
  CATListValCATUnicodeString m_BomParentPartNumbers;
};

#endif
