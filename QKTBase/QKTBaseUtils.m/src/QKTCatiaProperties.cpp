#include "QKTCatiaProperties.h"

#include "QKTFailureChecks.h"
#include "QKTXmlWriter.h"

HRESULT QKTCatiaProperties::AppendCatiaProperty(const CATUnicodeString& iusName, const CATUnicodeString& iusValue) {
  m_CatiaPropertiesNames.Append(iusName);
  m_CatiaPropertiesValues.Append(iusValue);
  return S_OK;
}

HRESULT QKTCatiaProperties::GetCatiaPropertiesNamesList(CATListValCATUnicodeString* pNames) const {
  QKT_ASSERT(pNames != NULL);
  *pNames = m_CatiaPropertiesNames;
  return S_OK;
}

HRESULT QKTCatiaProperties::GetCatiaPropertiesValuesList(CATListValCATUnicodeString* pValues) const {
  QKT_ASSERT(pValues != NULL);
  *pValues = m_CatiaPropertiesValues;
  return S_OK;
}

HRESULT QKTCatiaProperties::ToXml(CATUnicodeString* pusXmlString) const {
  QKTDebugUtil debug("QKTCatiaProperties::ToXml", 0);
  QKT_ASSERT(pusXmlString != NULL);
  QKT_ASSERT(m_CatiaPropertiesNames.Size() == m_CatiaPropertiesValues.Size());
  if (m_CatiaPropertiesNames.Size() == 0) return S_OK;
  QKTXmlWriter xml(*pusXmlString);
  xml.Start("catiaProperties");
  for (int i = 1; i <= m_CatiaPropertiesNames.Size(); ++i)
    xml.AttrElement(m_CatiaPropertiesNames[i], m_CatiaPropertiesValues[i]);
  xml.End("catiaProperties");
  return S_OK;
}

int QKTCatiaProperties::operator==(const QKTCatiaProperties& iOther) const {
  return m_CatiaPropertiesNames == iOther.m_CatiaPropertiesNames &&
         m_CatiaPropertiesValues == iOther.m_CatiaPropertiesValues;
}

int QKTCatiaProperties::operator!=(const QKTCatiaProperties& iOther) const { return !(*this == iOther); }
