// One set of CATIA properties (names with their values, in the order appended), written as the
// request fragment "catiaProperties". Names need not be unique: a lookup by name takes the first
// entry with exactly that name. The names "CatiaInstanceNames" and "CatiaMatrixIndices" (the
// instances of a multi-quantity relation) have their own getters and setters; their values are
// stored as the callers build them.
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

  // The value of the first "CatiaInstanceNames"; without one the caller's text stays as it was.
  HRESULT GetCatiaInstanceNames(CATUnicodeString* pusInstanceNames) const;
  // Replaces the value of the first "CatiaInstanceNames" (the value must not be empty); a set
  // without that entry stays unchanged: nothing is added.
  HRESULT SetCatiaInstanceNames(const CATUnicodeString& iusInstanceNames);
  // The same for "CatiaMatrixIndices".
  HRESULT GetCatiaMatrixIndices(CATUnicodeString* pusMatrixIndices) const;
  HRESULT SetCatiaMatrixIndices(const CATUnicodeString& iusMatrixIndices);

  // The value of the first entry of that name; without one the caller's text stays as it was.
  HRESULT GetFirstValue(const char* iName, CATUnicodeString* pusValue) const;

  // The out list is emptied and receives a copy of all names, resp. values.
  HRESULT GetCatiaPropertiesNamesList(CATListValCATUnicodeString* pNames) const;
  HRESULT GetCatiaPropertiesValuesList(CATListValCATUnicodeString* pValues) const;

  // Appends nothing for an empty set, else "catiaProperties" with one element "a" per property
  // (name and value escaped).
  HRESULT ToXml(CATUnicodeString* pusXmlString) const;

  // Equal when both name lists and both value lists are equal, in order.
  int operator==(const QKTCatiaProperties& iOther) const;
  int operator!=(const QKTCatiaProperties& iOther) const;

 private:
  // Position of the first entry with that name, 0 without one.
  int Locate(const char* iName) const;
  HRESULT ReplaceFirstValue(const char* iName, const CATUnicodeString& iusValue);

  CATListValCATUnicodeString m_CatiaPropertiesNames;
  CATListValCATUnicodeString m_CatiaPropertiesValues;
};

CATLISTV_DECLARE(QKTCatiaProperties)

#endif
