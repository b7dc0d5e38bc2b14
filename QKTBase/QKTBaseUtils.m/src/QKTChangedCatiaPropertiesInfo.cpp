#include "QKTChangedCatiaPropertiesInfo.h"

#include "QKTFailureChecks.h"

HRESULT QKTChangedCatiaPropertiesInfo::SetPdmProdStrucNode(const QKTIPdmNode_var& ispIPdmNode) {
  m_spIPdmNode = ispIPdmNode;
  return S_OK;
}

HRESULT QKTChangedCatiaPropertiesInfo::GetPdmProdStrucNode(QKTIPdmNode_var* pspIPdmNode) const {
  QKTDebugUtil debug("QKTChangedCatiaPropertiesInfo::GetPdmProdStrucNode", 0);
  QKT_ASSERT(pspIPdmNode != NULL);
  QKT_ASSERT(!!m_spIPdmNode);
  *pspIPdmNode = m_spIPdmNode;
  QKT_RETURN_OK;
}

HRESULT QKTChangedCatiaPropertiesInfo::AppendChangedCatiaProperty(const CATUnicodeString& iusName,
                                                                  const CATUnicodeString& iusValue) {
  m_PropNames.Append(iusName);
  m_PropValues.Append(iusValue);
  return S_OK;
}

HRESULT QKTChangedCatiaPropertiesInfo::GetChangedCatiaProperties(CATListValCATUnicodeString* pNames,
                                                                 CATListValCATUnicodeString* pValues) const {
  QKTDebugUtil debug("QKTChangedCatiaPropertiesInfo::GetChangedCatiaProperties", 0);
  QKT_ASSERT(pNames != NULL);
  QKT_ASSERT(pValues != NULL);
  *pNames = m_PropNames;
  *pValues = m_PropValues;
  QKT_RETURN_OK;
}
