// One PDM product-structure node with the CATIA properties that changed on it: the record the
// update of changed CATIA properties sends. Names and values are parallel lists in the order
// recorded. The node is held by a counted handle, so copies share it safely.
#ifndef QKTChangedCatiaPropertiesInfo_h
#define QKTChangedCatiaPropertiesInfo_h

#include "CATCollec.h"
#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"
#include "QKTIPdmNode.h"

class QKTChangedCatiaPropertiesInfo {
 public:
  QKTChangedCatiaPropertiesInfo() = default;
  QKTChangedCatiaPropertiesInfo(const QKTChangedCatiaPropertiesInfo& iOther) = default;
  QKTChangedCatiaPropertiesInfo& operator=(const QKTChangedCatiaPropertiesInfo& iOther) = default;
  ~QKTChangedCatiaPropertiesInfo() = default;

  HRESULT SetPdmProdStrucNode(const QKTIPdmNode_var& ispIPdmNode);
  // A record without node is a failed precondition.
  HRESULT GetPdmProdStrucNode(QKTIPdmNode_var* pspIPdmNode) const;
  HRESULT AppendChangedCatiaProperty(const CATUnicodeString& iusName, const CATUnicodeString& iusValue);
  unsigned char ChangedPropertiesExist() const { return m_PropNames.Size() > 0 ? 1 : 0; }
  // Copies of the names and values.
  HRESULT GetChangedCatiaProperties(CATListValCATUnicodeString* pNames, CATListValCATUnicodeString* pValues) const;

 private:
  QKTIPdmNode_var m_spIPdmNode;
  CATListValCATUnicodeString m_PropNames;
  CATListValCATUnicodeString m_PropValues;
};

CATLISTV_DECLARE(QKTChangedCatiaPropertiesInfo)

#endif
