/*
 * Keeps property names and values in two parallel lists, where one position in both lists forms a
 * pair. Appending extends both lists together, and the fixed-name getters and setters go through
 * one linear search that returns a position. The setters only overwrite a pair that was appended
 * earlier; they do not create one. ToXml writes the pairs in list order inside a single element.
 */
#include "QKTCatiaProperties.h"

#include "QKTFailureChecks.h"
#include "QKTXmlWriter.h"

namespace {
const char* const kInstanceNames = "CatiaInstanceNames";
const char* const kMatrixIndices = "CatiaMatrixIndices";
}  // namespace

HRESULT QKTCatiaProperties::AppendCatiaProperty(const CATUnicodeString& iusName, const CATUnicodeString& iusValue) {
  m_CatiaPropertiesNames.Append(iusName);
  m_CatiaPropertiesValues.Append(iusValue);
  return S_OK;
}

// List positions start at 1, so 0 is free to mean "not found". Appending does not look for an
// existing name, so a name can occur twice; the scan stops at the lowest position and the first
// pair wins. Checking both sizes keeps the position valid for the values list as well.
int QKTCatiaProperties::Locate(const char* iName) const {
  const CATUnicodeString usName(iName);
  for (int i = 1; i <= m_CatiaPropertiesNames.Size() && i <= m_CatiaPropertiesValues.Size(); ++i)
    if (m_CatiaPropertiesNames[i] == usName) return i;
  return 0;
}

HRESULT QKTCatiaProperties::GetFirstValue(const char* iName, CATUnicodeString* pusValue) const {
  QKT_ASSERT(pusValue != NULL);
  const int pos = Locate(iName);
  // A missing name leaves the caller's string untouched and still gives S_OK, so a caller that
  // must notice absence has to preset the string.
  if (pos > 0) *pusValue = m_CatiaPropertiesValues[pos];
  return S_OK;
}

HRESULT QKTCatiaProperties::ReplaceFirstValue(const char* iName, const CATUnicodeString& iusValue) {
  QKT_ASSERT(iusValue != "");
  const int pos = Locate(iName);
  // A name that was not appended before is not added here; the lists stay as they are and the
  // result is still S_OK.
  if (pos > 0) m_CatiaPropertiesValues.Replace(pos, iusValue);
  return S_OK;
}

HRESULT QKTCatiaProperties::GetCatiaInstanceNames(CATUnicodeString* pusInstanceNames) const {
  QKTDebugUtil debug("QKTCatiaProperties::GetCatiaInstanceNames", 0);
  return GetFirstValue(kInstanceNames, pusInstanceNames);
}

HRESULT QKTCatiaProperties::SetCatiaInstanceNames(const CATUnicodeString& iusInstanceNames) {
  QKTDebugUtil debug("QKTCatiaProperties::SetCatiaInstanceNames", 0);
  return ReplaceFirstValue(kInstanceNames, iusInstanceNames);
}

HRESULT QKTCatiaProperties::GetCatiaMatrixIndices(CATUnicodeString* pusMatrixIndices) const {
  QKTDebugUtil debug("QKTCatiaProperties::GetCatiaMatrixIndices", 0);
  return GetFirstValue(kMatrixIndices, pusMatrixIndices);
}

HRESULT QKTCatiaProperties::SetCatiaMatrixIndices(const CATUnicodeString& iusMatrixIndices) {
  QKTDebugUtil debug("QKTCatiaProperties::SetCatiaMatrixIndices", 0);
  return ReplaceFirstValue(kMatrixIndices, iusMatrixIndices);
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
  // Without properties no element is written, not even an empty one, and the caller's string keeps
  // its content.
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
