// One set of CATIA properties (names with their values, in the order appended), written as the
// request fragment "catiaProperties". Names need not be unique.
#ifndef QKTCatiaProperties_h
#define QKTCatiaProperties_h

#include "CATCollec.h"
#include "CATDataType.h"
#include "CATListOfCATUnicodeString.h"
#include "CATUnicodeString.h"

class QKTCatiaProperties {
 public:
  QKTCatiaProperties() = default;
  QKTCatiaProperties(const QKTCatiaProperties& iOther) = default;
  QKTCatiaProperties& operator=(const QKTCatiaProperties& iOther) = default;
  ~QKTCatiaProperties() = default;

  // Appends without looking for the name; always succeeds.
  HRESULT AppendCatiaProperty(const CATUnicodeString& iusName, const CATUnicodeString& iusValue);
  HRESULT GetCatiaPropertiesNamesList(CATListValCATUnicodeString* pNames) const;
  HRESULT GetCatiaPropertiesValuesList(CATListValCATUnicodeString* pValues) const;

  // Appends nothing for an empty set, else "catiaProperties" with one element "a" per property
  // (name and value escaped).
  HRESULT ToXml(CATUnicodeString* pusXmlString) const;

  // Equal when both name lists and both value lists are equal, in order.
  int operator==(const QKTCatiaProperties& iOther) const;
  int operator!=(const QKTCatiaProperties& iOther) const;

 private:
  CATListValCATUnicodeString m_CatiaPropertiesNames;
  CATListValCATUnicodeString m_CatiaPropertiesValues;
};

CATLISTV_DECLARE(QKTCatiaProperties)

#endif
