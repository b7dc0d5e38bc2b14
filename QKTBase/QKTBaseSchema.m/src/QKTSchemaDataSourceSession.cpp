// The values of the data sources that the PDM session supplies.
#include "QKTSchemaDataSource.h"

#include <new>

#include "CATListOfCATUnicodeString.h"
#include "QKTDebugUtil.h"
#include "QKTFailureChecks.h"
#include "QKTPdmSessionUtil.h"
#include "QKTSchemaValue.h"

// Fills the value list from the PDM session, with the data source's own name as the name of the
// session attribute. The type selects a single text or a list of texts, and each text becomes one
// value object with just its name set. New values are appended without clearing the list, so it
// must be empty beforehand, as GetValuesCount and GetValuePtr ensure.
HRESULT QKTSchemaDataSource::InitFromPdmSessionAttribute() {
  QKTDebugUtil debug("QKTSchemaDataSource::InitFromPdmSessionAttribute", 0);
  const unsigned char bErrorWhenNotSet = 1;
  if (m_usType == "PdmSessionAttrSingleValue") {
    CATUnicodeString usValue;
    QKT_CHECK_HR(QKTPdmSessionUtil::GetPdmSessionStringAttribute(m_usName, &usValue, bErrorWhenNotSet),
                 "QKTPdmSessionUtil::GetPdmSessionStringAttribute");
    std::unique_ptr<QKTSchemaValue> pSchemaValue(new (std::nothrow) QKTSchemaValue());
    QKT_ASSERT(pSchemaValue != NULL);
    pSchemaValue->SetName(usValue);
    m_ListOfValues.push_back(std::move(pSchemaValue));
    QKT_TRACE("QKTSchemaDataSource::InitFromPdmSessionAttribute -> <" + m_usName + "> value:<" + usValue + ">");
    QKT_RETURN_OK;
  }
  if (m_usType == "PdmSessionAttrValueList") {
    CATListValCATUnicodeString* pValues = NULL;
    QKT_CHECK_HR(QKTPdmSessionUtil::GetPdmSessionListAttribute(m_usName, &pValues, bErrorWhenNotSet),
                 "QKTPdmSessionUtil::GetPdmSessionListAttribute");
    // A null list counts as zero values, and the call still succeeds.
    const int NbValues = pValues ? pValues->Size() : 0;
    for (int i = 1; i <= NbValues; ++i) {
      std::unique_ptr<QKTSchemaValue> pSchemaValue(new (std::nothrow) QKTSchemaValue());
      QKT_ASSERT(pSchemaValue != NULL);
      pSchemaValue->SetName((*pValues)[i]);
      // Values go into the member one by one, so a failed allocation leaves the earlier ones in
      // place.
      m_ListOfValues.push_back(std::move(pSchemaValue));
      CATUnicodeString usIndex;
      usIndex.BuildFromNum(i);
      QKT_TRACE("QKTSchemaDataSource::InitFromPdmSessionAttribute -> <" + m_usName + "> i:<" + usIndex + ">, value:<" +
                (*pValues)[i] + ">");
    }
    QKT_RETURN_OK;
  }
  // Reached for every type other than the two session types.
  QKT_TRACE("QKTSchemaDataSource::InitFromPdmSessionAttribute -> invalid m_usType:<" + m_usType + "> !");
  QKT_RETURN_FAIL;
}
